// Drives the real datatool binary: wav-build, wav-check, midi-build, midi-check.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/datatool.h"

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::RunDatatool;

namespace {

// Each test runs the datatool binary against a scratch folder made by ScratchDir and removed in
// TearDown.
class SoundCommands : public testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::ScratchDir("vmq_soundcmd"); }
  void TearDown() override { fs::remove_all(dir_); }
  // File writes the text into the scratch folder and returns its quoted path for the command line.
  // Path only quotes a name, for an output the command is to create.
  std::string File(const char* name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return Quote((dir_ / name).string());
  }
  std::string Path(const char* name) { return Quote((dir_ / name).string()); }
  fs::path dir_;
};

TEST_F(SoundCommands, BuildAndCheckAWav) {
  auto run = RunDatatool("wav-build " + File("r.sfx", "voice\n dur 0.05\n") + " " + Path("a.wav"), dir_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("50 ms, peak -3.00 dBFS"), std::string::npos) << run.out;

  run = RunDatatool("wav-check " + Path("a.wav") + " " + File("bad.wav", "RIFF"), dir_);
  EXPECT_EQ(run.exitCode, 1);
  // wav-check goes on after a bad file: the good file is still reported on stdout, the bad one is
  // named on stderr, and the exit code is 1.
  EXPECT_NE(run.out.find("1103 samples"), std::string::npos) << run.out;  // the good one is still reported
  EXPECT_NE(run.err.find("bad.wav: file size"), std::string::npos) << run.err;

  run = RunDatatool("wav-build " + File("r2.sfx", "voice\n wave pink\n") + " " + Path("b.wav"), dir_);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("r2.sfx: line 2"), std::string::npos) << run.err;

  // Ended with std::bad_alloc.
  run = RunDatatool("wav-build " + File("r3.sfx", "voice\n dur 1e9\n") + " " + Path("c.wav"), dir_);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("r3.sfx: line 2: dur: wants seconds 0-10"), std::string::npos) << run.err;
  // A refused recipe leaves no output file behind.
  EXPECT_FALSE(fs::exists(dir_ / "c.wav"));
}

TEST_F(SoundCommands, BuildAndCheckAMidiFile) {
  const std::string song = "tempo 60\ntrack t\n  channel 1\npattern p\n  C4:w |\nsection s\n  t p\nsong s*2\n";
  auto run = RunDatatool("midi-build " + File("s.song", song) + " " + Path("s.mid"), dir_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Two whole notes at 60 would fill 8 s, but the file ends with the last note, which stops before
  // its bar does.
  EXPECT_NE(run.out.find("2 tracks, 2 notes, 7.6 s"), std::string::npos) << run.out;

  run = RunDatatool("midi-check " + Path("s.mid"), dir_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("format 1, 2 tracks, 480 ticks a quarter, 2 notes, 7.6 s (0.00 s after the last note)"),
            std::string::npos)
      << run.out;

  run = RunDatatool("midi-check " + File("x.mid", "MThd"), dir_);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("x.mid: no MThd header"), std::string::npos) << run.err;

  run = RunDatatool("midi-build " + File("bad.song", "track t\n") + " " + Path("b.mid"), dir_);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(fs::exists(dir_ / "b.mid"));
}

TEST_F(SoundCommands, WrongArgumentsShowTheUsage) {
  for (const char* args : {"wav-build one", "wav-check", "midi-build", "midi-check"}) {
    const auto run = RunDatatool(args, dir_);
    // Usage errors exit with 2, which keeps them apart from the 1 returned when a file fails.
    EXPECT_EQ(run.exitCode, 2) << args;
    EXPECT_NE(run.err.find("usage: datatool"), std::string::npos) << args;
  }
}

}  // namespace
