// JPEG encoding through libjpeg, for building sprite files and test data.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

enum class JpegColour { Rgb, Grey, Cmyk };

// Encodes width x height pixels, top row first: red, green, blue bytes for
// Rgb, one byte for Grey, four for Cmyk. Quality 1-100. False on a library
// error or sizes that do not match `samples`.
bool EncodeJpeg(const std::uint8_t* samples, std::size_t sampleBytes, int width, int height,
                JpegColour colour, int quality, std::vector<std::uint8_t>& out);

}  // namespace tools
