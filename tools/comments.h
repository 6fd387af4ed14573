// Comments in the data tool's own text notations (sound recipes, songs).
#pragma once

#include <cctype>
#include <string>

namespace tools {

// "#" starts a comment only at the start of a word, so "C#4" is a note.
inline std::string StripComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
      return line.substr(0, i);
  return line;
}

}  // namespace tools
