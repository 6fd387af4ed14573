// datatool help-render: markup laid out as the help dialog shows it, drawn
// whole; and the data set's help text with every picture present.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/datatool.h"
#include "tests/support/golden.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::RunDatatool;

fs::path GameDir() {
  // VMQ_BUILD_DIR picks the build folder; without it the current folder is used, with play below
  // it.
  const char* build = std::getenv("VMQ_BUILD_DIR");
  return fs::path(build ? build : ".") / "play";
}

// The number after "NAME " in the tool's output, or -1.
int Reported(const std::string& out, const std::string& name) {
  std::istringstream in(out);
  std::string word;
  while (in >> word)
    if (word == name && in >> word) return std::stoi(word);
  return -1;
}

class HelpRender : public ::testing::Test {
 protected:
  fs::path dir_ = testsupport::ScratchDir("helprender");
  // Writes text to dir_ and returns its path quoted for the command line.
  std::string File(const std::string& name, const std::string& text) {
    std::ofstream((dir_ / name).string(), std::ios::binary) << text;
    return Quote((dir_ / name).string());
  }
  std::string Out() const { return Quote((dir_ / "out.png").string()); }
};

TEST_F(HelpRender, TheDataSetsHelpShowsEveryPicture) {
  const fs::path game = GameDir();
  ASSERT_TRUE(fs::exists(game / "help.dat")) << game;
  const std::string plain = Quote((dir_ / "help.txt").string());
  // help.dat is deciphered to plain text first because help-render takes the markup text.
  ASSERT_EQ(RunDatatool("decrypt --kind help " + Quote((game / "help.dat").string()) + " " + plain, dir_).exitCode, 0);
  const testsupport::ToolRun run =
      RunDatatool("help-render " + plain + " " + Out() + " --data " + Quote(game.string()), dir_);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Any "problem" line from the tool fails this test.
  EXPECT_EQ(run.out.find("problem"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  const int lines = Reported(run.out, "lines"), height = Reported(run.out, "height");
  // The help must lay out as more than 100 lines.
  EXPECT_GT(lines, 100);
  golden::Image img;
  std::string error;
  ASSERT_TRUE(golden::ReadPng((dir_ / "out.png").string(), img, &error)) << error;
  // The PNG's height must equal the height the tool prints.
  EXPECT_EQ(img.height, height);
  EXPECT_EQ(img.width, 680 - 32 - 10);  // the help view beside the data set's 30-pixel track, stretched
  // The bottom-left pixel must be 0x001400.
  EXPECT_EQ(img.At(0, img.height - 1), 0x001400u);
}

TEST_F(HelpRender, BrokenMarkupStillRenders) {
  const testsupport::ToolRun run =
      RunDatatool("help-render " + File("bad.txt", "<b <pic_up_nothing> <font_size_ text <add_clip_x_../x.clp>") +
                      " " + Out() + " --width 300 --data " + Quote(dir_.string()),
                  dir_);
  // Broken markup still gives exit code 0; problems are printed, not fatal.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("problem no picture named nothing"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("problem picture x from \"../x.clp\": the path leaves the data folder"), std::string::npos)
      << run.out;
  golden::Image img;
  ASSERT_TRUE(golden::ReadPng((dir_ / "out.png").string(), img));
  // The image is as wide as --width asks.
  EXPECT_EQ(img.width, 300);
  EXPECT_EQ(img.height, Reported(run.out, "height"));
}

TEST_F(HelpRender, ANarrowerViewTakesMoreLines) {
  const std::string text = File("t.txt", "one two three four five six seven eight nine ten eleven twelve");
  // The same twelve words fit on one line at width 1200 and need more than three at width 100.
  const int wide = Reported(RunDatatool("help-render " + text + " " + Out() + " --width 1200", dir_).out, "lines");
  const int narrow = Reported(RunDatatool("help-render " + text + " " + Out() + " --width 100", dir_).out, "lines");
  EXPECT_EQ(wide, 1);
  EXPECT_GT(narrow, 3);
}

TEST_F(HelpRender, RefusesWrongArgumentsAndMissingFiles) {
  const std::string text = File("t.txt", "text");
  // Missing arguments, an extra one, a width that is zero, not a number or absent, an unknown
  // option, a missing file and a folder given as input each give exit code 2.
  const std::string cases[] = {
      "help-render",
      "help-render " + text,
      "help-render " + text + " " + Out() + " extra",
      "help-render " + text + " " + Out() + " --width 0",
      "help-render " + text + " " + Out() + " --width x",
      "help-render " + text + " " + Out() + " --width",
      "help-render " + text + " " + Out() + " --colour red",
      "help-render " + Quote((dir_ / "missing.txt").string()) + " " + Out(),
      "help-render " + Quote(dir_.string()) + " " + Out(),
  };
  for (const std::string& args : cases) EXPECT_EQ(RunDatatool(args, dir_).exitCode, 2) << args;
}

}  // namespace
