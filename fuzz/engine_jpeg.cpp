// Fuzzes JPEG decoding from memory: into a plain buffer (the header's size
// must agree), into a picture placed in a shared section (decoded in place
// when the size matches) and into the section a picture is the last user of.
#include <cstdint>
#include <cstdio>

#include "engine/jpeg.h"
#include "engine/obitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  jpeg::Buffer buffer;
  const bool decoded = jpeg::DecodeMemory(data, size, buffer);
  if (decoded && buffer.bgr.size() != static_cast<std::size_t>(buffer.width) * buffer.height * 3)
    __builtin_trap();
  // The header alone gives the size the whole decoding gives.
  int width = 0, height = 0;
  if (decoded && (!jpeg::ReadSize(data, size, width, height) || width != buffer.width || height != buffer.height))
    __builtin_trap();
  auto* section = new DibSection;
  section->Ref();  // ours until the pictures take it
  section->Create(16, 8);
  OBitmap picture(8, 8, section);
  OBitmap neighbour(8, 8, section);
  picture.LoadJpegMemory(data, size);
  DibSection::Unref(section);
  // Into the shared section the picture is the last user of.
  auto* own = new DibSection;
  own->Create(24, 8);
  OBitmap alone(8, 8, own);
  alone.LoadJpegMemory(data, size, own);
  return 0;
}
