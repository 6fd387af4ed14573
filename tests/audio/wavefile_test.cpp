// The effects' WAV reader: canonical files, chunk walks, and damaged or
// hostile headers refused before anything is read past the file's end.
#include "audio/wavefile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/wavfixtures.h"

namespace {

using fixtures::RiffWave;
using fixtures::WavFormatBlock;

// Makes samples × bits / 8 data bytes of 0x11. The default, 10 sixteen-bit samples, gives 20 data
// bytes after a 44-byte header: 64 in all.
std::vector<uint8_t> Canonical(uint32_t samples = 10, uint16_t bits = 16) {
  return fixtures::CanonicalWav(std::vector<uint8_t>(samples * bits / 8, 0x11), bits);
}

TEST(WaveLayout, CanonicalFileHasItsFormatAtByte20AndSamplesFrom44) {
  std::vector<uint8_t> file = Canonical(10);
  ASSERT_EQ(file.size(), 64u);
  WaveLayout l;
  ASSERT_TRUE(ReadWaveLayout(file, l));
  EXPECT_EQ(l.dataOffset, 44u);
  EXPECT_EQ(l.dataSize, 20u);
  EXPECT_EQ(l.format.formatTag, 1);
  EXPECT_EQ(l.format.channels, 1);
  EXPECT_EQ(l.format.sampleRate, 22050u);
  // 44100 is the rate 22050 times a block alignment of 2.
  EXPECT_EQ(l.format.bytesPerSecond, 44100u);
  EXPECT_EQ(l.format.blockAlign, 2);
  EXPECT_EQ(l.format.bitsPerSample, 16);
}

TEST(WaveLayout, ChunksBeforeTheSamplesAreSkippedWithTheirPadding) {
  // An odd-sized chunk is followed by a pad byte; a longer format block
  // (with an extension) is fine too.
  std::vector<uint8_t> fmt = WavFormatBlock(1, 2, 44100, 8);
  fmt.push_back(0);
  fmt.push_back(0);
  // The LIST chunk claims 3 bytes, and the fourth byte given is its pad, so the reader must skip 3
  // + 1. The format chunk is 18 bytes, 16 plus a 2-byte extension, and the fact chunk is skipped.
  std::vector<uint8_t> file = RiffWave({{"LIST", 3, {'a', 'b', 'c', 0}},
                                    {"fmt ", 18, fmt},
                                    {"fact", 4, {1, 0, 0, 0}},
                                    {"data", 6, {1, 2, 3, 4, 5, 6}}});
  WaveLayout l;
  ASSERT_TRUE(ReadWaveLayout(file, l));
  EXPECT_EQ(l.format.channels, 2);
  EXPECT_EQ(l.format.bitsPerSample, 8);
  EXPECT_EQ(l.dataSize, 6u);
  EXPECT_EQ(file[l.dataOffset], 1);
  // The samples must end exactly at the end of the file, which proves that every skip landed on a
  // chunk boundary.
  EXPECT_EQ(l.dataOffset + l.dataSize, file.size());
}

TEST(WaveLayout, DamagedFilesAreRefused) {
  std::vector<uint8_t> pcm = WavFormatBlock(1, 1, 22050, 16);
  auto withFormat = [](std::vector<uint8_t> fmt) {
    return RiffWave({{"fmt ", uint32_t(fmt.size()), fmt}, {"data", 4, {0, 0, 0, 0}}});
  };
  std::vector<uint8_t> badAlign = pcm;
  // Offset 12 in the format block is the block alignment; 4 does not match 1 channel × 16 bits.
  badAlign[12] = 4;
  std::vector<uint8_t> badRate = pcm;
  // Offset 8 is the low byte of bytes per second. Zeroing it turns 44100 (0xAC44) into 0xAC00,
  // which no longer equals rate × alignment.
  badRate[8] = 0;  // bytes per second
  std::vector<uint8_t> shortFile = Canonical(10);
  shortFile.resize(43);
  std::vector<uint8_t> notRiff = Canonical(10);
  notRiff[0] = 'X';
  std::vector<uint8_t> longData = Canonical(10);
  // Byte 40 is the data size of the canonical layout; 21 exceeds the 20 bytes present.
  longData[40] = 21;  // one byte more than the file holds
  std::vector<uint8_t> hugeData = Canonical(10);
  for (int i = 40; i < 44; ++i) hugeData[i] = 0xFF;  // wraps in 32 bits
  // A chunk size of 0xFFFFFFF8 plus its 8-byte header overflows a 32-bit offset, so a walk that
  // wraps would land back inside the file.
  std::vector<uint8_t> hugeChunk = RiffWave({{"LIST", 0xFFFFFFF8u, {}}, {"fmt ", 16, pcm}, {"data", 0, {}}});
  // The format chunk claims 16 bytes while only 2 follow it.
  std::vector<uint8_t> fmtPastEnd = RiffWave({{"JUNK", 16, std::vector<uint8_t>(16)}, {"fmt ", 16, {1, 0}}});

  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"shorter than a header", shortFile},
      {"not RIFF", notRiff},
      {"data past the end", longData},
      {"data size wrapping", hugeData},
      {"chunk size wrapping", hugeChunk},
      {"format block past the end", fmtPastEnd},
      {"no data chunk", RiffWave({{"fmt ", 16, pcm}, {"JUNK", 16, std::vector<uint8_t>(16)}})},
      {"data before format", RiffWave({{"data", 4, {0, 0, 0, 0}}, {"fmt ", 16, pcm}, {"JUNK", 0, {}}})},
      {"format block too small", RiffWave({{"fmt ", 14, std::vector<uint8_t>(pcm.begin(), pcm.end() - 2)},
                                       {"data", 4, {0, 0, 0, 0}}, {"JUNK", 0, {}}})},
      {"float samples", withFormat(WavFormatBlock(3, 1, 22050, 16))},
      {"24-bit samples", withFormat(WavFormatBlock(1, 1, 22050, 24))},
      {"no channels", withFormat(WavFormatBlock(1, 0, 22050, 16))},
      {"six channels", withFormat(WavFormatBlock(1, 6, 22050, 16))},
      {"rate 0", withFormat(WavFormatBlock(1, 1, 0, 16))},
      {"block alignment", withFormat(badAlign)},
      {"bytes per second", withFormat(badRate)},
  };
  for (const auto& [what, file] : cases) {
    WaveLayout l;
    EXPECT_FALSE(ReadWaveLayout(file, l)) << what;
  }
}

// Effects last at most ten seconds, whatever their rate, so no accepted file
// grows past a few megabytes in the device's format; the backends take
// exactly what the reader takes.
TEST(WaveLayout, EffectsLongerThanTenSecondsAreRefused) {
  struct Case {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint32_t bytes;
    bool accepted;
  };
  // Ten seconds is the limit at every rate. 8-bit mono at 1000 Hz allows 10000 bytes; 2 × 22050 ×
  // 2 × 10 gives 882000; 2 × 192000 × 2 × 10 gives 7680000. One byte, or one frame of 4, past each
  // limit is refused, and 1 byte of 16-bit mono is less than a frame of 2.
  const std::vector<Case> cases = {
      {1, 1000, 8, 10000, true},       {1, 1000, 8, 10001, false},  // 8-bit mono at the lowest rate
      {1, 1000, 8, 1000000, false},    {2, 22050, 16, 882000, true},
      {2, 22050, 16, 882004, false},   {2, 192000, 16, 7680000, true},
      {2, 192000, 16, 7680004, false}, {1, 22050, 16, 1, false},  // not one whole frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.rate) + " Hz, " +
                 std::to_string(c.bits) + " bits, " + std::to_string(c.bytes) + " bytes");
    std::vector<uint8_t> file = RiffWave({{"fmt ", 16, WavFormatBlock(1, c.channels, c.rate, c.bits)},
                                          {"data", c.bytes, std::vector<uint8_t>(c.bytes, 0x80)}});
    WaveLayout l;
    EXPECT_EQ(ReadWaveLayout(file, l), c.accepted);
    plat::WaveFormat f;
    f.channels = c.channels;
    f.sampleRate = c.rate;
    f.bitsPerSample = c.bits;
    // Derives alignment and byte rate the way a valid header must have them, so AcceptedWave sees
    // the same format the reader checked, and both must agree.
    f.blockAlign = static_cast<uint16_t>(c.channels * c.bits / 8);
    f.bytesPerSecond = c.rate * f.blockAlign;
    EXPECT_EQ(plat::AcceptedWave(f, c.bytes), c.accepted);
  }
}

TEST(SoundFile, ReadsWholeFilesAndRefusesMissingOrHugeOnes) {
  const std::string dir = ::testing::TempDir();
  const std::string small = dir + "/vmq-sound-small.wav";
  std::vector<uint8_t> file = Canonical(100);
  std::FILE* f = std::fopen(small.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  std::vector<uint8_t> got;
  ASSERT_TRUE(ReadSoundFile(small, got));
  EXPECT_EQ(got, file);

  EXPECT_FALSE(ReadSoundFile(dir + "/vmq-no-such-sound.wav", got));
  // A failed read leaves the output vector exactly as it was.
  EXPECT_EQ(got, file);  // untouched

  const std::string huge = dir + "/vmq-sound-huge.wav";
  f = std::fopen(huge.c_str(), "wb");
  std::vector<uint8_t> block(1 << 20);
  // Writes (kMaxSoundFile >> 20) + 1 blocks of 1 MiB. That total is always larger than
  // kMaxSoundFile, whatever its low bits are.
  for (uint32_t i = 0; i <= kMaxSoundFile >> 20; ++i) std::fwrite(block.data(), 1, block.size(), f);
  std::fclose(f);
  EXPECT_FALSE(ReadSoundFile(huge, got));
  std::remove(huge.c_str());
  std::remove(small.c_str());
}

}  // namespace
