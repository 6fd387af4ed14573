// datatool battle-run: shipped levels played headless from a keys script,
// against recorded lines; refused levels, scripts and arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/keys.h"
#include "tests/support/datatool.h"
#include "tools/battlerun.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Quote;

fs::path Play() {
  const char* build = std::getenv("VMQ_BUILD_DIR");
  return fs::path(build ? build : ".") / "play";
}

class BattleRunTool : public ::testing::Test {
 protected:
  void SetUp() override { dir = testsupport::ScratchDir("battlerun"); }
  testsupport::ToolRun Run(const std::string& args) {
    return testsupport::RunDatatool("battle-run " + args + " --data " + Quote(Play().string()), dir);
  }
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
            "checksum 203b11f442446e5e\n");
  EXPECT_EQ(Run(Quote(Level(1)) + " --keys " + Quote(keys) + " --ticks 320 --seed 7").out, run.out);
  EXPECT_NE(Run(Quote(Level(1)) + " --keys " + Quote(keys) + " --ticks 321 --seed 7").out, run.out);
}

TEST_F(BattleRunTool, EveryShippedLevelRunsTheSameTwice) {
  int levels = 0;
  for (int n = 1; fs::exists(Level(n)); ++n, ++levels) {
    SCOPED_TRACE(n);
    const testsupport::ToolRun first = Run(Quote(Level(n)) + " --ticks 400");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out.rfind("ticks 400\nstate running\n", 0), 0u) << first.out;
    EXPECT_EQ(Run(Quote(Level(n)) + " --ticks 400").out, first.out);
  }
  EXPECT_GE(levels, 12);
}

TEST_F(BattleRunTool, ALevelThatDoesNotOpenEndsWithTwo) {
  std::string bytes;
  {
    std::ifstream in(Level(1), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 20u);
  bytes[10] ^= 0x40;
  const fs::path damaged = dir / "damaged.cfg";
  std::ofstream(damaged, std::ios::binary) << bytes;
  fs::create_directories(dir / "maps");
  fs::copy_file(Level(2), dir / "maps" / "map003.cfg");  // level 2 under the name of level 3

  struct Case {
    std::string args, err;
  } cases[] = {
      {Quote(damaged.string()), "cannot read the level file"},
      {Quote((dir / "maps" / "map003.cfg").string()), "editor.num is 2, expected 3"},
      {Quote((dir / "missing.cfg").string()), "cannot read the level file"},
  };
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
      {level + " --keys " + Quote((dir / "nothere.keys").string()), "cannot read a keys file"},
      {level + " --keys " + Quote((dir / "bad.keys").string()), "line 2: ticks must rise"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.args);
    const testsupport::ToolRun run = Run(t.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(t.err), std::string::npos) << run.err;
  }
}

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
    EXPECT_EQ(error.rfind(t.error, 0), 0u) << error;
  }
}

}  // namespace
