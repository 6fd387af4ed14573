// The effects and the music on SDL2_mixer: with the dummy driver every
// shipped WAV and MIDI file loads and plays; with the disk driver the mixed
// output is written to a file whose levels show what a listener hears.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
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

// The device is opened on its own thread: until the first opening the
// game is silent.
bool AwaitDevice(plat::Audio& audio, uint32_t openings = 1) {
  for (int i = 0; i < 20000 && audio.DeviceOpenings() < openings; ++i) std::this_thread::sleep_for(1ms);
  return audio.DeviceOpenings() >= openings;
}

class SdlAudioTest : public ::testing::Test {
 protected:
  void Start(const char* driver) {
    SDL_setenv("SDL_AUDIODRIVER", driver, 1);
    ASSERT_EQ(chdir(DataFolder().c_str()), 0);
    ASSERT_TRUE(Audio().Start()) << SDL_GetError();
    ASSERT_TRUE(AwaitDevice(Audio())) << "no device was opened";
  }
  // The disk driver writing into a file of this test's, a 1024-frame buffer
  // each millisecond at most (23 times as fast as a listener hears it).
  void StartFastDisk(const char* file = nullptr) {
    SDL_setenv("SDL_DISKAUDIOFILE", file ? file : out.c_str(), 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "1", 1);
    Start("disk");
  }
  // The disk driver writes where `link` points, which may change while it
  // runs (SDL reads its settings as it opens a device, on a thread of its
  // own by then).
  void PointAt(const fs::path& target) {
    const fs::path next = link.string() + ".next";
    fs::remove(next);
    fs::create_symlink(target, next);
    fs::rename(next, link);
  }
  void TearDown() override {
    Audio().Stop();
    fs::remove(out);
    fs::remove(link);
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
  const fs::path link = out.string() + ".link";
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

// A call of SDL_mixer's or FluidSynth's that a test shuts: other threads
// that make it stand inside it, the test's own passes, until it is opened.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool shut = false;
  int inside = 0;
  std::thread::id test;

  void Shut() {
    std::lock_guard<std::mutex> lock(m);
    shut = true;
    test = std::this_thread::get_id();
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(m);
      shut = false;
    }
    cv.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(m);
    if (!shut || std::this_thread::get_id() == test) return;
    ++inside;
    cv.notify_all();
    cv.wait(lock, [&] { return !shut; });
    --inside;
  }
  bool WaitInside(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, timeout, [&] { return inside > 0; });
  }
  bool WaitOpen(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, timeout, [&] { return !shut; });
  }
};

// The soundfont loader: shut, the music thread's open stands inside it, as
// it stood for 23 s on a soundfont of 2 GB.
Gate gate;

}  // namespace

// Stands in for FluidSynth's own (the test program's definition comes
// before the library's), waits while the gate is shut and then loads.
extern "C" int fluid_synth_sfload(void* synth, const char* file, int resetPresets) {
  using Load = int (*)(void*, const char*, int);
  static const auto load = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "fluid_synth_sfload"));
  gate.Pass();
  return load(synth, file, resetPresets);
}

namespace {

// SDL_mixer's master volume, the last thing the device's opening sets: shut,
// an opening on another thread stands there, the device held.
Gate volumeGate;

}  // namespace

extern "C" int Mix_MasterVolume(int volume) {
  using Set = int (*)(int);
  static const auto set = reinterpret_cast<Set>(dlsym(RTLD_NEXT, "Mix_MasterVolume"));
  volumeGate.Pass();
  return set(volume);
}

namespace {

// A thread of SDL's, as the music thread is to SDL what a test's is not:
// SDL frees what it keeps for one (its last error) when it ends.
class SdlThread {
 public:
  explicit SdlThread(std::function<void()> f) : f_(std::move(f)) {
    thread_ = SDL_CreateThread(
        [](void* self) {
          static_cast<SdlThread*>(self)->f_();
          return 0;
        },
        "test", this);
  }
  ~SdlThread() { Join(); }
  void Join() {
    if (thread_) SDL_WaitThread(thread_, nullptr);
    thread_ = nullptr;
  }

 private:
  std::function<void()> f_;
  SDL_Thread* thread_ = nullptr;
};

// What SDL posts when a device fails.
void PushRemoved() {
  SDL_Event e{};
  e.type = SDL_AUDIODEVICEREMOVED;
  e.adevice.iscapture = 0;
  SDL_PushEvent(&e);
}

// SDL's events read as the game's loop reads them and hands them on.
void PumpEvents(sdlp::SdlAudio& audio) {
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if ((e.type == SDL_AUDIODEVICEADDED || e.type == SDL_AUDIODEVICEREMOVED) && !e.adevice.iscapture)
      audio.DeviceChanged(e.type == SDL_AUDIODEVICEADDED);
}

// What the program writes on its standard error, readable while it runs.
class StderrFile {
 public:
  explicit StderrFile(fs::path path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrFile() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    fs::remove(path_);
  }
  std::string Text() const {
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t Count(const std::string& what) const {
    const std::string text = Text();
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

 private:
  fs::path path_;
  int saved_;
};

// 16-bit mono at 22050 Hz (the default format): a quarter second of a loud
// square wave.
std::vector<uint8_t> Tone() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 22050 / 4; ++i) {
    const int16_t v = (i / 25) % 2 ? 16000 : -16000;
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return bytes;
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
// driver on another file) and is heard there. The effects have buffers of
// their own then, whether the first device was still there when they asked
// for them or had gone already.
TEST_F(SdlAudioTest, ARemovedDeviceIsOpenedAgain) {
  PointAt("/dev/full");
  StartFastDisk(link.c_str());
  PointAt(out);
  OSound sound(platform);
  sound.SetDirectSound(true);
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
  const size_t before = Written() / 2;
  // While the device's own thread still finishes the opening, a play does
  // nothing rather than wait: played again until heard, 10 s at most.
  int peak = 0;
  for (int tries = 0; tries < 100 && peak <= 1000; ++tries) {
    sound.Play(SoundGunShot, true);
    EXPECT_EQ(sound.mode, 1);
    std::this_thread::sleep_for(100ms);
    const std::vector<int16_t> pcm = Output();
    for (size_t i = before; i < pcm.size(); ++i) peak = std::max(peak, std::abs(int(pcm[i])));
  }
  Audio().Stop();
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
    ASSERT_TRUE(AwaitDevice(audio));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Send(audio, OpenCommand(song)), plat::MusicNoDevice);
      EXPECT_EQ(Send(audio, "play OMusic_Bkground_Music"), plat::MusicNotOpen);
    }
    PushRemoved();  // and opened again
    for (int i = 0; i < 20000 && audio.DeviceOpenings() < 2; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_GE(audio.DeviceOpenings(), 2u);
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

// The disk driver writes where a link points: a full disk, whose every
// device fails at its first buffer, and then a file again. Meanwhile the
// game goes on using everything, which must find no device and do nothing;
// the player is told once that the sound is gone, however often a device
// is tried and fails, and once that it is back, when one can be had again
// after all those losses; then it is heard.
TEST_F(SdlAudioTest, ADeviceLostForGoodIsLeftAloneAndOneThatComesBackIsTaken) {
  const fs::path again = out.string() + ".again";
  PointAt(out);
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", link.c_str(), 1);
  SDL_setenv("SDL_DISKAUDIODELAY", "1", 1);
  ASSERT_EQ(chdir(DataFolder().c_str()), 0);
  const fs::path song = fs::temp_directory_path() / ("vmq-song-" + std::to_string(getpid()) + ".mid");
  WriteFile(song, OneSecondSong());
  StderrFile said(out.string() + ".stderr");
  {
    sdlp::SdlAudio audio(sdlp::kDefaultSoundFont, {1000, 20, 100});
    ASSERT_TRUE(audio.Start());
    ASSERT_TRUE(AwaitDevice(audio));
    const plat::WaveFormat format;
    const std::vector<uint8_t> tone = Tone();
    auto device = audio.OpenSoundDevice();
    ASSERT_NE(device, nullptr);
    auto fill = [&](plat::SoundBuffer& b) {
      std::memcpy(b.Lock(), tone.data(), tone.size());
      b.Unlock();
    };
    auto buffer = device->CreateBuffer(format, static_cast<uint32_t>(tone.size()));
    ASSERT_NE(buffer, nullptr);
    fill(*buffer);
    auto wave = audio.LoadWave(format, tone);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(Send(audio, OpenCommand(song)), plat::MusicOk);
    ASSERT_EQ(Send(audio, "play OMusic_Bkground_Music"), plat::MusicOk);
    // Each call the game makes, as it makes them.
    auto useEverything = [&] {
      buffer->SetVolume(0);
      if (buffer->IsLost() && buffer->Restore()) fill(*buffer);
      buffer->Rewind();
      buffer->Play();
      audio.PlayWave(*wave, true, -100);
      audio.SetLineVolume(plat::MixerLine::Synthesizer, 60000);
      audio.SetLineMuted(plat::MixerLine::WaveOut, false);
      if (auto d = audio.OpenSoundDevice()) d->CreateBuffer(format, static_cast<uint32_t>(tone.size()));
      audio.LoadWave(format, tone);
      Status(audio);
      Send(audio, "play OMusic_Bkground_Music");
    };
    PointAt("/dev/full");
    PushRemoved();
    for (int i = 0; i < 20000 && audio.DeviceOpenings() < 6; ++i) {
      PumpEvents(audio);
      useEverything();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_GE(audio.DeviceOpenings(), 6u) << "a lost device was not tried again";
    EXPECT_EQ(said.Count("sound is gone"), 1u) << said.Text();
    EXPECT_EQ(said.Count("sound is back"), 0u) << said.Text();

    PointAt(again);
    for (int i = 0; i < 20000 && said.Count("sound is back") == 0; ++i) {
      PumpEvents(audio);
      useEverything();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(said.Count("sound is back"), 1u) << said.Text();
    auto written = [&] {
      std::error_code e;
      const auto n = fs::file_size(again, e);
      return e ? size_t(0) : static_cast<size_t>(n);
    };
    if (buffer->IsLost() && buffer->Restore()) fill(*buffer);
    buffer->SetVolume(0);
    buffer->Rewind();
    buffer->Play();
    const size_t from = written();
    Until(written, from, kRate / 2);
    // The loss ended the song; the next opens and plays.
    EXPECT_EQ(Status(audio), "stopped");
    EXPECT_EQ(Send(audio, "close OMusic_Bkground_Music"), plat::MusicOk);
    EXPECT_EQ(Send(audio, OpenCommand(song)), plat::MusicOk);
    EXPECT_EQ(Send(audio, "play OMusic_Bkground_Music"), plat::MusicOk);
    EXPECT_EQ(Status(audio), "playing");
    audio.Stop();
    std::vector<int16_t> pcm(written() / 2);
    std::ifstream(again, std::ios::binary).read(reinterpret_cast<char*>(pcm.data()), pcm.size() * 2);
    int peak = 0;
    for (size_t i = from / 2; i < pcm.size(); ++i) peak = std::max(peak, std::abs(int(pcm[i])));
    EXPECT_GT(peak, 1000) << "the effect was not heard on the device taken again";
  }
  EXPECT_EQ(said.Count("sound is gone"), 1u) << said.Text();
  EXPECT_EQ(said.Count("sound is back"), 1u) << said.Text();
  fs::remove(again);
  fs::remove(song);
}

// The device goes while the music thread loads a soundfont: the game's loop
// hears of it and goes on at once, its calls doing nothing meanwhile; the
// device is closed and another opened only once the load is over, never
// under it.
TEST_F(SdlAudioTest, NeitherTheGameNorTheDeviceWaitsInsideASoundfontLoad) {
  StartFastDisk();
  const fs::path song = fs::temp_directory_path() / ("vmq-song-" + std::to_string(getpid()) + ".mid");
  WriteFile(song, OneSecondSong());
  const plat::WaveFormat format;
  const std::vector<uint8_t> tone = Tone();
  auto wave = Audio().LoadWave(format, tone);
  ASSERT_NE(wave, nullptr);
  gate.Shut();
  SdlThread music([&] { EXPECT_EQ(Send(Audio(), OpenCommand(song)), plat::MusicOk); });
  if (!gate.WaitInside(20000ms)) {
    gate.Open();
    music.Join();
    FAIL() << "the soundfont load was not held";
  }
  // A generous bound: the loop goes on at once, and without the mend only
  // once the load is over.
  std::atomic<bool> heldUp = false;
  std::thread watchdog([&] {
    if (!gate.WaitOpen(20000ms)) {
      heldUp = true;
      gate.Open();
    }
  });
  PushRemoved();
  plat::Event event;
  while (platform.PollEvent(event)) {
  }
  Audio().PlayWave(*wave, true, 0);
  Audio().SetLineVolume(plat::MixerLine::Synthesizer, 60000);
  const bool waited = heldUp;
  const uint32_t openings = Audio().DeviceOpenings();
  gate.Open();
  watchdog.join();
  music.Join();
  EXPECT_FALSE(waited) << "the game's loop waited for the soundfont";
  EXPECT_EQ(openings, 1u) << "the device was closed under the loading song";
  for (int i = 0; i < 20000 && Audio().DeviceOpenings() < 2; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_GE(Audio().DeviceOpenings(), 2u) << "the device was not taken again after the load";
  EXPECT_EQ(Status(Audio()), "stopped");  // the song reads as ended: the music thread goes on
  fs::remove(song);
}

// A short chord, as loud as MIDI goes: struck at 0, released at 0.3 s,
// where the file ends.
std::vector<uint8_t> ShortChord() {
  const std::vector<uint8_t> track = {0x00, 0x90, 60, 127, 0x00, 64, 127, 0x00, 67, 127, 0x82, 0x20, 0x80, 60, 0,
                                      0x00, 0x80, 64, 0,   0x00, 0x80, 67, 0, 0x00, 0xFF, 0x2F, 0x00};
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k',
                               0,   0,   0,   static_cast<uint8_t>(track.size())};
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// A song is closed when its last event has played, while the release of
// its last chord still sounds: it fades out in a few tens of milliseconds
// and its reverberation rings out, so its last samples are next to
// silence, and the next play is as loud as the first. The disk driver
// writes at a listener's pace here, so that the output's frames are the
// device's time.
TEST_F(SdlAudioTest, ASongsEndFadesOutInsteadOfBeingCut) {
  unsetenv("SDL_DISKAUDIODELAY");
  SDL_setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  Start("disk");
  const fs::path song = fs::temp_directory_path() / ("vmq-chord-" + std::to_string(getpid()) + ".mid");
  WriteFile(song, ShortChord());
  auto written = [&] { return Written(); };
  std::vector<size_t> starts, closes;
  for (int play = 0; play < 2; ++play) {
    ASSERT_EQ(Send(Audio(), OpenCommand(song)), plat::MusicOk);
    starts.push_back(Written());
    PlayToTheEnd(Audio(), written, kRate / 2);
    closes.push_back(Written());
    ASSERT_EQ(Send(Audio(), "close OMusic_Bkground_Music wait"), plat::MusicOk);
    Until(written, Written(), kRate / 2);
  }
  Audio().Stop();
  const std::vector<int16_t> pcm = Output();
  const size_t ms = kRate / 1000 * kFrameBytes;  // bytes
  for (int play = 0; play < 2; ++play) {
    SCOPED_TRACE("play " + std::to_string(play + 1));
    const size_t close = closes[play], next = play == 0 ? starts[1] : pcm.size() * 2;
    EXPECT_GT(LoudestDb(pcm, close - 60 * ms, close), -45) << "the chord no longer sounded at the close";
    size_t last = close / 2;
    for (size_t i = close / 2; i < next / 2 && i < pcm.size(); ++i)
      if (pcm[i] != 0) last = i;
    int peak = 0;
    for (size_t i = last - 5 * ms / 2; i <= last; ++i) peak = std::max(peak, std::abs(int(pcm[i])));
    std::printf("play %d: %.1f dBFS at the close, silent %.0f ms later, the last 5 ms peaking at %d of 32768\n", play + 1,
                LoudestDb(pcm, close - 60 * ms, close), (last * 2 - close) / double(ms), peak);
    EXPECT_LT(peak, 33) << "cut at " << 20 * std::log10(peak / 32768.0) << " dBFS";
    EXPECT_LT(last * 2 - close, 700 * ms) << "the fade is long";
  }
  const double first = LoudestDb(pcm, starts[0], closes[0]), second = LoudestDb(pcm, starts[1], closes[1]);
  EXPECT_NEAR(second, first, 1) << "the fade was left on";
  fs::remove(song);
}

// Reads a FIFO once asked to, so that a writer's opening of it ends, and
// keeps the loudest sample that came, until it is destroyed.
class FifoReader {
 public:
  explicit FifoReader(fs::path path) : path_(std::move(path)) {}
  ~FifoReader() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  void Open() {
    if (fd_ >= 0) return;
    fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_ = std::thread([this] {
      std::vector<uint8_t> bytes(65536);
      size_t carried = 0;  // a sample's first byte, read before its second
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        const ssize_t n = poll(&p, 1, 10) > 0 ? read(fd_, bytes.data() + carried, bytes.size() - carried) : 0;
        if (n <= 0) {
          std::this_thread::sleep_for(1ms);
          continue;
        }
        const size_t all = carried + static_cast<size_t>(n);
        for (size_t i = 0; i + 1 < all; i += 2) {
          const int16_t v = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
          peak_ = std::max(peak_.load(), std::abs(int(v)));
        }
        carried = all % 2;
        if (carried) bytes[0] = bytes[all - 1];
      }
    });
  }
  int Peak() const { return peak_; }

 private:
  fs::path path_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_ = false;
  std::atomic<int> peak_ = 0;
};

// Runs f on a thread of its own (SDL's, as the game's are); false when it
// has not returned within 20 s, once `unblock` has let it go on.
bool Within(const std::function<void()>& f, const std::function<void()>& unblock) {
  std::promise<void> done;
  std::future<void> returned = done.get_future();
  SdlThread t([&] {
    f();
    done.set_value();
  });
  const bool inTime = returned.wait_for(20s) == std::future_status::ready;
  if (!inTime) unblock();
  t.Join();
  return inTime;
}

// SDL's disk driver writing into a FIFO that nobody reads: its opening
// never ends, as with a sound server that hangs. The writes of a reader
// that went would raise SIGPIPE.
fs::path StuckDisk(const fs::path& out) {
  signal(SIGPIPE, SIG_IGN);
  const fs::path fifo = out.string() + ".fifo";
  fs::remove(fifo);
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
  unsetenv("SDL_DISKAUDIODELAY");
  EXPECT_EQ(chdir(DataFolder().c_str()), 0);
  return fifo;
}

// The opening never ends: the start goes on without a device, every call
// of the game does nothing rather than wait (letting sounds go among them),
// and the end leaves the device's thread behind.
TEST_F(SdlAudioTest, AnOpeningThatNeverEndsHoldsUpNeitherTheStartNorTheGameNorTheEnd) {
  const fs::path fifo = StuckDisk(out);
  FifoReader reader(fifo);
  auto unblock = [&] { reader.Open(); };
  const bool started = Within([&] { EXPECT_TRUE(Audio().Start()); }, unblock);
  EXPECT_TRUE(started) << "the start waited for the opening";
  const bool played = Within(
      [&] {
        OSound sound(platform);
        EXPECT_FALSE(sound.SetDirectSound(true));
        ASSERT_TRUE(sound.Register(SoundGunShot, "wav/i6.wav"));
        sound.SetVolume(30000);
        sound.Play(SoundGunShot, true);
        ASSERT_TRUE(sound.Register(SoundGunShot, "wav/i1.wav"));  // the first one's samples go
        Audio().SetLineVolume(plat::MixerLine::Synthesizer, 60000);
        EXPECT_EQ(Send(Audio(), "close OMusic_Bkground_Music"), plat::MusicOk);
      },
      unblock);
  EXPECT_TRUE(played) << "a call of the game waited for the opening";
  EXPECT_EQ(Audio().DeviceOpenings(), 0u);
  bool stopped = true;
  const bool ended = Within([&] { stopped = Audio().Stop(); }, unblock);
  EXPECT_TRUE(ended) << "the end waited for the opening";
  EXPECT_FALSE(stopped) << "the device's thread was not left behind";
  fs::remove(fifo);
}

// The opening ends late: the game, silent until then, takes the device at
// its next play and is heard there.
TEST_F(SdlAudioTest, AnOpeningThatEndsLateGivesTheGameItsDevice) {
  const fs::path fifo = StuckDisk(out);
  FifoReader reader(fifo);
  const bool started = Within([&] { EXPECT_TRUE(Audio().Start()); }, [&] { reader.Open(); });
  ASSERT_TRUE(started) << "the start waited for the opening";
  {
    OSound sound(platform);
    EXPECT_FALSE(sound.SetDirectSound(true));
    ASSERT_TRUE(sound.Register(SoundGunShot, "wav/i6.wav"));
    sound.SetVolume(65535);
    sound.Play(SoundGunShot, true);
    EXPECT_EQ(Audio().DeviceOpenings(), 0u);
    reader.Open();
    ASSERT_TRUE(AwaitDevice(Audio())) << "the device was not taken when it came";
    for (int tries = 0; tries < 100 && reader.Peak() <= 1000; ++tries) {
      sound.Play(SoundGunShot, true);
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(sound.mode, 1) << "the effects did not get buffers of their own";
    EXPECT_GT(reader.Peak(), 1000) << "the effect was not heard";
  }
  EXPECT_TRUE(Audio().Stop());
  fs::remove(fifo);
}

// A game that asks for the device while its opening still holds it finds
// none, and asks again at its next play once the opening is over.
TEST_F(SdlAudioTest, AGameThatAsksDuringTheOpeningTakesTheDeviceAfterIt) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(chdir(DataFolder().c_str()), 0);
  volumeGate.Shut();
  ASSERT_TRUE(Audio().Start());
  if (!volumeGate.WaitInside(20000ms)) {
    volumeGate.Open();
    FAIL() << "the opening was not held";
  }
  OSound sound(platform);
  EXPECT_FALSE(sound.SetDirectSound(true));
  ASSERT_TRUE(sound.Register(SoundGunShot, "wav/i6.wav"));
  volumeGate.Open();
  ASSERT_TRUE(AwaitDevice(Audio()));
  for (int i = 0; i < 20000 && !Audio().OpenSoundDevice(); ++i) std::this_thread::sleep_for(1ms);
  sound.Play(SoundGunShot, true);
  EXPECT_EQ(sound.mode, 1) << "the game never asked for the device again";
}

}  // namespace
