// When to try for a sound device after the game's went, and what to tell
// the player: a plain rule, with times in milliseconds from any origin, that
// a backend's own thread follows. A device that had lasted and goes is
// replaced at once; one that cannot be had, or goes again before it has
// lasted, is tried again after a while, twice as long each time up to a
// limit, for as long as the game runs. The sound is said to be gone once
// when no device is had, and back once a device has lasted again.
#pragma once

#include <cstdint>
#include <limits>

namespace plat {

class DeviceKeeper {
 public:
  struct Times {
    int64_t settle = 1000;  // a device open this long has lasted
    int64_t firstRetry = 500;
    int64_t lastRetry = 8000;
  };
  enum class Say { Nothing, Gone, Back };
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  // `open`: whether the device opened at start. When it did not, the start
  // has said so: the sound counts as gone.
  DeviceKeeper(Times times, bool open, int64_t now);

  bool IsOpen() const { return open_; }
  // The open device went away and has been closed.
  Say Lost(int64_t now);
  // A device was added: one is tried at once.
  void Added(int64_t now);
  // No device is open and it is time to try one.
  bool TryDue(int64_t now) const { return !open_ && now >= retryAt_; }
  Say Tried(bool opened, int64_t now);
  // Says when the open device has lasted.
  Say Check(int64_t now);
  // When TryDue or Check next has something to do.
  int64_t NextDue() const;

 private:
  Say Missing(int64_t now);

  Times times_;
  bool open_;
  bool lasted_ = false;
  bool saidGone_;
  int64_t openedAt_;
  int64_t retryAt_;
  int64_t delay_;
};

}  // namespace plat
