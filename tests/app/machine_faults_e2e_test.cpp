// The whole program when the machine around it fails: started in a folder
// that is not its data folder, on a folder another copy is using, after a
// save that was killed before its rename, and on a disk that takes no more
// writes. Nothing is written where it does not belong and no failed save is
// passed off as done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "screens/amenuwnd.h"
#include "screens/sharedaudio.h"
#include "tests/app/e2e_fixture.h"
#include "tests/screens/gamescreen_fixture.h"
#include "tests/support/datatool.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/playfolder.h"

namespace fs = std::filesystem;

namespace {

using e2e::GameRun;

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

AMenuWnd* Menu() { return dynamic_cast<AMenuWnd*>(g_MenuWnd); }

// What the program writes on stderr while it lives, through a pipe: a
// file size limit that fails the game's writes does not fail a pipe's.
class StderrPipe {
 public:
  StderrPipe() {
    if (pipe(ends_) != 0) return;
    fcntl(ends_[1], F_SETFL, O_NONBLOCK);  // a full pipe drops lines, never hangs the test
    fflush(stderr);
    saved_ = dup(2);
    dup2(ends_[1], 2);
  }
  ~StderrPipe() { Text(); }
  std::string Text() {
    if (saved_ >= 0) {
      fflush(stderr);
      dup2(saved_, 2);
      close(saved_);
      close(ends_[1]);
      saved_ = -1;
      char buf[4096];
      for (ssize_t n; (n = read(ends_[0], buf, sizeof buf)) > 0;) text_.append(buf, static_cast<size_t>(n));
      close(ends_[0]);
    }
    return text_;
  }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
  std::string text_;
};

// A folder without the game's configuration or its sprite folder: the
// player is told which folder was searched and what it lacks, the program
// ends with 255 before its window, and the folder is left as it was (the
// options file used to be written there).
TEST_F(GameRun, AFolderThatIsNotADataFolderIsLeftAsItWas) {
  struct Case {
    const char* name;
    bool config, clipFolder, clipFile;
    const char* lacks;
  } cases[] = {
      {"empty", false, false, false, "velmoquin.cfg and the folder clp"},
      {"no-clp", true, false, false, "the folder clp"},
      {"clp-a-file", true, false, true, "the folder clp"},
      {"no-config", false, true, false, "velmoquin.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::current_path(testsupport::ScratchDir(std::string("e2e-not-data-") + c.name));
    const fs::path dir = fs::current_path();
    if (c.config) std::ofstream("velmoquin.cfg") << "x";
    if (c.clipFolder) fs::create_directory("clp");
    if (c.clipFile) std::ofstream("clp") << "x";
    const std::vector<std::string> before = Entries(dir);
    headless::Headless h;
    SharedAudio audio(h);
    EXPECT_EQ(WinMain(h), 255);
    EXPECT_EQ(h.Messages(), std::vector<std::string>{"The game's data was not found.\n" + dir.string() + " has no " +
                                                     c.lacks + ".\nPlease start the game in its data folder."});
    EXPECT_EQ(h.MessageTitles(), std::vector<std::string>{"Velmoquin"});  // the game's name, before any window
    EXPECT_FALSE(h.HasWindow());
    EXPECT_EQ(Entries(dir), before);
  }
}

// A second copy on a folder in use says so and ends before it writes: the
// first copy's options, table and saved game stay as the first wrote them.
TEST_F(GameRun, ASecondCopyOnAFolderInUseEndsWithoutWriting) {
  testsupport::EnterPlayCopy("e2e-second-copy");
  const fs::path dir = fs::current_path();
  gamescreen::WriteOptions(OConfig());
  const std::string first = Slurp("velmoquin.dat");
  std::ofstream("velmoquin.dat.tmp.Ab12Cd") << "the first copy's save in progress";
  plat::FolderLock firstCopy;
  ASSERT_EQ(firstCopy.Take(dir.string()), plat::FolderLock::Result::Held);
  const std::vector<std::string> before = Entries(dir);

  EXPECT_EQ(Run(600), 1);
  EXPECT_EQ(hp.Messages(), std::vector<std::string>{"The game is already running on this data folder:\n" +
                                                    dir.string() + "\nThis copy ends."});
  EXPECT_FALSE(hp.HasWindow());
  EXPECT_EQ(Entries(dir), before);  // its temporary too: it is the first copy's
  EXPECT_EQ(Slurp("velmoquin.dat"), first);

  // Once the first copy has ended, the folder is the game's again.
  firstCopy.Release();
  EXPECT_EQ(Run(600), 0);
  EXPECT_EQ(hp.Messages().size(), 1u);
  EXPECT_TRUE(hp.ExitWasCalled() || !hp.HasWindow());
}

// Saves killed before their rename left temporaries of the game's own
// names: the next start removes them, and only them.
TEST_F(GameRun, TemporariesOfKilledSavesGoAtTheNextStart) {
  testsupport::EnterPlayCopy("e2e-killed-saves", {"custom"});
  fs::create_directory("custom");
  const char* ours[] = {"velmoquin.dat.tmp.Ab12Cd", "velmoquin.dat.tmp.zzzzzz", "custom/map001.cfg.tmp.q1w2e3"};
  const char* theirs[] = {"notes.txt.tmp.Ab12Cd", "velmoquin.dat.tmp", "custom/readme.tmp.Ab12Cd",
                          "maps/map001.cfg.tmp.Ab12Cd"};
  for (const char* name : ours) std::ofstream(name) << "half a save";
  for (const char* name : theirs) std::ofstream(name) << "someone else's";
  EXPECT_EQ(Run(600), 0);
  for (const char* name : ours) EXPECT_FALSE(fs::exists(name)) << name;
  for (const char* name : theirs) EXPECT_EQ(Slurp(name), "someone else's") << name;
}

// Play, Esc, SAVE on a disk that takes no more writes (a file size limit
// fails them as a full disk does): the player is told, and the older saved
// game stays. The save-game question says the same, and the options written
// when the menu closes and at the end are named on stderr.
TEST_F(GameRun, ASaveThatFailsIsToldAndTheOlderFileStays) {
  testsupport::EnterPlayCopy("e2e-full-disk", {"maps"});
  for (int n : {1, 2}) gamescreen::AddLevel(kStandardSet, n, true);
  OConfig older;
  older.SetString("game.clevel", "maps/map002.cfg");
  older.SetString("game.cset", "standard");
  older.SetInt("game.cscore", 777);
  gamescreen::WriteOptions(older);
  std::string before;
  std::unique_ptr<FileSizeLimit> diskFull;  // from the battle's start on

  enum Step { Begin, ToSave, Saved, ToDemo, Question, Answered, Done };
  Step step = Begin;
  size_t messagesAtSave = 0, messagesAtQuestion = 0;
  StderrPipe stderrPipe;
  const int rc = Run(30000, [&](uint32_t now) {
    switch (step) {
      case Begin:
        if (now < 300 || g_CurrentScreen != g_ControlCenter || !Battle()) return;
        before = Slurp("velmoquin.dat");  // as the start wrote it
        diskFull = std::make_unique<FileSizeLimit>(16);
        Press(now + 10, key::Esc);
        step = ToSave;
        return;
      case ToSave:
        if (!Idle(g_MenuWnd)) return;
        messagesAtSave = hp.Messages().size();
        Click(now, g_MenuWnd, Menu()->saveButton);
        step = Saved;
        return;
      case Saved:
        if (g_CurrentScreen != g_ControlCenter) return;
        Press(now + 10, key::Esc);
        step = ToDemo;
        return;
      case ToDemo:
        if (!Idle(g_MenuWnd)) return;
        Click(now, g_MenuWnd, Menu()->demoButton);  // asks whether to save first
        step = Question;
        return;
      case Question:
        if (!Idle(g_SaveGameWnd)) return;
        messagesAtQuestion = hp.Messages().size();
        Click(now, g_SaveGameWnd, FramedDialog(g_SaveGameWnd)->okButton);
        step = Answered;
        return;
      case Answered:
        if (hp.Messages().size() > messagesAtQuestion) step = Done;
        return;
      case Done:
        return;
    }
  });
  const std::string err = stderrPipe.Text();
  diskFull.reset();

  EXPECT_EQ(rc, 0);
  ASSERT_EQ(step, Done);
  const std::vector<std::string>& messages = hp.Messages();
  ASSERT_EQ(messages.size(), messagesAtQuestion + 1);
  EXPECT_EQ(messagesAtQuestion, messagesAtSave + 1);
  EXPECT_EQ(messages[messagesAtSave], "The game could not be saved.");
  EXPECT_EQ(messages.back(), "The game could not be saved.");
  EXPECT_EQ(Slurp("velmoquin.dat"), before);
  EXPECT_EQ(gamescreen::ReadOptions().GetString("game.clevel", ""), "maps/map002.cfg");
  EXPECT_TRUE(std::none_of(fs::directory_iterator("."), fs::directory_iterator(), [](const fs::directory_entry& e) {
    return !plat::TemporaryTarget(e.path().filename().string()).empty();
  }));
  // The two saves, the menu's close after each and the end.
  size_t lines = 0;
  for (size_t at = err.find("velmoquin.dat cannot be written"); at != std::string::npos;
       at = err.find("velmoquin.dat cannot be written", at + 1))
    ++lines;
  EXPECT_GE(lines, 3u) << err;
}

}  // namespace
