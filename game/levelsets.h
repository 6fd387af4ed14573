// The three level sets and their files: the standard levels "maps/mapNNN.cfg",
// the player's own "custom/mapNNN.cfg" and the demos "demo/mapNNN.cfg".
// Paths are built from this table only; a pattern read from a file is looked
// up here and never used as a format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LevelSet {
  const char* name;     // "standard", "custom" or "demo": a level file's "editor.set"
  const char* pattern;  // the file-name pattern kept with a saved game
  const char* folder;
};

inline constexpr LevelSet kStandardSet{"standard", "maps/map%03d.cfg", "maps"};
inline constexpr LevelSet kCustomSet{"custom", "custom/map%03d.cfg", "custom"};
inline constexpr LevelSet kDemoSet{"demo", "demo/map%03d.cfg", "demo"};

inline constexpr int kMaxLevelNumber = 9999;

// Null for a name or pattern that is not in the table.
const LevelSet* LevelSetNamed(std::string_view name);
const LevelSet* LevelSetOfPattern(std::string_view pattern);

// "maps/map001.cfg", "maps/map1000.cfg".
std::string LevelPath(const LevelSet& set, int number);
// The number of a path made like LevelPath, all its digits ("map1000" is
// 1000); 0 for any other path or a number outside 1-9999.
int LevelNumberOf(const LevelSet& set, std::string_view path);
// Why the set's folder holds no level at all, "" when it may hold some: the
// custom set, which the editor writes, is refused as a link in the data
// folder's own place ("custom is a link, not a folder"), as a level file
// that is a link is, since it could lead the writes out of the data folder.
std::string SetFolderFault(const LevelSet& set);
// The set's levels: the numbers whose names the set's pattern makes and
// that stand in the set's folder as regular files of their own (not links)
// that open, rising; the folder is listed once. Every part of the game that
// walks or counts a set asks this.
std::vector<int> ListLevels(const LevelSet& set);
// The numbers whose names are taken by anything at all (a level, a link, a
// pipe, a folder): what a new level may not be written over.
std::vector<int> TakenLevelNumbers(const LevelSet& set);
// The first level file of the set numbered above the path's number (from 1
// for an empty path), or "" when there is none.
std::string NextLevelPath(const LevelSet& set, std::string_view path);
