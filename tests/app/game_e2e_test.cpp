// The whole program through the headless backend: WinMain on the built data
// set (or on small levels of the test's own), keys and window events in,
// frames and the options file out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/omainwindow.h"
#include "app/winmain.h"
#include "engine/oclipbutton.h"
#include "game/customset.h"
#include "game/editfield.h"
#include "game/levelsets.h"
#include "platform/headless/headless.h"
#include "screens/aconfirmwnd.h"
#include "screens/agameoverwnd.h"
#include "screens/amenuwnd.h"
#include "screens/areklamawnd.h"
#include "screens/atop10wnd.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "screens/sharedaudio.h"
#include "tests/app/e2e_fixture.h"
#include "tests/screens/gamescreen_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/playfolder.h"
#include "text/ascrolltext.h"

namespace fs = std::filesystem;

namespace {

using e2e::GameRun;
using e2e::LevelOneBot;
using gamescreen::AddLevel;
using gamescreen::ReadOptions;
using gamescreen::WriteOptions;

// The first start on the built data: the game screen is current with the
// first standard level, in full screen, and the top bar and the side
// buttons look as they should. Alt+F4 ends the run with 0 and the options
// file is written.
TEST_F(GameRun, StartsOnTheGameScreenWithTheBuiltData) {
  testsupport::EnterPlayCopy("e2e-start");
  bool checked = false;
  golden::Image bar, buttons;
  const int rc = Run(600, [&](uint32_t now) {
    if (now < 300 || checked) return;
    checked = true;
    EXPECT_EQ(g_CurrentScreen, g_ControlCenter);
    ASSERT_NE(Battle(), nullptr);
    EXPECT_EQ(Battle()->LevelPath(), "maps/map001.cfg");
    EXPECT_EQ(g_ControlCenter->CountStandardMaps(), 12);
    EXPECT_TRUE(hp.FullScreen());
    bar = Shot(0, 0, 560, 20);        // lives, armour, score and level
    buttons = Shot(776, 0, 24, 90);  // exit, minimise, window, help
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(hp.Messages().empty());
  EXPECT_TRUE(golden::MatchesGolden(bar, "app/game_top_bar"));
  EXPECT_TRUE(golden::MatchesGolden(buttons, "app/game_side_buttons"));
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.WindowMode", -1), 1);
  EXPECT_EQ(g_ControlCenter, nullptr);
}

// Esc during a battle slides the menu in while the battle stands; then
// resume, a new game and exit, each by keys or by the mouse. Every step
// waits for the screen it needs.
class MenuRun : public GameRun {
 protected:
  enum Step { Playing, MenuToResume, Resuming, Resumed, MenuToPlay, NewGame, MenuToExit, ExitQuestion, Quitting };

  void RoundTrip(bool byMouse) {
    testsupport::EnterPlayCopy(byMouse ? "e2e-menu-mouse" : "e2e-menu-keys");
    Step step = Playing;
    int atMenu = -1, standing = -1, underMenu = -1;
    uint32_t resumedAt = 0, last = 0;
    bool stoodStill = true, sameBattle = false, fresh = false;
    const BattleField* battle = nullptr;
    auto menu = [] { return dynamic_cast<AMenuWnd*>(g_MenuWnd); };
    auto keys = [&](uint32_t now, std::initializer_list<int> vks) {
      for (int vk : vks) Press(now += 20, vk);
    };
    const int rc = Run(30000, [&](uint32_t now) {
      last = now;
      if (g_CurrentScreen != g_MenuWnd) underMenu = -1;
      else if (underMenu < 0) underMenu = Battle()->Elapsed();
      else if (Battle()->Elapsed() != underMenu) stoodStill = false;
      switch (step) {
        case Playing:
          if (now < 300 || g_CurrentScreen != g_ControlCenter) return;
          battle = Battle();
          keys(now, {key::Esc});
          step = MenuToResume;
          return;
        case MenuToResume:
          if (!Idle(g_MenuWnd)) return;
          atMenu = Battle()->Elapsed();
          if (byMouse) Click(now, g_MenuWnd, menu()->resumeButton);
          else keys(now, {key::Up, key::Up, key::Up, key::Enter});  // round the list to resume
          step = Resuming;
          return;
        case Resuming:
          if (g_CurrentScreen != g_ControlCenter) return;
          sameBattle = Battle() == battle && Battle()->Elapsed() == atMenu;
          resumedAt = now;
          step = Resumed;
          return;
        case Resumed:
          if (now < resumedAt + 300) return;
          standing = Battle()->Elapsed();
          keys(now, {key::Esc});
          step = MenuToPlay;
          return;
        case MenuToPlay:
          if (!Idle(g_MenuWnd)) return;
          standing = Battle()->Elapsed();
          if (byMouse) Click(now, g_MenuWnd, menu()->playButton);
          else keys(now, {key::Enter});  // the play button has the first focus
          step = NewGame;
          return;
        case NewGame:
          if (g_CurrentScreen != g_ControlCenter || !Battle() || Battle()->Elapsed() >= standing) return;
          fresh = Battle()->LevelPath() == "maps/map001.cfg";
          keys(now, {key::Esc});
          step = MenuToExit;
          return;
        case MenuToExit:
          if (!Idle(g_MenuWnd)) return;
          if (byMouse) Click(now, g_MenuWnd, menu()->exitButton);
          else keys(now, {key::Up, key::Up, key::Enter});
          step = ExitQuestion;
          return;
        case ExitQuestion:
          if (!Idle(g_ExitWnd)) return;
          if (byMouse) Click(now, g_ExitWnd, FramedDialog(g_ExitWnd)->okButton);
          else keys(now, {key::Enter});
          step = Quitting;
          return;
        case Quitting:
          return;
      }
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(step, Quitting);
    EXPECT_TRUE(stoodStill);
    EXPECT_TRUE(sameBattle);
    EXPECT_GT(standing, atMenu);
    EXPECT_TRUE(fresh);
    EXPECT_TRUE(g_QuitRequested);
    EXPECT_LT(last, 30000u);  // the exit ended the program, not the guard
    EXPECT_TRUE(hp.Messages().empty());
  }
};

TEST_F(MenuRun, EscShowsTheMenuAndResumeNewGameAndExitWorkByKeys) { RoundTrip(false); }
TEST_F(MenuRun, EscShowsTheMenuAndResumeNewGameAndExitWorkByMouse) { RoundTrip(true); }

// The exit button asks first: the field stands while the question is up;
// its no button lets the game go on, and a second time Enter on the yes
// button (focused first) ends the program long before Alt+F4 would.
TEST_F(GameRun, TheExitButtonAsksBeforeQuitting) {
  testsupport::EnterPlayCopy("e2e-exit");
  hp.ClickAt(300, 785, 10);  // exit
  bool asked = false, shownAgain = false;
  int atQuestion = -1, whileAsked = -1, last = -1;
  uint32_t end = 0;
  EXPECT_EQ(Run(60000, [&](uint32_t now) {
              end = now;
              auto* exitWnd = FramedDialog(g_ExitWnd);
              const bool up = g_CurrentScreen == g_ExitWnd && exitWnd->frameState == FrameIdle;
              if (up && !asked) {
                asked = true;
                atQuestion = Battle()->Elapsed();
                // The no button, by a click where it stands.
                auto* no = static_cast<AExitWnd*>(exitWnd)->noButton;
                hp.ClickAt(now + 30, static_cast<int>(no->x) + no->width / 2, static_cast<int>(no->y) + no->height / 2);
              }
              if (asked && !shownAgain && g_CurrentScreen == g_ExitWnd) whileAsked = Battle()->Elapsed();
              if (asked && !shownAgain && g_CurrentScreen == g_ControlCenter && Battle()->Elapsed() > atQuestion + 300) {
                shownAgain = true;
                last = Battle()->Elapsed();
                hp.ClickAt(now + 30, 785, 10);
              }
              if (shownAgain && up) Press(now + 30, key::Enter);
            }),
            0);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(shownAgain);
  EXPECT_EQ(whileAsked, atQuestion);  // the field stood while it was asked
  EXPECT_GT(last, atQuestion);
  EXPECT_LT(end, 10000u);
  EXPECT_TRUE(hp.Messages().empty());
}

// F1 and the help button slide the help in over the game screen, which
// stands still below it; Esc slides it out and the game goes on.
TEST_F(GameRun, F1AndTheHelpButtonShowTheHelp) {
  testsupport::EnterPlayCopy("e2e-help");
  Press(300, key::F1);
  Press(2000, key::Esc);
  hp.ClickAt(3500, 785, 70);  // help
  bool helpByKey = false, helpByButton = false;
  int atHelp = -1, beforeEsc = -1, last = -1;
  EXPECT_EQ(Run(5000, [&](uint32_t now) {
              const bool help = g_CurrentScreen == g_HelpWnd;
              if (help && now < 2000) {
                helpByKey = true;
                if (atHelp < 0) atHelp = Battle()->Elapsed();
                beforeEsc = Battle()->Elapsed();
              }
              if (help && now > 3500) helpByButton = true;
              last = Battle()->Elapsed();
            }),
            0);
  EXPECT_TRUE(helpByKey);
  EXPECT_TRUE(helpByButton);
  EXPECT_EQ(beforeEsc, atHelp);  // the field stands while the help is up
  EXPECT_GT(last, atHelp);
  EXPECT_TRUE(hp.Messages().empty());
}

// Standard levels 1, 2 and 4, each won at its first tick (they have no
// Tower): the game goes 1, 2, 4 and is over, with a time bonus of
// (120000 - 30) div 60 for each level. The statistics come between the
// levels (not after the last) and a key closes them; the next level's
// first step comes after that.
TEST_F(GameRun, TheStandardSetIsPlayedLevelAfterLevel) {
  testsupport::EnterPlayCopy("e2e-flow", {"maps"});
  for (int n : {1, 2, 4}) AddLevel(kStandardSet, n);
  std::vector<std::string> played;
  int count = 0, statistics = 0, steppedUnder = 0;
  bool over = false, wasUp = false;
  const int rc = Run(6000, [&](uint32_t now) {
    count = g_ControlCenter->CountStandardMaps();
    const bool up = g_CurrentScreen == g_StatisticsWnd;
    if (up && !wasUp) ++statistics;
    if (up && Battle() && Battle()->Elapsed() > 0) ++steppedUnder;
    if (up && FramedDialog(g_StatisticsWnd)->frameState == FrameIdle) Press(now + 1, 'A');
    wasUp = up;
    if (g_ControlCenter->stopped) {
      over = true;
    } else if (Battle() && (played.empty() || played.back() != Battle()->LevelPath())) {
      played.push_back(Battle()->LevelPath());
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(played, (std::vector<std::string>{"maps/map001.cfg", "maps/map002.cfg", "maps/map004.cfg"}));
  EXPECT_EQ(statistics, 2);
  EXPECT_EQ(steppedUnder, 0);
  EXPECT_TRUE(over);
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.Score", 0), 3 * 1999);
}

// The set finished, the game-over dialog asks for a name: typed over the
// offered one and recorded, the top ten shows it, and after both close a
// new game starts (and ends the same way: these levels have no Tower); the
// options file written at the end holds the row.
TEST_F(GameRun, AFinishedGameRecordsTheNameAndShowsTheTopTen) {
  testsupport::EnterPlayCopy("e2e-game-over", {"maps"});
  for (int n : {1, 2}) AddLevel(kStandardSet, n);
  bool asked = false, shown = false, statsPressed = false;
  int overs = 0, stats = 0;
  OEngine* last = nullptr;
  std::string topRow;
  EXPECT_EQ(Run(12000, [&](uint32_t now) {
              // The statistics of level 1 go by a key, in every game.
              if (g_CurrentScreen != g_StatisticsWnd) statsPressed = false;
              if (!statsPressed && Idle(g_StatisticsWnd)) {
                statsPressed = true;
                ++stats;
                Press(now + 30, key::Space);
              }
              auto* over = static_cast<AGameOverWnd*>(g_GameOverWnd);
              if (!asked && Idle(over) && over->nameEdit) {
                asked = true;
                Press(now + 30, key::End);
                for (int i = 0; i < 9; ++i) hp.CharAt(now + 40 + i, 8);  // Backspace over "Anonymous"
                for (char c : std::string("Eve")) hp.CharAt(now + 100, c);
                Press(now + 200, key::Enter);
              }
              auto* top = static_cast<ATop10Wnd*>(g_Top10Wnd);
              if (Idle(top) && !shown) {
                shown = true;
                topRow = top->nameTexts[0]->lines.empty() ? "" : top->nameTexts[0]->lines[0].words[0].text;
                Press(now + 30, key::Enter);
              }
              // Shown anew, not come back to from the top ten (it closes then).
              overs += g_CurrentScreen == over && last != over && over->frameState == FrameOpening;
              last = g_CurrentScreen;
            }),
            0);
  EXPECT_EQ(stats, 2);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(shown);
  EXPECT_EQ(topRow, "Eve");
  EXPECT_EQ(overs, 2);
  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetString("Game.Options.PlayerName", ""), "Eve");
  const std::string table = saved.GetString("Game.Scores.Table", "");
  EXPECT_NE(table.find("\tEve\t0\t3998\n"), std::string::npos) << table;
}

// Once closing is held back (as after the advertisement screen went back
// to the menu), Alt+F4 and the desktop's close button both show the
// advertisement screen with its quit button only; the quit ends the
// program with 0 at the next tick.
class CloseRequest : public GameRun, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseRequest, ShowsTheAdvertisementWhoseQuitEndsTheProgram) {
  const bool desktop = GetParam();
  testsupport::EnterPlayCopy(desktop ? "e2e-close-desktop" : "e2e-close-alt-f4");
  if (desktop) {
    plat::Event close;
    close.type = plat::EventType::CloseRequest;
    hp.At(400, close);
  } else {
    hp.KeyDownAt(400, key::Alt);
    hp.KeyDownAt(400, key::F4);
    hp.KeyUpAt(410, key::F4);
    hp.KeyUpAt(410, key::Alt);
  }
  hp.QuitAt(5000, 99);  // a guard: the quit did not end it
  bool held = false, quitOnly = false;
  EXPECT_EQ(Run(60000, [&](uint32_t now) {
              if (now >= 300 && !held) {
                held = true;
                g_MainWindow.closeAllowed = false;
              }
              auto* ad = static_cast<AReklamaWnd*>(g_ReklamaWnd);
              if (now > 600 && g_CurrentScreen == ad && !quitOnly) {
                quitOnly = ad->quitButton->visible && !ad->closeButton->visible;
                const int qx = ad->x + static_cast<int>(ad->quitButton->x) + ad->quitButton->width / 2;
                const int qy = ad->y + static_cast<int>(ad->quitButton->y) + ad->quitButton->height / 2;
                hp.ClickAt(now + 100, qx, qy);
              }
            }),
            0);
  EXPECT_TRUE(quitOnly);
  EXPECT_TRUE(g_QuitRequested);
}

INSTANTIATE_TEST_SUITE_P(AltF4AndTheDesktop, CloseRequest, ::testing::Bool());

// Another window in front pauses the game at the next tick; the overlays
// blink every 600 ms and nothing moves until a key ends the pause.
TEST_F(GameRun, PausesBehindAnotherWindowAndBlinks) {
  testsupport::EnterPlayCopy("e2e-pause");
  plat::Event away;
  away.type = plat::EventType::Activate;
  away.active = false;
  hp.At(200, away);
  plat::Event back = away;
  back.active = true;
  hp.At(2000, back);
  Press(2300, 'A');
  const int kX = 776, kY = 100, kW = 24, kH = 160;
  golden::Image before;
  std::vector<std::pair<uint32_t, bool>> shown;  // (time, overlays on the screen)
  std::vector<std::pair<uint32_t, int>> elapsed;  // (time, level time)
  bool pausedAfterBack = false;
  const int rc = Run(2700, [&](uint32_t now) {
    if (now <= 180) before = Shot(kX, kY, kW, kH);
    if (g_ControlCenter->Paused && now < 2000) {
      const golden::Image overlays = Shot(kX, kY, kW, kH);
      EXPECT_EQ(overlays == before, !g_ControlCenter->pauseClip->visible) << now;
      shown.push_back({now, overlays != before});
      if (shown.size() == 1) {
        EXPECT_TRUE(golden::MatchesGolden(overlays, "app/pause_overlays"));
      }
    }
    if (now > 2100 && now < 2300) pausedAfterBack = g_ControlCenter->Paused;
    if (Battle()) elapsed.push_back({now, Battle()->Elapsed()});
  });
  EXPECT_EQ(rc, 0);
  ASSERT_GT(shown.size(), 40u);
  // The tick after the window went behind draws the overlays; they go after
  // more than 600 ms and come back 600 ms later.
  uint32_t firstHidden = 0, shownAgain = 0;
  for (auto [t, on] : shown) {
    if (!on && !firstHidden) firstHidden = t;
    if (on && firstHidden && !shownAgain) shownAgain = t;
  }
  EXPECT_TRUE(shown.front().second);
  EXPECT_EQ(shown.front().first, 240u);  // paused and drawn in the tick at 210
  EXPECT_EQ(firstHidden - shown.front().first, 630u);
  EXPECT_EQ(shownAgain - firstHidden, 630u);
  EXPECT_TRUE(pausedAfterBack);  // coming back does not end the pause
  auto levelTimeAt = [&](uint32_t t) {
    int at = -1;
    for (auto [when, ms] : elapsed)
      if (when <= t) at = ms;
    return at;
  };
  EXPECT_EQ(levelTimeAt(240), levelTimeAt(2300));  // the level stood still
  EXPECT_EQ(levelTimeAt(2640), levelTimeAt(2300) + 30 * 11);  // and goes on after the key at 2300
}

// A press in the top strip up to (600, 10) drags the window by the cursor's
// way; one at (601, 10) or (600, 11) does not.
TEST_F(GameRun, TheWindowIsDraggedByItsTopStrip) {
  testsupport::EnterPlayCopy("e2e-drag");
  OConfig options;
  options.SetInt("Game.Options.WindowMode", 0);
  WriteOptions(options);
  auto drag = [&](uint32_t at, int x, int y) {
    plat::Event e;
    e.x = x;
    e.y = y;
    e.type = plat::EventType::LButtonDown;
    hp.At(at, e);
    e.type = plat::EventType::MouseMove;
    e.x += 50;
    e.y += 20;
    hp.At(at + 1, e);
    e.type = plat::EventType::LButtonUp;
    hp.At(at + 31, e);  // after one tick
  };
  drag(301, 601, 10);
  drag(401, 600, 11);
  drag(501, 600, 10);
  std::vector<std::pair<uint32_t, int>> xs;
  int startX = 0, startY = 0;
  const int rc = Run(700, [&](uint32_t now) {
    if (now <= 300) {
      startX = hp.WindowX();
      startY = hp.WindowY();
    }
    xs.push_back({now, hp.WindowX()});
  });
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(hp.FullScreen());
  EXPECT_EQ(startX, 240);  // centred on the 1280 x 1024 desktop
  for (auto [t, x] : xs) {
    if (t > 300 && t <= 530) {
      EXPECT_EQ(x, startX) << t;
    }
  }
  EXPECT_EQ(hp.WindowX(), startX + 50);
  EXPECT_EQ(hp.WindowY(), startY + 20);
}

// A file with every option but the score table: the music switch and the
// start levels come from it; sound, score, pause, window mode, name, table
// and both modes fall back (as for a missing file), and are written so.
TEST_F(GameRun, OptionsWithoutTheScoreTableFallBack) {
  testsupport::EnterPlayCopy("e2e-fallback");
  OConfig options;
  options.SetInt("Game.Options.Sound", 0);
  options.SetInt("Game.Options.Music", 1);
  options.SetInt("Game.Options.Paused", 1);
  options.SetInt("Game.Options.WindowMode", 0);
  options.SetInt("Game.Options.CustomMode", 1);
  options.SetInt("Game.Options.CustomLevelNum", 4);
  options.SetInt("Game.Options.StandardLevelNum", 2);
  options.SetInt("Game.Options.Score", 1234);
  options.SetString("Game.Options.PlayerName", "Ann");
  WriteOptions(options, false);
  std::string level;
  EXPECT_EQ(Run(300, [&](uint32_t) { level = Battle() ? Battle()->LevelPath() : ""; }), 0);
  EXPECT_EQ(level, "maps/map002.cfg");
  EXPECT_TRUE(hp.FullScreen() || !hp.HasWindow());
  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetInt("Game.Options.Sound", -1), 1);
  EXPECT_EQ(saved.GetInt("Game.Options.Music", -1), 1);
  EXPECT_EQ(saved.GetInt("Game.Options.WindowMode", -1), 1);
  EXPECT_EQ(saved.GetInt("Game.Options.StandardLevelNum", -1), 2);
  EXPECT_EQ(saved.GetInt("Game.Options.CustomLevelNum", -1), 4);
  EXPECT_EQ(saved.GetInt("Game.Options.CustomMode", -1), 0);
  EXPECT_EQ(saved.GetInt("Game.Options.Paused", -1), 0);
  EXPECT_EQ(saved.GetInt("Game.Options.Score", -1), 0);
  EXPECT_EQ(saved.GetString("Game.Options.PlayerName", "?"), "");
  EXPECT_EQ(saved.GetString("Game.Scores.Table", "missing"), "");
}

// A damaged options file is kept as "velmoquin.dat.bad" and the game starts
// on the defaults; F4 to a window is what the next start gets.
TEST_F(GameRun, ADamagedOptionsFileIsKeptAsideAndTheGameStarts) {
  testsupport::EnterPlayCopy("e2e-damaged");
  const std::string garbage = "this is no options file";
  std::ofstream("velmoquin.dat", std::ios::binary) << garbage;
  Press(300, key::F4);
  bool playing = false;
  EXPECT_EQ(Run(500, [&](uint32_t) { playing = g_CurrentScreen == g_ControlCenter && Battle(); }), 0);
  EXPECT_TRUE(playing);
  std::ifstream aside("velmoquin.dat.bad", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), garbage);
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.WindowMode", -1), 0);
}

// Closing during a demo puts back the options from before the demo, then
// saves them.
TEST_F(GameRun, ShutdownEndsADemoAndSavesTheOptionsFromBeforeIt) {
  testsupport::EnterPlayCopy("e2e-demo-end");
  bool begun = false;
  EXPECT_EQ(Run(600, [&](uint32_t now) {
              if (now < 300 || begun) return;
              begun = true;
              g_ControlCenter->Score = 300;
              g_ControlCenter->SnapshotOptions();
              g_ControlCenter->Score = 5;
              g_ControlCenter->demoMode = true;
            }),
            0);
  EXPECT_TRUE(begun);
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.Score", -1), 300);
}

TEST_F(GameRun, TheTankDrivesAndFiresOnLevelOne) {
  testsupport::EnterPlayCopy("e2e-drive");
  LevelOneBot bot;
  int row = 0, col = 0;
  size_t gunShots = 0;
  EXPECT_EQ(Run(6000, [&](uint32_t now) {
              // Until the Tower falls and the level is won.
              if (now < 300 || !Battle() || Battle()->LevelPath() != "maps/map001.cfg") return;
              bot.Keys(hp, *Battle());
              row = Battle()->Player()->row;
              col = Battle()->Player()->col;
              auto* gun = dynamic_cast<headless::FakeBuffer*>(g_Sound->waves.at(SoundGunShot).soundData->buffer.get());
              gunShots = gun ? gun->plays.size() : 0;
            }),
            0);
  EXPECT_EQ(bot.phase, LevelOneBot::Fire);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(col, 2);
  EXPECT_GT(bot.shots, 0);
  EXPECT_GT(gunShots, 0u);  // the gun is heard
}

// A missile of the player's destroys the Tower, the level is won after its
// end delay, and the next level opens with the time bonus and the lives
// carried over.
TEST_F(GameRun, AStandardLevelWonByScriptedInputLeadsToTheNextLevel) {
  testsupport::EnterPlayCopy("e2e-won");
  LevelOneBot bot;
  int levelScore = -1, levelTime = -1, lives = -1;
  std::string next;
  int livesAtStart = -1, total = -1;
  EXPECT_EQ(Run(120000, [&](uint32_t now) {
              BattleField* b = Battle();
              if (now < 300 || !b || !next.empty()) return;
              if (b->LevelPath() == "maps/map001.cfg") {
                bot.Keys(hp, *b);
                levelScore = b->Score();
                levelTime = b->Elapsed() + 30;  // the tick that ends it counts too
                lives = b->Lives();
              } else {
                next = b->LevelPath();
                livesAtStart = b->LivesAtStart();
                total = g_ControlCenter->Score;
                hp.QuitAt(now + 100, 0);
              }
            }),
            0);
  EXPECT_EQ(next, "maps/map002.cfg");
  EXPECT_EQ(levelScore, 30);  // the Tower
  EXPECT_EQ(total, levelScore + ControlCenter::TimeBonus(levelTime));
  EXPECT_EQ(livesAtStart, lives + levelScore / 100);
}

// The game screen plays a shipped demo by itself, with its two overlays
// blinking on the right edge, to the very end its recording had (score,
// robots, Towers), and goes on with another demo level. A key then asks for
// the menu, over which the demo stands still; the options from before the
// demo are in the file after the program has ended.
TEST_F(GameRun, TheGameScreenPlaysAShippedDemo) {
  testsupport::EnterPlayCopy("e2e-demo");
  skipStartMenu = false;
  constexpr uint32_t kKeyAt = 58000;
  Press(kKeyAt, key::Space);
  const int kX = 776, kY = 100, kW = 24, kH = 262;  // both overlays
  bool begun = false, menuUp = false;
  golden::Image shown, hidden;
  std::string first, second;
  int score = -1, robots = -1, towers = -1, tickAtMenu = -1, tickAfter = -1;
  const int rc = Run(60000, [&](uint32_t now) {
    ControlCenter& c = *g_ControlCenter;
    if (!begun) {
      if (now < 300 || g_CurrentScreen != g_MenuWnd) return;
      begun = true;
      // The opening menu goes without its OK, so nothing is saved; the demo
      // starts as the menu's demo button starts it.
      if (g_CurrentScreen == g_MenuWnd) g_MenuWnd->OEngine::Close(DialogCancel);
      g_PendingScreen = nullptr;
      c.Score = 1234;
      c.Sound = true;
      c.BeginDemo(true);
      ASSERT_NE(Battle(), nullptr);
      EXPECT_EQ(Battle()->Demo().Mode(), DemoMode::Playback);
      first = Battle()->LevelPath();
      return;
    }
    if (now < kKeyAt) {
      ASSERT_TRUE(c.demoMode);
      ASSERT_NE(Battle(), nullptr);
      if (Battle()->LevelPath() == first && second.empty()) {
        score = Battle()->Score();
        robots = Battle()->RobotsDestroyed();
        towers = Battle()->TowersDestroyed();
      } else if (second.empty()) {
        second = Battle()->LevelPath();
      }
      // The overlays as the last tick drew them.
      if (shown.pixels.empty() && now > 600 && c.demoClip->visible) shown = Shot(kX, kY, kW, kH);
      if (hidden.pixels.empty() && !c.demoClip->visible) hidden = Shot(kX, kY, kW, kH);
      return;
    }
    if (g_CurrentScreen == g_MenuWnd && !menuUp) {
      menuUp = true;
      tickAtMenu = Battle()->Demo().Tick();
      // As the options dialog could, over the menu.
      c.Sound = false;
      c.Score = 9;
    }
    if (menuUp) tickAfter = Battle()->Demo().Tick();
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(hp.Messages().empty());
  ASSERT_EQ(first.rfind("demo/map", 0), 0u) << first;
  // The recording's own end.
  std::ifstream in(fs::path(VMQ_SOURCE_DIR) / "data/demos" / fs::path(first).filename().replace_extension(".lines"));
  std::map<std::string, int> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    int value = 0;
    if (words >> name >> value) lines[name] = value;
  }
  EXPECT_EQ(score, lines["score"]);
  EXPECT_EQ(robots, lines["robots"]);
  EXPECT_EQ(towers, lines["towers"]);
  EXPECT_EQ(second.rfind("demo/map", 0), 0u) << second;
  EXPECT_TRUE(golden::MatchesGolden(shown, "app/demo_overlays"));
  ASSERT_FALSE(hidden.pixels.empty());
  EXPECT_NE(hidden, shown);
  EXPECT_TRUE(menuUp);
  EXPECT_GT(tickAtMenu, 0);
  EXPECT_EQ(tickAfter, tickAtMenu);  // the demo stands still behind the menu
  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetInt("Game.Options.Score", -1), 1234);
  EXPECT_EQ(saved.GetInt("Game.Options.Sound", -1), 1);
  EXPECT_EQ(saved.GetString("game.clevel", ""), "");  // a demo is never saved as a game
}

// The game screen switched to the editor as the menu's editor button does,
// once, from 300 ms on; true in the tick that does it.
bool EnterEditor(uint32_t now, bool& entered) {
  if (now < 300 || entered) return false;
  entered = true;
  g_ControlCenter->EditMode = true;
  g_NewGameNeeded = true;
  return true;
}

// The editor by mouse: walls dragged along a row, a Base and a Tower put
// down from the palette, the play button; the test play is won by the keys
// of the level-one bot (the same Base and Tower cells), the editor comes
// back on the level, and the custom set holds it as level 1, which then
// plays as a custom game.
TEST_F(GameRun, ALevelBuiltInTheEditorIsTestPlayedWonAndKeptAsCustomLevelOne) {
  testsupport::EnterPlayCopy("e2e-editor", {"custom"});
  auto cell = [](int c, int r) { return std::pair{kEditorViewX + c * 24 + 12, kEditorViewY + r * 24 + 12}; };
  auto palette = [](int index) { return std::pair{652 + index % 4 * 30 + 15, 18 + index / 4 * 30 + 15}; };
  auto mouse = [&](uint32_t at, plat::EventType type, std::pair<int, int> p) {
    plat::Event e;
    e.type = type;
    e.x = p.first;
    e.y = p.second;
    hp.At(at, e);
  };
  auto click = [&](uint32_t at, std::pair<int, int> p) { hp.ClickAt(at, p.first, p.second); };
  click(600, palette(0));  // Wall
  mouse(700, plat::EventType::LButtonDown, cell(3, 9));
  for (int c = 4; c <= 8; ++c) mouse(700 + 30 * c, plat::EventType::MouseMove, cell(c, 9));
  mouse(1000, plat::EventType::LButtonUp, cell(8, 9));
  click(1100, palette(9));  // Base
  click(1200, cell(2, 2));
  click(1300, palette(10));  // Tower
  click(1400, cell(11, 6));

  LevelOneBot bot;
  bool entered = false, played = false, backInEditor = false;
  std::string tested, customGame;
  std::vector<int> walls;
  int count = -1, number = -1, towers = 0;
  const int rc = Run(120000, [&](uint32_t now) {
    ControlCenter& c = *g_ControlCenter;
    if (EnterEditor(now, entered)) return;
    auto* editor = dynamic_cast<EditField*>(c.field);
    if (now > 1550 && now < 1650 && editor && !played) {
      played = true;
      for (int col = 3; col <= 8; ++col) {
        const OMapObject* o = editor->grid[static_cast<size_t>(9 * 16 + col)];
        walls.push_back(o ? o->code : -1);
      }
      const OClipButton* play = editor->playButton;
      click(now + 30, {static_cast<int>(play->x) + play->width / 2, static_cast<int>(play->y) + play->height / 2});
    }
    if (c.testPlay && Battle()) {
      tested = Battle()->LevelPath();
      towers = Battle()->TowersDestroyed();
      bot.Keys(hp, *Battle());
    } else if (!tested.empty() && editor && !backInEditor) {
      backInEditor = true;
      for (int k : battletest::kBattleKeys) hp.SetKeyHeld(k, false);
      count = c.CountCustomMaps();
      number = editor->CurrentLevelNumber();
      c.EditMode = false;
      c.CustomMode = true;
      c.CustomLevelNum = 1;
      g_NewGameNeeded = true;
    } else if (backInEditor && Battle() && customGame.empty()) {
      customGame = Battle()->LevelPath();
      hp.QuitAt(now + 100, 0);
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(walls, (std::vector<int>{-1, Wall, Wall, Wall, Wall, Wall}));  // nothing on the press itself
  EXPECT_EQ(tested, "custom/map001.cfg");
  EXPECT_EQ(bot.phase, LevelOneBot::Fire);
  EXPECT_EQ(towers, 1);  // won, not lost
  EXPECT_TRUE(backInEditor);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(customGame, "custom/map001.cfg");
  EXPECT_EQ(customset::Numbers(), std::vector<int>{1});
  EXPECT_TRUE(hp.Messages().empty());
}

// The editor over a custom folder a player may have swapped things into: a
// named pipe at custom/map002.cfg, a gap at 1 below level 3, a level 4 far
// larger than a level can be, and links planted where a save could put its
// temporary file. Opening walks past the pipe, Next and Last past the
// oversize file, a new level's first save moves level 3 down over the gap
// and past the pipe, leaving the editor (Esc) and quitting save again:
// nothing hangs, the large file is refused by its size, and no save writes
// through a link.
TEST_F(GameRun, TheEditorWalksAndSavesPastPipesLargeFilesAndPlantedLinks) {
  testsupport::EnterPlayCopy("e2e-editor-files", {"custom"});
  gamescreen::AddLevel(kCustomSet, 3, true);
  ASSERT_EQ(mkfifo("custom/map002.cfg", 0600), 0);
  std::ofstream("custom/map004.cfg").put('x');
  fs::resize_file("custom/map004.cfg", 64u << 20);
  std::ofstream("outside1.txt") << "keep 1";
  std::ofstream("outside5.txt") << "keep 5";
  fs::create_symlink(fs::absolute("outside1.txt"), "custom/map001.cfg.tmp");
  fs::create_symlink(fs::absolute("outside5.txt"), "custom/map005.cfg.tmp");

  bool entered = false;
  std::vector<int> opened;  // the level open before each click
  size_t done = 0;          // clicks and keys given
  const int rc = Run(3000, [&](uint32_t now) {
    ControlCenter& c = *g_ControlCenter;
    if (EnterEditor(now, entered)) return;
    auto* editor = dynamic_cast<EditField*>(c.field);
    if (!editor || now < 600 + 300 * done || done > 3) return;
    opened.push_back(editor->CurrentLevelNumber());
    OClipButton* const buttons[] = {editor->nextButton, editor->lastButton, editor->newButton};
    if (done < 3) Click(now, g_ControlCenter, buttons[done]);
    else Press(now, key::Esc);  // saves the new level, then the menu
    ++done;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(opened, (std::vector<int>{3, 3, 3, 0}));
  ASSERT_EQ(hp.Messages().size(), 3u);
  EXPECT_EQ(hp.MessageTitles(), std::vector<std::string>(3, "Velmoquin"));  // the window's title, not empty
  // Next and Last each skip level 4, with one message.
  EXPECT_EQ(hp.Messages()[0],
            "Custom level custom/map004.cfg: cannot read the level file: file too large.\nIt was skipped.");
  EXPECT_EQ(hp.Messages()[1], hp.Messages()[0]);
  EXPECT_EQ(hp.Messages()[2],
            "The custom levels could not all be renumbered:\ncustom/map004.cfg: cannot read the level file: file "
            "too large\nThey stay where they are.");

  auto number = [](int n) {
    OConfig level;
    EXPECT_EQ(customset::Read(customset::PathOf(n), level), "") << n;
    return level.GetInt("editor.num", 0);
  };
  EXPECT_EQ(customset::Numbers(), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(number(1), 1);  // level 3, moved down over the gap
  EXPECT_EQ(number(5), 5);  // the new level, above level 4 that could not move
  EXPECT_TRUE(fs::is_fifo("custom/map002.cfg"));
  EXPECT_EQ(fs::file_size("custom/map004.cfg"), 64u << 20);
  for (int n : {1, 5}) {
    const std::string tmp = customset::PathOf(n) + ".tmp";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(customset::PathOf(n)))) << n;
    EXPECT_TRUE(fs::is_symlink(tmp)) << tmp;
    std::ifstream outside("outside" + std::to_string(n) + ".txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "keep " + std::to_string(n));
  }
  int entries = 0;
  for (const auto& e : fs::directory_iterator("custom")) {
    ++entries;
    EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();  // no temporary left
  }
  EXPECT_EQ(entries, 6);
}

}  // namespace
