// Pictures that markup loads by path ("<add_jpeg_NAME_PATH>",
// "<add_clip_NAME_PATH>"). The markup comes from files, so a path is only
// followed when it stays inside the data folder and names a regular file of
// a bounded size.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class OBitmap;

// A JPEG file, or the first frame of a sprite file (its first state's first
// frame when it has states). Null with a reason when the path is refused or
// the file cannot be read or holds no picture.
std::unique_ptr<OBitmap> LoadMarkupPicture(const std::string& folder, std::string_view path, bool jpeg,
                                           std::size_t maxBytes, std::string& why);
