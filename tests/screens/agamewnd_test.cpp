// The game screen's own part: the options file and its fallback, pause and
// its overlays, the window drag, demo input, and the dialogs' results.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/files.h"
#include "screens/aframedwnd.h"
#include "tests/screens/gamescreen_fixture.h"
#include "tests/support/allocation_budget.h"

namespace {

using namespace gamescreen;
using AGameWndTest = GameScreenTest;

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

bool Listed(const OEngine& screen, const OClip* clip) {
  return clip && std::count(screen.clips.begin(), screen.clips.end(), clip) == 1;
}

// Every option as it stands when the file gives none: sound on, the window
// mode on, no pause, the standard set, both start levels 1, no score, no
// name and no table (music differs: off at a first start).
void ExpectDefaultOptions(const ControlCenter& c) {
  EXPECT_TRUE(c.Sound);
  EXPECT_TRUE(c.WindowMode);
  EXPECT_FALSE(c.Paused);
  EXPECT_FALSE(c.CustomMode);
  EXPECT_EQ(c.StandardLevelNum, 1);
  EXPECT_EQ(c.CustomLevelNum, 1);
  EXPECT_EQ(c.Score, 0);
  EXPECT_EQ(c.PlayerName, "");
  EXPECT_TRUE(c.scores.records.empty());
}

// The first start: full screen, sound on, music off, both start levels 1,
// no score, name or table, and the file is there at once.
TEST_F(AGameWndTest, FirstStartWritesTheDefaults) {
  g_MusicEnabled = false;
  ControlCenter& c = Build();
  ExpectDefaultOptions(c);
  EXPECT_TRUE(g_NewGameNeeded);
  OConfig saved = ReadOptions();
  const std::pair<const char*, int> keys[] = {
      {"Game.Options.Sound", 1},         {"Game.Options.Music", 0},          {"Game.Options.Paused", 0},
      {"Game.Options.Score", 0},         {"Game.Options.NewGameNeeded", 1},  {"Game.Options.WindowMode", 1},
      {"Game.Options.CustomMode", 0},    {"Game.Options.CustomLevelNum", 1}, {"Game.Options.StandardLevelNum", 1}};
  for (auto [key, value] : keys) EXPECT_EQ(saved.GetInt(key, -7), value) << key;
  EXPECT_EQ(saved.GetString("Game.Scores.Table", "missing"), "");
  EXPECT_FALSE(fs::exists("velmoquin.dat.bad"));
}

// Everything the screen writes reads back, other keys in the file survive,
// and "Game.Options.NewGameNeeded" = 0 still leaves a new game due.
TEST_F(AGameWndTest, OptionsReadBackAsWritten) {
  OConfig options;
  options.SetInt("Game.Options.Sound", 0);
  options.SetInt("Game.Options.Music", 1);
  options.SetInt("Game.Options.Paused", 0);
  options.SetInt("Game.Options.Score", 4321);
  options.SetInt("Game.Options.NewGameNeeded", 0);
  options.SetInt("Game.Options.WindowMode", 0);
  options.SetInt("Game.Options.CustomMode", 7);  // any value but 0 is on
  options.SetInt("Game.Options.CustomLevelNum", 3);
  options.SetInt("Game.Options.StandardLevelNum", 12);
  options.SetString("Game.Options.PlayerName", "Ann \"the\" \\tank\\");
  options.SetString("Game.Scores.Table", "1-2-2026\tAnn\t0\t900\n3-4-2026\tBob\t0\t80\n");
  options.SetString("game.clevel", "maps/map004.cfg");
  WriteOptions(options);
  ControlCenter& c = Build();
  EXPECT_FALSE(c.Sound);
  EXPECT_TRUE(g_MusicEnabled);
  EXPECT_EQ(c.Score, 4321);
  EXPECT_TRUE(g_NewGameNeeded);
  EXPECT_FALSE(c.WindowMode);
  EXPECT_TRUE(c.CustomMode);
  EXPECT_EQ(c.CustomLevelNum, 3);
  EXPECT_EQ(c.StandardLevelNum, 12);
  EXPECT_EQ(c.PlayerName, "Ann \"the\" \\tank\\");
  ASSERT_EQ(c.scores.records.size(), 2u);
  EXPECT_EQ(c.scores.records.rbegin()->second.name, "Ann");
  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetString("game.clevel", ""), "maps/map004.cfg");
  EXPECT_EQ(saved.GetString("Game.Options.PlayerName", ""), "Ann \"the\" \\tank\\");
  EXPECT_EQ(saved.GetString("Game.Scores.Table", ""), "1-2-2026\tAnn\t0\t900\n3-4-2026\tBob\t0\t80\n");
  EXPECT_EQ(saved.GetInt("Game.Options.CustomMode", -1), 1);
  g_MusicEnabled = false;
}

// A file that holds its score table but lacks the other keys gives each
// option its own default: sound and music on, no pause, the window mode
// on, the standard set, both start levels 1, no score and no name.
TEST_F(AGameWndTest, KeysMissingFromTheFileTakeTheirDefaults) {
  OConfig options;
  options.SetInt("Game.Other", 1);
  WriteOptions(options);
  g_MusicEnabled = false;
  ControlCenter& c = Build();
  ExpectDefaultOptions(c);
  EXPECT_TRUE(g_MusicEnabled);
  EXPECT_FALSE(fs::exists("velmoquin.dat.bad"));  // no damage: read, not replaced
  EXPECT_EQ(ReadOptions().GetInt("Game.Other", 0), 1);
  g_MusicEnabled = false;
}

// Only the score table makes a file complete: one that lacks any other key,
// the options read first, last or in between and the name, still gives
// every option it holds and keeps its table; only the missing key takes its
// default.
TEST_F(AGameWndTest, OnlyAMissingScoreTableMakesTheFileFallBack) {
  struct Key {
    const char* key;
    int held, def;
  };
  const Key keys[] = {
      {"Game.Options.Sound", 0, 1},           {"Game.Options.Music", 0, 1},
      {"Game.Options.Score", 4321, 0},        {"Game.Options.WindowMode", 0, 1},
      {"Game.Options.CustomMode", 1, 0},      {"Game.Options.CustomLevelNum", 3, 1},
      {"Game.Options.StandardLevelNum", 4, 1},
  };
  const std::string table = "1-2-2026\tAnn\t0\t900\n";
  std::vector<std::string> missing = {"Game.Options.PlayerName", "Game.Options.SoundVolume"};
  for (const Key& k : keys) missing.push_back(k.key);
  for (const std::string& gone : missing) {
    OConfig options;
    for (const Key& k : keys)
      if (gone != k.key) options.SetInt(k.key, k.held);
    if (gone != "Game.Options.PlayerName") options.SetString("Game.Options.PlayerName", "Ann");
    options.SetString("Game.Scores.Table", table);
    WriteOptions(options);
    cc.reset();
    Build();
    OConfig saved = ReadOptions();
    for (const Key& k : keys)
      EXPECT_EQ(saved.GetInt(k.key, -7), gone == k.key ? k.def : k.held) << k.key << " without " << gone;
    EXPECT_EQ(saved.GetString("Game.Options.PlayerName", "?"), gone == "Game.Options.PlayerName" ? "" : "Ann")
        << gone;
    EXPECT_EQ(saved.GetString("Game.Scores.Table", ""), table) << gone;
  }
  g_MusicEnabled = false;
}

// The remembered name comes from the file, which is outside data: control
// characters go and it is cut to the 25 characters a name is recorded
// with, so a TAB cannot reach a score row and a huge name no edit field.
TEST_F(AGameWndTest, TheRememberedNameIsCleanedAsItIsRead) {
  const std::pair<std::string, std::string> cases[] = {
      {"Jo\tX", "JoX"},
      {"\x01" "Ann\r\nLee\x7f", "AnnLee"},
      {std::string(60000, 'n'), std::string(25, 'n')},
      {"\t\t" + std::string(30, 'e'), std::string(25, 'e')},
  };
  for (const auto& [stored, offered] : cases) {
    OConfig options;
    options.SetString("Game.Options.PlayerName", stored);
    WriteOptions(options);
    cc.reset();
    const std::string name = Build().PlayerName;
    EXPECT_TRUE(name == offered) << name.size() << " characters: " << name.substr(0, 40);
  }
}

// A damaged file is kept aside before the defaults go over it, each under a
// name of its own (NAME.bad, NAME.bad2, ...), never over an earlier copy; so
// is one that deciphers but whose text cannot be read to the end, one too
// deeply nested to read (within a small memory budget), and one that is
// there but cannot be read (a pipe, a folder, a read error, too large). A
// missing one is simply made.
TEST_F(AGameWndTest, EveryDamagedOptionsFileIsKeptAsideUnderItsOwnName) {
  OConfig options;
  options.SetInt("Game.Options.Score", 5000);
  options.SetString("Game.Scores.Table", "1-2-2026\tAnn\t0\t900\n");
  WriteOptions(options);
  std::string badCrc = Slurp("velmoquin.dat");
  badCrc[badCrc.size() / 2] ^= 0x40;
  const std::string key(CryptKey(CryptKind::Options));
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "a={\n";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<bool(const fs::path&)> kept;
  };
  auto file = [](const std::string& bytes) {
    return Case{"", [bytes] { std::ofstream("velmoquin.dat", std::ios::binary) << bytes; },
                [bytes](const fs::path& p) { return fs::is_regular_file(p) && Slurp(p) == bytes; }};
  };
  auto named = [](const char* what, Case c) {
    c.what = what;
    return c;
  };
  const Case cases[] = {
      named("CRC mismatch", file(badCrc)),
      named("too short", file("xyz")),
      named("a name without =", file(EncipherFile("Game = {\n Options = {\n Score 7\n}\n}\n", key))),
      named("nested 100,000 deep", file(EncipherFile(nested, key))),
      {"a named pipe", [] { ASSERT_EQ(mkfifo("velmoquin.dat", 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(p); }},
      {"a folder", [] { fs::create_directory("velmoquin.dat"); },
       [](const fs::path& p) { return fs::is_directory(p); }},
      // A regular file whose read fails with an I/O error, even for root.
      {"a read error", [] { fs::create_symlink("/proc/self/mem", "velmoquin.dat"); },
       [](const fs::path& p) { return fs::is_symlink(p); }},
      {"too large",
       [] {
         std::ofstream("velmoquin.dat", std::ios::binary) << "big";
         fs::resize_file("velmoquin.dat", (1u << 20) + 1);
       },
       [](const fs::path& p) { return fs::file_size(p) == (1u << 20) + 1; }},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    cases[i].make();
    cc.reset();
    {
      AllocationBudget budget(64 << 20);
      Build();
    }
    EXPECT_EQ(cc->Score, 0);
    std::string text;
    EXPECT_TRUE(LoadCryptFile("velmoquin.dat", text, CryptKey(CryptKind::Options)));  // the defaults
    // Every copy so far is still there as it was.
    for (std::size_t j = 0; j <= i; ++j) {
      const std::string aside = "velmoquin.dat.bad" + (j == 0 ? "" : std::to_string(j + 1));
      EXPECT_TRUE(cases[j].kept(aside)) << aside;
    }
    fs::remove("velmoquin.dat");
  }
}

// A text whose only fault is the missing line feed after its last closing
// brace gave every value: it is used and not kept aside.
TEST_F(AGameWndTest, AMissingFinalLineFeedIsNoDamage) {
  const std::string text = "Game = {\n Options = {\n  Score=7\n }\n Scores = {\n  Table=\"\"\n }\n}";
  std::ofstream("velmoquin.dat", std::ios::binary) << EncipherFile(text, CryptKey(CryptKind::Options));
  ControlCenter& c = Build();
  EXPECT_EQ(c.Score, 7);
  EXPECT_FALSE(fs::exists("velmoquin.dat.bad"));
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.Score", -1), 7);
}

// With every name for a copy taken, a damaged file stays where it is and
// the options are not written over it.
TEST_F(AGameWndTest, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver) {
  for (int n = 1; n <= plat::kMaxKeptAside; ++n)
    std::ofstream("velmoquin.dat.bad" + (n == 1 ? std::string() : std::to_string(n))) << "old";
  std::ofstream("velmoquin.dat", std::ios::binary) << "damaged";
  ControlCenter& c = Build();
  c.Score = 40;
  c.WriteOptions();
  EXPECT_EQ(Slurp("velmoquin.dat"), "damaged");
  EXPECT_EQ(Slurp("velmoquin.dat.bad"), "old");
}

// A game closed while paused starts paused, with its overlays.
TEST_F(AGameWndTest, APauseFromTheFileShowsItsOverlays) {
  AddLevel(kStandardSet, 1, true);
  OConfig options;
  options.SetInt("Game.Options.Paused", 1);
  options.SetInt("Game.Options.WindowMode", 0);
  WriteOptions(options);
  ControlCenter& c = Start();
  EXPECT_TRUE(c.Paused);
  ASSERT_NE(c.pauseClip, nullptr);
  ASSERT_NE(c.lowerClip, nullptr);
  EXPECT_TRUE(Listed(c, c.pauseClip));
  EXPECT_TRUE(Listed(c, c.lowerClip));
  const double tank = Battle()->Player()->sprite->y;
  Tick(5);
  EXPECT_EQ(Battle()->Elapsed(), 0);  // nothing moves
  c.OnKeyDown(key::Down, 0);
  EXPECT_FALSE(c.Paused);
  EXPECT_EQ(c.pauseClip, nullptr);
  Tick();
  EXPECT_EQ(Battle()->Elapsed(), 30);
  EXPECT_EQ(Battle()->Player()->sprite->y, tank);
}

// The overlays sit on the right edge (centred on x = 788), the lower one 20
// pixels under the upper, and blink: shown first, hidden once more than
// 600 ms have gathered, shown again 600 ms later. The time an earlier game
// screen gathered toward its blink is not this one's.
TEST_F(AGameWndTest, PauseOverlaysAndTheirBlink) {
  AddLevel(kStandardSet, 1, true);
  Start().Pause();
  Tick(5);
  Drop();
  ControlCenter& c = Start();
  c.Pause();
  ASSERT_NE(c.pauseClip, nullptr);
  ASSERT_NE(c.lowerClip, nullptr);
  EXPECT_EQ(c.pauseClip->x, 776 + (24 - c.pauseClip->width) / 2);
  EXPECT_EQ(c.pauseClip->y, 100);
  EXPECT_EQ(c.lowerClip->y, 100 + c.pauseClip->height + 20);
  EXPECT_EQ(c.pauseClip->depth, -100000);
  std::vector<bool> seen;
  for (int i = 0; i < 42; ++i) {
    Tick();
    seen.push_back(c.pauseClip->visible);
    EXPECT_EQ(c.lowerClip->visible, c.pauseClip->visible);
  }
  // 30 ms a tick: hidden at the 21st tick (630 ms), shown at the 42nd.
  for (int i = 0; i < 42; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i < 20 || i == 41) << i;
}

// While paused any key or a left release ends the pause; the Pause key
// pauses again at once with new overlays; a right click pauses.
TEST_F(AGameWndTest, WhatEndsAndWhatStartsAPause) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  c.OnRButtonDown(300, 300);
  EXPECT_TRUE(c.Paused);
  const size_t shown = c.clips.size();
  c.OnKeyDown(key::Pause, 0);
  EXPECT_TRUE(c.Paused);
  EXPECT_TRUE(Listed(c, c.pauseClip));
  EXPECT_EQ(c.clips.size(), shown);  // the old overlays went
  c.OnLButtonDown(300, 300);
  c.OnLButtonUp(300, 300);
  EXPECT_FALSE(c.Paused);
  EXPECT_EQ(c.pauseClip, nullptr);
  EXPECT_EQ(c.lowerClip, nullptr);
  c.OnKeyDown(key::Pause, 0);
  c.OnKeyDown('Q', 0);
  EXPECT_FALSE(c.Paused);
}

// With another window in front the game pauses at the next tick, unless it
// is paused already or a demo runs; the editor never pauses.
TEST_F(AGameWndTest, ItPausesBehindAnotherWindow) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  hp.SetInFront(false);
  Tick();
  EXPECT_TRUE(c.Paused);
  OClip* overlay = c.pauseClip;
  Tick();
  EXPECT_EQ(c.pauseClip, overlay);  // not paused twice
  c.Unpause();
  c.demoMode = true;
  Tick();
  EXPECT_FALSE(c.Paused);
  c.demoMode = false;
  c.EditMode = true;
  Tick();
  EXPECT_FALSE(c.Paused);
}

// In a demo any key, left release or right click asks for the menu.
TEST_F(AGameWndTest, InADemoInputAsksForTheMenu) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  DummyDialog menu;
  g_MenuWnd = &menu;
  c.demoMode = true;
  c.OnKeyDown('A', 0);
  EXPECT_EQ(g_PendingScreen, &menu);
  g_PendingScreen = nullptr;
  c.OnLButtonUp(10, 300);
  EXPECT_EQ(g_PendingScreen, &menu);
  g_PendingScreen = nullptr;
  c.OnRButtonDown(10, 300);
  EXPECT_EQ(g_PendingScreen, &menu);
  EXPECT_FALSE(c.Paused);
  g_PendingScreen = nullptr;
  c.demoMode = false;
  c.OnKeyDown(key::Esc, 0);
  EXPECT_EQ(g_PendingScreen, &menu);
}

// A press at (600, 10) or above and left of it drags the window; (601, 10)
// and (600, 11) do not.
TEST_F(AGameWndTest, TheDragStripEndsAt600By10) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  window.LeaveFullScreen();
  const int x0 = window.x, y0 = window.y;
  for (auto [px, py, drags] : {std::tuple{601, 10, false}, {600, 11, false}, {600, 10, true}, {0, 0, true}}) {
    c.OnLButtonDown(px, py);
    EXPECT_EQ(c.dragging, drags) << px << "," << py;
    hp.SetCursor(px + 30, py + 5);
    Tick();
    c.OnLButtonUp(px + 30, py + 5);
    EXPECT_FALSE(c.dragging);
  }
  EXPECT_EQ(window.x, x0 + 60);  // two drags of 30 by 5
  EXPECT_EQ(window.y, y0 + 10);
  EXPECT_EQ(hp.WindowX(), window.x);
  EXPECT_EQ(window.width, 800);
}

// Full screen has no window to drag: a drag there leaves the window's
// place for when full screen ends as it was.
TEST_F(AGameWndTest, ADragInFullScreenMovesNothing) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  window.LeaveFullScreen();
  const int x0 = window.x, y0 = window.y;
  ASSERT_TRUE(window.EnterFullScreen());
  c.OnLButtonDown(100, 5);
  hp.SetCursor(300, 205);
  Tick();
  c.OnLButtonUp(300, 205);
  window.LeaveFullScreen();
  EXPECT_EQ(window.x, x0);
  EXPECT_EQ(window.y, y0);
  EXPECT_EQ(hp.WindowX(), x0);
  EXPECT_EQ(hp.WindowY(), y0);
}

// The options kept before a demo come back only until a new game drops them.
TEST_F(AGameWndTest, SnapshotAndRestore) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  c.Score = 300;
  c.CustomMode = true;
  c.SnapshotOptions();
  c.Score = 0;
  c.CustomMode = false;
  c.Sound = false;
  g_NewGameNeeded = true;
  c.RestoreOptions();
  EXPECT_EQ(c.Score, 300);
  EXPECT_TRUE(c.CustomMode);
  EXPECT_TRUE(c.Sound);
  EXPECT_FALSE(g_NewGameNeeded);
  c.SnapshotOptions();
  c.NewGame();
  c.Score = 5;
  c.RestoreOptions();
  EXPECT_EQ(c.Score, 5);
}

TEST_F(AGameWndTest, DialogResults) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  DummyDialog restart, menu, gameOver, exitDialog, other;
  g_RestartWnd = &restart;
  g_MenuWnd = &menu;
  g_GameOverWnd = &gameOver;
  g_ExitWnd = &exitDialog;
  c.OnChildClosed(&restart, DialogOk);
  EXPECT_TRUE(g_NewGameNeeded);
  c.OnChildClosed(&restart, DialogCancel);
  EXPECT_FALSE(g_NewGameNeeded);
  c.Score = 77;
  c.OnChildClosed(&menu, DialogCancel);
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.Score", 0), 0);
  c.OnChildClosed(&menu, DialogOk);  // the options are saved
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.Score", 0), 77);
  c.OnChildClosed(&gameOver, DialogOk);
  EXPECT_EQ(g_PendingScreen, &menu);
  c.OnChildClosed(&exitDialog, 3);  // its Cancel
  EXPECT_TRUE(hp.HasWindow());
  c.OnChildClosed(&other, DialogOk);
  window.closeAllowed = true;
  c.OnChildClosed(&exitDialog, DialogOk);
  EXPECT_FALSE(hp.HasWindow());
}

}  // namespace
