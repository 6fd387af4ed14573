// The help text's markup as the help view reads it, and the shipped help.
#include "tools/helpmarkup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/datacheck.h"

namespace {

// Each problem is followed by a newline, so a clean scan joins to "".
std::string Joined(const tools::HelpScan& s) {
  std::string out;
  for (const std::string& p : s.problems) out += p + "\n";
  return out;
}

TEST(HelpMarkup, AGoodTextRegistersItsPicturesBeforeShowingThem) {
  const tools::HelpScan s = tools::ScanHelpText(
      "<add_clip_tank_clp/set01/clp028.clp><ADD_JPEG_map_pics/map_1.jpg>\n"
      "<CENTER><font_size_20><b>Title</b></FONT_SIZE><br>\n"
      "<pic_up_tank> text<br>word<pic_center_map>word <tab> <inverse> <left_clip> <normal>\n");
  EXPECT_EQ(Joined(s), "");
  ASSERT_EQ(s.pictures.size(), 2u);
  EXPECT_EQ(s.pictures[0].name, "tank");
  EXPECT_EQ(s.pictures[0].path, "clp/set01/clp028.clp");
  EXPECT_FALSE(s.pictures[0].jpeg);
  // The name ends at the first '_'; the path keeps the rest, case and all.
  EXPECT_EQ(s.pictures[1].name, "map");
  EXPECT_EQ(s.pictures[1].path, "pics/map_1.jpg");
  EXPECT_TRUE(s.pictures[1].jpeg);
  EXPECT_EQ(s.shown, (std::vector<std::string>{"tank", "map"}));
  // The two <br> tags are counted; other tags such as <tab> and <inverse> give no problem.
  EXPECT_EQ(s.breaks, 2);
}

TEST(HelpMarkup, FindsWhatTheViewWouldShowWrongly) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"<pic_up_tank> <add_clip_tank_clp/a.clp>", "line 1: picture tank is shown before it is registered"},
      {"<pic_down_Tank>", "picture Tank is shown before it is registered"},
      {"<add_clip_a_clp/a.clp>\n<add_clip_a_clp/b.clp>", "line 2: picture a is registered twice"},
      {"<add_clip_tank>", "names no picture file"},
      {"<add_clip__clp/a.clp>", "has an empty picture name"},
      {"<add_jpeg_x_/etc/passwd>", "leaves the game folder"},
      {"<add_clip_x_../a.clp>", "leaves the game folder"},
      {"one\n\n<bold> two", "line 3: unknown tag \"<bold>\""},
      {"a <b word", "tag \"<b\" has no closing '>'"},
      {"<font_size_0>", "wants a size of 1 to 99 points"},
      {"<font_size_>", "wants a size of 1 to 99 points"},
      {"<font_size_x2>", "wants a size of 1 to 99 points"},
      {"line one\r\nline two", "line 1: CR in a line end"},
      {"caf\xc3\xa9", "byte 0xC3 is not printable ASCII"},
      {"bell\a", "byte 0x07 is not printable ASCII"},
  };
  for (const Case& c : cases) {
    const std::string got = Joined(tools::ScanHelpText(c.text));
    EXPECT_NE(got.find(c.problem), std::string::npos) << c.text << "\ngot: " << got;
  }
}

TEST(HelpMarkup, TabsAndBlanksAreNotProblems) {
  // A tab byte, runs of blanks and <tab> pass.
  EXPECT_EQ(Joined(tools::ScanHelpText("a\tb  c <tab> d <br>\n")), "");
}

std::string Slurp(const std::filesystem::path& p) {
  // Reads the file whole in binary; a missing file gives "", which the tests catch by asserting
  // non-empty text.
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(ShippedHelp, IsCleanAndShowsOnlySpriteFilesOfTheGame) {
  // VMQ_SOURCE_DIR is expected to be defined at build time as the source tree's root.
  const std::string text = Slurp(std::filesystem::path(VMQ_SOURCE_DIR) / "data/help/help.txt");
  ASSERT_FALSE(text.empty());
  const tools::HelpScan s = tools::ScanHelpText(text);
  EXPECT_EQ(Joined(s), "");
  EXPECT_GT(s.breaks, 20);
  const std::vector<std::string> game = tools::GameSpritePaths();
  // Every picture path must be among the game's sprite paths.
  for (const tools::HelpPicture& p : s.pictures)
    EXPECT_NE(std::find(game.begin(), game.end(), p.path), game.end()) << p.name << " " << p.path;
  // Every registered picture is used, so none is loaded for nothing.
  for (const tools::HelpPicture& p : s.pictures)
    EXPECT_NE(std::find(s.shown.begin(), s.shown.end(), p.name), s.shown.end()) << p.name;
}

TEST(ShippedHelp, NamesTheKeysOfTheBattleAndTheEditor) {
  const std::string text = Slurp(std::filesystem::path(VMQ_SOURCE_DIR) / "data/help/help.txt");
  // Each key name must appear in the text exactly as written, case included.
  for (const char* key : {"Arrow keys", "Space", "Alt", "Ctrl", "Esc", "Pause", "F1", "F2", "F3", "F4", "F5",
                          "Shift + arrow", "Ctrl + arrow"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
}

// Only the game screen (the battle and the editor) has the strip that
// moves the window; the help said "its top edge" as if every screen had it.
TEST(ShippedHelp, SaysWhereTheTopEdgeMovesTheWindow) {
  std::string text = Slurp(std::filesystem::path(VMQ_SOURCE_DIR) / "data/help/help.txt");
  // Newlines become spaces so a sentence split over two lines is found as one.
  std::replace(text.begin(), text.end(), '\n', ' ');
  const std::size_t drag = text.find("dragging its top edge");
  ASSERT_NE(drag, std::string::npos);
  // The sentence runs from the phrase up to the next '.'; if there is none, find gives npos and
  // substr takes the rest.
  const std::string sentence = text.substr(drag, text.find('.', drag) - drag);
  EXPECT_NE(sentence.find("while you play or edit (not in the menu or a dialog)"), std::string::npos) << sentence;
}

}  // namespace
