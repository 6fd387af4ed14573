// The music command language of platform/audio.h, read into calls on one
// MIDI player. Both backends use it; only the player differs.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

// One MIDI file at a time.
class MidiPlayer {
 public:
  virtual ~MidiPlayer() = default;
  // Loads a file: MusicOk, MusicCannotOpen when it cannot be read as MIDI,
  // or MusicNoDevice when there is nothing to play it on.
  virtual int Open(const std::string& path) = 0;
  // At once.
  virtual void Close() = 0;
  // Lets a track that sounds end softly, before a close that waits for it.
  virtual void FadeOut() {}
  virtual void Play() = 0;  // from the start
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Started and not yet past its last event (paused counts as running).
  virtual bool Running() = 0;
  virtual bool Paused() = 0;
};

class MusicCommandReader {
 public:
  explicit MusicCommandReader(MidiPlayer& player) : player_(player) {}
  // Serves one command (see Audio::SendMusicCommand), one at a time, except
  // that a close never waits behind another command: while one is being
  // served the close is noted and answered at once, and the command in
  // progress closes the file as it ends.
  int Send(const std::string& command, std::string& reply);
  // Closes the file now and returns true, or, while a command is being
  // served, leaves the close to it and returns false.
  bool CloseNow();
  // Runs f on the player and returns true when no command is being served
  // now; false (f not run) while one is, which may last long (a soundfont
  // being loaded). What f closes stays known as open, and so reads as
  // stopped.
  bool TryWithPlayer(const std::function<void(MidiPlayer&)>& f);

 private:
  int Serve(const std::vector<std::string>& words, bool waits, std::string& reply);
  // Ends the hold on the player, making any close noted meanwhile.
  void Release(std::unique_lock<std::mutex>& call);

  MidiPlayer& player_;
  std::mutex call_;  // held while a command uses the player
  std::atomic<bool> closeNoted_ = false;
  std::string alias_;  // name of the open file; empty when none is open (under call_)
};

}  // namespace plat
