// The effects the game registers at start-up: every sound of the list from
// the file the data tool built for it.
#include "screens/sharedaudio.h"

#include <gtest/gtest.h>

#include "audio/sounds.h"
#include "tests/screens/screens_fixture.h"

namespace {

using SharedAudioTest = screens_test::ScreensTest;

TEST_F(SharedAudioTest, EverySoundOfTheListIsRegisteredFromItsFile) {
  ASSERT_EQ(g_Sound->waves.size(), static_cast<size_t>(kSoundCount));
  for (const SoundInfo& sound : kSounds) {
    SCOPED_TRACE(sound.file);
    ASSERT_EQ(g_Sound->waves.count(sound.id), 1u);
    EXPECT_EQ(g_Sound->waves.at(sound.id).fileName, sound.file);
    EXPECT_NE(g_Sound->waves.at(sound.id).soundData, nullptr);
    EXPECT_EQ(Plays(sound.id), 0);
  }
}

}  // namespace
