/*
 * Checks an effect's format block and byte count against the one rule for effect samples.
 */
#include "platform/audio.h"

namespace plat {

bool AcceptedWave(const WaveFormat& f, uint32_t bytes) {
  if (f.formatTag != 1 || (f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16))
    return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8 || f.sampleRate < 1000 || f.sampleRate > 192000 ||
      f.bytesPerSecond != f.sampleRate * f.blockAlign)
    return false;
  // The checks above make blockAlign at least 1; only whole frames count, so 4410 bytes of 16-bit
  // stereo (blockAlign 4) give 1102 frames.
  const uint64_t frames = bytes / f.blockAlign;
  return frames >= 1 && frames <= uint64_t(f.sampleRate) * kMaxWaveSeconds;
}

}  // namespace plat
