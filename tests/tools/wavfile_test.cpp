/*
 * Covers the wav helpers: WriteWav makes a 44-byte header followed by 16-bit mono samples, ReadWav
 * parses such a file into WavInfo, and CheckWav adds limits on peak level, fades and empty data.
 * The damage cases start from a valid file and change one field by its byte offset with Set16 and
 * Set32.
 */
#include "tools/wavfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using tools::CheckWav;
using tools::ReadWav;
using tools::WavInfo;
using tools::WriteWav;

// -3 dBFS, and zero at both ends.
std::vector<int16_t> GoodSamples() { return {0, 23198, -12000, 5, 0}; }

// Writes little-endian, the byte order of every RIFF field.
void Set16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}

TEST(WavFile, HeaderBytesAreCanonical) {
  const std::vector<int16_t> samples = {0, 1, -1, 0x1234};
  const std::vector<uint8_t> b = WriteWav(samples);
  // The RIFF size is the file length minus 8. The byte rate is 22050 samples a second × 2 bytes.
  // Samples are little-endian, so -1 is FF FF and 0x1234 is 34 12.
  const uint8_t expected[] = {
      'R', 'I', 'F', 'F', 44, 0, 0, 0,  // 36 + 8 data bytes
      'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
      1, 0,             // PCM
      1, 0,             // mono
      0x22, 0x56, 0, 0, // 22050
      0x44, 0xAC, 0, 0, // 44100 bytes a second
      2, 0, 16, 0,      // block alignment, bits
      'd', 'a', 't', 'a', 8, 0, 0, 0,
      0, 0, 1, 0, 0xFF, 0xFF, 0x34, 0x12,
  };
  ASSERT_EQ(b.size(), sizeof expected);
  EXPECT_EQ(0, std::memcmp(b.data(), expected, sizeof expected));
}

TEST(WavFile, ReadsPeakAndSizes) {
  WavInfo info;
  std::string error;
  ASSERT_TRUE(CheckWav(WriteWav(GoodSamples()), info, error)) << error;
  EXPECT_EQ(info.samples, 5u);
  EXPECT_EQ(info.peak, 23198);
  EXPECT_NEAR(info.peakDb, -3.0, 0.01);

  // The most negative sample counts at its full size.
  const std::vector<int16_t> low = {0, -32768, 0};
  ASSERT_TRUE(ReadWav(WriteWav(low), info, error)) << error;
  // The peak is an absolute value, so -32768 gives 32768 (full scale, 0 dB), a value an int16
  // cannot hold.
  EXPECT_EQ(info.peak, 32768);
  EXPECT_NEAR(info.peakDb, 0.0, 1e-9);
}

TEST(WavFile, SilenceIsAllowedAtAnyLevel) {
  const std::vector<int16_t> silence(2205, 0);
  WavInfo info;
  std::string error;
  ASSERT_TRUE(CheckWav(WriteWav(silence), info, error)) << error;
  // An all-zero file passes CheckWav despite its zero peak.
  EXPECT_EQ(info.peak, 0);
}

TEST(WavFile, RefusesDamagedFiles) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;  // part of the error text
  };
  // The offsets follow the header: 4 RIFF size, 16 format chunk size, 20 tag, 22 channels, 24
  // rate, 28 byte rate, 32 block alignment, 34 bits, 36 data tag and 40 data size. The five
  // samples sit at 44 to 52, so 46 is the -3 dBFS peak and 48 the next sample.
  const Case cases[] = {
      {"too short", [](auto& b) { b.resize(43); }, "file size"},
      {"not RIFF", [](auto& b) { b[0] = 'X'; }, "RIFF"},
      {"not WAVE", [](auto& b) { b[8] = 'X'; }, "RIFF"},
      {"RIFF size off", [](auto& b) { Set32(b, 4, 37); }, "RIFF size"},
      {"format chunk of 18", [](auto& b) { Set32(b, 16, 18); }, "format chunk size"},
      {"float samples", [](auto& b) { Set16(b, 20, 3); }, "format tag"},
      {"stereo", [](auto& b) { Set16(b, 22, 2); }, "channel"},
      {"44100 Hz", [](auto& b) { Set32(b, 24, 44100); }, "sample rate"},
      {"byte rate", [](auto& b) { Set32(b, 28, 22050); }, "byte rate"},
      {"block alignment", [](auto& b) { Set16(b, 32, 1); }, "block"},
      {"8-bit", [](auto& b) { Set16(b, 34, 8); }, "bits"},
      {"data chunk elsewhere", [](auto& b) { std::memcpy(&b[36], "LIST", 4); }, "byte 36"},
      {"cut short", [](auto& b) { b.resize(b.size() - 2); }, "data size"},
      {"trailing bytes", [](auto& b) { b.push_back(0); b.push_back(0); }, "data size"},
      {"odd data size",
       [](auto& b) {
         // Both sizes are updated, so the odd data length is the only thing wrong.
         b.push_back(0);
         Set32(b, 40, static_cast<uint32_t>(b.size() - 44));
         Set32(b, 4, static_cast<uint32_t>(b.size() - 8));
       },
       "odd"},
      {"too hot", [](auto& b) { Set16(b, 46, 32000); }, "peak"},
      {"too quiet", [](auto& b) { Set16(b, 46, 10000); Set16(b, 48, 10000); }, "peak"},
      {"no fade in", [](auto& b) { Set16(b, 44, 2000); }, "fade"},
      {"no fade out", [](auto& b) { Set16(b, b.size() - 2, static_cast<uint16_t>(-2000)); }, "fade"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = WriteWav(GoodSamples());
    c.damage(b);
    WavInfo info;
    std::string error;
    EXPECT_FALSE(CheckWav(b, info, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(WavFile, EmptyDataIsReadButNotAcceptedAsASound) {
  WavInfo info;
  std::string error;
  const std::vector<uint8_t> b = WriteWav({});
  // With no samples, only the 44-byte header remains.
  EXPECT_EQ(b.size(), 44u);
  EXPECT_TRUE(ReadWav(b, info, error)) << error;
  EXPECT_FALSE(CheckWav(b, info, error));
}

}  // namespace
