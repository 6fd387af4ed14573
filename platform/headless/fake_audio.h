// Test audio: effect buffers, the wave channel, the music commands and the
// volume lines, all recorded, with what the hardware would answer set by the
// test. Music commands may come from any thread; everything else from one.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/musiccommands.h"

namespace headless {

// What a play of a buffer or of the wave channel did.
enum class Heard { Started, Restarted, WentOn, Dropped };

class FakeBuffer : public plat::SoundBuffer {
 public:
  FakeBuffer(std::vector<FakeBuffer*>& registry, const plat::WaveFormat& f, uint32_t bytes);
  ~FakeBuffer() override;
  uint8_t* Lock() override;
  void Unlock() override { ++unlocks; }
  bool IsLost() override { return lost; }
  bool Restore() override;
  void SetVolume(int hundredthsDb) override;
  void Rewind() override { rewound = true; }
  void Play() override;

  plat::WaveFormat format;
  std::vector<uint8_t> samples;
  // Set by the test.
  bool lost = false;
  bool lockFails = false;
  bool sounding = false;  // set by each play; cleared by the test when the sound ends
  // Recorded.
  int volume = 0;  // hundredths of a decibel
  int volumeSets = 0;
  int unlocks = 0, restores = 0;
  bool rewound = false;
  std::vector<Heard> plays;

 private:
  std::vector<FakeBuffer*>& registry_;
};

class FakeAudio : public plat::Audio {
 public:
  FakeAudio();

  // --- set by the test ---
  std::atomic<bool> deviceAvailable = true;  // read by the music thread too
  // The device goes, as a real one can at any time: no new one can be had,
  // the music closes (it reads as ended) and no song opens.
  void LoseDevice();
  // A device comes (back): one more is counted as opened.
  void RegainDevice();
  bool refuseBuffers = false;    // CreateBuffer gives null
  bool lockFails = false;        // buffers made from now on cannot be locked
  bool waveSounding = false;     // the wave channel is sounding (set by each play)
  bool refuseWaves = false;      // LoadWave gives null
  // Answers music commands instead of the built-in player; called with
  // the recording lock released, so it may block.
  std::function<int(const std::string&, std::string&)> musicReplies;
  // The built-in player's track reaches its end.
  void EndTrack();
  // Called by the built-in player inside each open, with the path; it may
  // block (a device that is slow to load) and may refuse with a result.
  std::function<int(const std::string&)> onOpen;

  // --- recorded ---
  struct WavePlay {
    std::vector<uint8_t> samples;
    bool interrupt;
    Heard heard;
    int level;  // hundredths of a decibel
  };
  std::vector<WavePlay> wavePlays;
  int wavesLoaded = 0;
  std::vector<FakeBuffer*> buffers;  // every buffer made and not yet deleted
  int devicesOpened = 0;
  struct LineSet {
    plat::MixerLine line;
    uint32_t volume;
  };
  std::vector<LineSet> lineSets;
  bool LineMuted(plat::MixerLine line) const { return muted_[Index(line)]; }
  // The music commands so far, and the thread that sent each.
  std::vector<std::string> MusicCommands();
  std::vector<std::thread::id> MusicCommandThreads();
  // Waits (at most timeout) until a music command satisfies the test; true
  // when one did.
  bool WaitForMusicCommand(const std::function<bool(const std::vector<std::string>&)>& done,
                           std::chrono::milliseconds timeout);
  // Waits (at most timeout) until no music command is being served; true
  // when none is.
  bool WaitForMusicCallsToReturn(std::chrono::milliseconds timeout);
  // Shutdown said a thread was left behind inside a music command.
  bool musicCallLeftBehind = false;

  // --- plat::Audio ---
  std::unique_ptr<plat::SoundDevice> OpenSoundDevice() override;
  uint32_t DeviceOpenings() override { return deviceOpenings_; }
  std::unique_ptr<plat::WaveSound> LoadWave(const plat::WaveFormat& format,
                                            std::span<const uint8_t> samples) override;
  void PlayWave(plat::WaveSound& wave, bool interrupt, int hundredthsDb) override;
  int SendMusicCommand(const std::string& command, std::string& reply) override;
  void MusicCallLeftBehind() override { musicCallLeftBehind = true; }
  uint32_t LineVolume(plat::MixerLine line) override { return lines_[Index(line)]; }
  void SetLineVolume(plat::MixerLine line, uint32_t volume) override;
  void SetLineMuted(plat::MixerLine line, bool muted) override { muted_[Index(line)] = muted; }
  void SetLineListener(std::function<void(plat::MixerLine)> listener) override { listener_ = std::move(listener); }

 private:
  class Device;
  class Player : public plat::MidiPlayer {
   public:
    explicit Player(FakeAudio& audio) : audio_(audio) {}
    int Open(const std::string& path) override;
    void Close() override { open = running = paused = false; }
    void Play() override { running = open.load(); paused = false; }
    void Pause() override { paused = running.load(); }
    void Resume() override { paused = false; }
    bool Running() override { return running; }
    bool Paused() override { return paused; }
    std::atomic<bool> open = false, running = false, paused = false;

   private:
    FakeAudio& audio_;
  };
  static int Index(plat::MixerLine line) { return static_cast<int>(line); }

  uint32_t deviceOpenings_ = 1;
  uint32_t lines_[3] = {65535, 65535, 65535};
  bool muted_[3] = {};
  std::function<void(plat::MixerLine)> listener_;

  std::mutex musicMutex_;
  std::condition_variable musicChanged_;
  std::vector<std::string> musicCommands_;
  std::vector<std::thread::id> musicThreads_;
  int musicCallsInProgress_ = 0;
  Player player_{*this};
  plat::MusicCommandReader reader_{player_};
};

}  // namespace headless
