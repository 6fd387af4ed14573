// Writes sprite files (".clp"): images raw or as enciphered JPEG, each
// optionally with an alpha block, and sequences of frames. No sequence makes
// every image a frame; one sequence fills the clip's own frames; more make
// one state each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/clpformat.h"

namespace tools {

struct ClpImage {
  // Any kind code; clp::IsJpegKind and clp::HasAlpha say how it is stored.
  int kind = clp::kKindRaw;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;    // width * height * 3: blue, green, red, top row first
  std::vector<std::uint8_t> alpha;  // alpha kinds: width * height, 0 opaque, 255 transparent
  int jpegQuality = 90;             // JPEG kinds

  static ClpImage FromBgr(int width, int height, std::vector<std::uint8_t> bgr,
                          int kind = clp::kKindRaw);
  // rgb: width * height * 3 bytes red, green, blue.
  static ClpImage FromRgb(int width, int height, const std::uint8_t* rgb,
                          int kind = clp::kKindRaw);
  // Every pixel `colour` (0xRRGGBB); alpha kinds get an opaque mask.
  static ClpImage Solid(int width, int height, int colour, int kind = clp::kKindRaw);
};

struct ClpFrame {
  int x = 0;
  int y = 0;
  int image = 0;
  int key = -1;  // 0xRRGGBB; -1 (or above 0xFFFFFF) the top-left pixel; -2 none
  int action = 0;
  int argA = 0;
  int argB = 0;
};

using ClpSequence = std::vector<ClpFrame>;

struct ClpFile {
  std::vector<ClpImage> images;
  std::vector<ClpSequence> sequences;
  // Ask the reader to place every picture in one shared section, sized to
  // hold them side by side unless a larger section is asked for.
  bool shared = false;
  int sharedWidth = 0, sharedHeight = 0;
};

// The file's bytes; false with a reason for data the reader would refuse.
bool EncodeClp(const ClpFile& file, std::vector<std::uint8_t>& out, std::string& error);
bool WriteClp(const ClpFile& file, const std::string& path, std::string& error);

}  // namespace tools
