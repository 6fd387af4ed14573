// The game's sound effects, each once: its id, its file in the data folder
// and the longest it may last. The game registers every row, the battle and
// the screens play them by id, and the data tool builds and checks one file
// a row. Header-only, so the battle and the data tool need no sound code.
//
// A new sound: an id before kSoundCount, its row in kSounds (the build
// refuses an id without its row) and its recipe data/sounds/NN-name.sfx.
#pragma once

enum SoundId : int {
  SoundClick = 0,
  SoundWon = 1,
  SoundLost = 2,
  SoundHover = 3,
  SoundPlayerDestroyed = 4,
  SoundUnused = 5,  // loaded and never played
  SoundGunShot = 6,
  SoundPowerUp = 7,
  SoundMachineGun = 8,  // one of the three machine-gun sounds at random
  SoundMachineGun2 = 9,
  SoundMachineGun3 = 10,
  SoundPartPickup = 11,
  SoundSlideOut = 12,
  SoundSlideIn = 13,
  kSoundCount  // keep last: one more than the highest id
};

struct SoundInfo {
  int id;
  const char* file;   // below the data folder
  double maxSeconds;  // interface sounds stay short; a machine-gun round ends before the next
  bool silent;        // may hold nothing but silence
};

inline constexpr SoundInfo kSounds[kSoundCount] = {
    {SoundClick, "wav/i0.wav", 0.12, false},
    {SoundWon, "wav/i1.wav", 3.0, false},
    {SoundLost, "wav/i2.wav", 3.0, false},
    {SoundHover, "wav/i3.wav", 0.06, false},
    {SoundPlayerDestroyed, "wav/i4.wav", 3.0, false},
    {SoundUnused, "wav/i5.wav", 0.5, true},
    {SoundGunShot, "wav/i6.wav", 3.0, false},
    {SoundPowerUp, "wav/i7.wav", 3.0, false},
    {SoundMachineGun, "wav/i8.wav", 0.06, false},
    {SoundMachineGun2, "wav/i9.wav", 0.06, false},
    {SoundMachineGun3, "wav/i10.wav", 0.06, false},
    {SoundPartPickup, "wav/i11.wav", 3.0, false},
    {SoundSlideOut, "wav/i12.wav", 0.5, false},
    {SoundSlideIn, "wav/i13.wav", 0.5, false},
};

consteval bool SoundRowsHold() {
  for (int i = 0; i < kSoundCount; ++i)
    if (kSounds[i].id != i || kSounds[i].file == nullptr) return false;
  return true;
}
static_assert(SoundRowsHold(), "every sound id needs its row in kSounds, in id order");

// The machine-gun sounds, one of which each round plays.
inline constexpr int kMachineGunSounds = 3;
static_assert(SoundMachineGun + kMachineGunSounds - 1 == SoundMachineGun3);
