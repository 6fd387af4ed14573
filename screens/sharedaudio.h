// The shared sound effects and music player, and their start-up loading.
#pragma once

#include <memory>

#include "audio/omusic.h"
#include "audio/osound.h"
#include "platform/platform.h"

// Made by SharedAudio once the platform has started, before the main
// window; null before and after.
extern OSound* g_Sound;
extern OMusic* g_Music;

// Makes g_Sound, then g_Music (which starts the music thread); destroys
// them in the reverse order. The platform must outlive it.
class SharedAudio {
 public:
  explicit SharedAudio(plat::Platform& platform);
  ~SharedAudio();
  SharedAudio(const SharedAudio&) = delete;
  SharedAudio& operator=(const SharedAudio&) = delete;

 private:
  std::unique_ptr<OSound> sound_;
  std::unique_ptr<OMusic> music_;
};

// Switches the effects to buffers of their own and registers the file of
// every sound of audio/sounds.h; a missing file leaves its id silent.
void LoadSounds();
// Stops the music and fills the playlist with every "*.mid" file (any case)
// of the folder "music", sorted by name, with ids from 0; then plays a
// random track when music is on.
void BuildMusicPlaylist();
