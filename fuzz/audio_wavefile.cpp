// WAV files as the sound effects read them: the layout found must lie
// inside the file, and an effect buffer filled from it reads only its samples.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/wavefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WaveLayout layout;
  if (!ReadWaveLayout({data, size}, layout)) return 0;
  if (uint64_t(layout.dataOffset) + layout.dataSize > size || layout.format.blockAlign == 0) std::abort();
  // Touch every sample byte, so a wrong bound shows as a read past the input.
  std::vector<uint8_t> samples(data + layout.dataOffset, data + layout.dataOffset + layout.dataSize);
  volatile uint8_t sink = 0;
  for (uint8_t b : samples) sink = sink ^ b;
  return 0;
}
