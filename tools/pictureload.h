// Reads source pictures for the data tool: PNG (any colour type) and binary
// PPM (P6, 8-bit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // red, green, blue, alpha (255 opaque), top row first
};

// Chooses by the file's first bytes. False with a reason.
bool LoadPicture(const std::string& path, RgbaPicture& out, std::string& error);

}  // namespace tools
