#include "game/omap.h"
#include "store/oconfig.h"

bool OMap::Load(OConfig& config, const std::string& prefix) {
  const auto codes = config.GetInts(prefix + ".map", ',');
  const int mapWidth = config.GetInt(prefix + ".width", 0);
  // A level without its map has no codes, and is refused like any other bad level.
  return LoadCodes(mapWidth, codes ? std::span<const int>(*codes) : std::span<const int>());
}
