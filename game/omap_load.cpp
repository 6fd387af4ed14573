#include "game/omap.h"

#if __has_include("store/oconfig.h")
#include "store/oconfig.h"

bool OMap::Load(OConfig& config, const std::string& prefix) {
  viewCol = 0;
  viewRow = 0;
  const auto codes = config.GetInts(prefix + ".map", ',');
  const int mapWidth = config.GetInt(prefix + ".width", 0);
  if (!codes) {
    width = 0;
    height = 0;
    return false;
  }
  return LoadCodes(mapWidth, *codes);
}
#else
bool OMap::Load(OConfig&, const std::string&) {
  width = 0;
  height = 0;
  return false;
}
#endif
