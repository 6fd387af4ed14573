// Drives the real datatool binary: whatever a name on the command line or in
// a source stands for, each command reads it through the bounded reader, so
// a device, a named pipe or an oversized file is refused at once (they grew
// without end on /dev/zero and waited for ever on a pipe), naming the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/datatool.h"

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::RunDatatool;

namespace {

// What stands at a name, and what the refusal says of it.
struct Input {
  const char* name;
  const char* why;
};
const Input kInputs[] = {
    {"zero", ": a device, not a file"},      // a link to /dev/zero
    {"fifo", ": a named pipe, not a file"},  // nobody writes to it
    {"big", ": larger than "},               // 80 MB: above every reader's limit
};

// A command and the files it is given; NAME is where the input goes, as a
// path of the scratch folder's art folder.
struct Command {
  const char* args;      // NAME: the input's path; DIR: the scratch folder
  const char* file;      // a source to write first (under DIR), or null
  const char* contents;  // its text, NAME standing for the input's path relative to it
  bool namedAsWritten;   // the message names the input as the source does, else by its whole path
};
const Command kCommands[] = {
    {"wav-build NAME DIR/out.wav", nullptr, nullptr, false},
    {"wav-check NAME", nullptr, nullptr, false},
    {"midi-build NAME DIR/out.mid", nullptr, nullptr, false},
    {"midi-check NAME", nullptr, nullptr, false},
    {"clp-pack NAME DIR/out.clp", nullptr, nullptr, false},
    {"clp-pack DIR/art/pic.txt DIR/out.clp", "art/pic.txt", "image a raw file NAME\nsequence\nframe a\n", false},
    {"art-build NAME DIR/out.clp", nullptr, nullptr, false},
    {"art-build DIR/art/inc.art DIR/out.clp", "art/inc.art", "include NAME\n", true},
    {"art-build DIR/art/src.art DIR/out.clp", "art/src.art", "source NAME\nframe -\n", true},
};

std::string Replaced(std::string text, const std::string& what, const std::string& by) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

class ToolInputs : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::ScratchDir("vmq_toolinputs");
    fs::create_directories(dir_ / "art");
    fs::create_symlink("/dev/zero", dir_ / "art" / "zero");
    ASSERT_EQ(mkfifo((dir_ / "art" / "fifo").c_str(), 0600), 0);
    std::ofstream(dir_ / "art" / "big").put('x');
    fs::resize_file(dir_ / "art" / "big", std::uintmax_t{80} << 20);  // sparse: no disk taken
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ToolInputs, DevicesPipesAndOversizedFilesAreRefusedUnread) {
  for (const Command& c : kCommands) {
    for (const Input& in : kInputs) {
      const std::string path = (dir_ / "art" / in.name).string();
      std::string args = Replaced(Replaced(c.args, "DIR", Quote(dir_.string())), "NAME", Quote(path));
      if (c.file) std::ofstream(dir_ / c.file, std::ios::binary) << Replaced(c.contents, "NAME", in.name);
      const std::string where = std::string(c.args) + " with " + in.name;
      const auto run = RunDatatool(args, dir_);
      EXPECT_EQ(run.exitCode, 1) << where << "\n" << run.err;
      const std::string named = c.namedAsWritten ? std::string(in.name) : path;
      EXPECT_NE(run.err.find("cannot read " + named + in.why), std::string::npos) << where << "\n" << run.err;
      EXPECT_FALSE(fs::exists(dir_ / "out.wav") || fs::exists(dir_ / "out.mid") || fs::exists(dir_ / "out.clp"))
          << where;
    }
  }
}

}  // namespace
