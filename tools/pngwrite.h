// A picture written as a PNG file, for the tools that draw for review.
#pragma once

#include <string>

class OBitmap;

namespace tools {

// False when the picture has no pixels or the file cannot be written.
bool WritePng(const OBitmap& picture, const std::string& path);

}  // namespace tools
