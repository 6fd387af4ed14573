// The volume of one of the game's volume lines: wave-out (the effects),
// synthesizer (the music) or speakers (everything), in the units of the
// line's control, 0..65535. The lines are the game's own gains.
#pragma once

#include <cstdint>

#include "platform/audio.h"

enum VolumeLine : uint8_t { WaveOut = 0, Synthesizer = 1, Speakers = 2 };

class OVolumeOut {
 public:
  using ChangeCallback = void (*)(int volume, int user);

  // Every line has one volume control over the whole range.
  static constexpr int kMaxVolume = 65535;

  // Without an audio layer the instance stays closed: every query gives -1
  // and every change is ignored.
  OVolumeOut(VolumeLine line, plat::Audio* audio);
  ~OVolumeOut();
  OVolumeOut(const OVolumeOut&) = delete;
  OVolumeOut& operator=(const OVolumeOut&) = delete;

  bool IsOpen() const { return mixer != nullptr; }
  void Enable() { SetLineEnabled(true); }   // unmutes the line
  void Disable() { SetLineEnabled(false); }  // mutes it
  int GetSteps() const { return mixer ? kMaxVolume + 1 : -1; }
  int GetMin() const { return mixer ? 0 : -1; }
  int GetMax() const { return mixer ? kMaxVolume : -1; }
  int GetVolume() const;
  // Values above the maximum (as unsigned numbers, so -1 too) change nothing.
  void SetVolume(uint32_t volume);
  // Called with the new volume when this line's volume changes.
  void SetChangeCallback(ChangeCallback cb, int userValue);
  // A change of some line of the mixer.
  void OnLineChange(plat::MixerLine changed);

  VolumeLine lineKind;
  plat::Audio* mixer = nullptr;  // null while closed
  ChangeCallback callback = nullptr;
  int user = 0;

 private:
  void SetLineEnabled(bool on);
  plat::MixerLine Line() const { return static_cast<plat::MixerLine>(lineKind); }
};
