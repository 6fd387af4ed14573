// The music command language of platform/audio.h, read into calls on one
// MIDI player. Both backends use it; only the player differs.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace plat {

// A standard MIDI file's chunks as a player may trust them: a header chunk
// of at least 6 bytes, then chunks that each lie wholly inside the file,
// at least one of them a track.
bool IsMidiFile(std::span<const uint8_t> file);

// One MIDI file at a time.
class MidiPlayer {
 public:
  virtual ~MidiPlayer() = default;
  // Loads a file; false when it cannot be read as MIDI or there is no device.
  virtual bool Open(const std::string& path) = 0;
  virtual void Close() = 0;
  virtual void Play() = 0;  // from the start
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Started and not yet at its end (paused counts as running).
  virtual bool Running() = 0;
  virtual bool Paused() = 0;
};

class MusicCommandReader {
 public:
  explicit MusicCommandReader(MidiPlayer& player) : player_(player) {}
  // Serves one command (see Audio::SendMusicCommand); one at a time.
  int Send(const std::string& command, std::string& reply);

 private:
  MidiPlayer& player_;
  std::mutex mutex_;
  std::string alias_;  // name of the open file; empty when none is open
};

}  // namespace plat
