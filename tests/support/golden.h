// Golden pictures: small PNG files under tests/golden/ that a test's picture
// must match exactly. VMQ_UPDATE_GOLDEN=1 rewrites them after a deliberate
// change; a mismatch leaves the actual picture in <build>/golden-actual/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class OBitmap;

namespace golden {

// Top-down rows of 0xRRGGBB pixels.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  Image() = default;
  Image(int w, int h, uint32_t colour = 0) : width(w), height(h), pixels(size_t(w) * h, colour) {}
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  bool operator==(const Image&) const = default;
};

// The picture's pixels; an empty image when it has none.
Image FromBitmap(const OBitmap& picture);

bool WritePng(const Image& image, const std::string& path, std::string* error = nullptr);
bool ReadPng(const std::string& path, Image& image, std::string* error = nullptr);

// Compares against tests/golden/<name>.png (name may hold folders, e.g.
// "engine/draw_modes").
::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name);

}  // namespace golden
