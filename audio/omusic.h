// Background MIDI music: a playlist played one file at a time, a random
// file after each that ends. A thread of its own makes every call to the
// music device, so a slow one never holds up the main thread, which only
// posts commands; at shutdown it waits a bounded time for that thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio/ovolumeout.h"
#include "platform/platform.h"

// The track id that stands for a track of the playlist chosen at random.
inline constexpr int RandomTrack = -999999;

// In serving order: when several are pending the earliest is served first.
enum class MusicEvent { Quit, Play, Stop, Resume, Pause, Remove, Add };
inline constexpr int kMusicEventCount = 7;

// A command as the music thread takes it.
struct MusicCommand {
  MusicEvent event = MusicEvent::Quit;
  int id = 0;
  std::string path;  // of an Add
};

// What the main thread posts to the music thread: one pending flag per
// command and one argument slot per command, under one lock that is never
// held across a device call or a wait. A command posted again before it is
// served is served once, with the latest argument. It also says whether the
// thread may still call the device.
class MusicCommands {
 public:
  // Play and Stop withdraw each other, so the later of the two wins.
  void PostPlay(int id);
  void PostStop();
  void PostRemove(int id);
  void PostAdd(int id, const std::string& path);
  void Post(MusicEvent event);  // Quit, Resume or Pause
  // Waits until the thread has stored the posted Add. After `timeout` an Add
  // the thread has not taken yet is withdrawn and the result is false.
  bool WaitAdded(std::chrono::milliseconds timeout);

  // The thread's side: takes the earliest pending command (Quit stays
  // pending), waiting at most `timeout`, or for ever without one. False
  // when none came.
  bool Take(MusicCommand& command, std::optional<std::chrono::milliseconds> timeout);
  void AddStored();
  bool AutoNext();

  // The thread calls the device only between EnterDevice and LeaveDevice,
  // and only until shutdown closes the device to it: a thread left behind
  // then makes no new call, so nothing it would reach need outlive it.
  bool EnterDevice();  // false once closed
  void LeaveDevice();
  // True when the thread is inside a call, which then still runs.
  bool CloseDevice();

 private:
  void Raise(MusicEvent event);

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable added_;
  bool pending_[kMusicEventCount] = {};
  int playArg_ = 0;
  int removeArg_ = -1;
  int addArg_ = -1;
  std::string addFile_;
  bool addWaiting_ = false;
  bool autoNext_ = true;  // a track that ends is followed by a random one
  bool deviceClosed_ = false;
  bool inDevice_ = false;
};

// The music thread's work: serves one command at a time and looks, when
// nothing came for a while, whether the track has ended. A track that
// cannot be opened is left out of the playlist (until it is built again);
// one that found no device is tried again at each look.
class MusicWorker {
 public:
  MusicWorker(plat::Audio& audio, MusicCommands& commands) : audio_(audio), commands_(commands) {}
  void Serve(const MusicCommand& command);
  void Poll();
  // A track was started: the thread looks every kPollInterval whether it
  // ended. Otherwise it sleeps until a command comes.
  bool Polling() const { return polling_; }
  static constexpr std::chrono::milliseconds kPollInterval{250};
  // The id of a random entry; none when the playlist is empty.
  std::optional<int> PickRandomTrack();

  std::map<int, std::string> playlist;  // owned by the music thread

 private:
  int Send(const std::string& command, std::string& reply);
  int Send(const std::string& command);
  void StartTrack(std::optional<int> id);

  plat::Audio& audio_;
  MusicCommands& commands_;
  bool polling_ = false;
  bool waitingForDevice_ = false;  // the last open found no device
};

class OMusic {
 public:
  explicit OMusic(plat::Platform& platform);
  ~OMusic();
  OMusic(const OMusic&) = delete;
  OMusic& operator=(const OMusic&) = delete;

  // False when the path is no readable regular file (looked at without
  // opening it), or holds a double quote; otherwise returns once the thread
  // has added the track.
  bool AddTrack(int id, const std::string& path);
  void PlayTrack(int id);
  void Stop();
  void RemoveTrack(int id);  // -1: every track
  void SetVolume(int v);

  // True after PlayTrack, false after Stop; it stays true while the thread
  // moves from track to track, and when nothing could be played.
  bool playing = false;
  OVolumeOut volumeOut;
  int savedVolume;
  int volume = 32768;
  bool stopped = false;
  std::thread thread;

 private:
  // What the thread shares with the rest: it keeps its own hold, so a
  // thread left behind at shutdown never touches freed memory.
  struct Shared {
    MusicCommands commands;
    std::mutex endLock;
    std::condition_variable endCv;
    bool ended = false;
  };
  static void MusicThread(std::shared_ptr<Shared> shared, plat::Audio& audio, uint32_t seed);
  bool WaitEnded(std::chrono::milliseconds timeout);

  plat::Audio& audio_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
