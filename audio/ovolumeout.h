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

  // Without an audio layer the instance stays closed: every query gives -1
  // and every change is ignored.
  OVolumeOut(VolumeLine line, plat::Audio* audio);
  ~OVolumeOut();
  OVolumeOut(const OVolumeOut&) = delete;
  OVolumeOut& operator=(const OVolumeOut&) = delete;

  bool IsOpen() const { return hasVolume; }
  void Enable() { SetLineEnabled(true); }   // unmutes the line
  void Disable() { SetLineEnabled(false); }  // mutes it
  int GetSteps() const { return hasVolume ? static_cast<int>(steps) : -1; }
  int GetMin() const { return hasVolume ? static_cast<int>(min) : -1; }
  int GetMax() const { return hasVolume ? static_cast<int>(max) : -1; }
  int GetVolume() const;
  // Values outside min..max (as unsigned numbers, so -1 too) change nothing.
  void SetVolume(uint32_t volume);
  // Called with the new volume when this line's volume changes.
  void SetChangeCallback(ChangeCallback cb, int userValue);
  // A change of the line with this control id.
  void OnControlChange(uint32_t changedControl);

  VolumeLine lineKind;
  bool open = false;
  bool lineFound = false;
  bool hasVolume = false;
  plat::Audio* mixer = nullptr;
  uint32_t controlId = 0;
  uint32_t min = static_cast<uint32_t>(-1);
  uint32_t max = static_cast<uint32_t>(-1);
  uint32_t steps = 0;
  ChangeCallback callback = nullptr;
  int user = 0;

 private:
  bool OpenMixer(plat::Audio* audio);
  bool FindVolumeControl();
  void Close();
  void SetLineEnabled(bool on);
  plat::MixerLine Line() const { return static_cast<plat::MixerLine>(lineKind); }
};
