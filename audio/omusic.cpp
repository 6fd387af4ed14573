#include "audio/omusic.h"

#include <iterator>

#include "engine/random.h"
#include "platform/files.h"

namespace {

constexpr char kCloseWait[] = "close OMusic_Bkground_Music wait";
constexpr char kClose[] = "close OMusic_Bkground_Music";
constexpr char kPlay[] = "play OMusic_Bkground_Music";
constexpr char kResume[] = "play  OMusic_Bkground_Music";
constexpr char kPause[] = "pause OMusic_Bkground_Music";
constexpr char kStatus[] = "status OMusic_Bkground_Music mode wait";

constexpr auto kQuitWait = std::chrono::milliseconds(1000);
// After the forced close: a thread still held up then is left to end by
// itself, so the program always ends.
constexpr auto kJoinWait = std::chrono::milliseconds(200);
// The thread serves an Add at once unless a device call holds it up.
constexpr auto kAddWait = std::chrono::milliseconds(3000);

int Slot(MusicEvent event) { return static_cast<int>(event); }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void MusicCommands::Raise(MusicEvent event) {
  pending_[Slot(event)] = true;
  wake_.notify_one();
}

void MusicCommands::PostPlay(int id) {
  std::lock_guard<std::mutex> lock(lock_);
  playArg_ = id;
  pending_[Slot(MusicEvent::Stop)] = false;
  Raise(MusicEvent::Play);
}

void MusicCommands::PostStop() {
  std::lock_guard<std::mutex> lock(lock_);
  pending_[Slot(MusicEvent::Play)] = false;
  Raise(MusicEvent::Stop);
}

void MusicCommands::PostRemove(int id) {
  std::lock_guard<std::mutex> lock(lock_);
  removeArg_ = id;
  Raise(MusicEvent::Remove);
}

void MusicCommands::PostAdd(int id, const std::string& path) {
  std::lock_guard<std::mutex> lock(lock_);
  addArg_ = id;
  addFile_ = path;
  addWaiting_ = true;
  Raise(MusicEvent::Add);
}

void MusicCommands::Post(MusicEvent event) {
  std::lock_guard<std::mutex> lock(lock_);
  Raise(event);
}

bool MusicCommands::WaitAdded(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(lock_);
  if (added_.wait_for(lock, timeout, [&] { return !addWaiting_; })) return true;
  if (pending_[Slot(MusicEvent::Add)]) {
    pending_[Slot(MusicEvent::Add)] = false;
    addWaiting_ = false;
    return false;
  }
  // Taken: storing it makes no device call, so it comes at once.
  added_.wait(lock, [&] { return !addWaiting_; });
  return true;
}

bool MusicCommands::Take(MusicCommand& command, std::optional<std::chrono::milliseconds> timeout) {
  std::unique_lock<std::mutex> lock(lock_);
  auto any = [&] {
    for (bool p : pending_)
      if (p) return true;
    return false;
  };
  if (!timeout) wake_.wait(lock, any);
  else if (!wake_.wait_for(lock, *timeout, any)) return false;
  int slot = 0;
  while (!pending_[slot]) ++slot;
  command.event = static_cast<MusicEvent>(slot);
  if (command.event != MusicEvent::Quit) pending_[slot] = false;
  command.path.clear();
  switch (command.event) {
    case MusicEvent::Play: command.id = playArg_; break;
    case MusicEvent::Remove: command.id = removeArg_; break;
    case MusicEvent::Add:
      command.id = addArg_;
      command.path = addFile_;
      break;
    default: command.id = 0; break;
  }
  return true;
}

void MusicCommands::AddStored() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    addWaiting_ = false;
  }
  added_.notify_all();
}

bool MusicCommands::AutoNext() {
  std::lock_guard<std::mutex> lock(lock_);
  return autoNext_;
}

bool MusicCommands::EnterDevice() {
  std::lock_guard<std::mutex> lock(lock_);
  inDevice_ = !deviceClosed_;
  return inDevice_;
}

void MusicCommands::LeaveDevice() {
  std::lock_guard<std::mutex> lock(lock_);
  inDevice_ = false;
}

bool MusicCommands::CloseDevice() {
  std::lock_guard<std::mutex> lock(lock_);
  deviceClosed_ = true;
  return inDevice_;
}

int MusicWorker::Send(const std::string& command, std::string& reply) {
  reply.clear();
  // Left behind at shutdown: the device may be gone.
  if (!commands_.EnterDevice()) return plat::MusicNotOpen;
  const int result = audio_.SendMusicCommand(command, reply);
  commands_.LeaveDevice();
  return result;
}

int MusicWorker::Send(const std::string& command) {
  std::string reply;
  return Send(command, reply);
}

std::optional<int> MusicWorker::PickRandomTrack() {
  if (playlist.empty()) return std::nullopt;
  const int k = rng::rand() % static_cast<int>(playlist.size());
  return std::next(playlist.begin(), k)->first;
}

// Follows "close ... wait": an id that is not in the playlist leaves the
// music silent.
void MusicWorker::StartTrack(std::optional<int> id) {
  auto it = id ? playlist.find(*id) : playlist.end();
  if (it == playlist.end()) {
    polling_ = false;
    return;
  }
  Send(kClose);
  const int opened = Send("open \"" + it->second + "\" type sequencer alias OMusic_Bkground_Music");
  // Trying it again would reload it about every poll for nothing.
  if (opened == plat::MusicCannotOpen) playlist.erase(it);
  waitingForDevice_ = opened == plat::MusicNoDevice;
  Send(kPlay);  // whatever the open answered
  polling_ = true;
}

void MusicWorker::Serve(const MusicCommand& command) {
  switch (command.event) {
    case MusicEvent::Quit:
      Send(kClose);
      polling_ = waitingForDevice_ = false;
      break;
    case MusicEvent::Play:
      Send(kCloseWait);
      StartTrack(command.id == RandomTrack ? PickRandomTrack() : std::optional<int>(command.id));
      break;
    case MusicEvent::Stop:
      Send(kCloseWait);
      polling_ = waitingForDevice_ = false;
      break;
    case MusicEvent::Resume:
      Send(kResume);
      polling_ = true;
      break;
    case MusicEvent::Pause: Send(kPause); break;
    case MusicEvent::Remove:
      if (command.id == -1) playlist.clear();
      else playlist.erase(command.id);
      break;
    case MusicEvent::Add:
      playlist[command.id] = command.path;
      commands_.AddStored();
      break;
  }
}

void MusicWorker::Poll() {
  std::string reply;
  // An error: no file is open (nothing played yet, stopped, or the open
  // failed), so there is nothing to look at until the next command, unless
  // the open found no device, which may be back by now.
  if (Send(kStatus, reply) != 0) {
    if (!waitingForDevice_) {
      polling_ = false;
      return;
    }
  } else if (StartsWith(reply, "play") || StartsWith(reply, "pause")) {
    return;
  }
  if (!commands_.AutoNext()) {
    polling_ = false;
    return;
  }
  Send(kCloseWait);
  StartTrack(PickRandomTrack());
}

OMusic::OMusic(plat::Platform& platform)
    : volumeOut(Synthesizer, &platform.GetAudio()), savedVolume(volumeOut.GetVolume()), audio_(platform.GetAudio()) {
  thread = std::thread(&OMusic::MusicThread, shared_, std::ref(audio_), platform.Seconds());
}

OMusic::~OMusic() {
  shared_->commands.Post(MusicEvent::Quit);
  // A device call holds the thread up: the forced close does not wait
  // behind that call, which closes the file as it returns.
  if (!WaitEnded(kQuitWait)) {
    std::string reply;
    audio_.SendMusicCommand(kClose, reply);
  }
  if (WaitEnded(kJoinWait)) {
    thread.join();
  } else {
    // Left behind: it makes no new device call, and what the call it is in
    // uses is kept for it until the process ends.
    if (shared_->commands.CloseDevice()) audio_.MusicCallLeftBehind();
    thread.detach();
  }
  volumeOut.SetVolume(static_cast<uint32_t>(savedVolume));
}

bool OMusic::WaitEnded(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(shared_->endLock);
  return shared_->endCv.wait_for(lock, timeout, [&] { return shared_->ended; });
}

void OMusic::MusicThread(std::shared_ptr<Shared> shared, plat::Audio& audio, uint32_t seed) {
  rng::srand(seed);
  MusicWorker worker(audio, shared->commands);
  MusicCommand command;
  while (true) {
    std::optional<std::chrono::milliseconds> timeout;
    if (worker.Polling()) timeout = MusicWorker::kPollInterval;
    if (!shared->commands.Take(command, timeout)) {
      worker.Poll();
      continue;
    }
    worker.Serve(command);
    if (command.event == MusicEvent::Quit) break;
  }
  {
    std::lock_guard<std::mutex> lock(shared->endLock);
    shared->ended = true;
  }
  shared->endCv.notify_all();
}

bool OMusic::AddTrack(int id, const std::string& path) {
  // The path stands between double quotes in the open command.
  if (path.find('"') != std::string::npos) return false;
  // Looked at, not opened: opening a named pipe would wait for a writer.
  if (!plat::IsReadableFile(path)) return false;
  shared_->commands.PostAdd(id, path);
  return shared_->commands.WaitAdded(kAddWait);
}

void OMusic::PlayTrack(int id) {
  shared_->commands.PostPlay(id);
  stopped = false;
  playing = true;
}

void OMusic::Stop() {
  playing = false;
  stopped = true;
  shared_->commands.PostStop();
}

void OMusic::RemoveTrack(int id) { shared_->commands.PostRemove(id); }

void OMusic::SetVolume(int v) {
  volume = v;
  volumeOut.SetVolume(static_cast<uint32_t>(v));
}
