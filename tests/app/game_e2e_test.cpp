// The whole program through the headless backend: WinMain on the built data
// set (or on small levels of the test's own), keys and window events in,
// frames and the options file out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/sharedaudio.h"
#include "app/winmain.h"
#include "game/controlcenter.h"
#include "game/customset.h"
#include "game/editfield.h"
#include "platform/headless/headless.h"
#include "tests/game/gamescreen_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/playfolder.h"

namespace fs = std::filesystem;

namespace {

using gamescreen::AddLevel;
using gamescreen::ReadOptions;
using gamescreen::WriteOptions;

class GameRun : public ::testing::Test {
 protected:
  void TearDown() override {
    g_QuitRequested = false;
    g_MusicEnabled = false;
    g_NewGameNeeded = false;
  }
  // Runs the program until Alt+F4 at `quitAt` ms; `each` sees the program
  // before every tick, with the virtual time.
  int Run(uint32_t quitAt, std::function<void(uint32_t)> each = {}) {
    hp.KeyDownAt(quitAt, key::Alt);
    hp.KeyDownAt(quitAt, key::F4);
    hp.onTimeAdvanced = [&](uint32_t now) {
      // As a key pressed on the intro: the game screen from the first tick.
      if (g_IntroWnd && g_CurrentScreen == g_IntroWnd) g_IntroWnd->Close(0);
      if (each && g_ControlCenter) each(now);
    };
    SharedAudio audio(hp);
    return WinMain(hp);
  }
  // What the window shows in a rectangle.
  golden::Image Shot(int x, int y, int w, int h) const {
    golden::Image image(w, h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) image.At(c, r) = hp.Pixel(x + c, y + r);
    return image;
  }
  static BattleField* Battle() { return dynamic_cast<BattleField*>(g_ControlCenter->field); }
  void Press(uint32_t at, int vk) {
    hp.KeyDownAt(at, vk);
    hp.KeyUpAt(at + 10, vk);
  }

  headless::Headless hp;
};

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
    EXPECT_EQ(Battle()->levelPath, "maps/map001.cfg");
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

// The menu and the exit dialog are not built yet: Esc and the exit button
// ask for them, nothing comes, nothing is claimed, and the game plays on.
TEST_F(GameRun, DialogsThatDoNotExistYetAreSkipped) {
  testsupport::EnterPlayCopy("e2e-dialogs");
  Press(300, key::Esc);
  hp.ClickAt(360, 785, 10);  // exit
  int before = -1, after = -1;
  bool pending = false;
  EXPECT_EQ(Run(700, [&](uint32_t now) {
              pending = pending || g_PendingScreen;
              if (now <= 300) before = Battle()->elapsed;
              after = Battle()->elapsed;
            }),
            0);
  EXPECT_FALSE(pending);
  EXPECT_TRUE(hp.Messages().empty());
  EXPECT_GT(after, before + 300);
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
                if (atHelp < 0) atHelp = Battle()->elapsed;
                beforeEsc = Battle()->elapsed;
              }
              if (help && now > 3500) helpByButton = true;
              last = Battle()->elapsed;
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
// (120000 - 30) div 60 for each level.
TEST_F(GameRun, TheStandardSetIsPlayedLevelAfterLevel) {
  testsupport::EnterPlayCopy("e2e-flow", {"maps"});
  for (int n : {1, 2, 4}) AddLevel(kStandardSet, n);
  std::vector<std::string> played;
  int count = 0;
  bool over = false;
  const int rc = Run(900, [&](uint32_t) {
    count = g_ControlCenter->CountStandardMaps();
    if (g_ControlCenter->stopped) {
      over = true;
    } else if (Battle() && (played.empty() || played.back() != Battle()->levelPath)) {
      played.push_back(Battle()->levelPath);
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(played, (std::vector<std::string>{"maps/map001.cfg", "maps/map002.cfg", "maps/map004.cfg"}));
  EXPECT_TRUE(over);
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.Score", 0), 3 * 1999);
}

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
    if (Battle()) elapsed.push_back({now, Battle()->elapsed});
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
  EXPECT_EQ(Run(300, [&](uint32_t) { level = Battle() ? Battle()->levelPath : ""; }), 0);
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

// Level 1 of the built set played by keys: out of the Base down to the
// Tower's row, a turn on the spot to face it, then the gun. The drive and
// the shot work on any build.
struct LevelOneBot {
  enum Phase { Drive, Turn, Fire } phase = Drive;
  int shots = 0;

  // The keys for the next tick.
  void Keys(headless::Headless& hp, BattleField& b) {
    const Robot* p = b.player;
    if (!p) return;
    if (phase == Drive && p->row == 6) phase = Turn;
    if (phase == Turn && p->dir == OMapObject::Right && p->speed == 0) phase = Fire;
    hp.SetKeyHeld(key::Down, phase == Drive);
    hp.SetKeyHeld(key::Ctrl, phase == Turn);
    hp.SetKeyHeld(key::Right, phase == Turn);
    hp.SetKeyHeld(key::Space, phase == Fire);
    for (const OMapObject* o : b.movers) shots += IsMissile(o->code) && o->row == 6;
  }
};

TEST_F(GameRun, TheTankDrivesAndFiresOnLevelOne) {
  testsupport::EnterPlayCopy("e2e-drive");
  LevelOneBot bot;
  int row = 0, col = 0;
  size_t gunShots = 0;
  EXPECT_EQ(Run(6000, [&](uint32_t now) {
              // Until the Tower falls and the level is won.
              if (now < 300 || !Battle() || Battle()->levelPath != "maps/map001.cfg") return;
              bot.Keys(hp, *Battle());
              row = Battle()->player->row;
              col = Battle()->player->col;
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
              if (b->levelPath == "maps/map001.cfg") {
                bot.Keys(hp, *b);
                levelScore = b->score;
                levelTime = b->elapsed + 30;  // the tick that ends it counts too
                lives = b->lives;
              } else {
                next = b->levelPath;
                livesAtStart = b->livesAtStart;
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
    if (now >= 300 && !entered) {  // as the menu's editor button does
      entered = true;
      c.EditMode = true;
      g_NewGameNeeded = true;
      return;
    }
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
      tested = Battle()->levelPath;
      towers = Battle()->towersDestroyed;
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
      customGame = Battle()->levelPath;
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

}  // namespace
