// Sound files as the effects read them: the whole file into memory, and the
// layout of a PCM WAV file (its format block and where its samples lie).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.h"

// Files above this size are refused; an effect is a few seconds long.
inline constexpr uint32_t kMaxSoundFile = 16u << 20;

// The whole file; false when it cannot be opened or read, or is too large.
bool ReadSoundFile(const std::string& path, std::vector<uint8_t>& bytes);

struct WaveLayout {
  plat::WaveFormat format;
  uint32_t dataOffset = 0;  // first sample byte
  uint32_t dataSize = 0;    // sample bytes
};

// Walks the RIFF chunks of a WAV file; true when a format block comes before
// a data chunk that lies wholly inside the file, and the two make samples
// every backend takes (plat::AcceptedWave). The canonical 44-byte header
// reads as format at byte 20 and samples from byte 44.
bool ReadWaveLayout(std::span<const uint8_t> file, WaveLayout& layout);
