#include "game/omap.h"
#include "store/oconfig.h"

bool OMap::Load(OConfig& config, const std::string& prefix) {
  viewCol = 0;
  viewRow = 0;
  const auto codes = config.GetInts(prefix + ".map", ',');
  const int mapWidth = config.GetInt(prefix + ".width", 0);
  if (!codes) {  // a level without its map is refused like any other bad level
    width = 0;
    height = 0;
    return false;
  }
  return LoadCodes(mapWidth, *codes);
}
