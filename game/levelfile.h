// Reading a level file: the one reader behind play, demos, the editor and
// the data tool, so what one of them takes the others take too.
//
//   OConfig level;
//   const std::string fault = levelfile::Read(path, "custom", 7, level);
//   if (!fault.empty()) ... // why it is no level 7 of the custom set
//
// A level file is a regular file of its own (not a link, a pipe or a
// device) of at most kMaxSize bytes, enciphered with the level key; its
// text parses (a missing line feed after the last "}" loses nothing and is
// no fault), it names its set and number in "editor.set" and "editor.num",
// and its "level.map" and "level.width" make a map the level rules accept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class OConfig;

namespace levelfile {

// The largest level the editor writes (241 x 177 cells, every inner cell
// with robot parameters) is about 1 MiB; demo recordings add little.
inline constexpr std::size_t kMaxSize = std::size_t{4} << 20;

// The file at path, deciphered and parsed into level; "" or why not.
std::string Load(const std::string& path, OConfig& level);
// A level text parsed into level; "" or why not.
std::string Parse(std::string_view text, OConfig& level);
// Whether a parsed level is number `number` of the set named `set` and holds
// a map the level rules accept; "" or why not.
std::string Check(OConfig& level, std::string_view set, int number);
// Load and Check.
std::string Read(const std::string& path, std::string_view set, int number, OConfig& level);

}  // namespace levelfile
