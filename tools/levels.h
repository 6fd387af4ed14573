// Standard levels: the grid notation of data/levels/ (see its README), the
// level file keys made from it, and the rules every standard level meets.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/oconfig.h"

namespace tools {

// One level read from its source text.
struct LevelSource {
  int number = 0;
  int width = 0;
  int height = 0;
  std::vector<int> codes;                               // row by row from the top
  std::map<std::pair<int, int>, std::string> rparams;  // (column, row) -> "CC-GG-MM"
};

// Reads the grid notation. On failure returns false with "line N: reason".
bool ParseLevelSource(std::string_view text, LevelSource& out, std::string& error);

// The keys of a standard level file: "level.map", "level.width",
// "level.theme", "rparams.*", "editor.set", "editor.num".
OConfig MakeLevelConfig(const LevelSource& level);

// What CheckLevelFile found; errors is empty for a good level.
struct LevelReport {
  std::vector<std::string> errors;
  int number = 0;
  int width = 0;
  int height = 0;
  int pages = 0;
  int towers = 0;
  int turrets = 0;
};

// Checks the text of a level file against the rules of a set: a custom
// level by the one level reader's rules (game/levelfile.h), which are all
// the editor keeps to; a standard level by the standard set's design rules
// as well, and a demo level ("editor.set" "demo") is a standard level with a
// recording.
LevelReport CheckLevelFile(std::string_view text, std::string_view set = "standard");

// "level N: W x H cells, P pages, T towers, G turrets".
std::string DescribeLevel(const LevelReport& report);

}  // namespace tools
