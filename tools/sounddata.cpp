/*
 * Builds and checks the game's sound data for the data tool. BuildSounds synthesizes one WAV for
 * each entry of kSounds from numbered .sfx recipes. BuildMusic compiles each .song into a .mid in
 * the music folder and deletes .mid files that have no source. CheckSounds and CheckMusic read
 * built files back and hold them to length and silence limits. Each step stops at the first
 * failure and returns false with a path-prefixed message in error, and the four commands wrap
 * these for single files, printing a summary line or a "datatool:" message on stderr.
 */
#include "tools/sounddata.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "audio/sounds.h"
#include "audio/wavefile.h"
#include "game/datafolder.h"
#include "platform/midifile.h"
#include "tools/commands.h"
#include "tools/midicheck.h"
#include "tools/songnotation.h"
#include "tools/wavfile.h"
#include "tools/wavsynth.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

// CheckMusic accepts songs of 90-180 seconds with at most a quarter second of silence after the
// last note.
constexpr double kMinSongSeconds = 90, kMaxSongSeconds = 180;
constexpr double kMaxTrailingSeconds = 0.25;

// Through the one bounded reader: a device or a pipe named as a file never
// holds the tool.
bool ReadBytes(const fs::path& path, std::size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) {
  std::string text;
  if (!ReadInput(path.string(), maxBytes, text, error)) return false;
  bytes.assign(text.begin(), text.end());
  return true;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // The file is truncated first. A failed open leaves the stream failed, so the flush result is
  // false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

bool MakeDir(const fs::path& dir, std::string& error) {
  std::error_code ec;
  // A directory that already exists is not an error for create_directories.
  fs::create_directories(dir, ec);
  if (ec) error = "cannot create " + dir.string();
  return !ec;
}

// Sorted, so builds and messages do not depend on the directory order.
std::vector<fs::path> FilesWithExtension(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error_code form, a missing or unreadable folder gives an empty list instead of
  // throwing; the callers that need files report an empty list as an error.
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ext) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

bool BuildWav(const fs::path& recipePath, const fs::path& outPath, std::string& error) {
  std::string text;
  if (!ReadInput(recipePath.string(), kMaxSourceFile, text, error)) return false;
  Recipe recipe;
  // The recipe's parse error gets the recipe path as a prefix, and the WAV is written only after
  // the whole recipe has parsed.
  if (!ParseRecipe(text, recipe, error)) return error = recipePath.string() + ": " + error, false;
  if (!WriteFile(outPath, WriteWav(Synthesize(recipe)))) return error = "cannot write " + outPath.string(), false;
  return true;
}

bool BuildMid(const fs::path& songPath, const fs::path& outPath, std::string& error) {
  std::string text;
  if (!ReadInput(songPath.string(), kMaxSourceFile, text, error)) return false;
  std::vector<uint8_t> midi;
  if (!SongToMidi(text, midi, error)) return error = songPath.string() + ": " + error, false;
  if (!WriteFile(outPath, midi)) return error = "cannot write " + outPath.string(), false;
  return true;
}

bool CheckWavFile(const fs::path& path, WavInfo& info, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadBytes(path, kMaxSoundFile, bytes, error)) return false;
  if (!CheckWav(bytes, info, error)) return error = path.string() + ": " + error, false;
  return true;
}

bool CheckMidFile(const fs::path& path, MidiInfo& info, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadBytes(path, plat::kMaxMidiFile, bytes, error)) return false;
  if (!CheckMidi(bytes, info, error)) return error = path.string() + ": " + error, false;
  return true;
}

}  // namespace

bool BuildSounds(const std::string& srcDir, const std::string& outDir, std::string& error) {
  std::map<int, fs::path> recipes;
  for (const fs::path& p : FilesWithExtension(fs::path(srcDir) / "sounds", ".sfx")) {
    const std::string stem = p.stem().string();
    int id = -1;
    // "%d" reads the leading integer of the stem, so "07-click.sfx" is sound 7, while a stem with
    // no leading digits is refused.
    if (std::sscanf(stem.c_str(), "%d", &id) != 1 || id < 0 || id >= kSoundCount)
      return error = p.string() + ": name does not start with an id 0-" + std::to_string(kSoundCount - 1), false;
    // A second recipe with the same id fails, for example "3a.sfx" and "3b.sfx".
    if (!recipes.emplace(id, p).second) return error = "two recipes for sound " + std::to_string(id), false;
  }
  // The built sounds follow kSounds, each matched to its recipe by id. A sound's file path may lie
  // in a subfolder, which MakeDir creates.
  for (const SoundInfo& sound : kSounds) {
    auto it = recipes.find(sound.id);
    if (it == recipes.end()) return error = "no recipe for sound " + std::to_string(sound.id), false;
    const fs::path out = fs::path(outDir) / sound.file;
    if (!MakeDir(out.parent_path(), error) || !BuildWav(it->second, out, error)) return false;
  }
  return true;
}

bool BuildMusic(const std::string& srcDir, const std::string& outDir, std::string& error) {
  const std::vector<fs::path> songs = FilesWithExtension(fs::path(srcDir) / "music", ".song");
  if (songs.empty()) return error = "no songs in " + (fs::path(srcDir) / "music").string(), false;
  const fs::path midDir = fs::path(outDir) / datafolder::kMusicFolder;
  if (!MakeDir(midDir, error)) return false;
  // The game plays every .mid it finds: one left from a renamed song would
  // still play.
  for (const fs::path& old : FilesWithExtension(midDir, ".mid")) {
    // A .mid is kept only when some .song has the same stem: "intro.song" keeps "intro.mid".
    const bool kept = std::any_of(songs.begin(), songs.end(), [&](const fs::path& p) { return p.stem() == old.stem(); });
    std::error_code ec;
    if (!kept && !fs::remove(old, ec)) return error = "cannot remove " + old.string(), false;
  }
  for (const fs::path& p : songs)
    if (!BuildMid(p, midDir / (p.stem().string() + ".mid"), error)) return false;
  return true;
}

bool CheckSounds(const std::string& dir, std::string& error) {
  for (const SoundInfo& sound : kSounds) {
    const fs::path path = fs::path(dir) / sound.file;
    WavInfo info;
    if (!CheckWavFile(path, info, error)) return false;
    const double seconds = double(info.samples) / kWavRate;
    // The 1e-9 margin keeps floating-point rounding of samples / rate from failing a sound that is
    // exactly at its limit.
    if (seconds > sound.maxSeconds + 1e-9) {
      char buf[96];
      std::snprintf(buf, sizeof buf, ": %.3f s long, at most %.3f s", seconds, sound.maxSeconds);
      return error = path.string() + buf, false;
    }
    // Only sounds marked silent may have a peak of zero.
    if (!sound.silent && info.peak == 0) return error = path.string() + ": silent", false;
  }
  return true;
}

bool CheckMusic(const std::string& dir, std::string& error) {
  const fs::path folder = fs::path(dir) / datafolder::kMusicFolder;
  const std::vector<fs::path> files = FilesWithExtension(folder, ".mid");
  if (files.empty()) return error = "no .mid files in " + folder.string(), false;
  for (const fs::path& p : files) {
    MidiInfo info;
    if (!CheckMidFile(p, info, error)) return false;
    char buf[128];
    // A 75-second song reports ": 75.0 s long, not 90-180 s".
    if (info.seconds < kMinSongSeconds || info.seconds > kMaxSongSeconds) {
      std::snprintf(buf, sizeof buf, ": %.1f s long, not %.0f-%.0f s", info.seconds, kMinSongSeconds,
                    kMaxSongSeconds);
      return error = p.string() + buf, false;
    }
    if (info.trailingSeconds > kMaxTrailingSeconds) {
      std::snprintf(buf, sizeof buf, ": %.2f s of silence at the end", info.trailingSeconds);
      return error = p.string() + buf, false;
    }
  }
  return true;
}

int WavBuildCommand(int argc, char** argv) {
  if (argc != 3) return Usage("wav-build RECIPE OUT.wav");
  std::string error;
  WavInfo info;
  // The built file is read back through the same checker, so a successful run also means the
  // output passes CheckWav.
  if (!BuildWav(argv[1], argv[2], error) || !CheckWavFile(argv[2], info, error)) {
    std::fprintf(stderr, "datatool: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %.0f ms, peak %.2f dBFS\n", argv[2], 1000.0 * info.samples / kWavRate, info.peakDb);
  return 0;
}

int WavCheckCommand(int argc, char** argv) {
  if (argc < 2) return Usage("wav-check FILE...");
  int rc = 0;
  // Every named file is checked even after a failure; the exit code is 1 when any of them failed.
  for (int i = 1; i < argc; ++i) {
    std::string error;
    WavInfo info;
    if (!CheckWavFile(argv[i], info, error)) {
      std::fprintf(stderr, "datatool: %s\n", error.c_str());
      rc = 1;
      continue;
    }
    std::printf("%s: %u samples, %.0f ms, peak %.2f dBFS\n", argv[i], info.samples,
                1000.0 * info.samples / kWavRate, info.peakDb);
  }
  return rc;
}

int MidiBuildCommand(int argc, char** argv) {
  if (argc != 3) return Usage("midi-build SONG OUT.mid");
  std::string error;
  MidiInfo info;
  // As with wav-build, the written .mid is read back through CheckMidi before the summary is
  // printed.
  if (!BuildMid(argv[1], argv[2], error) || !CheckMidFile(argv[2], info, error)) {
    std::fprintf(stderr, "datatool: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %d tracks, %d notes, %.1f s\n", argv[2], info.tracks, info.notes, info.seconds);
  return 0;
}

int MidiCheckCommand(int argc, char** argv) {
  if (argc < 2) return Usage("midi-check FILE...");
  int rc = 0;
  // As with wav-check, every file is checked, and the return value is 1 if any failed.
  for (int i = 1; i < argc; ++i) {
    std::string error;
    MidiInfo info;
    if (!CheckMidFile(argv[i], info, error)) {
      std::fprintf(stderr, "datatool: %s\n", error.c_str());
      rc = 1;
      continue;
    }
    std::printf("%s: format %d, %d tracks, %d ticks a quarter, %d notes, %.1f s (%.2f s after the last note)\n",
                argv[i], info.format, info.tracks, info.division, info.notes, info.seconds,
                info.trailingSeconds);
  }
  return rc;
}

}  // namespace tools
