/*
 * Loads a source picture into an RGBA buffer, choosing the decoder from the file's first bytes:
 * "P6" goes to a PPM reader over an in-memory stream, the 8-byte PNG signature goes to libpng's
 * simplified read API, and anything else fails. The whole file is first read through ReadInput
 * under the sprite-file size cap. Both decoders accept sides of 1-16384 pixels, fill width, height
 * and rgba, and report a failure as a message that starts with the path.
 */
#include "tools/pictureload.h"

#include <png.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/clpformat.h"
#include "tools/commands.h"

namespace tools {
namespace {

// Cap on each side for both formats; at the limit the RGBA buffer would be 16384 * 16384 * 4
// bytes.
constexpr int kMaxSide = 16384;
// A picture no larger than a whole sprite file may be.
constexpr std::size_t kMaxPictureFile = clp::kMaxFileSize;

bool LoadPng(const std::string& bytes, const std::string& path, RgbaPicture& out, std::string& error) {
  png_image image;
  // The simplified libpng API wants a zeroed png_image with only the version set before begin_read
  // fills in the header fields.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = path + ": " + image.message;
    return false;
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    error = path + ": picture size out of range";
    return false;
  }
  // Setting the format after the header is read makes libpng convert any colour type and bit depth
  // to 8-bit RGBA, so PNG_IMAGE_SIZE is width * height * 4 bytes.
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 asks for tightly packed rows, matching the buffer sized just above; no
  // background colour or colormap is given.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

// One header number of a PPM file, skipping blanks and comments.
bool PpmNumber(std::FILE* f, int& value) {
  // The loop alternates between skipping whitespace and skipping '#' lines, so any mix of blanks
  // and comments may sit before a number.
  int c = std::fgetc(f);
  for (;;) {
    while (c != EOF && std::isspace(c)) c = std::fgetc(f);
    if (c != '#') break;
    while (c != EOF && c != '\n') c = std::fgetc(f);
  }
  if (c == EOF || !std::isdigit(c)) return false;
  long v = 0;
  while (c != EOF && std::isdigit(c)) {
    v = v * 10 + (c - '0');
    // Stops once the value passes 2^20, so a long run of digits cannot overflow v.
    if (v > 1 << 20) return false;
    c = std::fgetc(f);
  }
  value = static_cast<int>(v);
  return c != EOF && std::isspace(c);  // exactly one blank ends the header
}

bool LoadPpm(std::FILE* f, const std::string& path, RgbaPicture& out, std::string& error) {
  int maxval = 0;
  // The three header numbers are read in order: width, height, maxval. Only maxval 255 is
  // accepted, so 16-bit PPMs are refused.
  if (!PpmNumber(f, out.width) || !PpmNumber(f, out.height) || !PpmNumber(f, maxval) ||
      out.width < 1 || out.height < 1 || out.width > kMaxSide || out.height > kMaxSide ||
      maxval != 255) {
    error = path + ": not an 8-bit binary PPM picture";
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
  std::vector<std::uint8_t> rgb(n * 3);
  if (std::fread(rgb.data(), 1, rgb.size(), f) != rgb.size()) {
    error = path + ": file ends in the pixels";
    return false;
  }
  out.rgba.resize(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    // Each 3-byte pixel goes into a 4-byte slot with alpha set opaque; a 2x1 picture turns 6 bytes
    // into 8.
    std::memcpy(&out.rgba[i * 4], &rgb[i * 3], 3);
    out.rgba[i * 4 + 3] = 255;
  }
  return true;
}

}  // namespace

bool LoadPicture(const std::string& path, RgbaPicture& out, std::string& error) {
  std::string bytes;
  if (!ReadInput(path, kMaxPictureFile, bytes, error)) return false;
  const auto* magic = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytes.size() >= 2 && magic[0] == 'P' && magic[1] == '6') {
    // The stream starts after the two magic bytes, so PpmNumber begins with the blank that follows
    // "P6".
    std::FILE* f = fmemopen(bytes.data() + 2, bytes.size() - 2, "rb");
    if (f == nullptr) {
      error = "cannot read " + path;
      return false;
    }
    const bool ok = LoadPpm(f, path, out, error);
    std::fclose(f);
    return ok;
  }
  if (bytes.size() >= 8 && png_sig_cmp(magic, 0, 8) == 0) return LoadPng(bytes, path, out, error);
  error = path + ": neither PNG nor binary PPM";
  return false;
}

}  // namespace tools
