// Volume lines: range checks, a closed instance, muting and change notices.
#include "audio/ovolumeout.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/fake_audio.h"

namespace {

// Holds each (volume, user) pair passed to the change callback. It is global, so the test clears
// it before registering.
std::vector<std::pair<int, int>> g_calls;
void Record(int volume, int user) { g_calls.push_back({volume, user}); }

// The Synthesizer line ranges from 0 to 65535. Values outside that range, including ones that
// would wrap a signed int, leave the last accepted volume in place. Setting this line does not
// change WaveOut, which stays at 65535.
TEST(VolumeOut, SetsAndReadsItsLineWithinTheControlsRange) {
  headless::FakeAudio audio;
  OVolumeOut music(Synthesizer, &audio);
  ASSERT_TRUE(music.IsOpen());
  EXPECT_EQ(music.GetMin(), 0);
  EXPECT_EQ(music.GetMax(), 65535);
  music.SetVolume(1234);
  EXPECT_EQ(music.GetVolume(), 1234);
  EXPECT_EQ(audio.LineVolume(plat::MixerLine::Synthesizer), 1234u);
  EXPECT_EQ(audio.LineVolume(plat::MixerLine::WaveOut), 65535u);
  for (uint32_t refused : {uint32_t(-1), 65536u, 0x80000000u}) {
    music.SetVolume(refused);
    EXPECT_EQ(music.GetVolume(), 1234) << refused;
  }
  music.SetVolume(65535);
  music.SetVolume(0);
  EXPECT_EQ(music.GetVolume(), 0);
  music.Disable();
  EXPECT_TRUE(audio.LineMuted(plat::MixerLine::Synthesizer));
  music.Enable();
  EXPECT_FALSE(audio.LineMuted(plat::MixerLine::Synthesizer));
}

TEST(VolumeOut, WithoutAMixerEveryQueryIsMinusOne) {
  // With a null mixer every query reports -1, and both SetVolume and Disable change nothing.
  OVolumeOut closed(WaveOut, nullptr);
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(closed.GetVolume(), -1);
  EXPECT_EQ(closed.GetMin(), -1);
  EXPECT_EQ(closed.GetMax(), -1);
  EXPECT_EQ(closed.GetSteps(), -1);
  closed.SetVolume(100);
  closed.Disable();
  EXPECT_EQ(closed.GetVolume(), -1);
}

// Both instances register a callback, but only the later one, music, is notified, and only for its
// own line. The user value 2 is passed through unchanged.
TEST(VolumeOut, TheInstanceOpenedLastHearsOnlyChangesOfItsOwnLine) {
  headless::FakeAudio audio;
  g_calls.clear();
  OVolumeOut sound(WaveOut, &audio);
  OVolumeOut music(Synthesizer, &audio);
  sound.SetChangeCallback(Record, 1);
  music.SetChangeCallback(Record, 2);
  audio.SetLineVolume(plat::MixerLine::WaveOut, 500);  // a change of the other line
  EXPECT_TRUE(g_calls.empty());
  audio.SetLineVolume(plat::MixerLine::Synthesizer, 700);
  EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{700, 2}}));
}

}  // namespace
