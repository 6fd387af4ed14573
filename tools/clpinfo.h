// Describes a sprite file in plain text, walking it exactly as the game's
// reader does, so a file it refuses is a file the game refuses.
#pragma once

#include <cstdint>
#include <string>

namespace tools {

// Header fields, one line per image (width, height, kind, bytes) and one per
// frame record. False with the reason when the reader refuses the file;
// `text` then holds what was read before the failure.
bool DescribeClp(const std::string& path, std::string& text, std::string& error);
bool DescribeClpMemory(const std::uint8_t* data, std::size_t size, std::string& text,
                       std::string& error);

// datatool clp-info FILE
int ClpInfoCommand(int argc, char** argv);

}  // namespace tools
