/*
 * Converts engine bitmaps into top-down 0xRRGGBB images, writes and reads them as RGB PNG files
 * with libpng's simplified API, and compares a picture with its stored golden file. When
 * VMQ_UPDATE_GOLDEN is exactly 1, MatchesGolden rewrites the golden file. Otherwise it reads the
 * file and, on a mismatch, saves the actual picture under the build folder and reports either the
 * size difference or the first differing pixel.
 */
#include "tests/support/golden.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/obitmap.h"

namespace golden {

namespace fs = std::filesystem;

Image FromBitmap(const OBitmap& picture) {
  const uint8_t* bottom = picture.Pixels();
  if (!bottom) return {};
  Image image(picture.Width(), picture.Height());
  const int stride = picture.Stride();
  for (int y = 0; y < image.height; ++y) {
    // Bitmap rows are stored bottom-up, Stride bytes apart, so image row y is bitmap row height -
    // 1 - y; the first of each pixel's three bytes becomes the lowest byte of the colour.
    const uint8_t* row = bottom + (image.height - 1 - y) * stride;
    for (int x = 0; x < image.width; ++x)
      image.At(x, y) = uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
  }
  return image;
}

bool WritePng(const Image& image, const std::string& path, std::string* error) {
  std::vector<uint8_t> rgb(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    rgb[i * 3] = uint8_t(image.pixels[i] >> 16);
    rgb[i * 3 + 1] = uint8_t(image.pixels[i] >> 8);
    rgb[i * 3 + 2] = uint8_t(image.pixels[i]);
  }
  std::error_code ec;
  // If the folders cannot be made, png_image_write_to_file then fails and its message reports the
  // problem.
  if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  // The row stride is width * 3, because rgb is packed with no padding.
  if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), image.width * 3, nullptr)) {
    if (error) *error = png.message;
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Image& image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    if (error) *error = png.message;
    return false;
  }
  // The format is set after the header is read so that libpng converts what is stored to 8-bit
  // RGB, and PNG_IMAGE_SIZE then sizes the buffer for that format.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    if (error) *error = png.message;
    png_image_free(&png);
    return false;
  }
  image = Image(int(png.width), int(png.height));
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  return true;
}

namespace {

std::string Hex(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", colour & 0xFFFFFF);
  return text;
}

fs::path ActualPath(const std::string& name) {
  const char* build = std::getenv("VMQ_BUILD_DIR");
  fs::path root = build && *build ? fs::path(build) : fs::path(VMQ_BINARY_DIR);
  return root / "golden-actual" / (name + ".png");
}

bool UpdateWanted() {
  const char* v = std::getenv("VMQ_UPDATE_GOLDEN");
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name) {
  // An empty picture fails before the update branch, so it can never be written as a golden file.
  const std::string path = std::string(VMQ_TEST_DIR) + "/golden/" + name + ".png";
  if (actual.width <= 0 || actual.height <= 0)
    return ::testing::AssertionFailure() << "golden " << name << ": the picture is empty";
  if (UpdateWanted()) {
    std::string error;
    if (!WritePng(actual, path, &error))
      return ::testing::AssertionFailure() << "golden " << name << ": cannot write " << path << ": " << error;
    return ::testing::AssertionSuccess() << "golden " << name << " rewritten";
  }
  Image expected;
  std::string error;
  if (!fs::exists(path))
    return ::testing::AssertionFailure() << "golden " << name << ": " << path
                                         << " is missing; run with VMQ_UPDATE_GOLDEN=1 to create it";
  if (!ReadPng(path, expected, &error))
    return ::testing::AssertionFailure() << "golden " << name << ": cannot read " << path << ": " << error;
  if (expected == actual) return ::testing::AssertionSuccess();

  const fs::path out = ActualPath(name);
  // The copy is saved before the message is built; a failed save changes only the message's last
  // part.
  const bool saved = WritePng(actual, out.string());
  std::ostringstream msg;
  msg << "golden " << name << " differs: ";
  if (expected.width != actual.width || expected.height != actual.height) {
    msg << "size " << actual.width << " x " << actual.height << ", expected " << expected.width << " x "
        << expected.height;
  } else {
    for (int y = 0; y < actual.height; ++y)
      for (int x = 0; x < actual.width; ++x)
        if (actual.At(x, y) != expected.At(x, y)) {
          msg << "first at (" << x << ", " << y << "): " << Hex(actual.At(x, y)) << ", expected "
              << Hex(expected.At(x, y));
          // Setting y to the height also ends the outer loop, so only the first differing pixel is
          // reported.
          y = actual.height;
          break;
        }
  }
  msg << (saved ? "; actual picture in " + out.string() : "; the actual picture could not be saved");
  return ::testing::AssertionFailure() << msg.str();
}

}  // namespace golden
