// Hand-made sprite files for reader tests: a little-endian byte builder and
// a table of hostile files that every reader of the format must refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct ClpBytes {
  std::vector<std::uint8_t> bytes;

  ClpBytes& Int(std::int64_t v);
  ClpBytes& Fill(std::size_t n, std::uint8_t value);
  ClpBytes& Append(const std::vector<std::uint8_t>& more);
  // Signature, counts, shared section (width << 16 | height) and unused word.
  ClpBytes& Header(std::int32_t images, std::int32_t sequences, std::uint32_t shared = 0);
  // Width, height, kind, then width * height pixels of `colour` (0xRRGGBB)
  // and, for the alpha kinds 4, 5 and 6, an alpha block of `alpha`.
  ClpBytes& Raw(int width, int height, int kind, int colour, std::uint8_t alpha = 0);
  // Width, height, kind, plain and stored length and `data` enciphered with
  // the clip-image key.
  ClpBytes& Jpeg(int width, int height, int kind, const std::vector<std::uint8_t>& data);
  ClpBytes& Frame(int x, int y, int image, int key, int action = 0, int a = 0, int b = 0);
};

struct HostileClp {
  std::string name;
  std::vector<std::uint8_t> bytes;
  int framesKept = 0;  // frames a clip keeps from before the failure
};

// Huge and negative sizes and counts, bad lengths, images outside the shared
// section, bad image indices.
std::vector<HostileClp> HostileClpFiles();

// A valid file using every field: two raw images (one with alpha) in a
// shared section and two sequences of two frames. Every proper prefix of it
// must be refused.
std::vector<std::uint8_t> AllFieldsClp();

}  // namespace fixtures
