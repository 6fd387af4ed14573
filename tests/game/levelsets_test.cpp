// The level sets: paths made from the table only, numbers read with all
// their digits, and the folder listed once for counting and for the next
// level.
#include "game/levelsets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/datatool.h"

namespace fs = std::filesystem;

namespace {

TEST(LevelSets, PathsAndNumbers) {
  EXPECT_EQ(LevelPath(kStandardSet, 1), "maps/map001.cfg");
  EXPECT_EQ(LevelPath(kCustomSet, 42), "custom/map042.cfg");
  EXPECT_EQ(LevelPath(kDemoSet, 1000), "demo/map1000.cfg");
  const std::pair<const char*, int> cases[] = {
      {"maps/map001.cfg", 1},   {"maps/map1000.cfg", 1000}, {"maps/map9999.cfg", 9999}, {"maps/map0012.cfg", 12},
      {"maps/map10000.cfg", 0}, {"maps/map000.cfg", 0},     {"maps/map.cfg", 0},        {"maps/map01a.cfg", 0},
      {"maps/map001.cfgx", 0},  {"maps/map-01.cfg", 0},     {"custom/map001.cfg", 0},   {"mapsx/map001.cfg", 0},
      {"maps/sub/map001.cfg", 0}, {"", 0},                  {"maps/map99999999999999999999.cfg", 0}};
  for (auto [path, number] : cases) EXPECT_EQ(LevelNumberOf(kStandardSet, path), number) << path;
  EXPECT_EQ(LevelSetNamed("custom"), &kCustomSet);
  EXPECT_EQ(LevelSetNamed("Custom"), nullptr);
  EXPECT_EQ(LevelSetOfPattern("demo/map%03d.cfg"), &kDemoSet);
  EXPECT_EQ(LevelSetOfPattern("maps/map%s.cfg"), nullptr);
}

class LevelFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::ScratchDir("levelsets");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    fs::create_directory("maps");
  }
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }
  fs::path dir;
};

// Only the names the set's own pattern gives, of files of the folder's own
// that open: no other spelling, no folder, no link (which could lead out of
// the data folder), and nothing that could block (a pipe) is opened. Every
// name of the pattern counts as taken.
TEST_F(LevelFolder, ListsWhatThePatternNames) {
  for (const char* name : {"map001.cfg", "map002.cfg", "map004.cfg", "map1000.cfg", "map1.cfg", "map0003.cfg",
                           "map005.txt", "Map006.cfg", "map10000.cfg"})
    Touch(std::string("maps/") + name);
  fs::create_directory("maps/map007.cfg");
  ASSERT_EQ(mkfifo("maps/map008.cfg", 0600), 0);
  fs::create_symlink("map001.cfg", "maps/map009.cfg");
  fs::create_symlink((dir / "maps/map002.cfg").string(), "maps/map010.cfg");
  EXPECT_EQ(ListLevels(kStandardSet), (std::vector<int>{1, 2, 4, 1000}));
  EXPECT_EQ(TakenLevelNumbers(kStandardSet), (std::vector<int>{1, 2, 4, 7, 8, 9, 10, 1000}));
  EXPECT_EQ(NextLevelPath(kStandardSet, ""), "maps/map001.cfg");
  EXPECT_EQ(NextLevelPath(kStandardSet, "maps/map002.cfg"), "maps/map004.cfg");
  EXPECT_EQ(NextLevelPath(kStandardSet, "maps/map004.cfg"), "maps/map1000.cfg");
  EXPECT_EQ(NextLevelPath(kStandardSet, "maps/map1000.cfg"), "");
  EXPECT_TRUE(ListLevels(kCustomSet).empty());  // no folder at all
  EXPECT_EQ(NextLevelPath(kCustomSet, ""), "");
}

TEST_F(LevelFolder, AFileThatDoesNotOpenIsNoLevel) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens every file";
  Touch("maps/map001.cfg");
  Touch("maps/map002.cfg");
  fs::permissions("maps/map001.cfg", fs::perms::none);
  EXPECT_EQ(ListLevels(kStandardSet), std::vector<int>{2});
}

}  // namespace
