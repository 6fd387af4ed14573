/*
 * Owns the effects player and the music player in SharedAudio, and publishes them as g_Sound and
 * g_Music while it lives. LoadSounds and BuildMusicPlaylist do nothing while those pointers are
 * null.
 */
#include "screens/sharedaudio.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/datafolder.h"
#include "screens/globals.h"

namespace fs = std::filesystem;

OSound* g_Sound = nullptr;
OMusic* g_Music = nullptr;

SharedAudio::SharedAudio(plat::Platform& platform)
    : sound_(std::make_unique<OSound>(platform)), music_(std::make_unique<OMusic>(platform)) {
  g_Sound = sound_.get();
  g_Music = music_.get();
}

SharedAudio::~SharedAudio() {
  // Each global is nulled before its player is destroyed, music first, the reverse of
  // construction.
  g_Music = nullptr;
  music_.reset();
  g_Sound = nullptr;
  sound_.reset();
}

void LoadSounds() {
  if (!g_Sound) return;
  g_Sound->SetDirectSound(true);
  for (const SoundInfo& sound : kSounds) g_Sound->Register(sound.id, sound.file);
}

namespace {

bool IsMidiName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  // Lowercasing the last four characters lets "Song.MID" match too.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".mid";
}

}  // namespace

void BuildMusicPlaylist() {
  if (!g_Music) return;
  g_Music->Stop();
  g_Music->RemoveTrack(-1);
  std::error_code error;
  // The error_code overloads report failures in `error` instead of throwing; any failure while
  // listing ends the loop, keeping the names found so far.
  const fs::path folder = fs::current_path(error) / datafolder::kMusicFolder;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && IsMidiName(it->path().filename().string()))
      names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());  // the same order on every run
  int id = 0;
  // Ids follow the sorted names, so the same folder gives the same ids on each run.
  for (const std::string& name : names) g_Music->AddTrack(id++, (folder / name).string());
  if (g_MusicEnabled) g_Music->PlayTrack(RandomTrack);
}
