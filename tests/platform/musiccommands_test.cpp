// The music command language: the commands the music thread sends, read
// into player calls, and everything else refused.
#include "platform/musiccommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"

namespace {

class RecordingPlayer : public plat::MidiPlayer {
 public:
  bool Open(const std::string& path) override {
    calls.push_back("open " + path);
    running = paused = false;
    return path != "bad.mid";
  }
  void Close() override {
    calls.push_back("close");
    running = paused = false;
  }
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

struct Step {
  const char* command;
  int result;
  const char* reply;
  std::vector<std::string> calls;  // player calls made by this command
};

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

const char* const kOpen = "open \"/music/a b.mid\" type sequencer alias OMusic_Bkground_Music";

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
      {"close OMusic_Bkground_Music", plat::MusicOk, "", {"close"}},
      {"play OMusic_Bkground_Music", plat::MusicNotOpen, "", {}},
      {"open \"bad.mid\" type sequencer alias OMusic_Bkground_Music", plat::MusicCannotOpen, "", {"open bad.mid"}},
      {"status OMusic_Bkground_Music mode wait", plat::MusicNotOpen, "", {}},
  });
}

TEST(MusicCommands, AnEndedTrackReportsStoppedAndPlaysAgainFromTheStart) {
  RecordingPlayer player;
  plat::MusicCommandReader reader(player);
  std::string reply;
  ASSERT_EQ(reader.Send(kOpen, reply), plat::MusicOk);
  ASSERT_EQ(reader.Send("play OMusic_Bkground_Music", reply), plat::MusicOk);
  player.running = false;  // the end of the file
  ASSERT_EQ(reader.Send("status OMusic_Bkground_Music mode wait", reply), plat::MusicOk);
  EXPECT_EQ(reply, "stopped");
  player.calls.clear();
  reader.Send("play OMusic_Bkground_Music", reply);
  EXPECT_EQ(player.calls, std::vector<std::string>{"play"});
}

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

}  // namespace

namespace {

std::vector<uint8_t> Chunk(const char* tag, uint32_t declared, size_t actual) {
  std::vector<uint8_t> c(tag, tag + 4);
  for (int s = 24; s >= 0; s -= 8) c.push_back((declared >> s) & 0xFF);
  c.resize(8 + actual, 0);
  return c;
}
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(MidiFileCheck, ChunksMustHoldTogether) {
  const auto header = Chunk("MThd", 6, 6);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> good = {
      {"one track", Cat({header, Chunk("MTrk", 4, 4)})},
      {"other chunks and a short tail", Cat({header, Chunk("XFIH", 2, 2), Chunk("MTrk", 0, 0), {1, 2, 3}})},
      {"longer header", Cat({Chunk("MThd", 8, 8), Chunk("MTrk", 1, 1)})},
  };
  for (const auto& [what, file] : good) EXPECT_TRUE(plat::IsMidiFile(file)) << what;
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
      {"empty", {}},
      {"RIFF", Cat({Chunk("RIFF", 6, 6), Chunk("MTrk", 4, 4)})},
      {"short header", Cat({Chunk("MThd", 5, 5), Chunk("MTrk", 4, 4)})},
      {"header past the end", Chunk("MThd", 0xFFFFFFF0u, 6)},
      {"no track", Cat({header, Chunk("XFIH", 2, 2)})},
      {"track past the end", Cat({header, Chunk("MTrk", 5, 4)})},
      {"chunk size wrapping", Cat({header, Chunk("MTrk", 0xFFFFFFFFu, 8)})},
  };
  for (const auto& [what, file] : bad) EXPECT_FALSE(plat::IsMidiFile(file)) << what;
}

}  // namespace
