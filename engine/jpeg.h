// JPEG decoding through libjpeg: a 4096-byte source that reads a file or a
// memory block and ends damaged data with an end-of-image marker, and an
// error exit that turns every library error into a failed load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace jpeg {

// Largest width and height we decode, and of any picture read from a file;
// a header may claim far more.
constexpr int kMaxSide = 4096;
// Largest JPEG file read from disk; a picture of that size needs far less.
constexpr std::size_t kMaxFileSize = 64u << 20;

// Where decoded rows go. Rows arrive top row first as blue, green, red.
class Target {
 public:
  virtual ~Target() = default;
  // Called with the size the header claims, before anything is allocated
  // for the picture; false ends the decoding there (a failed load).
  virtual bool Header(int, int) { return true; }
  // Called once before any row with the decoded size; false fails the load.
  virtual bool Begin(int width, int height) = 0;
  // The width * 3 bytes of row `row` counted from the top.
  virtual std::uint8_t* Row(int row) = 0;
};

// Decodes the JPEG stream read from `file` (left open). False on any library
// error, an empty stream, a CMYK picture or one larger than kMaxSide.
bool DecodeFile(std::FILE* file, Target& target);
// Same from `size` bytes at `data`; a size of 0 fails.
bool DecodeMemory(const std::uint8_t* data, std::size_t size, Target& target);

// The size a JPEG stream's header claims, read without decoding; false when
// the header is damaged or DecodeMemory would refuse the picture.
bool ReadSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

// A Target that keeps the picture in memory.
class Buffer final : public Target {
 public:
  bool Begin(int width, int height) override;
  std::uint8_t* Row(int row) override;

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;  // width * height * 3, top row first
};

}  // namespace jpeg
