/*
 * Turns a ClpFile into the bytes of a sprite file and writes them to disk. EncodeClp checks the
 * counts and the shared-section size, then writes a header and each image as width, height and
 * kind. Raw kinds are followed by their blue-green-red bytes; JPEG kinds by a JPEG that PutJpeg
 * encodes and enciphers. Each image ends with its alpha block, if any, and every sequence follows
 * as a frame count and seven integers per frame. WriteClp builds the whole encoding in memory
 * before it touches the file.
 */
#include "tools/clpwriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "tools/jpegenc.h"

namespace tools {
namespace {

// Appends the low 32 bits little-endian: 0x01020304 gives 04 03 02 01, and -1 gives FF FF FF FF.
void PutInt(std::vector<std::uint8_t>& out, std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::size_t Area(const ClpImage& image) {
  return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

// Alpha must match the kind: exactly width*height bytes for alpha kinds, empty otherwise; a 10x4
// alpha image thus needs 120 pixel bytes and 40 alpha bytes.
bool CheckImage(const ClpImage& image, int index, std::string& error) {
  const std::string name = "image " + std::to_string(index);
  if (image.width < 1 || image.height < 1 || image.width > clp::kMaxSide ||
      image.height > clp::kMaxSide) {
    error = name + ": size out of range";
    return false;
  }
  if (image.bgr.size() != Area(image) * 3) {
    error = name + ": pixel data does not match its size";
    return false;
  }
  if (clp::HasAlpha(image.kind) ? image.alpha.size() != Area(image) : !image.alpha.empty()) {
    error = name + (clp::HasAlpha(image.kind) ? ": alpha block does not match its size"
                                              : ": its kind has no alpha block");
    return false;
  }
  return true;
}

bool PutJpeg(std::vector<std::uint8_t>& out, const ClpImage& image, int index,
             std::string& error) {
  // The encoder is given RGB, so blue and red swap in each triplet.
  std::vector<std::uint8_t> rgb(image.bgr.size());
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = image.bgr[i + 2];
    rgb[i + 1] = image.bgr[i + 1];
    rgb[i + 2] = image.bgr[i];
  }
  std::vector<std::uint8_t> jpeg;
  if (!EncodeJpeg(rgb.data(), rgb.size(), image.width, image.height, JpegColour::Rgb,
                  image.jpegQuality, jpeg)) {
    error = "image " + std::to_string(index) + ": JPEG encoding failed";
    return false;
  }
  // Enciphered with the sprite-image key; an empty result counts as failure.
  const std::vector<std::uint8_t> body =
      EncipherBody(jpeg.data(), jpeg.size(), CryptKey(CryptKind::ClipImage));
  if (body.empty()) {
    error = "image " + std::to_string(index) + ": enciphering failed";
    return false;
  }
  // Record layout: JPEG length before enciphering, enciphered length, then the enciphered bytes.
  PutInt(out, static_cast<std::int64_t>(jpeg.size()));
  PutInt(out, static_cast<std::int64_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return true;
}

}  // namespace

ClpImage ClpImage::FromBgr(int width, int height, std::vector<std::uint8_t> bgr, int kind) {
  ClpImage image;
  image.kind = kind;
  image.width = width;
  image.height = height;
  image.bgr = std::move(bgr);
  // Alpha kinds get an all-zero mask, which the header's convention makes fully opaque; a caller
  // with real alpha must overwrite it afterwards.
  if (clp::HasAlpha(kind)) image.alpha.assign(Area(image), 0);
  return image;
}

ClpImage ClpImage::FromRgb(int width, int height, const std::uint8_t* rgb, int kind) {
  // A non-positive side gives an empty buffer and rgb is not read; otherwise exactly
  // width*height*3 bytes of rgb are read.
  const std::size_t n =
      width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 : 0;
  std::vector<std::uint8_t> bgr(n);
  for (std::size_t i = 0; i < n; i += 3) {
    bgr[i] = rgb[i + 2];
    bgr[i + 1] = rgb[i + 1];
    bgr[i + 2] = rgb[i];
  }
  return FromBgr(width, height, std::move(bgr), kind);
}

ClpImage ClpImage::Solid(int width, int height, int colour, int kind) {
  const std::size_t n =
      width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
  // colour 0x336699 stores 99 66 33 per pixel: blue from the low byte, red from bits 16 to 23.
  std::vector<std::uint8_t> bgr(n * 3);
  for (std::size_t i = 0; i < bgr.size(); i += 3) {
    bgr[i] = static_cast<std::uint8_t>(colour);
    bgr[i + 1] = static_cast<std::uint8_t>(colour >> 8);
    bgr[i + 2] = static_cast<std::uint8_t>(colour >> 16);
  }
  return FromBgr(width, height, std::move(bgr), kind);
}

bool EncodeClp(const ClpFile& file, std::vector<std::uint8_t>& out, std::string& error) {
  // Cleared first so no earlier bytes survive; a later failure leaves a partial encoding in out.
  out.clear();
  const int images = static_cast<int>(file.images.size());
  if (file.images.size() > static_cast<std::size_t>(clp::kMaxImages)) {
    error = "more than " + std::to_string(clp::kMaxImages) + " images";
    return false;
  }
  if (file.sequences.size() > static_cast<std::size_t>(clp::kMaxSequences)) {
    error = "more than " + std::to_string(clp::kMaxSequences) + " sequences";
    return false;
  }
  std::uint32_t shared = 0;
  // Default shared size is the widths summed (side by side) and the tallest height: images 40x30
  // and 60x50 give 100x50.
  if (file.shared && images > 0) {
    std::int64_t width = 0;
    int height = 0;
    for (const ClpImage& image : file.images) {
      width += image.width;
      height = std::max(height, image.height);
    }
    // A requested size replaces the computed one only if it covers both dimensions.
    if (file.sharedWidth != 0 || file.sharedHeight != 0) {
      if (file.sharedWidth < width || file.sharedHeight < height) {
        error = "the images do not fit the shared section asked for";
        return false;
      }
      width = file.sharedWidth;
      height = file.sharedHeight;
    }
    // Width must fit 16 bits because it is packed above the height: 100x50 becomes 0x00640032.
    if (width > 0xFFFF || height > clp::kMaxSide || width * height > clp::kMaxSharedArea) {
      error = "the images are too large for one shared section";
      return false;
    }
    shared = static_cast<std::uint32_t>(width) << 16 | static_cast<std::uint32_t>(height);
  }
  // Header: signature, image count, sequence count, shared word (0 when not shared), then a zero
  // word.
  out.insert(out.end(), clp::kSignature, clp::kSignature + sizeof clp::kSignature);
  PutInt(out, images);
  PutInt(out, static_cast<std::int64_t>(file.sequences.size()));
  PutInt(out, shared);
  PutInt(out, 0);
  for (int i = 0; i < images; ++i) {
    const ClpImage& image = file.images[static_cast<std::size_t>(i)];
    // Images are checked as they are written, so a bad image stops encoding midway.
    if (!CheckImage(image, i, error)) return false;
    PutInt(out, image.width);
    PutInt(out, image.height);
    PutInt(out, image.kind);
    if (clp::IsJpegKind(image.kind)) {
      if (!PutJpeg(out, image, i, error)) return false;
    } else {
      out.insert(out.end(), image.bgr.begin(), image.bgr.end());
    }
    out.insert(out.end(), image.alpha.begin(), image.alpha.end());
  }
  for (std::size_t s = 0; s < file.sequences.size(); ++s) {
    const ClpSequence& sequence = file.sequences[s];
    PutInt(out, static_cast<std::int64_t>(sequence.size()));
    for (const ClpFrame& f : sequence) {
      // Each frame's image index is checked before its integers are written; the order x, y,
      // image, key, action, argA, argB is the file layout.
      if (f.image < 0 || f.image >= images) {
        error = "sequence " + std::to_string(s) + ": image " + std::to_string(f.image) +
                " does not exist";
        return false;
      }
      for (int v : {f.x, f.y, f.image, f.key, f.action, f.argA, f.argB}) PutInt(out, v);
    }
  }
  return true;
}

bool WriteClp(const ClpFile& file, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> bytes;
  // Encoding finishes before the file is opened, so invalid data never creates or truncates the
  // output.
  if (!EncodeClp(file, bytes, error)) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot create " + path;
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked because buffered bytes are flushed there; on any failure the partial file is
  // removed.
  if (std::fclose(f) != 0 || !written) {
    error = "cannot write " + path;
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace tools
