/*
 * Writes and checks the one WAV layout the sounds use: mono 16-bit PCM at kWavRate, with the fmt
 * chunk at byte 12 and the data chunk at byte 36, every field little-endian. WriteWav emits
 * exactly that layout. ReadWav accepts only it, refusing extra chunks and mismatched sizes, and
 * measures the peak. CheckWav applies ReadWav first and then adds the loudness and fade rules.
 */
#include "tools/wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tools {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The caller must keep at + 1 inside b; no bound is checked here.
uint32_t Get16(std::span<const uint8_t> b, size_t at) { return b[at] | (b[at + 1] << 8); }

uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  return Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}

bool TagAt(std::span<const uint8_t> b, size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

// Always returns false, so a caller can return it directly after filling error with "what is got,
// not want".
bool Fail(std::string& error, const char* what, long got, long want) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s is %ld, not %ld", what, got, want);
  error = buf;
  return false;
}

}  // namespace

std::vector<uint8_t> WriteWav(std::span<const int16_t> samples) {
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(kWavHeaderSize + dataSize);
  PutTag(out, "RIFF");
  // The RIFF size counts every byte after its own 8: the 36 remaining header bytes plus the
  // samples.
  Put32(out, 36 + dataSize);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);             // PCM
  Put16(out, 1);             // mono
  Put32(out, kWavRate);
  Put32(out, kWavRate * 2);  // bytes per second
  Put16(out, 2);             // block alignment
  Put16(out, 16);            // bits per sample
  PutTag(out, "data");
  Put32(out, dataSize);
  // The cast keeps the two's complement bits, so -1 is written as 0xFF 0xFF.
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

bool ReadWav(std::span<const uint8_t> b, WavInfo& info, std::string& error) {
  info = WavInfo{};
  // The size is checked first because every read below uses a fixed offset into the header.
  if (b.size() < kWavHeaderSize) return Fail(error, "file size", long(b.size()), kWavHeaderSize);
  if (!TagAt(b, 0, "RIFF") || !TagAt(b, 8, "WAVE")) return error = "not a RIFF WAVE file", false;
  if (!TagAt(b, 12, "fmt ")) return error = "no \"fmt \" chunk at byte 12", false;
  if (!TagAt(b, 36, "data")) return error = "no \"data\" chunk at byte 36", false;
  const uint32_t dataSize = Get32(b, 40);
  // The data has to run exactly to the end of the file, which rules out any trailing chunk.
  if (dataSize != b.size() - kWavHeaderSize)
    return Fail(error, "data size", long(dataSize), long(b.size() - kWavHeaderSize));
  if (Get32(b, 4) != b.size() - 8) return Fail(error, "RIFF size", long(Get32(b, 4)), long(b.size() - 8));
  if (Get32(b, 16) != 16) return Fail(error, "format chunk size", long(Get32(b, 16)), 16);
  if (Get16(b, 20) != 1) return Fail(error, "format tag", long(Get16(b, 20)), 1);
  if (Get16(b, 22) != 1) return Fail(error, "channel count", long(Get16(b, 22)), 1);
  if (Get32(b, 24) != kWavRate) return Fail(error, "sample rate", long(Get32(b, 24)), kWavRate);
  if (Get32(b, 28) != kWavRate * 2) return Fail(error, "byte rate", long(Get32(b, 28)), kWavRate * 2);
  if (Get16(b, 32) != 2) return Fail(error, "block alignment", long(Get16(b, 32)), 2);
  if (Get16(b, 34) != 16) return Fail(error, "bits per sample", long(Get16(b, 34)), 16);
  if (dataSize % 2 != 0) return Fail(error, "odd data size", long(dataSize), long(dataSize - 1));
  info.samples = dataSize / 2;
  for (uint32_t i = 0; i < info.samples; ++i) {
    const int s = static_cast<int16_t>(Get16(b, kWavHeaderSize + 2 * i));
    info.peak = std::max(info.peak, std::abs(s));
  }
  // Measured against 32768: a peak of about 23198 gives -3.0 dB. Silence keeps the default peakDb.
  if (info.peak > 0) info.peakDb = 20.0 * std::log10(info.peak / 32768.0);
  return true;
}

bool CheckWav(std::span<const uint8_t> b, WavInfo& info, std::string& error) {
  if (!ReadWav(b, info, error)) return false;
  if (info.samples == 0) return error = "no samples", false;
  // Accepts peaks between -3.5 and -2.5 dBFS; a silent file skips this test.
  if (info.peak > 0 && std::fabs(info.peakDb + 3.0) > 0.5) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "peak is %.2f dBFS, not -3", info.peakDb);
    return error = buf, false;
  }
  // A file that starts or stops away from zero clicks.
  const int kEdge = 64;
  // ReadWav has already rejected an empty file at this point, so there is a first and a last
  // sample; a last sample of 65 fails.
  const int first = static_cast<int16_t>(Get16(b, kWavHeaderSize));
  const int last = static_cast<int16_t>(Get16(b, b.size() - 2));
  if (std::abs(first) > kEdge || std::abs(last) > kEdge)
    return error = "no fade at the start or the end", false;
  return true;
}

}  // namespace tools
