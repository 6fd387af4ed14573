// The effects and the music on SDL2_mixer: with the dummy driver every
// shipped WAV and MIDI file loads and plays; with the disk driver the mixed
// output is written to a file whose levels show what a listener hears.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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
  // The disk driver writing into a file of this test's, a 1024-frame buffer
  // each millisecond at most (23 times as fast as a listener hears it).
  void StartFastDisk(const char* file = nullptr) {
    SDL_setenv("SDL_DISKAUDIOFILE", file ? file : out.c_str(), 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "1", 1);
    Start("disk");
  }
  void TearDown() override {
    Audio().Stop();
    fs::remove(out);
  }
  size_t Written() const {
    std::error_code e;
    const auto n = fs::file_size(out, e);
    return e ? 0 : static_cast<size_t>(n);
  }
  // The samples written so far (the device may go on writing).
  std::vector<int16_t> Output() const {
    std::vector<int16_t> pcm(Written() / 2);
    std::ifstream(out, std::ios::binary).read(reinterpret_cast<char*>(pcm.data()), pcm.size() * 2);
    return pcm;
  }
  sdlp::SdlAudio& Audio() { return static_cast<sdlp::SdlAudio&>(platform.GetAudio()); }
  sdlp::SdlPlatform platform;
  const fs::path out = fs::temp_directory_path() / ("vmq-disk-audio-" + std::to_string(getpid()) + ".raw");
};

constexpr size_t kFrameBytes = 4;  // 16-bit stereo
constexpr size_t kRate = 44100;

std::string Status(plat::Audio& audio) {
  std::string mode;
  return Send(audio, "status OMusic_Bkground_Music mode wait", &mode) == plat::MusicOk ? mode : "not open";
}

// Plays an open track to its end through the fast disk driver and returns
// the frames written from its start to when it was first said to have
// ended; fails when it is still said to play once the device has taken
// `limit` frames of it. No timing matters: each frame is counted as heard
// before it is written.
size_t PlayToTheEnd(plat::Audio& audio, const std::function<size_t()>& written, size_t limit) {
  const size_t start = written();
  EXPECT_EQ(Send(audio, "play OMusic_Bkground_Music"), plat::MusicOk);
  while (true) {
    const size_t before = (written() - start) / kFrameBytes;
    const std::string mode = Status(audio);
    if (mode != "playing") return (written() - start) / kFrameBytes;
    if (before > limit) {
      ADD_FAILURE() << "still playing after " << before << " frames";
      return before;
    }
    std::this_thread::sleep_for(1ms);
  }
}

// A Standard MIDI file of one track: a note from 0 to 1 s, the end at 1 s.
std::vector<uint8_t> OneSecondSong() {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 13,
          0x00, 0x90, 60, 100, 0x87, 0x40, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST_F(SdlAudioTest, EveryShippedSoundAndSongLoadsAndPlays) {
  Start("dummy");
  const std::vector<fs::path> wavs = Files("wav", ".wav");
  const std::vector<fs::path> songs = Files("music", ".mid");
  ASSERT_EQ(wavs.size(), static_cast<size_t>(kSoundCount));
  ASSERT_FALSE(songs.empty());
  {
    OSound sound(platform);
    ASSERT_TRUE(sound.SetDirectSound(true));
    for (const SoundInfo& effect : kSounds) {
      ASSERT_TRUE(sound.Register(effect.id, effect.file)) << effect.id;
      EXPECT_NE(sound.waves.at(effect.id).soundData, nullptr) << "no buffer for effect " << effect.id;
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
  // Not the file's fault: the music thread tries again once there is a device.
  EXPECT_EQ(Send(Audio(), OpenCommand(DataFolder() / "music" / "calm.mid")), plat::MusicNoDevice);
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

// The byte offset where the output has `frames` more frames than at `from`.
// Only what the device wrote counts, never how long it took.
size_t Until(const std::function<size_t()>& written, size_t from, size_t frames) {
  const size_t want = from + frames * kFrameBytes;
  for (int i = 0; i < 60000 && written() < want; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_GE(written(), want) << "the device stopped writing";
  return want;
}

// The first byte offset from `fromByte` on where the output is not silent.
size_t Onset(const std::vector<int16_t>& pcm, size_t fromByte) {
  size_t i = fromByte / 2;
  while (i < pcm.size() && std::abs(pcm[i]) < 64) ++i;
  return i * 2;
}

// Each stretch of the output is told by the frames written around it: an
// effect is played after its stretch begins and the stretch ends 0.7 s
// after the play returned, past the end of the 0.28 s shot; the music is
// measured from where it is first heard, the same second of the song at
// both volumes.
TEST_F(SdlAudioTest, EffectsAndMusicAreHeardAtTheirLevels) {
  StartFastDisk();
  auto written = [&] { return Written(); };
  const size_t stretch = kRate * 7 / 10;
  std::vector<size_t> marks;
  {
    OSound sound(platform);
    ASSERT_TRUE(sound.SetDirectSound(true));
    ASSERT_TRUE(sound.Register(SoundGunShot, "wav/i6.wav"));
    marks.push_back(Until(written, 0, kRate * 3 / 10));  // 0: silence before
    auto shot = [&](uint32_t volume) {
      sound.SetVolume(volume);
      sound.Play(SoundGunShot, true);
      marks.push_back(Until(written, written(), stretch));
    };
    shot(65535);  // 1: full level
    shot(0);      // 2: 30 dB down
    sound.SetDirectSound(false);
    shot(65535);  // 3: the wave channel
    shot(0);      // 4: the wave channel, 30 dB down there too
  }
  std::vector<size_t> songs;  // where each play of the song began
  for (uint32_t volume : {65535u, 65535u / 4}) {
    platform.GetAudio().SetLineVolume(plat::MixerLine::Synthesizer, volume);
    ASSERT_EQ(Send(Audio(), OpenCommand(DataFolder() / "music" / "calm.mid")), plat::MusicOk);
    songs.push_back(written());
    ASSERT_EQ(Send(Audio(), "play OMusic_Bkground_Music"), plat::MusicOk);
    Until(written, written(), kRate * 3);
    ASSERT_EQ(Send(Audio(), "close OMusic_Bkground_Music wait"), plat::MusicOk);
    Until(written, written(), kRate / 5);  // silence again before the next play
  }
  Audio().Stop();
  const std::vector<int16_t> pcm = Output();

  const double silence = LoudestDb(pcm, 0, marks[0]);
  const double full = LoudestDb(pcm, marks[0], marks[1]);
  const double quiet = LoudestDb(pcm, marks[1], marks[2]);
  const double wave = LoudestDb(pcm, marks[2], marks[3]);
  const double waveQuiet = LoudestDb(pcm, marks[3], marks[4]);
  const size_t second = kRate * kFrameBytes;
  const size_t loud = Onset(pcm, songs[0]), soft = Onset(pcm, songs[1]);
  ASSERT_LT(loud + 2 * second, songs[1]) << "the song was not heard";
  const double music = LoudestDb(pcm, loud, loud + 2 * second);
  const double softer = LoudestDb(pcm, soft, soft + 2 * second);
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

// The decoder says it plays for seconds after a file's last event; the
// track's own length tells its end. A file whose chunks hold together but
// whose events do not is refused before the decoder sees it.
TEST_F(SdlAudioTest, ATrackEndsWithItsLastEventAndADamagedOneDoesNotOpen) {
  StartFastDisk();
  const fs::path song = fs::temp_directory_path() / ("vmq-song-" + std::to_string(getpid()) + ".mid");
  WriteFile(song, OneSecondSong());
  ASSERT_EQ(Send(Audio(), OpenCommand(song)), plat::MusicOk);
  const size_t frames = PlayToTheEnd(Audio(), [&] { return Written(); }, kRate + kRate / 5);
  EXPECT_GE(frames + 2048, kRate);  // not before its end either (a buffer may be in flight)
  EXPECT_EQ(Status(Audio()), "stopped");
  EXPECT_EQ(Send(Audio(), "close OMusic_Bkground_Music"), plat::MusicOk);

  std::vector<uint8_t> damaged = OneSecondSong();
  damaged[23] = 0x3C;  // a data byte where the first status byte belongs
  WriteFile(song, damaged);
  EXPECT_EQ(Send(Audio(), OpenCommand(song)), plat::MusicCannotOpen);
  fs::remove(song);
}

// Rendered through the real synthesizer at the default volumes (every line
// full): each shipped song leaves room for two effects at their -3 dBFS peak
// (as mixed, 6 dB down) starting together.
TEST_F(SdlAudioTest, EverySongLeavesRoomForTheEffectsAtFullVolume) {
  StartFastDisk();
  for (const fs::path& song : Files("music", ".mid")) {
    SCOPED_TRACE(song.filename().string());
    const size_t start = Written() / 2;
    ASSERT_EQ(Send(Audio(), OpenCommand(song)), plat::MusicOk);
    PlayToTheEnd(Audio(), [&] { return Written(); }, 200 * kRate);
    ASSERT_EQ(Send(Audio(), "close OMusic_Bkground_Music"), plat::MusicOk);
    const std::vector<int16_t> pcm = Output();
    int peak = 0;
    for (size_t i = start; i < pcm.size(); ++i) peak = std::max(peak, std::abs(int(pcm[i])));
    const double peakDb = 20 * std::log10(std::max(peak, 1) / 32768.0);
    std::printf("%s: peak %.1f dBFS\n", song.filename().c_str(), peakDb);
    EXPECT_LT(std::pow(10, peakDb / 20) + 2 * sdlp::kEffectsGain * std::pow(10, -3 / 20.0), 1.0) << peakDb << " dBFS";
  }
}

// SDL's disk driver reports its device removed when the file cannot take
// what it writes; the game opens the default device again (here the disk
// driver on another file) and is heard there.
TEST_F(SdlAudioTest, ARemovedDeviceIsOpenedAgain) {
  StartFastDisk("/dev/full");
  SDL_setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  OSound sound(platform);
  ASSERT_TRUE(sound.SetDirectSound(true));
  ASSERT_TRUE(sound.Register(SoundGunShot, "wav/i6.wav"));
  // The removal arrives as an event, read with the game's others.
  plat::Event event;
  for (int i = 0; i < 20000 && Written() == 0; ++i) {
    while (platform.PollEvent(event)) {
    }
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_GT(Written(), 0u) << "the device was not opened again";
  sound.SetVolume(65535);
  sound.Play(SoundGunShot, true);
  const size_t before = Written() / 2;
  for (int i = 0; i < 20000 && Written() / 2 < before + kRate; ++i) std::this_thread::sleep_for(1ms);
  Audio().Stop();
  const std::vector<int16_t> pcm = Output();
  int peak = 0;
  for (size_t i = before; i < pcm.size(); ++i) peak = std::max(peak, std::abs(int(pcm[i])));
  EXPECT_GT(peak, 1000);
}

TEST(SoundFonts, SdlMixersOwnSettingComesBeforeTheDefault) {
  const fs::path dir = fs::temp_directory_path() / ("vmq-sf-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string a = (dir / "a.sf2").string(), b = (dir / "b.sf2").string(), fifo = (dir / "p.sf2").string();
  const std::string fallback = (dir / "default.sf2").string(), none = (dir / "none.sf2").string();
  for (const std::string& f : {a, b, fallback}) WriteFile(f, {1});
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* setting;
    std::string fallback, chosen;
  };
  const std::string both = a + ":" + b;
  const std::string withMissing = none + ":" + b;
  const std::vector<Case> cases = {
      {nullptr, fallback, fallback},       {"", fallback, fallback},
      {a.c_str(), fallback, a},            {both.c_str(), fallback, both},
      {withMissing.c_str(), fallback, b},  {none.c_str(), fallback, fallback},  // none there: the default
      {fifo.c_str(), fallback, fallback},  // a named pipe would hold the loader
      {none.c_str(), none, ""},            {nullptr, fifo, ""},  // nothing at all: no music
  };
  for (const Case& c : cases)
    EXPECT_EQ(sdlp::ChooseSoundFonts(c.setting, c.fallback), c.chosen) << (c.setting ? c.setting : "unset");
  fs::remove_all(dir);
}

// No soundfont anywhere: the game says so once on its output, however often
// the music thread tries a track again and the device comes back, and the
// music reads as having no device, so it is tried again later.
TEST(SoundFonts, WithoutOneTheGameSaysSoOnce) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_setenv("SDL_SOUNDFONTS", "/nonexistent/vmq/a.sf2", 1);
  const fs::path song = DataFolder() / "music" / "calm.mid";
  ::testing::internal::CaptureStderr();
  {
    sdlp::SdlAudio audio("/nonexistent/vmq/default.sf2");
    ASSERT_TRUE(audio.Start());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Send(audio, OpenCommand(song)), plat::MusicNoDevice);
      EXPECT_EQ(Send(audio, "play OMusic_Bkground_Music"), plat::MusicNotOpen);
    }
    audio.DeviceChanged(false);  // opened again
    EXPECT_EQ(Send(audio, OpenCommand(song)), plat::MusicNoDevice);
    audio.Stop();
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  unsetenv("SDL_SOUNDFONTS");
  size_t lines = 0;
  for (size_t at = said.find("no soundfont"); at != std::string::npos; at = said.find("no soundfont", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << said;
  EXPECT_NE(said.find("/nonexistent/vmq/a.sf2"), std::string::npos) << said;
}

}  // namespace
