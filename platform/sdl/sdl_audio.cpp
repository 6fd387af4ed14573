#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/midifile.h"
#include "platform/musiccommands.h"

namespace sdlp {
namespace {

constexpr int kWaveChannel = 0;
constexpr Sint64 kMaxMidiFile = 4 << 20;  // songs are a few kilobytes
constexpr int kMaxVolume = 65535;
// A song's close fades it over this many of the device's buffers (1024
// frames each, 70 ms in all); then what the synthesizer's reverberation
// holds rings out until the output is next to silence (below -60 dBFS), for
// at most this many buffers (0.46 s).
constexpr int kFadeBuffers = 3;
constexpr int kRingOutBuffers = 20;
constexpr int kQuietPeak = 33;
// However slowly the device takes its buffers, a fade ends within this.
constexpr auto kFadeLimit = std::chrono::milliseconds(600);
// How soon the device is tried again while a music command holds the player.
constexpr auto kPlayerBusyWait = std::chrono::milliseconds(20);
// How long the end waits for the device's thread: an opening that never
// ends (a sound server that hangs) is left behind.
constexpr auto kKeeperEndWait = std::chrono::milliseconds(1000);

int Index(plat::MixerLine line) { return static_cast<int>(line); }

double DbGain(int hundredthsDb) { return std::pow(10.0, hundredthsDb / 2000.0); }

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Converted samples as SDL_mixer plays them, and the memory they are in.
struct Samples {
  Mix_Chunk* chunk = nullptr;
  Uint8* memory = nullptr;
  // Freeing the chunk stops every channel that plays it before its
  // samples go. With the device held.
  void Free() {
    if (chunk) Mix_FreeChunk(chunk);
    SDL_free(memory);
    chunk = nullptr;
    memory = nullptr;
  }
};

// Samples of an accepted format, converted to the device's format once.
class Converted {
 public:
  Converted() = default;
  Converted(const Converted&) = delete;
  Converted& operator=(const Converted&) = delete;
  ~Converted() { Free(); }
  // False (and empty) when SDL cannot convert them.
  bool Make(const plat::WaveFormat& f, std::span<const uint8_t> samples, SDL_AudioFormat format, int channels,
            int rate) {
    Free();
    SDL_AudioCVT cvt;
    const SDL_AudioFormat from = f.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(f.channels), static_cast<int>(f.sampleRate), format,
                          static_cast<Uint8>(channels), rate) < 0)
      return false;
    const size_t len = samples.size() - samples.size() % f.blockAlign;
    cvt.len = static_cast<int>(len);
    cvt.buf = static_cast<Uint8*>(SDL_malloc(len * cvt.len_mult));
    if (!cvt.buf) return false;
    std::memcpy(cvt.buf, samples.data(), len);
    if (SDL_ConvertAudio(&cvt) != 0 || cvt.len_cvt <= 0) {
      SDL_free(cvt.buf);
      return false;
    }
    memory_ = cvt.buf;
    chunk_ = Mix_QuickLoad_RAW(memory_, static_cast<Uint32>(cvt.len_cvt));
    return chunk_ != nullptr;
  }
  void Free() { Take().Free(); }
  // What is to be freed, no longer this one's.
  Samples Take() {
    const Samples taken{chunk_, memory_};
    chunk_ = nullptr;
    memory_ = nullptr;
    return taken;
  }
  Mix_Chunk* chunk() const { return chunk_; }

 private:
  Mix_Chunk* chunk_ = nullptr;
  Uint8* memory_ = nullptr;
};

}  // namespace

// The music: one file at a time through the FluidSynth decoder. Its end is
// told by the file itself, its length from its own events and tempo, and
// by the frames of it the device has taken (the decoder plays on for
// seconds after the last event while its notes die away). Only the music
// thread calls it, under the command reader, except for the device's own
// closing, which holds the reader too.
class MidiFile : public plat::MidiPlayer {
 public:
  explicit MidiFile(SdlAudio::State& s) : s_(s) {}
  int Open(const std::string& path) override;
  void Close() override;
  void FadeOut() override;
  void Play() override {
    if (!music_) return;
    heard_ = 0;
    counting_ = Mix_PlayMusic(music_, 1) == 0;  // once
  }
  void Pause() override {
    counting_ = false;
    if (music_) Mix_PauseMusic();
  }
  void Resume() override {
    if (!music_) return;
    Mix_ResumeMusic();
    counting_ = true;
  }
  bool Running() override { return music_ && heard_ < length_ && Mix_PlayingMusic(); }
  bool Paused() override { return Running() && Mix_PausedMusic(); }
  // Called on the device's thread after it mixed a buffer of `frames`,
  // whose loudest sample was `peak`.
  void Heard(int frames, int peak) {
    lastPeak_ = peak;
    ++buffers_;
    if (counting_) heard_ += frames;
  }

 private:
  bool AwaitBuffer(std::chrono::steady_clock::time_point until);

  SdlAudio::State& s_;
  Mix_Music* music_ = nullptr;
  int64_t length_ = 0;  // frames at the device's rate
  std::atomic<int64_t> heard_ = 0;
  std::atomic<bool> counting_ = false;
  std::atomic<int64_t> buffers_ = 0;  // mixed since the device opened
  std::atomic<int> lastPeak_ = 0;      // of the last of them, of 32768
};

struct SdlAudio::State {
  State(std::string soundFont, plat::DeviceKeeper::Times times)
      : defaultSoundFont(std::move(soundFont)), times(times) {}

  // Set up and taken down by the main thread.
  bool started = false;  // SDL's audio part is up (it reports devices coming and going)
  std::string defaultSoundFont;
  bool haveSoundFont = false;
  bool callLeftBehind = false;  // a music command still runs on a thread left behind

  // The device. Opened and closed by the keeper's thread, the first one
  // too, holding both the music reader and `device`; the game's
  // calls hold `device` only, and only when it is free (Device()), so
  // nothing the game does waits for the device.
  std::mutex device;
  bool open = false;
  int rate = 0, channels = 0, frameBytes = 4;
  Uint16 format = 0;
  // Counts the device formats met: samples converted under another number
  // are converted again.
  int formatNumber = 0;
  std::atomic<uint32_t> openings = 0;
  std::vector<bool> channelTaken = {true};  // channel 0 is the wave channel; grows under `device`

  std::atomic<uint32_t> lines[3] = {kMaxVolume, kMaxVolume, kMaxVolume};
  std::atomic<bool> muted[3] = {};
  std::atomic<bool> linesChanged = false;  // not yet given to the device
  std::function<void(plat::MixerLine)> listener;
  MidiFile midi{*this};
  plat::MusicCommandReader reader{midi};

  // The keeper: a thread of its own that closes a device that went and
  // tries for another, as the rule says.
  plat::DeviceKeeper::Times times;
  std::mutex keep;  // never held across a device call
  std::condition_variable keepWake;
  bool lostNoted = false, addedNoted = false, quit = false;
  bool keeperLeft = false;  // it did not end in time at a Stop
  // One of SDL's threads, so that SDL frees what it keeps for it (the text
  // of its last error) when it ends.
  SDL_Thread* keeper = nullptr;
  bool keeperEnded = false;  // under keep

  // The device for one call of the game: held for the call, or not held
  // when there is no device now or the keeper is opening or closing one;
  // the call then does nothing rather than wait.
  std::unique_lock<std::mutex> Device() {
    std::unique_lock<std::mutex> lock(device, std::try_to_lock);
    if (lock && !open) lock.unlock();
    return lock;
  }
  // Frees converted samples, which the device may be playing, when the
  // device is free; else they wait for whoever holds it next (an opening
  // may never end, and the game lets sounds go in a tick).
  std::mutex leftLock;
  std::vector<Samples> left;  // under leftLock
  void Release(Converted& c) {
    std::unique_lock<std::mutex> hold(device, std::try_to_lock);
    if (!hold) {
      std::lock_guard<std::mutex> held(leftLock);
      left.push_back(c.Take());
      return;
    }
    c.Free();
    FreeLeft();
  }
  // Under `device`, or once nothing can hold it.
  void FreeLeft() {
    std::vector<Samples> freed;
    {
      std::lock_guard<std::mutex> held(leftLock);
      freed.swap(left);
    }
    for (Samples& samples : freed) samples.Free();
  }

  double Gain(plat::MixerLine line) const { return muted[Index(line)] ? 0 : lines[Index(line)] / double(kMaxVolume); }
  static int Mix128(double gain) { return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)); }
  int MusicVolume() const {
    return Mix128(kMusicGain * Gain(plat::MixerLine::Synthesizer) * Gain(plat::MixerLine::Speakers));
  }

  // Under `device`, open.
  bool Convert(Converted& c, const plat::WaveFormat& f, std::span<const uint8_t> samples) const {
    return c.Make(f, samples, format, channels, rate);
  }
  void MixLines() {
    linesChanged = false;
    Mix_MasterVolume(Mix128(kEffectsGain * Gain(plat::MixerLine::Speakers)));
    Mix_VolumeMusic(MusicVolume());
  }
  // Volumes the game set while the keeper held the device, given by the
  // keeper; the game never holds `device` for long.
  void GiveLines() {
    while (linesChanged) {
      std::lock_guard<std::mutex> hold(device);
      if (!open) break;  // the next open gives them
      MixLines();
    }
  }
  // From the game: given to the device now, or by the keeper once it is
  // done with it.
  void LinesChanged() {
    linesChanged = true;
    if (auto held = Device()) MixLines();
  }

  static void AfterMix(void* state, Uint8* stream, int bytes) {
    auto* s = static_cast<State*>(state);
    int peak = 0;
    if (s->format == AUDIO_S16SYS) {
      const auto* samples = reinterpret_cast<const int16_t*>(stream);
      for (int i = 0; i < bytes / 2; ++i) peak = std::max(peak, std::abs(int(samples[i])));
    }
    s->midi.Heard(bytes / s->frameBytes, peak);
  }

  bool OpenDevice() {
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
    int r = 0, c = 0;
    Uint16 f = 0;
    Mix_QuerySpec(&r, &f, &c);
    if (r != rate || f != format || c != channels) ++formatNumber;  // samples made before must be made again
    rate = r;
    format = f;
    channels = c;
    frameBytes = std::max(1, channels * int(SDL_AUDIO_BITSIZE(format)) / 8);
    Mix_AllocateChannels(static_cast<int>(channelTaken.size()));
    Mix_ReserveChannels(1);
    Mix_SetPostMix(AfterMix, this);
    open = true;
    MixLines();
    return true;
  }
  // The music that played reads as ended, so the music thread goes on to
  // the next track once there is a device again.
  void CloseDevice() {
    midi.Close();
    Mix_SetPostMix(nullptr, nullptr);  // a device opened next calls it only once it is set up
    Mix_CloseAudio();
    open = false;
  }

  // A device came or went (any thread, SDL's own among them).
  void Note(bool added) {
    {
      std::lock_guard<std::mutex> lock(keep);
      (added ? addedNoted : lostNoted) = true;
    }
    keepWake.notify_all();
  }
  static int WatchEvents(void* state, SDL_Event* e) {
    if ((e->type == SDL_AUDIODEVICEADDED || e->type == SDL_AUDIODEVICEREMOVED) && !e->adevice.iscapture)
      static_cast<State*>(state)->Note(e->type == SDL_AUDIODEVICEADDED);
    return 0;
  }
  static void Tell(plat::DeviceKeeper::Say say) {
    if (say == plat::DeviceKeeper::Say::Gone)
      std::fprintf(stderr, "velmoquin: sound is gone: the sound device was lost; the game goes on silently\n");
    else if (say == plat::DeviceKeeper::Say::Back)
      std::fprintf(stderr, "velmoquin: sound is back\n");
  }

  // Devices coming and going are heard as SDL posts them, whatever the
  // game's loop is doing, from before the first open on: a device can fail
  // at its first buffer.
  void Watch() {
    quit = lostNoted = addedNoted = false;
    SDL_AddEventWatch(WatchEvents, this);
  }
  // The device's thread: it opens the first device too, since an opening
  // may take long or never end, and the game starts without waiting.
  void StartKeeper() {
    keeperEnded = false;
    keeper = SDL_CreateThread(
        [](void* state) {
          auto* s = static_cast<State*>(state);
          const bool opened = s->FirstOpening();
          if (!s->Quitting()) s->Keep(plat::DeviceKeeper(s->times, opened, NowMs()));
          {
            std::lock_guard<std::mutex> lock(s->keep);
            s->keeperEnded = true;
          }
          s->keepWake.notify_all();
          return 0;
        },
        "vmq-sound-device", this);
  }
  bool Quitting() {
    std::lock_guard<std::mutex> lock(keep);
    return quit;
  }
  bool FirstOpening() {
    for (;;) {
      bool opened = false;
      const bool done = reader.TryWithPlayer([&](plat::MidiPlayer&) {
        std::lock_guard<std::mutex> hold(device);
        opened = OpenDevice();
        FreeLeft();
      });
      if (done) {
        GiveLines();
        // Without a device the game stays silent until one is had.
        if (opened) ++openings;
        else std::fprintf(stderr, "velmoquin: no sound: %s\n", Mix_GetError());
        return opened;
      }
      std::unique_lock<std::mutex> lock(keep);
      if (quit) return false;
      keepWake.wait_for(lock, kPlayerBusyWait);
    }
  }
  // False when the thread did not end in time: it is left behind, inside
  // a device call, with this state.
  bool StopKeeper() {
    SDL_DelEventWatch(WatchEvents, this);
    if (!keeper) return true;
    std::unique_lock<std::mutex> lock(keep);
    quit = true;
    keepWake.notify_all();
    const bool ended = keepWake.wait_for(lock, kKeeperEndWait, [&] { return keeperEnded; });
    lock.unlock();
    if (ended) SDL_WaitThread(keeper, nullptr);
    else SDL_DetachThread(keeper);
    keeper = nullptr;
    keeperLeft = !ended;
    return ended;
  }

  void Keep(plat::DeviceKeeper rule) {
    std::unique_lock<std::mutex> lock(keep);
    while (!quit) {
      int64_t now = NowMs();
      if (addedNoted) rule.Added(now);
      addedNoted = false;
      // A removal said of a device closed since; a device opened after it
      // reports its own.
      if (!rule.IsOpen()) lostNoted = false;
      const bool close = lostNoted;
      if (close || rule.TryDue(now)) {
        lock.unlock();
        bool opened = false;
        // The music thread may hold the player for long (a large soundfont
        // loads for seconds): the device waits for it, the game never.
        const bool done = reader.TryWithPlayer([&](plat::MidiPlayer&) {
          std::lock_guard<std::mutex> hold(device);
          if (close) CloseDevice();
          else opened = OpenDevice();
          FreeLeft();
        });
        GiveLines();
        // Counted once the game can have it: a game that asks before
        // finds it held, and asks again when the count changes.
        if (opened) ++openings;
        lock.lock();
        if (!done) {
          keepWake.wait_for(lock, kPlayerBusyWait);
          continue;
        }
        now = NowMs();
        if (close) lostNoted = false;
        Tell(close ? rule.Lost(now) : rule.Tried(opened, now));
        continue;
      }
      Tell(rule.Check(now));
      const int64_t due = rule.NextDue();
      auto woken = [&] { return quit || lostNoted || addedNoted; };
      if (due == plat::DeviceKeeper::kNever) keepWake.wait(lock, woken);
      else keepWake.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(0, due - now)), woken);
    }
  }

  int TakeChannel() {
    for (size_t i = 1; i < channelTaken.size(); ++i)
      if (!channelTaken[i]) {
        channelTaken[i] = true;
        return static_cast<int>(i);
      }
    channelTaken.push_back(true);
    Mix_AllocateChannels(static_cast<int>(channelTaken.size()));
    return static_cast<int>(channelTaken.size() - 1);
  }
  void FreeChannel(int channel) { channelTaken[channel] = false; }
};

int MidiFile::Open(const std::string& path) {
  Close();
  if (!s_.open || !s_.haveSoundFont) return plat::MusicNoDevice;
  std::string data;
  if (plat::ReadRegularFile(path, kMaxMidiFile, data) != plat::FileRead::Ok) return plat::MusicCannotOpen;
  // Only a file whose every event reads goes to the decoder, as MIDI: the
  // sequencer plays nothing else.
  plat::MidiInfo info;
  std::string error;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  if (!plat::ReadMidi(bytes, info, error)) return plat::MusicCannotOpen;
  // The decoder keeps a copy of the file.
  music_ = Mix_LoadMUSType_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), MUS_MID, 1);
  if (!music_) return plat::MusicCannotOpen;
  length_ = std::llround(info.seconds * s_.rate);
  return plat::MusicOk;
}

void MidiFile::Close() {
  counting_ = false;
  if (!music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
  Mix_VolumeMusic(s_.MusicVolume());  // after a fade
}

// Halted at once, the release of a song's last chord dropped to silence in
// one sample, with a click. The gain falls a step a buffer; the synthesizer's
// reverberation, which the gain does not reach, then rings out.
void MidiFile::FadeOut() {
  if (!music_ || !Mix_PlayingMusic() || Mix_PausedMusic()) return;
  const auto until = std::chrono::steady_clock::now() + kFadeLimit;
  const int full = Mix_VolumeMusic(-1);
  for (int k = 1; k <= kFadeBuffers; ++k) {
    Mix_VolumeMusic(full * (kFadeBuffers - k) / kFadeBuffers);
    if (!AwaitBuffer(until)) return;
  }
  // The first buffer after the last step may have been made before it.
  for (int k = 0; k < kRingOutBuffers; ++k)
    if (!AwaitBuffer(until) || (k > 0 && lastPeak_ < kQuietPeak)) return;
}

// Until the device has mixed one more buffer; false when it took none by
// `until` (the close then comes at once).
bool MidiFile::AwaitBuffer(std::chrono::steady_clock::time_point until) {
  const int64_t from = buffers_;
  while (buffers_ == from) {
    if (std::chrono::steady_clock::now() > until) return false;
    SDL_Delay(1);
  }
  return true;
}

namespace {

// One effect on a channel of its own: the samples are written into memory
// that lives from Lock to Unlock, which converts them to the device's
// format and lets them go, so only the converted copy stays.
class Buffer : public plat::SoundBuffer {
 public:
  // Made with the device held.
  Buffer(SdlAudio::State& s, const plat::WaveFormat& f, uint32_t bytes)
      : s_(s), format_(f), bytes_(bytes), channel_(s.TakeChannel()) {}
  ~Buffer() override {
    s_.Release(converted_);
    s_.FreeChannel(channel_);
  }
  uint8_t* Lock() override {
    samples_.resize(bytes_);
    return samples_.data();
  }
  void Unlock() override {
    // Without a device now it reads as lost, and is filled again at a play
    // once there is one.
    formatNumber_ = kNotMade;
    if (auto held = s_.Device())
      if (s_.Convert(converted_, format_, samples_)) formatNumber_ = s_.formatNumber;
    std::vector<uint8_t>().swap(samples_);
  }
  bool IsLost() override {
    auto held = s_.Device();
    return held && formatNumber_ != s_.formatNumber;
  }
  bool Restore() override { return true; }
  void SetVolume(int hundredthsDb) override {
    if (hundredthsDb < -10000 || hundredthsDb > 0) return;
    if (auto held = s_.Device()) Mix_Volume(channel_, SdlAudio::State::Mix128(DbGain(hundredthsDb)));
  }
  void Rewind() override { rewound_ = true; }
  void Play() override {
    auto held = s_.Device();
    if (held && converted_.chunk() && formatNumber_ == s_.formatNumber && (rewound_ || !Mix_Playing(channel_)))
      Mix_PlayChannel(channel_, converted_.chunk(), 0);
    rewound_ = false;
  }

 private:
  static constexpr int kNotMade = -1;
  SdlAudio::State& s_;
  plat::WaveFormat format_;
  uint32_t bytes_;
  std::vector<uint8_t> samples_;  // only between Lock and Unlock
  int channel_;
  int formatNumber_ = kNotMade;
  Converted converted_;
  bool rewound_ = false;
};

// An effect for the wave channel: it views the caller's samples and keeps
// them converted for the device's format.
class Wave : public plat::WaveSound {
 public:
  Wave(SdlAudio::State& s, const plat::WaveFormat& f, std::span<const uint8_t> samples)
      : s_(s), format(f), samples(samples) {}
  ~Wave() override { s_.Release(converted); }
  // Converted for the device as it is now (held); false when it cannot be.
  bool Ready() {
    if (formatNumber != s_.formatNumber || !converted.chunk()) {
      formatNumber = s_.formatNumber;
      if (!s_.Convert(converted, format, samples)) converted.Free();
    }
    return converted.chunk() != nullptr;
  }

  SdlAudio::State& s_;
  plat::WaveFormat format;
  std::span<const uint8_t> samples;
  int formatNumber = -1;
  Converted converted;
};

class Device : public plat::SoundDevice {
 public:
  explicit Device(SdlAudio::State& s) : s_(s) {}
  std::unique_ptr<plat::SoundBuffer> CreateBuffer(const plat::WaveFormat& format, uint32_t bytes) override {
    auto held = s_.Device();
    if (!held || !plat::AcceptedWave(format, bytes)) return nullptr;
    return std::make_unique<Buffer>(s_, format, bytes);
  }

 private:
  SdlAudio::State& s_;
};

}  // namespace

std::string ChooseSoundFonts(const char* setting, const std::string& fallback) {
  std::string fonts;
  std::string rest = setting ? setting : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string path = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    // A named pipe here would hold the decoder's loader for ever.
    if (!path.empty() && plat::IsRegularFile(path)) fonts += (fonts.empty() ? "" : ":") + path;
  }
  if (fonts.empty() && plat::IsRegularFile(fallback)) fonts = fallback;
  return fonts;
}

SdlAudio::SdlAudio(std::string defaultSoundFont, plat::DeviceKeeper::Times times)
    : s_(std::make_unique<State>(std::move(defaultSoundFont), times)) {}

SdlAudio::~SdlAudio() {
  // A music thread left behind at shutdown is still inside the player: its
  // state stays for it until the process ends.
  if (!Stop()) (void)s_.release();
}

bool SdlAudio::Start() {
  if (s_->started) return bool(s_->Device());  // the keeper has it
  // Music goes through FluidSynth, never through a decoder the machine's
  // own configuration might pick.
  SDL_SetHint("SDL_MIXER_DISABLE_TIMIDITY", "1");
  SDL_SetHint("SDL_MIXER_DISABLE_NATIVEMIDI", "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "velmoquin: no sound: %s\n", SDL_GetError());
    return false;
  }
  s_->started = true;
  Mix_Init(MIX_INIT_MID);
  const char* setting = SDL_getenv("SDL_SOUNDFONTS");
  const std::string fonts = ChooseSoundFonts(setting, s_->defaultSoundFont);
  s_->haveSoundFont = !fonts.empty();
  if (s_->haveSoundFont)
    Mix_SetSoundFonts(fonts.c_str());
  else
    std::fprintf(stderr, "velmoquin: no soundfont found (SDL_SOUNDFONTS %s, nor %s): no music\n",
                 setting ? setting : "is not set", s_->defaultSoundFont.c_str());
  s_->Watch();
  s_->StartKeeper();
  return true;
}

bool SdlAudio::Stop() {
  if (!s_->started) return true;
  if (!s_->StopKeeper() || s_->keeperLeft || s_->callLeftBehind || !s_->reader.CloseNow()) return false;
  s_->FreeLeft();
  if (s_->open) {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s_->open = s_->started = false;
  return true;
}

void SdlAudio::DeviceChanged(bool added) {
  // A removal was heard as SDL posted it, and a second word of it would be
  // taken for the device opened since.
  if (s_->started && added) s_->Note(true);
}

std::unique_ptr<plat::SoundDevice> SdlAudio::OpenSoundDevice() {
  if (!s_->Device()) return nullptr;
  return std::make_unique<Device>(*s_);
}

uint32_t SdlAudio::DeviceOpenings() { return s_->openings; }

std::unique_ptr<plat::WaveSound> SdlAudio::LoadWave(const plat::WaveFormat& format,
                                                     std::span<const uint8_t> samples) {
  if (!plat::AcceptedWave(format, static_cast<uint32_t>(samples.size()))) return nullptr;
  auto wave = std::make_unique<Wave>(*s_, format, samples);
  if (auto held = s_->Device()) wave->Ready();  // now, not at its first play
  return wave;
}

void SdlAudio::PlayWave(plat::WaveSound& sound, bool interrupt, int hundredthsDb) {
  auto& wave = static_cast<Wave&>(sound);  // only this backend makes its waves
  if (hundredthsDb < -10000 || hundredthsDb > 0) return;
  auto held = s_->Device();
  if (!held || (!interrupt && Mix_Playing(kWaveChannel)) || !wave.Ready()) return;
  const double gain = s_->muted[Index(plat::MixerLine::WaveOut)] ? 0 : DbGain(hundredthsDb);
  Mix_Volume(kWaveChannel, State::Mix128(gain));
  Mix_PlayChannel(kWaveChannel, wave.converted.chunk(), 0);
}

int SdlAudio::SendMusicCommand(const std::string& command, std::string& reply) {
  return s_->reader.Send(command, reply);
}

void SdlAudio::MusicCallLeftBehind() { s_->callLeftBehind = true; }

uint32_t SdlAudio::LineVolume(plat::MixerLine line) { return s_->lines[Index(line)]; }

void SdlAudio::SetLineVolume(plat::MixerLine line, uint32_t volume) {
  s_->lines[Index(line)] = volume > kMaxVolume ? kMaxVolume : volume;
  s_->LinesChanged();
  if (s_->listener) s_->listener(line);
}

void SdlAudio::SetLineMuted(plat::MixerLine line, bool muted) {
  s_->muted[Index(line)] = muted;
  s_->LinesChanged();
}

void SdlAudio::SetLineListener(std::function<void(plat::MixerLine)> listener) { s_->listener = std::move(listener); }

}  // namespace sdlp
