// datatool battle-run: a level played headless as a battle, stepped at 30 ms
// per tick with keys from a script, summed up in a few lines; and
// record-demo: the same with the battle recording, written as a demo level.
#pragma once

#include <cstdint>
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
// Reads and parses a keys file; false with "PATH: reason".
bool ReadKeyScript(const std::string& path, std::vector<KeyChange>& out, std::string& error);

// What a demo is recorded from.
struct DemoRecording {
  std::string level;  // the level file played
  std::string out;    // the demo level written
  std::string data = ".";
  std::vector<KeyChange> script;
  uint32_t seed = 1;
  int ticks = 0;   // the demo's length; 0: the script's last tick
  int number = 0;  // its number in the demo set; 0: from out's name, else the level's
};

// Plays the level recording, writes the demo level (the level's keys, the
// recorded "demo." keys, "editor.set" "demo" and its "editor.num",
// enciphered with the level key), plays that back and checks it ends as the
// recording did. lines: the recording's battle-run lines with demo-tick.
bool RecordDemo(const DemoRecording& demo, std::string& lines, std::string& error);

// battle-run (LEVEL.cfg | --demo DEMO.cfg) [--seed N] [--ticks N] [--keys FILE]
//            [--data DIR] [--frames DIR [--every N]]
int BattleRun(int argc, char** argv);
// record-demo LEVEL.cfg OUT.cfg --keys FILE [--seed N] [--ticks N] [--number N] [--data DIR]
int RecordDemoCommand(int argc, char** argv);

}  // namespace tools
