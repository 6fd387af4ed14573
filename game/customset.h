// The player's own levels as the editor keeps them: "custom/map001.cfg" up,
// numbered from 1 without gaps. The set's levels are the ones the game's
// lister finds (ListLevels in game/levelsets.h) and each is read by the one
// level reader (game/levelfile.h), so the editor opens exactly what the game
// plays. Only names the set's pattern makes are ever opened or written (three
// digits below 1000, four from 1000 to 9999); a name taken by anything else
// (a link, a pipe, a folder, an unreadable file) is never written over, and
// every write goes through a temporary file renamed into place, so no
// failure loses a level.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class OConfig;

namespace customset {

// "custom/map007.cfg", "custom/map1000.cfg"; anything else is no level path.
bool IsLevelPath(std::string_view path);
int NumberOf(std::string_view path);  // 0 for anything IsLevelPath refuses
std::string PathOf(int number);

// The numbers of the set's levels, rising.
std::vector<int> Numbers();
// The first level numbered above (below) the path's number, from 1 (from
// 9999) for an empty path; "" when there is none.
std::string NextLevelFile(std::string_view path);
std::string PrevLevelFile(std::string_view path);

// Reads a level for the editor: "" when it is the level of the set its path
// names (levelfile::Read with the set "custom" and the path's number), else
// why not.
std::string Read(const std::string& path, OConfig& level);
bool Write(const std::string& path, OConfig& level);

struct Renumbered {
  std::string last;   // the last path a level moved to, "" when none moved
  std::string fault;  // "" when every gap was closed
};
// Moves each level down to the first free number, in order: the level is
// read, given its new "editor.num", written under the new name and only then
// removed from the old one. A name taken by something that is no level keeps
// it, and the levels move past it. At the first level that cannot move it
// stops; that level and the ones above it stay where they are.
Renumbered RenumberSet();

// The number a new level gets: the first free one above the highest level;
// 0 when that would pass 9999.
int NewNumber();

}  // namespace customset
