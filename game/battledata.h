// The data a battle is opened with, from a data folder: the game
// configuration (its theme tables) and the play and icon sprite sets
// (game/datafolder.h).
#pragma once

#include <string>
#include <vector>

#include "game/clipids.h"
#include "game/spriteset.h"
#include "store/oconfig.h"

// Reads and parses the enciphered game configuration and checks that its
// theme tables can draw a battle; "" when it did, else why not (the path
// and the reason).
std::string ReadGameConfig(const std::string& path, OConfig& config);
// Why the configuration's editor palettes ("elements", "chassis", "guns",
// "mguns") would show nothing, or "": each must be there with a code that
// "themes.main" gives a sprite.
std::string EditorPalettesFault(OConfig& config);

struct BattleData {
  // False when the configuration cannot be read; sprite files that do not
  // load leave empty clips and are listed in missing.
  bool Load(const std::string& dir);

  OConfig config;
  SpriteSet play, icons;
  std::string configFault;            // why the configuration was refused
  std::vector<std::string> missing;  // sprite files that did not load
};
