#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/musiccommands.h"

namespace sdlp {
namespace {

constexpr char kSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kWaveChannel = 0;
constexpr Sint64 kMaxMidiFile = 4 << 20;  // songs are a few kilobytes
constexpr int kMaxVolume = 65535;

int Index(plat::MixerLine line) { return static_cast<int>(line); }

bool Accepted(const plat::WaveFormat& f, uint32_t bytes) {
  return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.blockAlign == f.channels * f.bitsPerSample / 8 && f.sampleRate >= 1000 && f.sampleRate <= 384000 &&
         bytes >= f.blockAlign && bytes <= (64u << 20);
}

}  // namespace

class MidiFile : public plat::MidiPlayer {
 public:
  explicit MidiFile(SdlAudio::State& s) : s_(s) {}
  bool Open(const std::string& path) override;
  void Close() override;
  void Play() override {
    if (music_) Mix_PlayMusic(music_, 1);  // once
  }
  void Pause() override { Mix_PauseMusic(); }
  void Resume() override { Mix_ResumeMusic(); }
  bool Running() override { return music_ && Mix_PlayingMusic(); }
  bool Paused() override { return Running() && Mix_PausedMusic(); }

 private:
  SdlAudio::State& s_;
  Mix_Music* music_ = nullptr;
  std::vector<uint8_t> file_;  // read by the decoder while it plays
};

struct SdlAudio::State {
  bool open = false;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  std::vector<bool> channelTaken = {true};  // channel 0 is the wave channel
  Mix_Chunk* waveChunk = nullptr;
  uint32_t lines[3] = {kMaxVolume, kMaxVolume, kMaxVolume};
  bool muted[3] = {};
  std::function<void(plat::MixerLine)> listener;
  MidiFile midi{*this};
  plat::MusicCommandReader reader{midi};

  double Gain(plat::MixerLine line) const { return muted[Index(line)] ? 0 : lines[Index(line)] / double(kMaxVolume); }
  static int Mix128(double gain) { return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)); }

  void ApplyLines() {
    if (!open) return;
    Mix_Volume(kWaveChannel, Mix128(Gain(plat::MixerLine::WaveOut)));
    Mix_MasterVolume(Mix128(Gain(plat::MixerLine::Speakers)));
    Mix_VolumeMusic(Mix128(Gain(plat::MixerLine::Synthesizer) * Gain(plat::MixerLine::Speakers)));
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

bool MidiFile::Open(const std::string& path) {
  Close();
  if (!s_.open) return false;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  const Sint64 size = SDL_RWsize(rw);
  if (size > 0 && size <= kMaxMidiFile) {
    file_.resize(static_cast<size_t>(size));
    if (SDL_RWread(rw, file_.data(), 1, file_.size()) != file_.size()) file_.clear();
  }
  SDL_RWclose(rw);
  // Only a file whose chunks hold together goes to the decoder, as MIDI:
  // the sequencer plays nothing else.
  if (!plat::IsMidiFile(file_)) {
    file_.clear();
    return false;
  }
  music_ = Mix_LoadMUSType_RW(SDL_RWFromConstMem(file_.data(), static_cast<int>(file_.size())), MUS_MID, 1);
  if (!music_) file_.clear();
  return music_ != nullptr;
}

void MidiFile::Close() {
  if (!music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
  file_.clear();
}

namespace {

// One effect: its samples as written, and a chunk in the device's format
// made from them at each unlock.
class Buffer : public plat::SoundBuffer {
 public:
  Buffer(SdlAudio::State& s, const plat::WaveFormat& f, uint32_t bytes)
      : s_(s), format_(f), samples_(bytes), channel_(s.TakeChannel()) {}
  ~Buffer() override {
    Release();
    s_.FreeChannel(channel_);
  }
  uint8_t* Lock() override { return samples_.data(); }
  void Unlock() override;
  bool IsLost() override { return false; }
  bool Restore() override { return true; }
  void SetVolume(int hundredthsDb) override {
    if (hundredthsDb < -10000 || hundredthsDb > 0) return;
    Mix_Volume(channel_, SdlAudio::State::Mix128(std::pow(10.0, hundredthsDb / 2000.0)));
  }
  void Rewind() override { rewound_ = true; }
  void Play() override {
    if (chunk_ && (rewound_ || !Mix_Playing(channel_))) Mix_PlayChannel(channel_, chunk_, 0);
    rewound_ = false;
  }

 private:
  // Stops the channel before its samples go.
  void Release() {
    Mix_HaltChannel(channel_);
    if (chunk_) Mix_FreeChunk(chunk_);
    SDL_free(converted_);
    chunk_ = nullptr;
    converted_ = nullptr;
  }

  SdlAudio::State& s_;
  plat::WaveFormat format_;
  std::vector<uint8_t> samples_;
  int channel_;
  Mix_Chunk* chunk_ = nullptr;
  Uint8* converted_ = nullptr;
  bool rewound_ = false;
};

void Buffer::Unlock() {
  Release();
  SDL_AudioCVT cvt;
  SDL_AudioFormat from = format_.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(format_.channels), static_cast<int>(format_.sampleRate),
                        s_.format, static_cast<Uint8>(s_.channels), s_.rate) < 0)
    return;
  int len = static_cast<int>(samples_.size() - samples_.size() % format_.blockAlign);
  cvt.len = len;
  cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(len) * cvt.len_mult));
  if (!cvt.buf) return;
  std::memcpy(cvt.buf, samples_.data(), len);
  if (SDL_ConvertAudio(&cvt) != 0 || cvt.len_cvt <= 0) {
    SDL_free(cvt.buf);
    return;
  }
  converted_ = cvt.buf;
  chunk_ = Mix_QuickLoad_RAW(converted_, static_cast<Uint32>(cvt.len_cvt));
}

class Device : public plat::SoundDevice {
 public:
  explicit Device(SdlAudio::State& s) : s_(s) {}
  std::unique_ptr<plat::SoundBuffer> CreateBuffer(const plat::WaveFormat& format, uint32_t bytes) override {
    if (!s_.open || !Accepted(format, bytes)) return nullptr;
    return std::make_unique<Buffer>(s_, format, bytes);
  }

 private:
  SdlAudio::State& s_;
};

}  // namespace

SdlAudio::SdlAudio() : s_(std::make_unique<State>()) {}

SdlAudio::~SdlAudio() { Stop(); }

bool SdlAudio::Start() {
  if (s_->open) return true;
  // Music goes through FluidSynth, never through a decoder the machine's
  // own configuration might pick.
  SDL_SetHint("SDL_MIXER_DISABLE_TIMIDITY", "1");
  SDL_SetHint("SDL_MIXER_DISABLE_NATIVEMIDI", "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "velmoquin: no sound: %s\n", SDL_GetError());
    return false;
  }
  Mix_Init(MIX_INIT_MID);
  Mix_SetSoundFonts(kSoundFont);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    std::fprintf(stderr, "velmoquin: no sound: %s\n", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_QuerySpec(&s_->rate, &s_->format, &s_->channels);
  Mix_AllocateChannels(static_cast<int>(s_->channelTaken.size()));
  Mix_ReserveChannels(1);
  s_->open = true;
  s_->ApplyLines();
  return true;
}

void SdlAudio::Stop() {
  if (!s_->open) return;
  s_->midi.Close();
  Mix_HaltChannel(-1);
  if (s_->waveChunk) Mix_FreeChunk(s_->waveChunk);
  s_->waveChunk = nullptr;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s_->open = false;
}

std::unique_ptr<plat::SoundDevice> SdlAudio::OpenSoundDevice() {
  if (!s_->open) return nullptr;
  return std::make_unique<Device>(*s_);
}

void SdlAudio::PlayWave(std::span<const uint8_t> file, bool interrupt) {
  if (!s_->open || file.size() < 12 || file.size() > (64u << 20)) return;
  if (std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) return;
  if (!interrupt && Mix_Playing(kWaveChannel)) return;
  // The chunk is a converted copy, so the caller's bytes may go at once.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
  if (!chunk) return;
  Mix_HaltChannel(kWaveChannel);
  if (s_->waveChunk) Mix_FreeChunk(s_->waveChunk);
  s_->waveChunk = chunk;
  Mix_PlayChannel(kWaveChannel, chunk, 0);
}

int SdlAudio::SendMusicCommand(const std::string& command, std::string& reply) {
  return s_->reader.Send(command, reply);
}

uint32_t SdlAudio::LineVolume(plat::MixerLine line) { return s_->lines[Index(line)]; }

void SdlAudio::SetLineVolume(plat::MixerLine line, uint32_t volume) {
  s_->lines[Index(line)] = volume > kMaxVolume ? kMaxVolume : volume;
  s_->ApplyLines();
  if (s_->listener) s_->listener(line);
}

void SdlAudio::SetLineMuted(plat::MixerLine line, bool muted) {
  s_->muted[Index(line)] = muted;
  s_->ApplyLines();
}

void SdlAudio::SetLineListener(std::function<void(plat::MixerLine)> listener) { s_->listener = std::move(listener); }

}  // namespace sdlp
