/*
 * Reads an effect's file whole through the platform's regular-file reader, then walks its RIFF
 * chunks to find the format block and the samples; nothing is kept between calls.
 */
#include "audio/wavefile.h"

#include "platform/files.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kHeaderSize = 44;

// Little-endian 16-bit read; callers have already checked that both bytes lie inside the span.
uint32_t Get16(std::span<const uint8_t> b, size_t at) { return b[at] | (b[at + 1] << 8); }

uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  return Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}

bool TagAt(std::span<const uint8_t> b, size_t at, const char* tag) { return std::memcmp(b.data() + at, tag, 4) == 0; }

}  // namespace

bool ReadSoundFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::string data;
  if (plat::ReadRegularFile(path, kMaxSoundFile, data) != plat::FileRead::Ok) return false;
  bytes.assign(data.begin(), data.end());
  return true;
}

bool ReadWaveLayout(std::span<const uint8_t> b, WaveLayout& layout) {
  // The first twelve bytes are RIFF, a size the walk ignores, and WAVE; files shorter than the
  // 44-byte canonical header are refused here.
  if (b.size() < kHeaderSize || !TagAt(b, 0, "RIFF") || !TagAt(b, 8, "WAVE")) return false;
  bool haveFormat = false;
  plat::WaveFormat format;
  // Sizes are added in 64 bits so no chunk size can wrap the walk around.
  uint64_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = Get32(b, at + 4);
    const uint64_t body = at + 8;
    if (TagAt(b, at, "fmt ")) {
      if (size < 16 || body + 16 > b.size()) return false;
      format.formatTag = static_cast<uint16_t>(Get16(b, body));
      format.channels = static_cast<uint16_t>(Get16(b, body + 2));
      format.sampleRate = Get32(b, body + 4);
      format.bytesPerSecond = Get32(b, body + 8);
      format.blockAlign = static_cast<uint16_t>(Get16(b, body + 12));
      format.bitsPerSample = static_cast<uint16_t>(Get16(b, body + 14));
      haveFormat = true;
    } else if (TagAt(b, at, "data")) {
      // Only the first data chunk counts: a data chunk before any format block, or one running
      // past the file's end, refuses the file.
      if (!haveFormat || body + size > b.size() || !plat::AcceptedWave(format, size)) return false;
      layout.format = format;
      layout.dataOffset = static_cast<uint32_t>(body);
      layout.dataSize = size;
      return true;
    }
    // A LIST chunk at 36 with size 5 puts the next chunk at 36 + 8 + 5 + 1 = 50.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return false;
}
