// Sound on SDL2_mixer: each effect buffer a chunk on a channel of its own,
// channel 0 kept for the wave channel, MIDI through the FluidSynth decoder
// with the General MIDI soundfont, and the volume lines as the game's own
// gains. Without a sound device everything stays silent, and a device that
// goes is replaced on a thread of its own as soon as one can be had.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/devicekeeper.h"

namespace sdlp {

// Headroom, so that music and effects together never clip at full volume
// (the default). The effects peak at -3 dBFS and two may start together:
// each channel of them is mixed 6 dB down.
inline constexpr double kEffectsGain = 0.5;
// The music's gain at full volume, of SDL_mixer's full music volume (six
// times the synthesizer's own default): the shipped songs then peak near
// -12 dBFS, below what is left beside two effects.
inline constexpr double kMusicGain = 0.17;

// The soundfonts music plays with, as SDL_mixer takes them: the regular
// files among `setting` (SDL_mixer's own SDL_SOUNDFONTS, paths separated by
// ':'), else `fallback` when it is one; empty when there is none.
std::string ChooseSoundFonts(const char* setting, const std::string& fallback);

// Debian's General MIDI soundfont, taken when SDL_SOUNDFONTS names none.
inline constexpr char kDefaultSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class SdlAudio : public plat::Audio {
 public:
  explicit SdlAudio(std::string defaultSoundFont = kDefaultSoundFont, plat::DeviceKeeper::Times times = {});
  ~SdlAudio() override;
  // Starts SDL's sound part and the device's own thread, which opens the
  // sound device without the caller waiting (an opening may never end);
  // false (with a line on stderr) when SDL's sound part cannot start. The
  // game is silent until a device is open (DeviceOpenings counts them);
  // without one stderr says so and the thread tries again. Says once when
  // there is no soundfont. From then on a device that goes is closed and
  // another tried for (`times`), and stderr says when the sound is gone
  // and when it is back.
  bool Start();
  // Closes it again; buffers made before must be gone. False (and nothing
  // closed) while a music command is still being served on another thread,
  // or once one was left behind at shutdown, or when the device's thread
  // did not end within a second (an opening that never ends): it is left
  // behind.
  bool Stop();
  // The event loop's word that a sound device was added (one is tried at
  // once when there is none) or removed (heard already as SDL posted it).
  void DeviceChanged(bool added);

  std::unique_ptr<plat::SoundDevice> OpenSoundDevice() override;
  uint32_t DeviceOpenings() override;
  std::unique_ptr<plat::WaveSound> LoadWave(const plat::WaveFormat& format,
                                            std::span<const uint8_t> samples) override;
  void PlayWave(plat::WaveSound& wave, bool interrupt, int hundredthsDb) override;
  int SendMusicCommand(const std::string& command, std::string& reply) override;
  void MusicCallLeftBehind() override;
  uint32_t LineVolume(plat::MixerLine line) override;
  void SetLineVolume(plat::MixerLine line, uint32_t volume) override;
  void SetLineMuted(plat::MixerLine line, bool muted) override;
  void SetLineListener(std::function<void(plat::MixerLine)> listener) override;

  struct State;

 private:
  std::unique_ptr<State> s_;
};

}  // namespace sdlp
