// Rasterizes SVG text through librsvg and cairo into 32-bit pictures, and
// turns those into the 24-bit pixels that sprite files store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Straight (not premultiplied) RGBA, top row first.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel
};

// The 24-bit form: blue, green, red bytes, top row first, no padding.
struct BgrImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;
  std::uint32_t Pixel(int x, int y) const;  // 0xRRGGBB
};

// Renders svg (text of an SVG document) into width x height pixels; the
// document's own size is used when either is 0, and a different size
// stretches the picture. layer names an element id ("" for the whole
// document), drawn where it stands in the document. baseDir resolves
// relative references. False with a message in error on failure.
bool RasterizeSvg(const std::string& svg, const std::string& baseDir, const std::string& layer,
                  int width, int height, RgbaImage& out, std::string& error);

// Blends every pixel over the matte colour (0xRRGGBB).
BgrImage Flatten(const RgbaImage& in, std::uint32_t matte);

// As Flatten, but pixels less than half covered become exactly the key
// colour, and covered pixels that happen to equal the key are nudged by one
// step of blue so that only the background is transparent.
BgrImage FlattenKeyed(const RgbaImage& in, std::uint32_t matte, std::uint32_t key);

}  // namespace art
