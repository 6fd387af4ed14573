// The music command language: the commands the music thread sends, read
// into player calls, and everything else refused.
#include "platform/musiccommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"

namespace {

// Records each player call as a string in calls, so a test can compare the exact sequence the
// reader made; running and paused are plain public flags, which a test may also set directly to
// stand for the player's own state changing.
class RecordingPlayer : public plat::MidiPlayer {
 public:
  int Open(const std::string& path) override {
    calls.push_back("open " + path);
    running = paused = false;
    // The path picks the result: "bad.mid" gives MusicCannotOpen, "nodevice.mid" gives
    // MusicNoDevice, and any other path gives MusicOk. The call is recorded and both flags cleared
    // in every case, so a failed open still shows up as "open bad.mid".
    return path == "bad.mid" ? plat::MusicCannotOpen : path == "nodevice.mid" ? plat::MusicNoDevice : plat::MusicOk;
  }
  void Close() override {
    calls.push_back("close");
    running = paused = false;
  }
  void FadeOut() override { calls.push_back("fade"); }
  void Play() override {
    calls.push_back("play");
    running = true;
  }
  void Pause() override {
    calls.push_back("pause");
    paused = true;
  }
  void Resume() override {
    calls.push_back("resume");
    paused = false;
  }
  bool Running() override { return running; }
  bool Paused() override { return paused; }
  std::vector<std::string> calls;
  bool running = false, paused = false;
};

// One command sent through the reader, with the code Send must return, the reply it must leave and
// the player calls that this command alone must make.
struct Step {
  const char* command;
  int result;
  const char* reply;
  std::vector<std::string> calls;  // player calls made by this command
};

// One player and one reader serve every step, so the state left by one step carries into the next.
// Calls are cleared before each send so that each step lists only its own calls, and the reply
// starts as "junk" so that an expected "" proves Send wrote the reply.
void RunSteps(const std::vector<Step>& steps) {
  RecordingPlayer player;
  plat::MusicCommandReader reader(player);
  for (const Step& s : steps) {
    player.calls.clear();
    std::string reply = "junk";
    EXPECT_EQ(reader.Send(s.command, reply), s.result) << s.command;
    EXPECT_EQ(reply, s.reply) << s.command;
    EXPECT_EQ(player.calls, s.calls) << s.command;
  }
}

// The path is quoted because it holds a blank; the recorded "open /music/a b.mid" shows the reader
// passes it on without the quotes.
const char* const kOpen = "open \"/music/a b.mid\" type sequencer alias OMusic_Bkground_Music";

// Open is refused while already open; "close ... wait" fades before closing, a bare close does
// not; a failed open, whether it cannot open the file or finds no device, leaves the alias not
// open.
TEST(MusicCommands, TheMusicThreadsSequence) {
  RunSteps({
      {"status OMusic_Bkground_Music mode wait", plat::MusicNotOpen, "", {}},
      {"close OMusic_Bkground_Music wait", plat::MusicNotOpen, "", {}},
      {kOpen, plat::MusicOk, "", {"open /music/a b.mid"}},
      {kOpen, plat::MusicAlreadyOpen, "", {}},
      {"status OMusic_Bkground_Music mode wait", plat::MusicOk, "stopped", {}},
      {"play OMusic_Bkground_Music", plat::MusicOk, "", {"play"}},
      {"play OMusic_Bkground_Music", plat::MusicOk, "", {}},  // already playing
      {"status OMusic_Bkground_Music mode wait", plat::MusicOk, "playing", {}},
      {"pause OMusic_Bkground_Music", plat::MusicOk, "", {"pause"}},
      {"status OMusic_Bkground_Music mode wait", plat::MusicOk, "paused", {}},
      {"play  OMusic_Bkground_Music", plat::MusicOk, "", {"resume"}},  // two blanks: play resumes
      {"pause OMusic_Bkground_Music", plat::MusicOk, "", {"pause"}},
      {"resume OMusic_Bkground_Music", plat::MusicOk, "", {"resume"}},
      {"close OMusic_Bkground_Music", plat::MusicOk, "", {"close"}},  // at once
      {"play OMusic_Bkground_Music", plat::MusicNotOpen, "", {}},
      {kOpen, plat::MusicOk, "", {"open /music/a b.mid"}},
      {"close OMusic_Bkground_Music wait", plat::MusicOk, "", {"fade", "close"}},
      {"open \"bad.mid\" type sequencer alias OMusic_Bkground_Music", plat::MusicCannotOpen, "", {"open bad.mid"}},
      {"status OMusic_Bkground_Music mode wait", plat::MusicNotOpen, "", {}},
      {"open \"nodevice.mid\" type sequencer alias OMusic_Bkground_Music", plat::MusicNoDevice, "",
       {"open nodevice.mid"}},
      {"status OMusic_Bkground_Music mode wait", plat::MusicNotOpen, "", {}},
  });
}

TEST(MusicCommands, AnEndedTrackReportsStoppedAndPlaysAgainFromTheStart) {
  RecordingPlayer player;
  plat::MusicCommandReader reader(player);
  std::string reply;
  ASSERT_EQ(reader.Send(kOpen, reply), plat::MusicOk);
  ASSERT_EQ(reader.Send("play OMusic_Bkground_Music", reply), plat::MusicOk);
  // The reader sees only the player's Running answer, so after this the status reads "stopped" and
  // the next play must start the track again with play, not resume.
  player.running = false;  // the end of the file
  ASSERT_EQ(reader.Send("status OMusic_Bkground_Music mode wait", reply), plat::MusicOk);
  EXPECT_EQ(reply, "stopped");
  player.calls.clear();
  reader.Send("play OMusic_Bkground_Music", reply);
  EXPECT_EQ(player.calls, std::vector<std::string>{"play"});
}

// The open to alias x is what makes "play X" succeed and "play y" fail, and the final "close x"
// closes it again.
TEST(MusicCommands, OtherTextsAreRefused) {
  RunSteps({
      {"", plat::MusicBadArguments, "", {}},
      {"   ", plat::MusicBadArguments, "", {}},
      {"seek OMusic_Bkground_Music to start", plat::MusicUnknownCommand, "", {}},
      {"stop OMusic_Bkground_Music", plat::MusicUnknownCommand, "", {}},
      {"open \"a.mid type sequencer alias x", plat::MusicBadArguments, "", {}},
      {"open \"a.mid\" type waveaudio alias x", plat::MusicBadArguments, "", {}},
      {"open \"a.mid\" type sequencer", plat::MusicBadArguments, "", {}},
      {"open \"\" type sequencer alias x", plat::MusicBadArguments, "", {}},
      {"status x length", plat::MusicBadArguments, "", {}},
      {"play", plat::MusicBadArguments, "", {}},
      {"OPEN a.mid TYPE Sequencer ALIAS x WAIT", plat::MusicOk, "", {"open a.mid"}},  // any case, bare path
      {"play y", plat::MusicNotOpen, "", {}},
      {"play X", plat::MusicOk, "", {"play"}},  // names in any case
      {"close x extra", plat::MusicBadArguments, "", {}},
      {"close x", plat::MusicOk, "", {"close"}},
  });
}

// A player whose open holds its caller until the test lets it go, as a
// device loading a large soundfont does.
class SlowPlayer : public RecordingPlayer {
 public:
  // Sets inOpen and notifies under m, so the test knows Send has reached the player, then blocks
  // until released. The call is recorded only after release, so calls shows the open as ending
  // before the close it led to.
  int Open(const std::string& path) override {
    std::unique_lock<std::mutex> lock(m);
    inOpen = true;
    cv.notify_all();
    cv.wait(lock, [&] { return released; });
    calls.push_back("open " + path);
    return plat::MusicOk;
  }
  // Takes m so that its change to calls and the flags is ordered with the open's own record of its
  // call.
  void Close() override {
    std::lock_guard<std::mutex> lock(m);
    RecordingPlayer::Close();
  }
  std::mutex m;
  std::condition_variable cv;
  bool inOpen = false, released = false;
};

// The forced close at shutdown comes from another thread while the music
// thread's command holds the player: it must not wait behind that command.
TEST(MusicCommands, ACloseFromAnotherThreadNeverWaitsBehindACommand) {
  SlowPlayer player;
  plat::MusicCommandReader reader(player);
  std::thread music([&] {
    std::string reply;
    EXPECT_EQ(reader.Send(kOpen, reply), plat::MusicOk);
  });
  {
    // Waiting for inOpen before sending the close makes the close arrive while the open command
    // still holds the player.
    std::unique_lock<std::mutex> lock(player.m);
    player.cv.wait(lock, [&] { return player.inOpen; });
  }
  // The close runs on its own thread, so a close that blocked could not hang the test body;
  // wait_for bounds how long the test waits for an answer.
  auto close = std::async(std::launch::async, [&] {
    std::string reply;
    return reader.Send("close OMusic_Bkground_Music", reply);
  });
  // Answered while the open still holds the player (a generous bound: it
  // returns at once, and without the mend never).
  const bool answered = close.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  {
    std::lock_guard<std::mutex> lock(player.m);
    // Released is set under the lock and then notified, so the blocked Open wakes, records its
    // call, and the music thread can be joined.
    player.released = true;
  }
  player.cv.notify_all();
  music.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(close.get(), plat::MusicOk);
  // The open, as it ended, made the close.
  EXPECT_EQ(player.calls, (std::vector<std::string>{"open /music/a b.mid", "close"}));
  std::string reply;
  // Once the open has ended, the close it carried out leaves the alias not open.
  EXPECT_EQ(reader.Send("status OMusic_Bkground_Music mode wait", reply), plat::MusicNotOpen);
  // With nothing in progress a close is made at once.
  ASSERT_EQ(reader.Send(kOpen, reply), plat::MusicOk);
  // With no command in progress, CloseNow returns true and the close takes effect before it
  // returns, as the following status shows.
  EXPECT_TRUE(reader.CloseNow());
  EXPECT_EQ(reader.Send("status OMusic_Bkground_Music mode wait", reply), plat::MusicNotOpen);
}

}  // namespace
