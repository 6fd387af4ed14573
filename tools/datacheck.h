// data-check: a ready data folder against what the game needs from it.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct DataFindings {
  std::vector<std::string> problems;  // "PATH: why", one line each
  std::vector<std::string> missing;   // paths below the folder
  int files = 0;                      // files looked at
};

// Every sprite file below dir/clp read with the game's reader, and the ones
// the game loads checked against their uses (states, frames, sizes, keys and
// frame actions).
void CheckSprites(const std::string& dir, DataFindings& out);
// The sprite files the game loads, as paths below the folder.
std::vector<std::string> GameSpritePaths();
// velmoquin.cfg, maps/, demo/, help.dat, wav/ and music/.
void CheckConfig(const std::string& dir, DataFindings& out);
void CheckLevels(const std::string& dir, DataFindings& out);
// demo/: demo levels numbered from 001, each a standard level with a
// recording that fits it.
void CheckDemos(const std::string& dir, DataFindings& out);
void CheckHelp(const std::string& dir, DataFindings& out);
void CheckAudio(const std::string& dir, DataFindings& out);
// All of the above.
DataFindings CheckData(const std::string& dir);

// data-check DIR [--allow-missing]: one line per problem on stdout; missing
// files are problems too unless --allow-missing lists them as warnings.
int DataCheckCommand(int argc, char** argv);

}  // namespace tools
