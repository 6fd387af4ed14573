#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/allocation_budget.h"

namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vmq_files_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static void Write(const std::string& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  // Only a regular file is read: a pipe where a file is due would block.
  static std::string Read(const std::string& p) {
    if (!fs::is_regular_file(p)) return "(" + p + " is no regular file)";
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(Files, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  Write(Path("a.dat"), "abc");
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  fs::create_symlink(Path("pipe"), Path("link"));
  fs::create_directory(Path("dir"));
  struct Case {
    const char* name;
    plat::FileRead result;
    const char* kind;
  } cases[] = {
      {"a.dat", plat::FileRead::Ok, "a file"},
      {"none", plat::FileRead::Missing, "nothing"},
      {"none/a.dat", plat::FileRead::Missing, "nothing"},
      {"pipe", plat::FileRead::NotRegular, "a named pipe"},  // an open would wait for a writer
      {"link", plat::FileRead::NotRegular, "a named pipe"},
      {"dir", plat::FileRead::NotRegular, "a folder"},
  };
  for (const Case& c : cases) {
    std::string out = "kept";
    EXPECT_EQ(plat::ReadRegularFile(Path(c.name), 100, out), c.result) << c.name;
    EXPECT_EQ(out, c.result == plat::FileRead::Ok ? "abc" : "kept") << c.name;
    EXPECT_STREQ(plat::FileKindText(Path(c.name)), c.kind) << c.name;
  }
  std::string out;
  EXPECT_EQ(plat::ReadRegularFile("/dev/zero", 100, out), plat::FileRead::NotRegular);
  EXPECT_STREQ(plat::FileKindText("/dev/zero"), "a device");
}

TEST_F(Files, TheSizeIsCheckedBeforeReading) {
  Write(Path("limit"), "12345");
  std::string out;
  EXPECT_EQ(plat::ReadRegularFile(Path("limit"), 5, out), plat::FileRead::Ok);
  EXPECT_EQ(out, "12345");
  EXPECT_EQ(plat::ReadRegularFile(Path("limit"), 4, out), plat::FileRead::TooLarge);
  EXPECT_EQ(out, "12345");
  // A sparse terabyte: refused by its size, before anything is read into
  // memory (reading up to the limit first took seconds at every walk).
  Write(Path("huge"), "");
  fs::resize_file(Path("huge"), 1ull << 40);
  {
    AllocationBudget budget(1 << 20);
    EXPECT_EQ(plat::ReadRegularFile(Path("huge"), 64u << 20, out), plat::FileRead::TooLarge);
  }
  Write(Path("empty"), "");
  EXPECT_EQ(plat::ReadRegularFile(Path("empty"), 0, out), plat::FileRead::Ok);
  EXPECT_EQ(out, "");
}

TEST_F(Files, AFileThatCannotBeOpenedIsUnreadableNotMissing) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  Write(Path("locked"), "abc");
  fs::permissions(Path("locked"), fs::perms::none);
  std::string out;
  EXPECT_EQ(plat::ReadRegularFile(Path("locked"), 100, out), plat::FileRead::Unreadable);
}

// A read that fails part way (an I/O error) is no missing file either. The
// process's own memory file fails its first read (address 0 is never
// mapped), even for root.
TEST_F(Files, AFileWhoseReadFailsIsUnreadableNotMissing) {
  fs::create_symlink("/proc/self/mem", Path("eio"));
  std::string out = "kept";
  EXPECT_EQ(plat::ReadRegularFile(Path("eio"), 100, out), plat::FileRead::Unreadable);
  EXPECT_EQ(out, "kept");
}

TEST_F(Files, ReplaceNeverWritesThroughAPlantedLink) {
  const std::string target = Path("map001.cfg");
  Write(Path("outside"), "someone else's");
  fs::create_symlink(Path("outside"), target + ".tmp");
  ASSERT_TRUE(plat::ReplaceFile(target, "new"));
  EXPECT_EQ(Read(Path("outside")), "someone else's");
  EXPECT_EQ(Read(target), "new");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
  // Nothing but the planted link, its target and the new file stays.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);

  ASSERT_TRUE(plat::ReplaceFile(target, "newer"));
  EXPECT_EQ(Read(target), "newer");
  EXPECT_FALSE(plat::ReplaceFile(Path("no/such/folder/x.cfg"), "text"));
}

TEST_F(Files, AReplacedFileGetsTheModeOfAPlainCreate) {
  const mode_t mask = umask(022);
  ASSERT_TRUE(plat::ReplaceFile(Path("opts.dat"), "x"));
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(Path("opts.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Each thing kept aside gets a name of its own: the first free of NAME.bad,
// NAME.bad2, ...; one already there is never replaced, whatever stands at
// the name (a pipe or a folder goes too), and with every name taken nothing
// moves.
TEST_F(Files, KeepAsideNumbersAndNeverReplaces) {
  const std::string opts = Path("opts.dat");
  Write(opts, "first");
  EXPECT_EQ(plat::KeepAside(opts, ".bad"), opts + ".bad");
  Write(opts, "second");
  EXPECT_EQ(plat::KeepAside(opts, ".bad"), opts + ".bad2");
  ASSERT_EQ(mkfifo(opts.c_str(), 0600), 0);
  EXPECT_EQ(plat::KeepAside(opts, ".bad"), opts + ".bad3");
  fs::create_directory(opts);
  EXPECT_EQ(plat::KeepAside(opts, ".bad"), opts + ".bad4");
  EXPECT_EQ(Read(opts + ".bad"), "first");
  EXPECT_EQ(Read(opts + ".bad2"), "second");
  EXPECT_TRUE(fs::is_fifo(opts + ".bad3"));
  EXPECT_TRUE(fs::is_directory(opts + ".bad4"));
  EXPECT_FALSE(fs::exists(opts));
  EXPECT_EQ(plat::KeepAside(opts, ".bad"), "");  // nothing there

  // A gap is filled; a later copy is not moved up.
  fs::remove(opts + ".bad2");
  Write(opts, "third");
  EXPECT_EQ(plat::KeepAside(opts, ".bad"), opts + ".bad2");

  for (int n = 5; n <= plat::kMaxKeptAside; ++n) Write(opts + ".bad" + std::to_string(n), "old");
  Write(opts, "last");
  EXPECT_EQ(plat::KeepAside(opts, ".bad"), "");
  EXPECT_EQ(Read(opts), "last");
  EXPECT_EQ(Read(opts + ".bad" + std::to_string(plat::kMaxKeptAside)), "old");
}

}  // namespace
