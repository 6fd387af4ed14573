#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "tests/support/allocation_budget.h"
#include "tests/support/filesizelimit.h"

namespace fs = std::filesystem;

namespace {

// Every fsync of this program, while a test listens: what the descriptor
// names, and what the file being replaced held at that moment.
struct Sync {
  std::string what;
  std::string targetHeld;
};
std::vector<Sync>* g_syncs = nullptr;
std::string g_syncTarget;

std::string Held(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(none)";
}

}  // namespace

extern "C" int fsync(int fd) {
  if (g_syncs) {
    char name[PATH_MAX] = {};
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
    g_syncs->push_back({n > 0 ? std::string(name, static_cast<size_t>(n)) : "?", Held(g_syncTarget)});
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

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

// The rename is flushed with the folder that holds it, once the new file
// is in place: without that a power cut just after a save can bring the old
// file back.
TEST_F(Files, ReplaceFlushesTheFileAndThenItsFolder) {
  const std::string target = Path("velmoquin.dat");
  Write(target, "old");
  std::vector<Sync> syncs;
  g_syncTarget = target;
  g_syncs = &syncs;
  const bool ok = plat::ReplaceFile(target, "new");
  g_syncs = nullptr;
  ASSERT_TRUE(ok);
  ASSERT_EQ(syncs.size(), 2u);
  EXPECT_TRUE(syncs[0].what.starts_with(target + ".tmp.")) << syncs[0].what;
  EXPECT_EQ(syncs[0].targetHeld, "old");
  EXPECT_EQ(fs::path(syncs[1].what), fs::canonical(dir_));
  EXPECT_EQ(syncs[1].targetHeld, "new");
}

// A disk that takes no more (here a file size limit, which fails a write as
// a full disk does): the old file stays whole, no temporary is left, and
// errno says why.
TEST_F(Files, AFailedReplaceKeepsTheOldFileAndTellsWhy) {
  const std::string target = Path("velmoquin.dat");
  Write(target, "old");
  bool ok = true;
  int err = 0;
  {
    FileSizeLimit full(2);
    errno = 0;
    ok = plat::ReplaceFile(target, "a text longer than the limit");
    err = errno;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(Files, TheTargetOfATemporaryIsReadFromItsName) {
  struct Case {
    const char* name;
    const char* target;
  } cases[] = {
      {"velmoquin.dat.tmp.a1B2c3", "velmoquin.dat"},
      {"map001.cfg.tmp.ZZZZZZ", "map001.cfg"},
      {"velmoquin.dat.tmp.a1B2c", ""},    // five letters
      {"velmoquin.dat.tmp.a1B2c34", ""},  // seven: ".tmp.a" is not the mark
      {"velmoquin.dat.tmp.a1-2c3", ""},   // not mkostemp's letters
      {"velmoquin.dat.tmp", ""},
      {".tmp.abcdef", ""},  // no name before the mark
      {"velmoquin.dat", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::TemporaryTarget(c.name), c.target) << c.name;
}

// What a killed write left behind goes; what is not a temporary of ours
// (another name, a link, a folder, a pipe) stays.
TEST_F(Files, OnlyOurOwnTemporariesAreRemoved) {
  for (const char* name : {"velmoquin.dat", "velmoquin.dat.tmp.Ab12Cd", "velmoquin.dat.tmp.zzzzzz",
                           "velmoquin.dat.tmp.short", "other.dat.tmp.Ab12Cd", "velmoquin.dat.tmp"})
    Write(Path(name), "x");
  fs::create_symlink(Path("velmoquin.dat"), Path("velmoquin.dat.tmp.link00"));
  fs::create_directory(Path("velmoquin.dat.tmp.folder"));
  ASSERT_EQ(mkfifo(Path("velmoquin.dat.tmp.pipe00").c_str(), 0600), 0);

  std::vector<std::string> removed =
      plat::RemoveTemporaries(dir_.string(), [](const std::string& target) { return target == "velmoquin.dat"; });
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"velmoquin.dat.tmp.Ab12Cd", "velmoquin.dat.tmp.zzzzzz"}));
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"other.dat.tmp.Ab12Cd", "velmoquin.dat", "velmoquin.dat.tmp",
                                            "velmoquin.dat.tmp.folder", "velmoquin.dat.tmp.link00",
                                            "velmoquin.dat.tmp.pipe00", "velmoquin.dat.tmp.short"}));
  EXPECT_TRUE(plat::RemoveTemporaries(Path("none"), [](const std::string&) { return true; }).empty());
}

// One holder per folder, whoever asks: another lock of this process, or
// another process until it ends, however it ends.
TEST_F(Files, AFolderIsLockedByOneHolderAtATime) {
  fs::create_directory(Path("a"));
  fs::create_directory(Path("b"));
  {
    plat::FolderLock first, second, other;
    EXPECT_EQ(first.Take(Path("a")), plat::FolderLock::Result::Held);
    EXPECT_EQ(second.Take(Path("a")), plat::FolderLock::Result::InUse);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(other.Take(Path("b")), plat::FolderLock::Result::Held);
    // The same folder by another name.
    fs::create_directory_symlink(Path("a"), Path("a-link"));
    EXPECT_EQ(second.Take(Path("a-link")), plat::FolderLock::Result::InUse);
    first.Release();
    EXPECT_EQ(second.Take(Path("a")), plat::FolderLock::Result::Held);
  }
  plat::FolderLock none;
  EXPECT_EQ(none.Take(Path("no-such-folder")), plat::FolderLock::Result::Failed);
  EXPECT_EQ(none.Take(Path("a")), plat::FolderLock::Result::Held);  // the scope's locks went with it
  none.Release();

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::FolderLock held;
    const char said = held.Take(Path("a")) == plat::FolderLock::Result::Held ? 'y' : 'n';
    if (write(ready[1], &said, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char said = 0;
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  ASSERT_EQ(said, 'y');
  plat::FolderLock mine;
  EXPECT_EQ(mine.Take(Path("a")), plat::FolderLock::Result::InUse);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(mine.Take(Path("a")), plat::FolderLock::Result::Held);
  close(ready[0]);
  close(ready[1]);
}

// A child forked while the lock is held (a message box's process, which may
// outlive the game) does not keep the folder locked once the game lets go.
TEST_F(Files, AForkedChildDoesNotCarryTheLock) {
  fs::create_directory(Path("a"));
  auto game = std::make_unique<plat::FolderLock>();
  ASSERT_EQ(game->Take(Path("a")), plat::FolderLock::Result::Held);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (write(ready[1], "y", 1) != 1) _exit(1);
    for (;;) pause();
  }
  char said = 0;
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  plat::FolderLock next;
  EXPECT_EQ(next.Take(Path("a")), plat::FolderLock::Result::InUse);  // the game still holds it
  game.reset();  // the game ends; its child lives on
  EXPECT_EQ(next.Take(Path("a")), plat::FolderLock::Result::Held);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
