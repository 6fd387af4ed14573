// datatool battle-run: shipped levels played headless from a keys script,
// against recorded lines (one won, one lost); every shipped level left to
// the robots; every shipped demo played back against the lines its
// recording ended with; record-demo; refused levels, demos, scripts and
// arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "platform/keys.h"
#include "store/oconfig.h"
#include "tests/support/datatool.h"
#include "tools/battlerun.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Quote;

// Resolves the built data folder from VMQ_BUILD_DIR and falls back to the current directory when
// it is unset; every level, demo and --data path in this file hangs off the "play" folder below
// it.
fs::path Play() {
  const char* build = std::getenv("VMQ_BUILD_DIR");
  return fs::path(build ? build : ".") / "play";
}

// Each test gets its own fresh scratch folder, which is also the tool's working directory, so
// written files such as frames or demos never collide between tests.
class BattleRunTool : public ::testing::Test {
 protected:
  void SetUp() override { dir = testsupport::ScratchDir("battlerun"); }
  // Puts the battle-run subcommand in front and always appends --data with the play folder, so a
  // case only supplies the level and its options; the record-demo tests call RunDatatool
  // themselves because they need another subcommand.
  testsupport::ToolRun Run(const std::string& args) {
    return testsupport::RunDatatool("battle-run " + args + " --data " + Quote(Play().string()), dir);
  }
  // Pads the number to three digits, so 1 gives play/maps/map001.cfg and 12 gives
  // play/maps/map012.cfg.
  std::string Level(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "maps/map%03d.cfg", n);
    return (Play() / name).string();
  }
  fs::path dir;
};

// Recorded with this data set and this program: a change of the step, the
// player or the set-up shows here first.
TEST_F(BattleRunTool, AShippedLevelPlaysAsRecorded) {
  const std::string keys = std::string(VMQ_TEST_DIR) + "/tools/battlerun/map001.keys";
  const testsupport::ToolRun run = Run(Quote(Level(1)) + " --keys " + Quote(keys) + " --ticks 320 --seed 7");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "ticks 320\n"
            "state running\n"
            "score 0\n"
            "lives 5\n"
            "robots 0\n"
            "towers 0\n"
            "towers-left 1\n"
            "player 6 5\n"
            "checksum 75de25d0d221fbc7\n"
            "robots-alive 1\n"
            "bonuses 0\n");
  // The same level, keys, tick count and seed must print the same lines again, and one tick more
  // must print something else, at least in the "ticks" line.
  EXPECT_EQ(Run(Quote(Level(1)) + " --keys " + Quote(keys) + " --ticks 320 --seed 7").out, run.out);
  EXPECT_NE(Run(Quote(Level(1)) + " --keys " + Quote(keys) + " --ticks 321 --seed 7").out, run.out);
}

// Played to the end by a keys script, against the lines recorded at the end.
TEST_F(BattleRunTool, ShippedLevelsArePlayedToTheirEnd) {
  // Each case names a shipped level, a keys file under tools/battlerun and the full output
  // recorded when that script ended the game.
  struct Case {
    int level;
    const char* keys;
    const char* lines;
  } cases[] = {
      {2, "map002-won.keys",
       "ticks 303\nstate won\nscore 70\nlives 5\nrobots 1\ntowers 2\ntowers-left 0\nplayer 13 8\n"
       "checksum 8ccb4e3c1d7e0722\nrobots-alive 0\nbonuses 0\n"},
      {1, "map001-lost.keys",
       "ticks 2056\nstate lost\nscore 0\nlives 3\nrobots 0\ntowers 0\ntowers-left 1\nplayer 2 2\n"
       "checksum 994c0647f4ddd3ff\nrobots-alive 2\nbonuses 1\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.keys);
    const std::string keys = std::string(VMQ_TEST_DIR) + "/tools/battlerun/" + t.keys;
    // 20000 ticks is only a ceiling: the recorded lines end at tick 303 (won) and tick 2056
    // (lost), so the run stops when the game ends.
    const testsupport::ToolRun run = Run(Quote(Level(t.level)) + " --keys " + Quote(keys) + " --ticks 20000 --seed 7");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, t.lines);
  }
}

// Walks the shipped levels from 1 up to the first missing file, so a gap in the numbering ends the
// count early, and then the check for at least 12 levels fails.
TEST_F(BattleRunTool, EveryShippedLevelRunsTheSameTwice) {
  int levels = 0;
  for (int n = 1; fs::exists(Level(n)); ++n, ++levels) {
    SCOPED_TRACE(n);
    const testsupport::ToolRun first = Run(Quote(Level(n)) + " --ticks 400");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // rfind with position 0 tests that the output starts with "ticks ".
    EXPECT_EQ(first.out.rfind("ticks ", 0), 0u) << first.out;
    EXPECT_EQ(Run(Quote(Level(n)) + " --ticks 400").out, first.out);
  }
  EXPECT_GE(levels, 12);
}

// Without keys the player stands on the Base until the robots have it: each
// shipped level runs until it is lost (or for 20,000 ticks) without a fault
// (under the sanitizers a fault ends the tool with a report). One level per
// test case, so they run side by side.
class ShippedLevelSoak : public BattleRunTool, public ::testing::WithParamInterface<int> {};

// The "\nstate lost\n" search needs the state line to sit between two other lines, which matches
// the fixed order of the printed lines.
TEST_P(ShippedLevelSoak, RunsWithoutKeysToItsEnd) {
  ASSERT_TRUE(fs::exists(Level(GetParam())));
  const testsupport::ToolRun run = Run(Quote(Level(GetParam())) + " --ticks 20000");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("\nstate lost\n"), std::string::npos) << run.out;
}

// Range is half-open, so this runs levels 1 to 12, the same twelve the count above requires.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelSoak, ::testing::Range(1, 13));

// Every demo of the data set replays to the very lines its recording ended
// with (kept beside its keys in data/demos): playback is deterministic, and
// a change of the rules that would change a demo shows here.
TEST_F(BattleRunTool, ShippedDemosPlayBackAsRecorded) {
  // Demos are found by number under play/demo until the first missing one; the expected lines come
  // from the source tree, not from the build.
  int demos = 0;
  for (int n = 1;; ++n, ++demos) {
    char name[32];
    std::snprintf(name, sizeof name, "map%03d", n);
    const fs::path demo = Play() / "demo" / (std::string(name) + ".cfg");
    if (!fs::exists(demo)) break;
    SCOPED_TRACE(name);
    std::ifstream in(fs::path(VMQ_SOURCE_DIR) / "data/demos" / (std::string(name) + ".lines"));
    // A missing .lines file leaves the string empty, so that demo then fails the comparison below
    // instead of being skipped.
    const std::string recorded(std::istreambuf_iterator<char>(in), {});
    const testsupport::ToolRun run = Run("--demo " + Quote(demo.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, recorded);
    // 30 to 90 seconds of play.
    int ticks = 0;
    // The first printed line carries the tick count at which playback stopped.
    ASSERT_EQ(std::sscanf(run.out.c_str(), "ticks %d", &ticks), 1) << run.out;
    EXPECT_GE(ticks, 1000);
    EXPECT_LE(ticks, 3000);
  }
  EXPECT_GE(demos, 3);
}

// record-demo writes a demo level that battle-run --demo plays back to the
// lines the recording printed.
TEST_F(BattleRunTool, RecordDemoWritesADemoThatPlaysBack) {
  // These are the keys of the won level-2 run, but cut at 250 ticks, before tick 303 where that
  // run is won.
  const std::string keys = std::string(VMQ_TEST_DIR) + "/tools/battlerun/map002-won.keys";
  fs::create_directories(dir / "demo");
  // The file is named map004.cfg so that its editor.num of 4 can be checked below as coming from
  // the name.
  const std::string out = (dir / "demo" / "map004.cfg").string();
  const testsupport::ToolRun rec =
      testsupport::RunDatatool("record-demo " + Quote(Level(2)) + " " + Quote(out) + " --keys " + Quote(keys) +
                                   " --seed 7 --ticks 250 --data " + Quote(Play().string()),
                               dir);
  ASSERT_EQ(rec.exitCode, 0) << rec.err;
  // The recording prints the battle-run lines plus a final "demo-tick" line, and playback below
  // must print exactly the same, that line included.
  EXPECT_EQ(rec.out,
            "ticks 250\nstate lost\nscore 40\nlives 5\nrobots 1\ntowers 1\ntowers-left 1\nplayer 13 7\n"
            "checksum 15d99bbafe00b7b6\nrobots-alive 0\nbonuses 0\ndemo-tick 250\n");
  EXPECT_EQ(Run("--demo " + Quote(out)).out, rec.out);
  std::string text;
  // The written demo is enciphered with the level key, like a shipped level, and reads back as a
  // configuration whose settings are checked one by one.
  ASSERT_TRUE(LoadCryptFile(out, text, CryptKey(CryptKind::Level)));
  OConfig demo;
  ASSERT_EQ(demo.LoadString(text), 0);
  EXPECT_EQ(demo.GetString("editor.set", ""), "demo");
  EXPECT_EQ(demo.GetInt("editor.num", 0), 4);  // from its name
  EXPECT_EQ(demo.GetInt("demo.last", 0), 250);
  EXPECT_EQ(demo.GetInts("demo.guidetimers", ' ')->size(), 2u);
  EXPECT_EQ(demo.GetInt("level.width", 0), 16);  // the level's own keys stay
}

// Usage errors and an unreadable keys file end with 2, while an input that is well-formed but
// cannot be recorded ends with 1. nolength.keys holds only a comment, so no tick gives a length.
// The last case adds --ticks 5 so that the missing level is reached.
TEST_F(BattleRunTool, RecordDemoRefusesWhatItCannotRecord) {
  const std::string out = Quote((dir / "out.cfg").string());
  std::ofstream(dir / "nolength.keys") << "# only a comment\n";
  const std::string data = " --data " + Quote(Play().string());
  struct Case {
    std::string args;
    int exitCode;
    std::string err;
  } cases[] = {
      {Quote(Level(1)) + " " + out, 2, "usage: datatool record-demo"},  // no keys
      {Quote(Level(1)) + " --keys x.keys", 2, "usage: datatool record-demo"},
      {Quote(Level(1)) + " " + out + " --keys x.keys --number 0", 2, "usage: datatool record-demo"},
      {Quote(Level(1)) + " " + out + " --keys " + Quote((dir / "none.keys").string()), 2, "cannot read a keys file"},
      {Quote(Level(1)) + " " + out + " --keys " + Quote((dir / "nolength.keys").string()) + data, 1,
       "a demo needs a length"},
      {Quote((dir / "missing.cfg").string()) + " " + out + " --keys " + Quote((dir / "nolength.keys").string()) +
           " --ticks 5" + data,
       1, "cannot read the level file"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.args);
    const testsupport::ToolRun run = testsupport::RunDatatool("record-demo " + t.args, dir);
    EXPECT_EQ(run.exitCode, t.exitCode);
    EXPECT_NE(run.err.find(t.err), std::string::npos) << run.err;
  }
  // No refused case may leave an output file behind.
  EXPECT_FALSE(fs::exists(dir / "out.cfg"));
}

// With --every 20 over 50 ticks, pictures are written at ticks 20 and 40 only. Their names are
// zero-padded to seven digits.
TEST_F(BattleRunTool, FramesShowTheBattleEveryFewTicks) {
  const fs::path frames = dir / "frames";
  const testsupport::ToolRun run = Run(Quote(Level(1)) + " --ticks 50 --frames " + Quote(frames.string()) + " --every 20");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::exists(frames / "tick0000020.png"));
  EXPECT_TRUE(fs::exists(frames / "tick0000040.png"));
  EXPECT_FALSE(fs::exists(frames / "tick0000050.png"));
}

// Prepares three bad inputs in the scratch folder: level 1 with one flipped bit, level 2 saved
// under the name of level 3, and level 1 re-saved as a demo set but without a demo.last recording.
TEST_F(BattleRunTool, ALevelThatDoesNotOpenEndsWithTwo) {
  std::string bytes;
  {
    std::ifstream in(Level(1), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Makes sure byte 10 exists before flipping a bit of it, so the file no longer reads as a level.
  ASSERT_GT(bytes.size(), 20u);
  bytes[10] ^= 0x40;
  const fs::path damaged = dir / "damaged.cfg";
  std::ofstream(damaged, std::ios::binary) << bytes;
  fs::create_directories(dir / "maps");
  fs::copy_file(Level(2), dir / "maps" / "map003.cfg");  // level 2 under the name of level 3
  {
    std::string text;  // level 1 as a demo without a recording
    ASSERT_TRUE(LoadCryptFile(Level(1), text, CryptKey(CryptKind::Level)));
    OConfig level;
    ASSERT_EQ(level.LoadString(text), 0);
    level.SetString("editor.set", "demo");
    fs::create_directories(dir / "demo");
    ASSERT_TRUE(SaveCryptFile((dir / "demo" / "map001.cfg").string(), level.SaveText(), CryptKey(CryptKind::Level)));
  }

  struct Case {
    std::string args, err;
  } cases[] = {
      {Quote(damaged.string()), "cannot read the level file"},
      {Quote((dir / "maps" / "map003.cfg").string()), "editor.num is 2, expected 3"},
      {Quote((dir / "missing.cfg").string()), "cannot read the level file"},
      {"--demo " + Quote(Level(1)), "editor.set is \"standard\", expected \"demo\""},
      {"--demo " + Quote((dir / "maps" / "map003.cfg").string()), "editor.num is 2, expected 3"},
      {"--demo " + Quote((dir / "demo" / "map001.cfg").string()), "no recording: demo.last is missing"},
  };
  // Every refused level or demo ends with 2 and prints nothing on standard output.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.args);
    const testsupport::ToolRun run = Run(t.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(t.err), std::string::npos) << run.err;
  }
}

TEST_F(BattleRunTool, WrongArgumentsAndScriptsEndWithTwo) {
  std::ofstream(dir / "bad.keys") << "1 right\n1 left\n";
  const std::string level = Quote(Level(1));
  struct Case {
    std::string args, err;
  } cases[] = {
      {"", "usage: datatool battle-run"},
      {level + " " + level, "usage: datatool battle-run"},
      {level + " --ticks 0", "usage: datatool battle-run"},
      {level + " --ticks x", "usage: datatool battle-run"},
      {level + " --seed -1", "usage: datatool battle-run"},
      {level + " --seed", "usage: datatool battle-run"},
      {level + " --fast", "usage: datatool battle-run"},
      {"--demo", "usage: datatool battle-run"},
      {level + " --demo " + level, "usage: datatool battle-run"},
      {"--demo " + level + " --keys " + Quote((dir / "bad.keys").string()), "usage: datatool battle-run"},
      {level + " --every 0", "usage: datatool battle-run"},
      {level + " --keys " + Quote((dir / "nothere.keys").string()), "cannot read a keys file"},
      {level + " --keys " + Quote((dir / "bad.keys").string()), "line 2: ticks must rise"},
  };
  // Bad options, a second level, --demo without a file or together with a level, and --keys with
  // --demo are all usage errors. Bad scripts report the keys file or the line at fault.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.args);
    const testsupport::ToolRun run = Run(t.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(t.err), std::string::npos) << run.err;
  }
}

// Comments, CRLF endings, blank lines, tabs and leading spaces are accepted, so four of the lines
// produce changes. A tick alone gives an empty key list.
TEST(KeyScript, LinesOfTicksAndKeys) {
  std::vector<tools::KeyChange> out;
  std::string error;
  ASSERT_TRUE(tools::ParseKeyScript("# start\n0 right\r\n\n  25\tleft  ctrl \n30\n40 alt space up down\n", out, error))
      << error;
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].tick, 0);
  EXPECT_EQ(out[0].keys, std::vector<int>{key::Right});
  EXPECT_EQ(out[1].tick, 25);
  EXPECT_EQ(out[1].keys, (std::vector<int>{key::Left, key::Ctrl}));
  EXPECT_TRUE(out[2].keys.empty());  // releases everything
  EXPECT_EQ(out[3].keys, (std::vector<int>{key::Alt, key::Space, key::Up, key::Down}));

  // Refused: a line without a tick, a negative tick, the tick 10000001, a 20-digit tick, ticks
  // that repeat or fall (blank lines still count for the line number), key names in the wrong case
  // or unknown, and text one byte over kMaxKeyScript.
  struct Case {
    std::string text, error;
  } cases[] = {
      {"right\n", "line 1: a line starts with a tick"},
      {"-1 right\n", "line 1: a line starts with a tick"},
      {"10000001 right\n", "line 1: a line starts with a tick"},
      {"99999999999999999999 right\n", "line 1: a line starts with a tick"},
      {"5 right\n5 left\n", "line 2: ticks must rise"},
      {"5 right\n\n3 left\n", "line 3: ticks must rise"},
      {"5 Right\n", "line 1: unknown key \"Right\""},
      {"5 shift\n", "line 1: unknown key \"shift\""},
      {std::string(tools::kMaxKeyScript + 1, '#'), "larger than"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text.substr(0, 30));
    EXPECT_FALSE(tools::ParseKeyScript(t.text, out, error));
    // The same out and error are reused across cases; only the start of the message is compared,
    // through rfind at position 0.
    EXPECT_EQ(error.rfind(t.error, 0), 0u) << error;
  }
}

}  // namespace
