// JPEG encoding of rendered pictures (and decoding for review) through libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// bgr: width x height pixels as blue, green, red, top row first.
bool EncodeJpeg(const std::vector<std::uint8_t>& bgr, int width, int height, int quality,
                std::vector<std::uint8_t>& jpeg, std::string& error);
bool DecodeJpeg(const std::vector<std::uint8_t>& jpeg, int& width, int& height,
                std::vector<std::uint8_t>& bgr, std::string& error);

}  // namespace art
