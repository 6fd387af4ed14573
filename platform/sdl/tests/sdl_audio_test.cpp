// The effects and the music on SDL2_mixer: with the dummy driver every
// shipped WAV and MIDI file loads and plays; with the disk driver the mixed
// output is written to a file whose levels show what a listener hears.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/osound.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path DataFolder() {
  const char* build = std::getenv("VMQ_BUILD_DIR");
  return fs::path(build ? build : ".") / "play";
}

std::vector<fs::path> Files(const char* folder, const char* extension) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(DataFolder() / folder))
    if (e.path().extension() == extension) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

int Send(plat::Audio& audio, const std::string& command, std::string* reply = nullptr) {
  std::string r;
  int result = audio.SendMusicCommand(command, r);
  if (reply) *reply = r;
  return result;
}

std::string OpenCommand(const fs::path& file) {
  return "open \"" + file.string() + "\" type sequencer alias OMusic_Bkground_Music";
}

class SdlAudioTest : public ::testing::Test {
 protected:
  void Start(const char* driver) {
    SDL_setenv("SDL_AUDIODRIVER", driver, 1);
    ASSERT_EQ(chdir(DataFolder().c_str()), 0);
    ASSERT_TRUE(Audio().Start()) << SDL_GetError();
  }
  sdlp::SdlAudio& Audio() { return static_cast<sdlp::SdlAudio&>(platform.GetAudio()); }
  sdlp::SdlPlatform platform;
};

TEST_F(SdlAudioTest, EveryShippedSoundAndSongLoadsAndPlays) {
  Start("dummy");
  const std::vector<fs::path> wavs = Files("wav", ".wav");
  const std::vector<fs::path> songs = Files("music", ".mid");
  ASSERT_EQ(wavs.size(), 14u);
  ASSERT_FALSE(songs.empty());
  {
    OSound sound(platform);
    ASSERT_TRUE(sound.SetDirectSound(true));
    for (int id = 0; id < 14; ++id) {
      ASSERT_TRUE(sound.Register(id, "wav/i" + std::to_string(id) + ".wav")) << id;
      EXPECT_NE(sound.waves.at(id).soundData, nullptr) << "no buffer for effect " << id;
    }
    sound.Play(SoundGunShot, true);
    EXPECT_EQ(Mix_Playing(-1), 1);
    // The wave channel plays from its own copy: the effect's bytes may go.
    ASSERT_TRUE(sound.SetDirectSound(false));
    EXPECT_EQ(Mix_Playing(-1), 0);  // buffers stop before they go
    sound.Play(SoundWon, true);
    EXPECT_EQ(Mix_Playing(0), 1);
    // Registered again while it sounds: the old samples stop before they go.
    ASSERT_TRUE(sound.Register(SoundWon, "wav/i1.wav"));
    EXPECT_EQ(Mix_Playing(0), 0);
  }
  for (const fs::path& song : songs) {
    EXPECT_EQ(Send(Audio(), OpenCommand(song)), plat::MusicOk) << song;
    EXPECT_EQ(Send(Audio(), "close OMusic_Bkground_Music"), plat::MusicOk);
  }
  ASSERT_EQ(Send(Audio(), OpenCommand(songs[0])), plat::MusicOk);
  ASSERT_EQ(Send(Audio(), "play OMusic_Bkground_Music"), plat::MusicOk);
  std::string mode;
  EXPECT_EQ(Send(Audio(), "status OMusic_Bkground_Music mode wait", &mode), plat::MusicOk);
  EXPECT_EQ(mode, "playing");
  EXPECT_EQ(Send(Audio(), "close OMusic_Bkground_Music wait"), plat::MusicOk);
  // Not MIDI: the sequencer refuses it.
  EXPECT_EQ(Send(Audio(), OpenCommand(wavs[0])), plat::MusicCannotOpen);
}

TEST_F(SdlAudioTest, WithoutASoundDeviceEverythingStaysSilent) {
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_EQ(chdir(DataFolder().c_str()), 0);
  EXPECT_FALSE(Audio().Start());
  OSound sound(platform);
  EXPECT_FALSE(sound.SetDirectSound(true));
  ASSERT_TRUE(sound.Register(SoundClick, "wav/i0.wav"));
  sound.Play(SoundClick, true);
  sound.SetVolume(1000);
  EXPECT_EQ(sound.volumeOut.GetVolume(), 1000);
  EXPECT_EQ(Send(Audio(), OpenCommand(DataFolder() / "music" / "calm.mid")), plat::MusicCannotOpen);
  EXPECT_EQ(Send(Audio(), "status OMusic_Bkground_Music mode wait"), plat::MusicNotOpen);
}

// The output file: 16-bit stereo frames. Level in dBFS of the loudest
// 50 ms stretch between two byte offsets.
double LoudestDb(const std::vector<int16_t>& pcm, size_t fromByte, size_t toByte) {
  const size_t window = 2 * 2205;
  double loudest = 0;
  for (size_t i = fromByte / 2; i + window <= toByte / 2 && i + window <= pcm.size(); i += window / 2) {
    double sum = 0;
    for (size_t k = i; k < i + window; ++k) sum += double(pcm[k]) * pcm[k];
    loudest = std::max(loudest, sum / window);
  }
  return loudest > 0 ? 10 * std::log10(loudest / (32768.0 * 32768.0)) : -200;
}

TEST_F(SdlAudioTest, EffectsAndMusicAreHeardAtTheirLevels) {
  const fs::path out = fs::temp_directory_path() / ("vmq-disk-audio-" + std::to_string(getpid()) + ".raw");
  SDL_setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  Start("disk");
  auto written = [&] { return static_cast<size_t>(fs::file_size(out)); };
  std::vector<size_t> marks;
  {
    OSound sound(platform);
    ASSERT_TRUE(sound.SetDirectSound(true));
    ASSERT_TRUE(sound.Register(SoundGunShot, "wav/i6.wav"));
    std::this_thread::sleep_for(300ms);
    marks.push_back(written());  // 0: silence before
    sound.SetVolume(65535);
    sound.Play(SoundGunShot, true);
    std::this_thread::sleep_for(700ms);
    marks.push_back(written());  // 1: full level
    sound.SetVolume(0);  // 30 dB down
    sound.Play(SoundGunShot, true);
    std::this_thread::sleep_for(700ms);
    marks.push_back(written());  // 2: attenuated
    sound.SetDirectSound(false);
    sound.SetVolume(65535);
    sound.Play(SoundGunShot, true);
    std::this_thread::sleep_for(700ms);
    marks.push_back(written());  // 3: the wave channel
    sound.SetVolume(0);  // 30 dB down there too
    sound.Play(SoundGunShot, true);
    std::this_thread::sleep_for(700ms);
    marks.push_back(written());  // 4: the wave channel attenuated
  }
  ASSERT_EQ(Send(Audio(), OpenCommand(DataFolder() / "music" / "calm.mid")), plat::MusicOk);
  marks.push_back(written());
  ASSERT_EQ(Send(Audio(), "play OMusic_Bkground_Music"), plat::MusicOk);
  std::this_thread::sleep_for(1500ms);
  marks.push_back(written());  // 5: music at full level
  platform.GetAudio().SetLineVolume(plat::MixerLine::Synthesizer, 65535 / 4);  // 12 dB down
  std::this_thread::sleep_for(1500ms);
  marks.push_back(written());  // 6: music a quarter as loud
  Audio().Stop();

  std::ifstream in(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(out);
  std::vector<int16_t> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);

  const double silence = LoudestDb(pcm, 0, marks[0]);
  const double full = LoudestDb(pcm, marks[0], marks[1]);
  const double quiet = LoudestDb(pcm, marks[1], marks[2]);
  const double wave = LoudestDb(pcm, marks[2], marks[3]);
  const double waveQuiet = LoudestDb(pcm, marks[3], marks[4]);
  const double music = LoudestDb(pcm, marks[5] + 22050 * 4 / 2, marks[6]);
  const double softer = LoudestDb(pcm, marks[6] + 4096 * 4, marks[7]);
  std::printf("levels (dBFS, loudest 50 ms): silence %.1f, effect %.1f, at volume 0 %.1f, wave channel %.1f, "
              "at volume 0 %.1f, music %.1f, music at a quarter %.1f\n",
              silence, full, quiet, wave, waveQuiet, music, softer);
  EXPECT_LT(silence, -90);
  EXPECT_GT(full, -20);
  EXPECT_NEAR(full - quiet, 30, 3);
  EXPECT_NEAR(wave, full, 3);
  EXPECT_NEAR(wave - waveQuiet, 30, 3);  // the same curve as a buffer
  EXPECT_GT(music, -35);
  EXPECT_NEAR(music - softer, 12, 5);
}

}  // namespace
