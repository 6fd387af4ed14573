// Hand-made WAV files for the sound tests: RIFF chunks with any declared
// sizes, and the canonical 44-byte-header form the data set uses.
#pragma once

#include <cstdint>
#include <vector>

namespace fixtures {

// The 16 bytes of a format block; block alignment and byte rate follow
// from the channels, rate and bits.
std::vector<uint8_t> WavFormatBlock(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits);

struct WavChunk {
  const char* id;
  uint32_t size;  // as declared, whatever the body holds
  std::vector<uint8_t> body;
};
// "RIFF", the size of the rest, "WAVE", then the chunks as given.
std::vector<uint8_t> RiffWave(const std::vector<WavChunk>& chunks);

// A mono PCM file at 22050 Hz holding these sample bytes.
std::vector<uint8_t> CanonicalWav(const std::vector<uint8_t>& samples, uint16_t bits = 16);

}  // namespace fixtures
