// data-check: a ready data folder against what the game needs from it.
#pragma once

#include <string>
#include <vector>

class OClip;

namespace tools {

struct DataFindings {
  std::vector<std::string> problems;  // "PATH: why", one line each
  std::vector<std::string> missing;   // paths below the folder
  int files = 0;                      // files looked at
};

// Every sprite file below dir/clp read with the game's reader, and the ones
// the game loads checked against their uses (states, frames, sizes, keys and
// frame actions) and counted against the folder's memory budget as the game
// counts them.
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
// All of the above. What the game reads (its sprite files, then the help's
// pictures) counts against the folder's budget (FolderBudget) as in the
// game, each file once by its real path, and a file that would pass it is
// a problem with the game's reason.
DataFindings CheckData(const std::string& dir);

// A sprite file read with the game's reader; with `counted`, what it holds
// counts against the folder's budget as the game counts it. A file the
// budget refuses is read again without it, for its other checks, and
// `overBudget` gets the game's reason. False when the reader refuses it.
bool ReadSprite(const std::string& path, OClip& clip, bool counted, std::string& overBudget);

// data-check DIR [--allow-missing]: one line per problem on stdout; missing
// files are problems too unless --allow-missing lists them as warnings.
int DataCheckCommand(int argc, char** argv);

}  // namespace tools
