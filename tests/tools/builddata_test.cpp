// build-data's own pieces: the configuration, the levels, the help and the
// demos, each from a small source folder.
#include "tools/builddata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/battlefield.h"
#include "store/oconfig.h"
#include "tests/support/datatool.h"
#include "tools/levels.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first and writes in binary, so the text reaches the file byte for
// byte, "\r\n" included.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Any status other than CryptOk fails the test, but whatever text was read is still returned, so
// the caller's checks go on.
std::string Decipher(const fs::path& p, CryptKind kind) {
  std::string text;
  EXPECT_EQ(LoadCryptFileStatus(p.string(), text, CryptKey(kind)), CryptOk) << p;
  return text;
}

// Builds a level source 16 cells wide, bordered by '#', with '@' in the top-left inner cell. The
// symbol line binds T to tower 09-14-19. Passing a tower row without T gives a level with no
// Tower.
std::string Level(int number, const char* towerRow = "#...#....#..T..#") {
  return "level " + std::to_string(number) +
         "\nsymbol T tower 09-14-19\n\nmap\n"
         "################\n"
         "#@.............#\n"
         "#..............#\n"
         "#..............#\n" +
         std::string(towerRow) +
         "\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "################\n";
}

// root is declared first, so it is set before src and out are built from it; each Folders takes a
// new scratch folder.
struct Folders {
  fs::path root = testsupport::ScratchDir("builddata");
  fs::path src = root / "src";
  fs::path out = root / "out";
};

// README.md is not a .txt file and is ignored. map007.cfg has no map007.txt source, so it is
// removed. notes.txt in maps is not a level and stays.
TEST(BuildLevels, WritesEachLevelEncipheredAndDropsLevelsWithoutSource) {
  Folders f;
  Write(f.src / "levels/map001.txt", Level(1));
  Write(f.src / "levels/map002.txt", Level(2));
  Write(f.src / "levels/README.md", "not a level");
  Write(f.out / "maps/map007.cfg", "stale");
  Write(f.out / "maps/notes.txt", "kept");
  std::string error;
  ASSERT_TRUE(tools::BuildLevels(f.src, f.out, error)) << error;
  for (int n : {1, 2}) {
    const std::string text = Decipher(f.out / ("maps/map00" + std::to_string(n) + ".cfg"), CryptKind::Level);
    const tools::LevelReport rep = tools::CheckLevelFile(text);
    EXPECT_TRUE(rep.errors.empty());
    EXPECT_EQ(rep.number, n);
  }
  EXPECT_FALSE(fs::exists(f.out / "maps/map007.cfg"));
  EXPECT_TRUE(fs::exists(f.out / "maps/notes.txt"));
}

TEST(BuildLevels, RefusesALevelWithTheFileAndTheReason) {
  struct Case {
    std::string source;
    const char* message;
  };
  // The number after "level" must match the file name, a level needs at least one Tower, and an
  // unknown map cell is reported with its line.
  const Case cases[] = {
      {Level(2), "map001.txt: it says level 2, its name 1"},
      {Level(1, "#...#....#.....#"), "map001.txt: the level has no Tower"},
      {"level 1\nmap\n#x#\n", "map001.txt: line 3: unknown cell 'x'"},
  };
  for (const Case& c : cases) {
    Folders f;
    Write(f.src / "levels/map001.txt", c.source);
    std::string error;
    EXPECT_FALSE(tools::BuildLevels(f.src, f.out, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // A .txt source must be named with exactly three digits from 001 up, so map000.txt, map1.txt and
  // level01.txt are all refused.
  for (const char* name : {"map000.txt", "map1.txt", "level01.txt"}) {
    Folders f;
    Write(f.src / "levels" / name, Level(1));
    std::string error;
    EXPECT_FALSE(tools::BuildLevels(f.src, f.out, error));
    EXPECT_NE(error.find(std::string(name) + ": a level source is named map001.txt to map999.txt"),
              std::string::npos)
        << error;
  }
}

TEST(DemoManifest, OneDemoALineNumberedWithoutGaps) {
  std::vector<tools::DemoSource> demos;
  std::string error;
  // Comments after "//", CRLF, blank lines and extra spaces are accepted; the seed may reach
  // 4294967295.
  ASSERT_TRUE(tools::ParseDemoManifest("// the set\ndemo 1 level 9 seed 7\r\n\n  demo 2  level 12 seed 4294967295 // x\n",
                                       demos, error))
      << error;
  ASSERT_EQ(demos.size(), 2u);
  EXPECT_EQ(demos[0].number, 1);
  EXPECT_EQ(demos[0].level, 9);
  EXPECT_EQ(demos[0].seed, 7u);
  EXPECT_EQ(demos[1].level, 12);
  EXPECT_EQ(demos[1].seed, 4294967295u);
  // Refused: an empty manifest, a missing seed, level 0, a seed one past 4294967295, a negative
  // seed, a wrong keyword, and numbering that does not start at 1 or does not rise by one.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no demo"},
      {"demo 1 level 9\n", "line 1: expected \"demo N level L seed S\""},
      {"demo 1 level 0 seed 1\n", "line 1: expected"},
      {"demo 1 level 9 seed 4294967296\n", "line 1: expected"},
      {"demo 1 level 9 seed -1\n", "line 1: expected"},
      {"demo 1 map 9 seed 1\n", "line 1: expected"},
      {"demo 2 level 9 seed 1\n", "line 1: demo 2 where demo 1 is due"},
      {"demo 1 level 9 seed 1\ndemo 1 level 9 seed 1\n", "line 2: demo 1 where demo 2 is due"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    EXPECT_FALSE(tools::ParseDemoManifest(t.text, demos, error));
    EXPECT_EQ(error.rfind(t.error, 0), 0u) << error;
  }
}

// Demos are recorded against the levels and configuration already built.
TEST(BuildDemos, RecordsEachDemoAndDropsDemosWithoutSource) {
  Folders f;
  std::string themes = "themes = {\n\tmain=[";
  // The themes list holds every code from 0 to DamageLook, written from the loop.
  for (int code = 0; code <= DamageLook; ++code) themes += std::to_string(code) + " ";
  Write(f.src / "velmoquin.cfg.txt", themes + "]\n}\n");
  Write(f.src / "levels/map001.txt", Level(1));
  Write(f.src / "levels/map002.txt", Level(2, "#...#....#.T...#"));
  Write(f.src / "demos/demos.txt", "demo 1 level 2 seed 3\ndemo 2 level 1 seed 4\n");
  Write(f.src / "demos/map001.keys", "1 right\n30 down space\n90 ctrl alt\n120\n");
  Write(f.src / "demos/map002.keys", "1 down\n60\n");
  // demos.txt lists only demos 1 and 2, so this stale demo 3 must be removed.
  Write(f.out / "demo/map003.cfg", "stale");
  std::string error;
  // The configuration and levels are built first because BuildDemos records against what they
  // wrote; demo 1 plays level 2 and demo 2 plays level 1.
  ASSERT_TRUE(tools::BuildConfig(f.src, f.out, error)) << error;
  ASSERT_TRUE(tools::BuildLevels(f.src, f.out, error)) << error;
  ASSERT_TRUE(tools::BuildDemos(f.src, f.out, error)) << error;
  for (int n : {1, 2}) {
    const fs::path demo = f.out / ("demo/map00" + std::to_string(n) + ".cfg");
    EXPECT_EQ(BattleField::DemoFault(demo.string(), n), "");
    OConfig cfg;
    ASSERT_EQ(cfg.LoadString(Decipher(demo, CryptKind::Level)), 0);
    // demo.last is the tick of the last line of the demo's keys file: 120 for map001.keys and 60
    // for map002.keys.
    EXPECT_EQ(cfg.GetInt("demo.last", 0), n == 1 ? 120 : 60);  // the last line of its keys
    EXPECT_TRUE(tools::CheckLevelFile(Decipher(demo, CryptKind::Level), "demo").errors.empty());
  }
  EXPECT_FALSE(fs::exists(f.out / "demo/map003.cfg"));

  // Demo 2's keys file is gone, so the build fails and names both the demo and the keys file.
  fs::remove(f.src / "demos/map002.keys");
  EXPECT_FALSE(tools::BuildDemos(f.src, f.out, error));
  EXPECT_NE(error.find("demo 2: "), std::string::npos) << error;
  EXPECT_NE(error.find("map002.keys: cannot read a keys file"), std::string::npos) << error;
  // Level 5 was never built, so recording fails on the missing maps/map005.cfg.
  Write(f.src / "demos/demos.txt", "demo 1 level 5 seed 3\n");
  EXPECT_FALSE(tools::BuildDemos(f.src, f.out, error));
  EXPECT_NE(error.find("map005.cfg: cannot read the level file"), std::string::npos) << error;
}

// The source passes through the configuration reader and writer and is enciphered with the config
// key; reading it back gives the same number lists.
TEST(BuildConfig, RewritesTheSourceThroughTheWriterAndEnciphersIt) {
  Folders f;
  Write(f.src / "velmoquin.cfg.txt", "// comment\nthemes = {\n\tmain=[0 1 2]\n}\nchassis=[9 10]\n");
  std::string error;
  ASSERT_TRUE(tools::BuildConfig(f.src, f.out, error)) << error;
  OConfig cfg;
  ASSERT_EQ(cfg.LoadString(Decipher(f.out / "velmoquin.cfg", CryptKind::Config)), 0);
  EXPECT_EQ(cfg.GetInts("themes.main", ' '), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(cfg.GetInts("chassis", ' '), (std::vector<int>{9, 10}));

  // The same themes block, ending right after the closing brace, does not parse, and the build is
  // refused.
  Write(f.src / "velmoquin.cfg.txt", "themes = {\n\tmain=[0 1 2]\n}");
  EXPECT_FALSE(tools::BuildConfig(f.src, f.out, error));
  EXPECT_NE(error.find("does not parse"), std::string::npos) << error;
}

// Good help markup is enciphered unchanged. Using picture a before its add_clip tag registers it
// is refused with the line number.
TEST(BuildHelp, EnciphersTheTextAsItStandsOnlyWhenItsMarkupIsGood) {
  Folders f;
  const std::string good = "<add_clip_a_clp/i1.clp> <center> Title <br>\n<pic_up_a> text <br>\n";
  Write(f.src / "help/help.txt", good);
  std::string error;
  ASSERT_TRUE(tools::BuildHelp(f.src, f.out, error)) << error;
  EXPECT_EQ(Decipher(f.out / "help.dat", CryptKind::Help), good);

  Write(f.src / "help/help.txt", "Title <br>\n<pic_up_a> <add_clip_a_clp/i1.clp>\n");
  EXPECT_FALSE(tools::BuildHelp(f.src, f.out, error));
  EXPECT_NE(error.find("help.txt: line 2: picture a is shown before it is registered"), std::string::npos) << error;
}

// build-data builds its pieces in turn, and a failure in the help, here an unknown tag, ends it
// with 1. The message names the piece as "build-data: help: ".
TEST(BuildData, NamesThePieceThatFailed) {
  Folders f;
  Write(f.src / "velmoquin.cfg.txt", "a=1\n");
  Write(f.src / "levels/map001.txt", Level(1));
  Write(f.src / "help/help.txt", "<nonsense>\n");
  const testsupport::ToolRun run =
      testsupport::RunDatatool("build-data " + testsupport::Quote(f.src.string()) + " " +
                                   testsupport::Quote(f.out.string()),
                               f.root);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("datatool: build-data: help: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("unknown tag \"<nonsense>\""), std::string::npos) << run.err;
  // The pieces before it are in place.
  EXPECT_TRUE(fs::exists(f.out / "velmoquin.cfg"));
  EXPECT_TRUE(fs::exists(f.out / "maps/map001.cfg"));
}

}  // namespace
