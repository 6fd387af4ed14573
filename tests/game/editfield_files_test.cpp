// The editor's level files: the custom set stays numbered 1 .. N without
// gaps and loses no level, whatever fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "game/battlerules.h"
#include "game/levelsets.h"
#include "tests/game/editor_fixture.h"
#include "text/aclipnum.h"

namespace {

using namespace editortest;

using FilesTest = EditorTest;

std::vector<int> Set() { return customset::Numbers(); }

// A level's fingerprint: the code of its cell (1, 1), one of seven.
int MarkCode(int n) {
  const int codes[] = {BWall1, BWall2, BWall3, Explosive, Trap, Hazard, NoTurnFloor};
  return codes[static_cast<size_t>(n) % 7];
}
std::string MarkRow(int n) {
  const char marks[] = {'1', '2', '3', '*', '^', '~', '='};
  return std::string(1, marks[static_cast<size_t>(n) % 7]);
}
void AddMarked(int number, int mark) { AddCustom(number, {MarkRow(mark)}); }

TEST(CustomSetPaths, OnlyTheSetsOwnNamesAreLevelPaths) {
  const std::pair<const char*, int> cases[] = {
      {"custom/map001.cfg", 1},    {"custom/map999.cfg", 999},  {"custom/map1000.cfg", 1000},
      {"custom/map9999.cfg", 9999}, {"custom/map1.cfg", 0},      {"custom/map0001.cfg", 0},
      {"custom/map000.cfg", 0},    {"custom/map10000.cfg", 0},  {"custom/map01a.cfg", 0},
      {"maps/map001.cfg", 0},      {"custom/../map001.cfg", 0}, {"custom/map001.cfg/", 0},
      {"/custom/map001.cfg", 0},   {"custom//map001.cfg", 0},   {"", 0}};
  for (auto [path, number] : cases) {
    EXPECT_EQ(customset::NumberOf(path), number) << path;
    EXPECT_EQ(customset::IsLevelPath(path), number != 0) << path;
  }
}

TEST_F(FilesTest, LeavingANewLevelWritesItAsLevelOne) {
  EditField& e = Open();
  EXPECT_EQ(e.CurrentLevelNumber(), 0);
  editor.reset();
  EXPECT_EQ(Set(), std::vector<int>{1});
  OConfig level = ReadCustom(1);
  EXPECT_EQ(level.GetInt("editor.num", 0), 1);
  EXPECT_EQ(level.GetString("editor.set", ""), "custom");
  EXPECT_EQ(level.GetString("level.theme", ""), "main");
  EXPECT_EQ(level.GetInt("level.width", 0), 16);
  EXPECT_EQ(level.GetInts("level.map", ',')->size(), 16u * 12u);
  EXPECT_FALSE(fs::exists("custom/map999.cfg"));
  EXPECT_EQ(std::distance(fs::directory_iterator("custom"), fs::directory_iterator()), 1);  // no temporary left
  EXPECT_TRUE(hp.Messages().empty());
}

// What the editor writes reads back as it was, robot parameters included.
TEST_F(FilesTest, ASavedLevelOpensAsItWasSaved) {
  EditField& e = Open();
  e.GrowRight();
  e.SetCell(2, 2, Base);
  e.SetCell(20, 6, Tower);
  e.SetCell(7, 9, GunManCell);
  e.SetCell(8, 9, Floor);
  ASSERT_TRUE(e.Save());
  const auto params = e.robotParams;
  OConfig level = ReadCustom(1);
  EXPECT_EQ(level.GetString("rparams." + CellKey(20, 6), ""), "09-14-19");
  EXPECT_EQ(level.GetString("rparams." + CellKey(2, 2), ""), "09-14-19");
  EXPECT_EQ(level.ListSubKeys("rparams").size(), 3u);
  const auto codes = *level.GetInts("level.map", ',');
  EXPECT_EQ(codes[static_cast<size_t>(9 * 31 + 8)], 0);  // a Floor object is an empty cell

  Open();
  EXPECT_EQ(editor->levelPath, "custom/map001.cfg");
  EXPECT_EQ(editor->width, 31);
  EXPECT_EQ(CodeAt(20, 6), Tower);
  EXPECT_EQ(CodeAt(7, 9), GunManCell);
  EXPECT_EQ(CodeAt(8, 9), -1);
  EXPECT_EQ(editor->robotParams, params);
  EXPECT_EQ(editor->CurrentLevelNumber(), 1);
}

// Levels 1, 2 and 5: the new level's first save moves 5 down to 3, with its
// number rewritten, and becomes 4.
TEST_F(FilesTest, TheFirstSaveOfANewLevelClosesTheGapsFirst) {
  AddMarked(1, 1);
  AddMarked(2, 2);
  AddMarked(5, 5);
  EditField& e = Open();
  Click(e.newButton);
  EXPECT_EQ(Set(), (std::vector<int>{1, 2, 5}));  // the open level was saved in place
  EXPECT_TRUE(e.levelPath.empty());
  std::vector<int> told;
  e.onSetChanged = [&](int count) { told.push_back(count); };
  ASSERT_TRUE(e.Save());
  EXPECT_EQ(Set(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(e.levelPath, "custom/map004.cfg");
  EXPECT_EQ(MarkOf(3), MarkCode(5));
  EXPECT_EQ(ReadCustom(3).GetInt("editor.num", 0), 3);
  EXPECT_EQ(ReadCustom(4).GetInt("editor.num", 0), 4);
  EXPECT_EQ(told, std::vector<int>{3});
}

// Deleting: the levels above move down with their numbers, and the editor
// opens the level that took the deleted one's number, or the one before, or
// a new level when none is left.
TEST_F(FilesTest, DeletingALevelClosesTheGap) {
  struct Case {
    int levels, deleted;
    std::vector<int> marksAfter;  // of levels 1 .. N after
    int opened;                   // number open after, 0 for a new level
  };
  const Case cases[] = {{4, 2, {1, 3, 4}, 2}, {4, 4, {1, 2, 3}, 3}, {1, 1, {}, 0}, {3, 1, {2, 3}, 1}};
  for (const Case& k : cases) {
    editor.reset();
    fs::remove_all("custom");
    for (int n = 1; n <= k.levels; ++n) AddMarked(n, n);
    EditField& e = Open();
    ASSERT_TRUE(e.LoadLevel(customset::PathOf(k.deleted)));
    std::vector<int> told;
    e.onSetChanged = [&](int count) { told.push_back(count); };
    Click(e.deleteButton);
    ASSERT_EQ(e.pendingAction, PendingDeleteLevel);
    e.OnConfirm();
    const int left = k.levels - 1;
    EXPECT_EQ(told, std::vector<int>{left});
    ASSERT_EQ(static_cast<int>(Set().size()), left) << k.levels << " " << k.deleted;
    for (int n = 1; n <= left; ++n) {
      EXPECT_EQ(MarkOf(n), MarkCode(k.marksAfter[static_cast<size_t>(n - 1)])) << n;
      EXPECT_EQ(ReadCustom(n).GetInt("editor.num", 0), n);
    }
    EXPECT_EQ(e.CurrentLevelNumber(), k.opened);
    if (k.opened) EXPECT_EQ(CodeAt(1, 1), MarkCode(k.marksAfter[static_cast<size_t>(k.opened - 1)]));
    else EXPECT_EQ(CodeAt(1, 1), -1);
  }
  EXPECT_TRUE(hp.Messages().empty());
}

// With no level after it that could move into its number and none before
// it that opens, a delete starts a new level; the levels that would not move
// stay on disk as they were.
TEST_F(FilesTest, ADeleteWithNothingToOpenStartsANewLevel) {
  AddMarked(1, 1);
  std::ofstream(customset::PathOf(2)) << "garbage";  // unreadable: it cannot move down
  AddMarked(3, 3);
  EditField& e = Open();
  ASSERT_EQ(e.CurrentLevelNumber(), 1);
  Click(e.deleteButton);
  e.OnConfirm();
  EXPECT_TRUE(e.levelPath.empty());
  EXPECT_EQ(e.CurrentLevelNumber(), 0);
  EXPECT_EQ(e.width, 16);
  EXPECT_EQ(CodeAt(1, 1), -1);
  EXPECT_EQ(Set(), (std::vector<int>{2, 3}));
  EXPECT_EQ(MarkOf(3), MarkCode(3));
}

TEST_F(FilesTest, TheWalkButtonsSaveAndMoveThroughTheSet) {
  for (int n = 1; n <= 3; ++n) AddMarked(n, n);
  AddMarked(1200, 4);  // a gap the walk steps over
  EditField& e = Open();
  EXPECT_EQ(e.CurrentLevelNumber(), 1);
  e.SetCell(5, 5, Tower);
  Click(e.firstButton);  // on the first level: only saves
  EXPECT_EQ(e.CurrentLevelNumber(), 1);
  EXPECT_EQ(CodeAt(5, 5), Tower);
  EXPECT_EQ(ReadCustom(1).ListSubKeys("rparams").size(), 1u);
  Click(e.prevButton);
  EXPECT_EQ(e.CurrentLevelNumber(), 1);
  Click(e.nextButton);
  EXPECT_EQ(e.CurrentLevelNumber(), 2);
  EXPECT_EQ(CodeAt(1, 1), MarkCode(2));
  Click(e.lastButton);
  EXPECT_EQ(e.levelPath, "custom/map1200.cfg");
  EXPECT_EQ(e.CurrentLevelNumber(), 1200);
  Click(e.nextButton);
  EXPECT_EQ(e.CurrentLevelNumber(), 1200);
  Click(e.lastButton);
  EXPECT_EQ(e.CurrentLevelNumber(), 1200);
  Click(e.prevButton);
  EXPECT_EQ(e.CurrentLevelNumber(), 3);
  Click(e.firstButton);
  EXPECT_EQ(e.CurrentLevelNumber(), 1);
  EXPECT_EQ(CodeAt(5, 5), Tower);
  // The display shows the last three digits of a four-digit number.
  Click(e.lastButton);
  const int shown[] = {2, 0, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e.levelDisplay->digits[static_cast<size_t>(i)]->currentState, shown[i]);
  Click(e.prevButton);
  EXPECT_EQ(e.levelDisplay->digits[2]->currentState, 3);
}

// A level numbered 1000 and above is found, moved down and numbered again.
TEST_F(FilesTest, LevelsNumberedFromAThousandUpAreRenumberedToo) {
  AddMarked(1, 1);
  AddMarked(1000, 2);
  AddMarked(4321, 3);
  const customset::Renumbered r = customset::RenumberSet();
  EXPECT_TRUE(r.fault.empty());
  EXPECT_EQ(r.last, "custom/map003.cfg");
  EXPECT_EQ(Set(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(MarkOf(2), MarkCode(2));
  EXPECT_EQ(ReadCustom(3).GetInt("editor.num", 0), 3);
  EXPECT_EQ(customset::RenumberSet().last, "");  // nothing left to move
  EXPECT_EQ(customset::NewNumber(), 4);
}

// The set's levels are the game's: files of the set's own names, standing
// in the folder (no link, pipe or folder); every other name is taken, so a
// new level is never written over it.
TEST_F(FilesTest, TheSearchesSeeTheGamesLevelsAndNeverWriteOverAName) {
  fs::create_directories("custom");
  std::ofstream("custom/map002.cfg") << "not a level";
  std::ofstream("custom/map7.cfg") << "not a name of the set";
  std::ofstream("custom/map0003.cfg") << "nor this";
  ASSERT_EQ(mkfifo("custom/map003.cfg", 0600), 0);
  fs::create_symlink("map002.cfg", "custom/map004.cfg");
  fs::create_directories("custom/map005.cfg");
  EXPECT_EQ(Set(), std::vector<int>{2});
  EXPECT_EQ(Set(), ListLevels(kCustomSet));
  EXPECT_EQ(customset::NextLevelFile(""), "custom/map002.cfg");
  EXPECT_EQ(customset::NextLevelFile("custom/map002.cfg"), "");
  EXPECT_EQ(customset::PrevLevelFile(""), "custom/map002.cfg");
  EXPECT_EQ(customset::PrevLevelFile("custom/map002.cfg"), "");
  EXPECT_EQ(customset::NewNumber(), 6);  // above the level, past the names in the way
}

// A custom folder that is a link could lead the editor's writes out of the
// data folder: like a level file that is a link it holds no level, for the
// editor and for play alike; the editor says so as it opens and at every
// save, and nothing is written through it.
TEST_F(FilesTest, ACustomFolderThatIsALinkIsRefused) {
  AddMarked(1, 1);
  fs::rename("custom", "elsewhere");
  fs::create_directory_symlink("elsewhere", "custom");
  EXPECT_TRUE(Set().empty());
  EXPECT_TRUE(ListLevels(kCustomSet).empty());
  EXPECT_TRUE(TakenLevelNumbers(kCustomSet).empty());
  EditField& e = Open();
  EXPECT_EQ(e.levelPath, "");
  const std::string refused = "custom is a link, not a folder.\nThe custom levels are not read or written through it.";
  EXPECT_EQ(hp.Messages(), std::vector<std::string>{refused});
  e.SetCell(3, 3, Tower);
  EXPECT_FALSE(e.Save());
  EXPECT_EQ(hp.Messages().back(), refused + "\nThe level was not saved.");
  EXPECT_EQ(e.levelPath, "");
  editor.reset();  // leaving saves once more, refused as well
  EXPECT_EQ(hp.Messages().size(), 3u);
  std::vector<std::string> there;
  for (const fs::directory_entry& entry : fs::directory_iterator("elsewhere"))
    there.push_back(entry.path().filename().string());
  EXPECT_EQ(there, std::vector<std::string>{"map001.cfg"});
  EXPECT_EQ(MarkOf(1), MarkCode(1));
}

// Renumbering moves the levels down past what is no level, which keeps its
// name; nothing is read from a pipe.
TEST_F(FilesTest, RenumberingStepsOverNamesTakenByWhatIsNoLevel) {
  AddMarked(3, 3);
  ASSERT_EQ(mkfifo("custom/map002.cfg", 0600), 0);
  fs::create_directories("custom/map004.cfg");
  AddMarked(6, 6);
  const customset::Renumbered r = customset::RenumberSet();
  EXPECT_EQ(r.fault, "");
  EXPECT_EQ(r.last, "custom/map003.cfg");
  EXPECT_EQ(Set(), (std::vector<int>{1, 3}));
  EXPECT_EQ(MarkOf(1), MarkCode(3));
  EXPECT_EQ(MarkOf(3), MarkCode(6));
  EXPECT_EQ(ReadCustom(3).GetInt("editor.num", 0), 3);
  EXPECT_TRUE(fs::is_fifo("custom/map002.cfg"));
  EXPECT_TRUE(fs::is_directory("custom/map004.cfg"));
  EXPECT_EQ(customset::NewNumber(), 5);
}

// A level whose text lacks only its final line feed is one the game plays:
// the editor opens it and renumbering moves it.
TEST_F(FilesTest, ALevelWithoutItsFinalLineFeedOpensAndMoves) {
  auto addWithoutFinalLineFeed = [](int number, int mark) {
    battletest::Level level;
    level.set = "custom";
    level.number = number;
    level.rows = {MarkRow(mark)};
    std::string text = level.Config().SaveText();
    ASSERT_TRUE(text.ends_with("}\n"));
    text.pop_back();
    fs::create_directories("custom");
    ASSERT_TRUE(SaveCryptFile(customset::PathOf(number), text, CryptKey(CryptKind::Level)));
  };
  addWithoutFinalLineFeed(2, 2);
  EditField& e = Open();
  EXPECT_EQ(e.levelPath, "custom/map002.cfg");
  EXPECT_EQ(CodeAt(1, 1), MarkCode(2));
  EXPECT_TRUE(hp.Messages().empty()) << hp.Messages()[0];
  editor.reset();
  addWithoutFinalLineFeed(4, 4);
  EXPECT_EQ(customset::RenumberSet().fault, "");
  EXPECT_EQ(Set(), (std::vector<int>{1, 2}));
  EXPECT_EQ(MarkOf(2), MarkCode(4));
}

// A damaged level, or one of another set, is skipped and the next one
// opens, with one message for the walk; with none left a new level.
TEST_F(FilesTest, ADamagedLevelIsSkippedWithAMessage) {
  fs::create_directories("custom");
  std::ofstream("custom/map001.cfg") << "garbage";
  AddCustom(2, {}, "standard");
  AddMarked(3, 3);
  EditField& e = Open();
  EXPECT_EQ(e.CurrentLevelNumber(), 3);
  ASSERT_EQ(hp.Messages().size(), 1u);
  EXPECT_EQ(hp.Messages()[0],
            "These custom levels cannot be opened and were skipped:\n"
            "custom/map001.cfg: cannot read the level file: CRC mismatch (damaged file or wrong key)\n"
            "custom/map002.cfg: editor.set is \"standard\", expected \"custom\"\n");
  Click(e.prevButton);  // both below are skipped again: level 3 stays open
  EXPECT_EQ(e.CurrentLevelNumber(), 3);
  EXPECT_EQ(CodeAt(1, 1), MarkCode(3));
  EXPECT_EQ(hp.Messages().size(), 2u);

  // A map that breaks the level rules is damaged too.
  OConfig bad;
  bad.SetInts("level.map", std::vector<int>(17 * 12, 1), ',');
  bad.SetInt("level.width", 17);
  bad.SetString("editor.set", "custom");
  ASSERT_TRUE(customset::Write("custom/map004.cfg", bad));
  EXPECT_FALSE(e.LoadLevel("custom/map004.cfg"));
  EXPECT_EQ(e.CurrentLevelNumber(), 3);
  // So is a path that is no level of the set: nothing is read.
  for (const char* path : {"custom/map3.cfg", "maps/map001.cfg", "custom/../custom/map003.cfg"}) {
    e.LoadMap(path);
    EXPECT_EQ(e.levelPath, "custom/map003.cfg") << path;
  }

  editor.reset();
  fs::remove_all("custom");
  fs::create_directories("custom");
  std::ofstream("custom/map001.cfg") << "garbage";
  Open();
  EXPECT_TRUE(editor->levelPath.empty());
  EXPECT_EQ(editor->width, 16);
}

// Each action tells what it skipped, and a renumbering that stopped, in one
// message: the first ten entries and how many more.
TEST_F(FilesTest, OneActionTellsAllItSkippedInOneMessage) {
  fs::create_directories("custom");
  for (int n = 2; n <= 13; ++n) std::ofstream(customset::PathOf(n)) << "garbage";
  AddMarked(14, 14);
  EditField& e = Open();
  EXPECT_EQ(e.CurrentLevelNumber(), 14);
  ASSERT_EQ(hp.Messages().size(), 1u);
  const std::string& walk = hp.Messages()[0];
  EXPECT_EQ(walk.rfind("These custom levels cannot be opened and were skipped:\ncustom/map002.cfg: ", 0), 0u) << walk;
  EXPECT_NE(walk.find("custom/map011.cfg: "), std::string::npos) << walk;
  EXPECT_EQ(walk.find("custom/map012.cfg"), std::string::npos) << walk;
  EXPECT_TRUE(walk.ends_with("\nand 2 more\n")) << walk;

  Click(e.deleteButton);
  e.OnConfirm();
  ASSERT_EQ(hp.Messages().size(), 2u);
  const std::string& deleted = hp.Messages()[1];
  EXPECT_EQ(deleted.rfind("The custom levels could not all be renumbered:\ncustom/map002.cfg: ", 0), 0u) << deleted;
  EXPECT_NE(deleted.find("\n\nThese custom levels cannot be opened and were skipped:\ncustom/map013.cfg: "),
            std::string::npos)
      << deleted;
  EXPECT_TRUE(deleted.ends_with("\nand 2 more\n")) << deleted;
  EXPECT_TRUE(e.levelPath.empty());  // nothing left to open: a new level
}

// A level that cannot be moved stays where it is, with one message; the
// levels above it stay too, and a new level takes the number after the
// highest, so nothing is written over.
TEST_F(FilesTest, ALevelThatCannotMoveStaysAndTheNewLevelGoesAboveAll) {
  AddMarked(1, 1);
  fs::create_directories("custom");
  std::ofstream("custom/map003.cfg") << "garbage";
  AddMarked(5, 5);
  EditField& e = Open();
  ASSERT_TRUE(hp.Messages().empty());
  Click(e.newButton);
  ASSERT_TRUE(e.Save());
  ASSERT_EQ(hp.Messages().size(), 1u);
  EXPECT_NE(hp.Messages()[0].find("custom/map003.cfg"), std::string::npos) << hp.Messages()[0];
  EXPECT_EQ(Set(), (std::vector<int>{1, 3, 5, 6}));
  EXPECT_EQ(e.levelPath, "custom/map006.cfg");
  EXPECT_EQ(MarkOf(5), MarkCode(5));
  std::ifstream kept("custom/map003.cfg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "garbage");
}

// Beyond 9999 there is no number: the new level is not saved and says so.
// (A level that cannot move keeps 9999 taken.)
TEST_F(FilesTest, ANewLevelBeyond9999IsRefused) {
  AddMarked(1, 1);
  std::ofstream("custom/map9999.cfg") << "garbage";
  EditField& e = Open();
  Click(e.newButton);
  const size_t before = hp.Messages().size();
  EXPECT_FALSE(e.Save());
  EXPECT_TRUE(e.levelPath.empty());
  ASSERT_EQ(hp.Messages().size(), before + 2);  // the level that did not move, and the refusal
  EXPECT_EQ(hp.Messages().back(), "The custom set holds level 9999, the last there can be.\nThis level was not saved.");
  EXPECT_EQ(Set(), (std::vector<int>{1, 9999}));
  Click(e.playButton);
  EXPECT_FALSE(e.WantsTestPlay());
}

TEST_F(FilesTest, ShiftingRobotPartsReKeysOrDropsThem) {
  EditField& e = Open();
  e.GrowRight();  // 31 x 12
  struct Case {
    int col, row, dc, dr;
    int toCol, toRow;  // -1: dropped
  };
  const Case cases[] = {{3, 4, 15, 0, 18, 4},   {10, 4, -15, 0, -1, -1}, {16, 4, -15, 0, 1, 4},
                        {3, 4, 0, 7, 3, 11},    {3, 4, 0, 8, -1, -1},    {3, 4, 27, 0, 30, 4},
                        {3, 4, 28, 0, -1, -1},  {3, 4, 0, -4, -1, -1}};
  for (const Case& k : cases) {
    e.robotParams = {{CellKey(k.col, k.row), "10-15-20"}, {"junk", "09-14-19"}};
    e.ShiftRobotParams(k.dc, k.dr);
    if (k.toCol < 0) {
      EXPECT_TRUE(e.robotParams.empty()) << k.col << "," << k.row << " by " << k.dc << "," << k.dr;
    } else {
      ASSERT_EQ(e.robotParams.size(), 1u);
      EXPECT_EQ(e.robotParams.count(CellKey(k.toCol, k.toRow)), 1u) << k.col << "," << k.row;
    }
  }
}

}  // namespace
