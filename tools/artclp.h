// A sprite file in memory, with the writer and reader the art tools use
// until the shared writer and the game's reader are in. JPEG pictures are
// held plain here and enciphered with the clip-image key in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct ClpImage {
  int width = 0, height = 0;
  int kind = 0;                    // 0 raw 24-bit, 10 enciphered JPEG
  std::vector<std::uint8_t> data;  // raw: BGR rows top first; kind 10: the plain JPEG file
};

struct ClpFrame {
  int x = 0, y = 0;
  int image = 0;
  std::int32_t key = -2;
  int action = 0, a = 0, b = 0;
};

struct ClpFile {
  std::vector<ClpImage> images;
  std::vector<std::vector<ClpFrame>> sequences;
};

bool WriteClpFile(const ClpFile& clp, const std::string& path, std::string& error);
bool ReadClpFile(const std::string& path, ClpFile& clp, std::string& error);

}  // namespace art
