#include "platform/headless/fake_audio.h"

#include <algorithm>

#include "platform/files.h"

namespace headless {

// The registry is held by reference, so it must outlive the buffer.
FakeBuffer::FakeBuffer(std::vector<FakeBuffer*>& registry, const plat::WaveFormat& f, uint32_t bytes)
    : format(f), samples(bytes), registry_(registry) {
  registry_.push_back(this);
}

FakeBuffer::~FakeBuffer() { std::erase(registry_, this); }

// Null while the test has set lockFails or lost; Restore clears lost but not lockFails.
uint8_t* FakeBuffer::Lock() { return lockFails || lost ? nullptr : samples.data(); }

bool FakeBuffer::Restore() {
  ++restores;
  lost = false;
  return true;
}

void FakeBuffer::SetVolume(int hundredthsDb) {
  // Levels outside -10000..0 are ignored and not counted.
  if (hundredthsDb < -10000 || hundredthsDb > 0) return;
  volume = hundredthsDb;
  ++volumeSets;
}

void FakeBuffer::Play() {
  // Example: Play, Rewind, Play records Started then Restarted, while Play, Play records Started
  // then WentOn; each play uses up the rewind.
  plays.push_back(rewound && sounding ? Heard::Restarted : sounding ? Heard::WentOn : Heard::Started);
  rewound = false;
  sounding = true;
}

class FakeAudio::Device : public plat::SoundDevice {
 public:
  explicit Device(FakeAudio& audio) : audio_(audio) {}
  std::unique_ptr<plat::SoundBuffer> CreateBuffer(const plat::WaveFormat& format, uint32_t bytes) override {
    // lockFails is copied when the buffer is made, so changing it later affects only buffers made
    // afterwards.
    if (audio_.refuseBuffers || !plat::AcceptedWave(format, bytes)) return nullptr;
    auto buffer = std::make_unique<FakeBuffer>(audio_.buffers, format, bytes);
    buffer->lockFails = audio_.lockFails;
    return buffer;
  }

 private:
  FakeAudio& audio_;
};

FakeAudio::FakeAudio() = default;

void FakeAudio::LoseDevice() {
  deviceAvailable = false;
  // Closing the player makes the music read as ended.
  player_.Close();
}

void FakeAudio::RegainDevice() {
  deviceAvailable = true;
  // deviceOpenings_ starts at 1, so the first regain reports 2.
  ++deviceOpenings_;
}

std::unique_ptr<plat::SoundDevice> FakeAudio::OpenSoundDevice() {
  if (!deviceAvailable) return nullptr;
  ++devicesOpened;
  return std::make_unique<Device>(*this);
}

namespace {

struct FakeWave : plat::WaveSound {
  explicit FakeWave(std::span<const uint8_t> s) : samples(s) {}
  // A view of the caller's bytes; PlayWave copies them into each record.
  std::span<const uint8_t> samples;
};

}  // namespace

std::unique_ptr<plat::WaveSound> FakeAudio::LoadWave(const plat::WaveFormat& format,
                                                     std::span<const uint8_t> samples) {
  if (refuseWaves || !plat::AcceptedWave(format, static_cast<uint32_t>(samples.size()))) return nullptr;
  ++wavesLoaded;
  return std::make_unique<FakeWave>(samples);
}

void FakeAudio::PlayWave(plat::WaveSound& wave, bool interrupt, int hundredthsDb) {
  const auto& samples = static_cast<FakeWave&>(wave).samples;
  // A play without interrupt while the channel sounds is recorded as Dropped and leaves
  // waveSounding as it was.
  Heard heard = !interrupt && waveSounding ? Heard::Dropped : Heard::Started;
  wavePlays.push_back({std::vector<uint8_t>(samples.begin(), samples.end()), interrupt, heard, hundredthsDb});
  if (heard != Heard::Dropped) waveSounding = true;
}

void FakeAudio::SetLineVolume(plat::MixerLine line, uint32_t volume) {
  lines_[Index(line)] = volume;
  lineSets.push_back({line, volume});
  if (listener_) listener_(line);
}

int FakeAudio::Player::Open(const std::string& path) {
  running = paused = false;
  if (!audio_.deviceAvailable) return plat::MusicNoDevice;
  const int result = audio_.onOpen ? audio_.onOpen(path) : plat::MusicOk;
  // No device gives MusicNoDevice before onOpen runs. Otherwise the result is onOpen's refusal if
  // it gave one, MusicCannotOpen for an unreadable path, and MusicOk only when both pass.
  open = result == plat::MusicOk && plat::IsReadableFile(path);  // never waits on a pipe
  return open ? plat::MusicOk : result != plat::MusicOk ? result : plat::MusicCannotOpen;
}

void FakeAudio::EndTrack() { player_.running = player_.paused = false; }

int FakeAudio::SendMusicCommand(const std::string& command, std::string& reply) {
  {
    std::lock_guard<std::mutex> lock(musicMutex_);
    musicCommands_.push_back(command);
    musicThreads_.push_back(std::this_thread::get_id());
    ++musicCallsInProgress_;
  }
  musicChanged_.notify_all();
  // Answered with the lock released, so a reply that blocks does not stall threads waiting on the
  // recording.
  const int result = musicReplies ? musicReplies(command, reply) : reader_.Send(command, reply);
  {
    std::lock_guard<std::mutex> lock(musicMutex_);
    --musicCallsInProgress_;
    // Notified under the lock: a waiter may destroy this object as soon as it sees none.
    musicChanged_.notify_all();
  }
  return result;
}

bool FakeAudio::WaitForMusicCallsToReturn(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(musicMutex_);
  return musicChanged_.wait_for(lock, timeout, [&] { return musicCallsInProgress_ == 0; });
}

std::vector<std::string> FakeAudio::MusicCommands() {
  std::lock_guard<std::mutex> lock(musicMutex_);
  return musicCommands_;
}

std::vector<std::thread::id> FakeAudio::MusicCommandThreads() {
  std::lock_guard<std::mutex> lock(musicMutex_);
  return musicThreads_;
}

bool FakeAudio::WaitForMusicCommand(const std::function<bool(const std::vector<std::string>&)>& done,
                                    std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(musicMutex_);
  // done runs under the lock each time the waiting thread is woken.
  return musicChanged_.wait_for(lock, timeout, [&] { return done(musicCommands_); });
}

}  // namespace headless
