// The game's sound file form: a canonical 44-byte-header WAV, 16-bit mono PCM
// at 22050 Hz, written and checked byte for byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

inline constexpr int kWavRate = 22050;
inline constexpr int kWavHeaderSize = 44;

// The file bytes for these samples.
std::vector<uint8_t> WriteWav(std::span<const int16_t> samples);

struct WavInfo {
  uint32_t samples = 0;
  int peak = 0;          // largest |sample|
  double peakDb = -999;  // peak in dBFS; -999 for silence
};

// Checks the canonical header, the sizes and the format, and reads the
// peak. On failure returns false with a one-line reason.
bool ReadWav(std::span<const uint8_t> bytes, WavInfo& info, std::string& error);

// ReadWav plus the data set's level rules: a peak within half a decibel of
// -3 dBFS (or silence) and fades at both ends (first and last samples near
// zero).
bool CheckWav(std::span<const uint8_t> bytes, WavInfo& info, std::string& error);

}  // namespace tools
