// Fuzzes JPEG decoding from memory: into a plain buffer and into a picture
// placed in a shared section (decoded in place when the size matches).
#include <cstdint>
#include <cstdio>

#include "engine/jpeg.h"
#include "engine/obitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  jpeg::Buffer buffer;
  if (jpeg::DecodeMemory(data, size, buffer) &&
      buffer.bgr.size() != static_cast<std::size_t>(buffer.width) * buffer.height * 3)
    __builtin_trap();
  auto* section = new DibSection;
  section->Ref();  // ours until the pictures take it
  section->Create(16, 8);
  OBitmap picture(8, 8, section);
  OBitmap neighbour(8, 8, section);
  picture.LoadJpegMemory(data, size);
  DibSection::Unref(section);
  return 0;
}
