/*
 * Renders a sprite file as plain text by reading it in file order through clp::Reader: the header,
 * then each image, then each sequence with its frame records. Walk serves both the file and the
 * memory entry points. It reads every image's pixel or JPEG data and decodes the JPEG ones, so the
 * reader is advanced through the whole file rather than only its headers. On the first refusal the
 * walk stops, keeps the text produced so far and takes the reader's message as the error.
 */
#include "tools/clpinfo.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/clpformat.h"
#include "engine/jpeg.h"
#include "tools/commands.h"

namespace tools {
namespace {

// The format attribute lets the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Results longer than 255 characters are truncated by vsnprintf.
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

const char* KindName(int kind) {
  // Tested before IsJpegKind so this kind gets its own name rather than plain "jpeg".
  if (kind == clp::kKindJpegAlpha) return "jpeg+alpha";
  if (clp::IsJpegKind(kind)) return "jpeg";
  return clp::HasAlpha(kind) ? "raw+alpha" : "raw";
}

bool Walk(clp::Reader& reader, std::string& text, std::string& error) {
  clp::Header h;
  if (!reader.ReadHeader(h)) {
    error = reader.error();
    return false;
  }
  text += Format("images %d\nsequences %d\n", h.imageCount, h.sequenceCount);
  // A sharedSize of zero means the file has no shared picture.
  text += h.sharedSize != 0 ? Format("shared %dx%d\n", h.SharedWidth(), h.SharedHeight())
                            : std::string("shared none\n");
  text += Format("unused %d\n", h.unused);
  std::vector<std::uint8_t> row;
  std::vector<std::uint8_t> alpha;
  std::vector<std::uint8_t> jpegFile;
  bool ok = true;
  // With ok in the loop condition and break on failure, the walk stops at the first refusal and
  // never tries later images or sequences.
  for (int i = 0; ok && i < h.imageCount; ++i) {
    clp::ImageHead image;
    if (!(ok = reader.ReadImageHead(image))) break;
    std::string line = Format("image %d: %dx%d kind %d %s, ", i, image.width, image.height,
                              image.kind, KindName(image.kind));
    int width = image.width;
    int height = image.height;
    if (clp::IsJpegKind(image.kind)) {
      jpeg::Buffer decoded;
      ok = reader.ReadJpeg(image, jpegFile) &&
           (jpeg::DecodeMemory(jpegFile.data(), jpegFile.size(), decoded) ||
            reader.Fail("JPEG image does not decode"));
      if (!ok) break;
      // The decoded size, which may differ from the header's and is then shown as "decodes to",
      // also sizes the alpha read below.
      width = decoded.width;
      height = decoded.height;
      line += Format("%d bytes (JPEG %d)", image.storedLength, image.plainLength);
      if (width != image.width || height != image.height)
        line += Format(", decodes to %dx%d", width, height);
    } else {
      row.resize(static_cast<std::size_t>(width) * 3);
      // Raw rows are read one at a time, 3 bytes per pixel, into a reused buffer; the size shown
      // is width*height*3, so a 10x4 image shows 120 bytes.
      for (int y = 0; ok && y < height; ++y) ok = reader.ReadPixelRow(row.data(), width);
      if (!ok) break;
      line += Format("%lld bytes", static_cast<long long>(width) * height * 3);
    }
    if (clp::HasAlpha(image.kind)) {
      // One alpha byte per pixel, so a 10x4 image reads 40.
      alpha.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      if (!(ok = reader.ReadAlpha(alpha.data(), width, height))) break;
      line += Format(" + %zu alpha", alpha.size());
    }
    text += line + "\n";
  }
  for (int s = 0; ok && s < h.sequenceCount; ++s) {
    std::int32_t frames = 0;
    if (!(ok = reader.ReadFrameCount(frames))) break;
    text += Format("sequence %d: %d frames\n", s, frames);
    for (int f = 0; ok && f < frames; ++f) {
      clp::FrameRecord r;
      if (!(ok = reader.ReadFrame(r))) break;
      // Keys from 0 to 0xFFFFFF are colours printed as six hex digits; any other value is named
      // through FrameKey and shown with its raw number.
      const std::string key = r.key >= 0 && r.key <= 0xFFFFFF
                                  ? Format("0x%06X", r.key)
                                  : Format("%s (%d)", clp::FrameKey(r.key) == -1 ? "top-left" : "none",
                                           r.key);
      text += Format("  frame %d: image %d at %d,%d key %s action %d args %d %d\n", f, r.image,
                     r.x, r.y, key.c_str(), r.action, r.argA, r.argB);
    }
  }
  if (!ok) error = reader.error();
  return ok;
}

}  // namespace

bool DescribeClp(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  clp::Reader reader;
  if (!reader.OpenFile(path)) {
    error = reader.error();
    return false;
  }
  return Walk(reader, text, error);
}

bool DescribeClpMemory(const std::uint8_t* data, std::size_t size, std::string& text,
                       std::string& error) {
  text.clear();
  clp::Reader reader;
  // OpenMemory's result is not checked here; a bad buffer is refused during the walk.
  reader.OpenMemory(data, size);
  return Walk(reader, text, error);
}

int ClpInfoCommand(int argc, char** argv) {
  if (argc != 2) return Usage("clp-info FILE");
  std::string text, error;
  const bool ok = DescribeClp(argv[1], text, error);
  // The text is printed even on failure, so the output shows how far the walk got.
  std::fputs(text.c_str(), stdout);
  if (!ok) {
    std::fprintf(stderr, "datatool: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tools
