// datatool battle-run: a level played headless as a battle, stepped at 30 ms
// per tick with keys from a script, summed up in a few lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The keys script: one line per change, "TICK KEY...", the keys held from
// that tick on (an empty list releases them all). Ticks count from 1 (0 is
// the first tick too) and rise from line to line. Key names: left right up
// down ctrl alt space. Blank lines and lines starting with '#' are skipped.
struct KeyChange {
  int tick = 0;
  std::vector<int> keys;  // virtual-key codes
};

inline constexpr size_t kMaxKeyScript = 1 << 20;  // bytes
inline constexpr int kMaxTicks = 10000000;

// False with "line N: reason" (or a size message) for a script it refuses.
bool ParseKeyScript(std::string_view text, std::vector<KeyChange>& out, std::string& error);

// battle-run LEVEL.cfg [--seed N] [--ticks N] [--keys FILE] [--data DIR]
int BattleRun(int argc, char** argv);

}  // namespace tools
