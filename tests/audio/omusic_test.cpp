// The music thread: its serve step, driven synchronously against the
// recording fake, and the real thread under a watchdog.
#include "audio/omusic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/random.h"
#include "platform/headless/headless.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

const std::string kCloseWait = "close OMusic_Bkground_Music wait";
const std::string kClose = "close OMusic_Bkground_Music";
const std::string kPlay = "play OMusic_Bkground_Music";
const std::string kStatus = "status OMusic_Bkground_Music mode wait";
std::string Open(const std::string& path) { return "open \"" + path + "\" type sequencer alias OMusic_Bkground_Music"; }
Strings Start(const std::string& path) { return {kCloseWait, kClose, Open(path), kPlay}; }
Strings Join(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Serves everything posted, as the thread would, in its order.
void Drain(MusicCommands& commands, MusicWorker& worker) {
  MusicCommand c;
  while (commands.Take(c, 0ms)) {
    worker.Serve(c);
    if (c.event == MusicEvent::Quit) break;
  }
}

TEST(MusicServe, CommandStrings) {
  using Playlist = std::map<int, std::string>;
  const Playlist three = {{10, "a.mid"}, {20, "b.mid"}, {30, "c.mid"}};
  struct Case {
    const char* what;
    Playlist playlist;
    std::function<void(MusicCommands&)> post;
    const char* statusReply;  // for a poll after the commands; null: no poll, "error": refused
    Strings sent;
    bool polling;
    Playlist after;
  };
  const std::vector<Case> cases = {
      {"play present", three, [](MusicCommands& m) { m.PostPlay(20); }, nullptr, Start("b.mid"), true, three},
      {"play absent", three, [](MusicCommands& m) { m.PostPlay(5); }, nullptr, {kCloseWait}, false, three},
      {"random of none", {}, [](MusicCommands& m) { m.PostPlay(RandomTrack); }, nullptr, {kCloseWait}, false, {}},
      {"random of one", {{4, "x.mid"}}, [](MusicCommands& m) { m.PostPlay(RandomTrack); }, nullptr,
       Start("x.mid"), true, {{4, "x.mid"}}},
      // Seed 7: the first draw picks entry 2 of 3 in id order.
      {"random of three", three, [](MusicCommands& m) { m.PostPlay(RandomTrack); }, nullptr, Start("c.mid"), true,
       three},
      {"stop", three, [](MusicCommands& m) { m.PostStop(); }, nullptr, {kCloseWait}, false, three},
      {"remove one", three, [](MusicCommands& m) { m.PostRemove(20); }, nullptr, {}, false,
       {{10, "a.mid"}, {30, "c.mid"}}},
      {"remove absent", three, [](MusicCommands& m) { m.PostRemove(99); }, nullptr, {}, false, three},
      {"remove all", three, [](MusicCommands& m) { m.PostRemove(-1); }, nullptr, {}, false, {}},
      {"add new", three, [](MusicCommands& m) { m.PostAdd(5, "n.mid"); }, nullptr, {}, false,
       {{5, "n.mid"}, {10, "a.mid"}, {20, "b.mid"}, {30, "c.mid"}}},
      {"add replace", three, [](MusicCommands& m) { m.PostAdd(20, "n.mid"); }, nullptr, {}, false,
       {{10, "a.mid"}, {20, "n.mid"}, {30, "c.mid"}}},
      {"resume", {}, [](MusicCommands& m) { m.Post(MusicEvent::Resume); }, nullptr,
       {"play  OMusic_Bkground_Music"}, true, {}},
      {"pause", {}, [](MusicCommands& m) { m.Post(MusicEvent::Pause); }, nullptr, {"pause OMusic_Bkground_Music"},
       false, {}},
      {"quit", three, [](MusicCommands& m) { m.Post(MusicEvent::Quit); }, nullptr, {kClose}, false, three},
      {"poll while playing", three, [](MusicCommands& m) { m.PostPlay(10); }, "playing",
       Join(Start("a.mid"), {kStatus}), true, three},
      {"poll while paused", three, [](MusicCommands& m) { m.PostPlay(10); }, "paused",
       Join(Start("a.mid"), {kStatus}), true, three},
      // The ended track is followed by a random one: seed 7 draws entry 2.
      {"poll at the end", three, [](MusicCommands& m) { m.PostPlay(10); }, "stopped",
       Join(Start("a.mid"), Join({kStatus}, Start("c.mid"))), true, three},
      {"poll with nothing open", three, [](MusicCommands& m) { m.PostStop(); }, "error",
       {kCloseWait, kStatus}, false, three},
      // Served in event order: Stop before Remove before Add.
      {"playlist build", three,
       [](MusicCommands& m) {
         m.PostAdd(0, "n.mid");
         m.PostRemove(-1);
         m.PostStop();
       },
       nullptr, {kCloseWait}, false, {{0, "n.mid"}}},
      // Play and Stop withdraw each other: the later one wins.
      {"stop then play", three,
       [](MusicCommands& m) {
         m.PostStop();
         m.PostPlay(30);
       },
       nullptr, Start("c.mid"), true, three},
      {"play then stop", three,
       [](MusicCommands& m) {
         m.PostPlay(30);
         m.PostStop();
       },
       nullptr, {kCloseWait}, false, three},
      // Posted twice before it is served: once, with the later argument.
      {"play twice", three,
       [](MusicCommands& m) {
         m.PostPlay(10);
         m.PostPlay(20);
       },
       nullptr, Start("b.mid"), true, three},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::FakeAudio audio;
    std::string status = c.statusReply ? c.statusReply : "";
    audio.musicReplies = [&](const std::string& command, std::string& reply) {
      reply.clear();
      if (command != kStatus) return 0;
      if (status == "error") return int(plat::MusicNotOpen);
      reply = status;
      return 0;
    };
    rng::srand(7);
    MusicCommands commands;
    MusicWorker worker(audio, commands);
    worker.playlist = c.playlist;
    c.post(commands);
    Drain(commands, worker);
    if (c.statusReply) worker.Poll();
    EXPECT_EQ(audio.MusicCommands(), c.sent);
    EXPECT_EQ(worker.Polling(), c.polling);
    EXPECT_EQ(worker.playlist, c.after);
  }
}

// A track that cannot be opened would be loaded again at every look for
// nothing: it is left out until the playlist is built again. One that found
// no device stays and is tried again at each look, so the music comes back
// with the device.
TEST(MusicServe, ATrackThatCannotOpenIsLeftOutAndOneWithoutADeviceIsTriedAgain) {
  headless::FakeAudio audio;
  bool device = false;
  audio.onOpen = [&](const std::string& path) {
    if (path == "bad.mid") return int(plat::MusicCannotOpen);
    return device ? int(plat::MusicOk) : int(plat::MusicNoDevice);
  };
  const std::string good = fs::path(::testing::TempDir()) / "vmq-good.mid";
  std::FILE* f = std::fopen(good.c_str(), "wb");
  std::fclose(f);
  MusicCommands commands;
  MusicWorker worker(audio, commands);
  worker.playlist = {{1, "bad.mid"}, {2, good}};
  commands.PostPlay(1);
  Drain(commands, worker);
  EXPECT_EQ(worker.playlist, (std::map<int, std::string>{{2, good}}));
  worker.Poll();  // nothing open: the thread sleeps
  EXPECT_FALSE(worker.Polling());

  commands.PostPlay(2);
  Drain(commands, worker);
  EXPECT_EQ(worker.playlist.size(), 1u);  // kept
  EXPECT_TRUE(worker.Polling());
  worker.Poll();  // still no device: tried again, still looking
  EXPECT_TRUE(worker.Polling());
  device = true;
  worker.Poll();
  std::string mode;
  ASSERT_EQ(audio.SendMusicCommand(kStatus, mode), plat::MusicOk);
  EXPECT_EQ(mode, "playing");
  const Strings sent = audio.MusicCommands();
  const size_t opens = std::count(sent.begin(), sent.end(), Open(good));
  EXPECT_EQ(opens, 3u);
  // A Stop ends the tries.
  device = false;
  commands.PostStop();
  Drain(commands, worker);
  worker.Poll();
  EXPECT_FALSE(worker.Polling());
  std::remove(good.c_str());
}

TEST(MusicServe, QuitIsServedFirstAndStaysPending) {
  MusicCommands commands;
  commands.PostRemove(-1);
  commands.PostPlay(1);
  commands.Post(MusicEvent::Quit);
  MusicCommand c;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(commands.Take(c, 0ms));
    EXPECT_EQ(c.event, MusicEvent::Quit);
  }
}

TEST(MusicServe, AnAddNobodyTakesIsWithdrawnAfterTheWait) {
  MusicCommands commands;
  commands.PostAdd(1, "a.mid");
  EXPECT_FALSE(commands.WaitAdded(10ms));
  MusicCommand c;
  EXPECT_FALSE(commands.Take(c, 0ms));  // nothing left to serve
}

// Aborts the test program when a test takes longer than it should.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock<std::mutex> lock(m_);
          if (!cv_.wait_for(lock, limit, [&] { return done_; })) {
            std::fprintf(stderr, "watchdog: the test hangs\n");
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

class MusicThreadTest : public ::testing::Test {
 protected:
  Watchdog watchdog{std::chrono::seconds(30)};
  headless::Headless hp;
  headless::FakeAudio& audio = hp.Audio();
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("vmq-music-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Track(const std::string& name) {
    std::string path = (dir / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("MThd", f);
    std::fclose(f);
    return path;
  }
  bool WaitFor(const std::string& command) {
    return audio.WaitForMusicCommand(
        [&](const Strings& sent) { return std::find(sent.begin(), sent.end(), command) != sent.end(); }, 20000ms);
  }
};

TEST_F(MusicThreadTest, AddTrackReturnsOnceTheTrackIsStored) {
  OMusic music(hp);
  const std::string a = Track("a.mid");
  EXPECT_FALSE(music.AddTrack(0, (dir / "missing.mid").string()));
  EXPECT_FALSE(music.AddTrack(0, Track("quote\".mid")));  // could not stand between quotes
  // A named pipe is looked at, not opened: opening it would wait for a writer.
  const std::string pipe = (dir / "pipe.mid").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(music.AddTrack(0, pipe));
  ASSERT_TRUE(music.AddTrack(7, a));
  // Play is served before Add: the track is there only because AddTrack waited.
  music.PlayTrack(7);
  EXPECT_TRUE(music.playing);
  EXPECT_FALSE(music.stopped);
  EXPECT_TRUE(WaitFor(kPlay));
  EXPECT_EQ(audio.MusicCommands(), Start(a));
  music.Stop();
  EXPECT_FALSE(music.playing);
  EXPECT_TRUE(music.stopped);
}

TEST_F(MusicThreadTest, QuitEndsTheThreadWhichClosesTheDevice) {
  audio.SetLineVolume(plat::MixerLine::Synthesizer, 30000);
  std::thread::id musicThread;
  {
    OMusic music(hp);
    EXPECT_EQ(music.savedVolume, 30000);
    music.SetVolume(1000);
    EXPECT_EQ(music.volumeOut.GetVolume(), 1000);
    musicThread = music.thread.get_id();
  }
  // The thread's own close, not the forced one of a thread held up.
  EXPECT_EQ(audio.MusicCommands(), Strings{kClose});
  EXPECT_EQ(audio.MusicCommandThreads(), std::vector<std::thread::id>{musicThread});
  EXPECT_EQ(audio.LineVolume(plat::MixerLine::Synthesizer), 30000u);  // back as found
}

// A device whose play blocks until a close arrives while it blocks, and
// which can hold up one play until the test lets it go.
struct BlockingDevice {
  std::mutex m;
  std::condition_variable cv;
  bool blocked = false, released = false, holdFirst = false, held = false;
  int Reply(const std::string& command, std::string& reply) {
    reply.clear();
    std::unique_lock<std::mutex> lock(m);
    if (command == kPlay && (!holdFirst || !held)) {
      held = true;
      blocked = true;
      cv.notify_all();
      cv.wait(lock, [&] { return released; });
      blocked = false;
      released = false;
    } else if (command == kClose && blocked) {
      released = true;
      cv.notify_all();
    }
    return 0;
  }
  void WaitBlocked() {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return blocked; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m);
    released = true;
    cv.notify_all();
  }
};

TEST_F(MusicThreadTest, AThreadHeldUpByTheDeviceGetsTheForcedCloseAndIsJoined) {
  BlockingDevice device;
  audio.musicReplies = [&](const std::string& c, std::string& r) { return device.Reply(c, r); };
  auto music = std::make_unique<OMusic>(hp);
  ASSERT_TRUE(music->AddTrack(0, Track("a.mid")));
  music->PlayTrack(0);
  device.WaitBlocked();
  const auto start = std::chrono::steady_clock::now();
  music.reset();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
  Strings sent = audio.MusicCommands();
  std::vector<std::thread::id> threads = audio.MusicCommandThreads();
  ASSERT_GE(sent.size(), 2u);
  // The forced close from this thread, then the thread's own at Quit.
  EXPECT_EQ(sent[sent.size() - 2], kClose);
  EXPECT_EQ(threads[sent.size() - 2], std::this_thread::get_id());
  EXPECT_EQ(sent.back(), kClose);
  EXPECT_NE(threads.back(), std::this_thread::get_id());
}

// The same with the real command reader: its forced close must not wait
// behind the device call it is meant to end, and a thread still held up
// after a bounded wait is left behind inside that call, which is reported
// so what it uses is kept. As the call ends it makes the forced close; the
// thread then sends nothing more (it would reach a platform that is gone).
TEST_F(MusicThreadTest, ShutdownIsBoundedWhileTheReaderIsHeldUpInAnOpen) {
  std::mutex m;
  std::condition_variable cv;
  bool inOpen = false, released = false;
  audio.onOpen = [&](const std::string&) {
    std::unique_lock<std::mutex> lock(m);
    inOpen = true;
    cv.notify_all();
    cv.wait(lock, [&] { return released; });
    return int(plat::MusicOk);
  };
  const std::string a = Track("a.mid");
  auto music = std::make_unique<OMusic>(hp);
  ASSERT_TRUE(music->AddTrack(0, a));
  music->PlayTrack(0);
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return inOpen; });
  }
  auto shutdown = std::async(std::launch::async, [&] { music.reset(); });
  // It returns after about 1.2 s while the open still blocks; without the
  // mend it never returns (the bound only keeps the test from hanging).
  const bool ended = shutdown.wait_for(20s) == std::future_status::ready;
  {
    std::lock_guard<std::mutex> lock(m);
    released = true;
  }
  cv.notify_all();
  shutdown.wait();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(audio.musicCallLeftBehind);
  ASSERT_TRUE(audio.WaitForMusicCallsToReturn(20000ms));
  Strings expected = Start(a);
  expected.pop_back();          // the play never came
  expected.push_back(kClose);  // the forced close, from this thread
  EXPECT_EQ(audio.MusicCommands(), expected);
  std::string reply;
  EXPECT_EQ(audio.SendMusicCommand(kStatus, reply), plat::MusicNotOpen);  // closed as the open ended
}

// A thread the shutdown has left behind makes no device call, whatever it
// serves; the door closed while it was outside a call says so.
TEST(MusicServe, ADeviceClosedAtShutdownIsCalledNoMore) {
  headless::FakeAudio audio;
  MusicCommands commands;
  MusicWorker worker(audio, commands);
  ASSERT_TRUE(audio.MusicCommands().empty());
  EXPECT_FALSE(commands.CloseDevice());
  worker.playlist[0] = "a.mid";
  for (MusicEvent e : {MusicEvent::Play, MusicEvent::Stop, MusicEvent::Resume, MusicEvent::Pause}) {
    if (e == MusicEvent::Play) commands.PostPlay(0);
    else if (e == MusicEvent::Stop) commands.PostStop();
    else commands.Post(e);
    Drain(commands, worker);
    worker.Poll();
  }
  commands.Post(MusicEvent::Quit);
  Drain(commands, worker);
  EXPECT_TRUE(audio.MusicCommands().empty());
  EXPECT_FALSE(worker.Polling());
}

TEST_F(MusicThreadTest, TheLaterOfStopAndPlayWins) {
  const std::string a = Track("a.mid"), b = Track("b.mid"), c = Track("c.mid");
  for (bool playLast : {true, false}) {
    SCOPED_TRACE(playLast ? "stop, play" : "play, stop");
    headless::Headless host;
    BlockingDevice device;
    device.holdFirst = true;
    host.Audio().musicReplies = [&](const std::string& cmd, std::string& r) { return device.Reply(cmd, r); };
    {
      OMusic music(host);
      ASSERT_TRUE(music.AddTrack(0, a));
      ASSERT_TRUE(music.AddTrack(1, b));
      music.PlayTrack(0);
      device.WaitBlocked();  // both commands below wait for the thread
      if (playLast) {
        music.Stop();
        music.PlayTrack(1);
      } else {
        music.PlayTrack(1);
        music.Stop();
      }
      EXPECT_EQ(music.playing, playLast);
      device.Release();
      // Add is served last, so everything posted before it has been served.
      ASSERT_TRUE(music.AddTrack(2, c));
    }
    Strings expected = Join(Start(a), playLast ? Start(b) : Strings{kCloseWait});
    expected.push_back(kClose);  // Quit
    EXPECT_EQ(host.Audio().MusicCommands(), expected);
  }
}

TEST_F(MusicThreadTest, TheThreadSleepsUntilATrackPlaysAndThenFollowsItsEnd) {
  auto sentTimes = [&](const std::string& command, long n, std::chrono::milliseconds timeout) {
    return audio.WaitForMusicCommand(
        [&](const Strings& s) { return std::count(s.begin(), s.end(), command) >= n; }, timeout);
  };
  OMusic music(hp);
  ASSERT_TRUE(music.AddTrack(0, Track("a.mid")));
  // Nothing plays: no poll comes.
  EXPECT_FALSE(sentTimes(kStatus, 1, 1300ms));
  music.PlayTrack(RandomTrack);
  ASSERT_TRUE(sentTimes(kStatus, 1, 20000ms));
  // The track ends: the next poll starts a random one, here the only one.
  audio.EndTrack();
  ASSERT_TRUE(sentTimes(kPlay, 2, 20000ms));
  // Stopped: the thread sleeps again.
  music.Stop();
  ASSERT_TRUE(sentTimes(kCloseWait, 3, 20000ms));
  const size_t count = audio.MusicCommands().size();
  std::this_thread::sleep_for(2200ms);
  EXPECT_EQ(audio.MusicCommands().size(), count);
}

// The device goes while a track plays, and again after it came back: each
// time the track reads as ended, the thread tries one at each look while
// there is no device, and plays once there is one again, after which it
// only looks for the end.
TEST_F(MusicThreadTest, TheMusicComesBackWithTheDeviceAfterEveryLoss) {
  const std::string a = Track("a.mid");
  auto opens = [&](const Strings& s) { return std::count(s.begin(), s.end(), Open(a)); };
  // Without a device every look starts a track again; with one, looks
  // follow looks.
  auto playingAfter = [&](long tries) {
    return [&, tries](const Strings& s) {
      return opens(s) >= tries && s.size() >= 2 && s.back() == kStatus && s[s.size() - 2] == kStatus;
    };
  };
  OMusic music(hp);
  ASSERT_TRUE(music.AddTrack(0, a));
  music.PlayTrack(RandomTrack);
  ASSERT_TRUE(audio.WaitForMusicCommand(playingAfter(1), 20000ms));
  for (int loss = 1; loss <= 2; ++loss) {
    SCOPED_TRACE("loss " + std::to_string(loss));
    audio.LoseDevice();
    const long tries = opens(audio.MusicCommands()) + 2;
    ASSERT_TRUE(audio.WaitForMusicCommand([&](const Strings& s) { return opens(s) >= tries; }, 20000ms));
    audio.RegainDevice();
    ASSERT_TRUE(audio.WaitForMusicCommand(playingAfter(tries), 20000ms));
  }
}
}  // namespace
