// Keys between screens, through the whole program: what was pressed while a
// dialog or the menu had the input stays there, a key still held when the
// battle comes back drives as ever, and the statistics wait for a press
// made after they have arrived.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "game/battlefield.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "tests/app/e2e_fixture.h"
#include "tests/screens/gamescreen_fixture.h"
#include "tests/support/playfolder.h"

namespace {

using e2e::GameRun;
using gamescreen::AddLevel;

// The battle of level 1 stands (its tank has not moved yet); another screen
// takes the input, arrows are tapped on it, and it gives the input back.
// 300 ms later the tank must stand where it stood, or, with Down held
// throughout, drive down. Down tapped on the intro closes it and must not
// drive the first game's tank either.
enum class Away { Menu, Help, GameOver, MenuWithDownHeld, Intro };

const char* Name(Away away) {
  switch (away) {
    case Away::Menu: return "Menu";
    case Away::Help: return "Help";
    case Away::GameOver: return "GameOver";
    case Away::MenuWithDownHeld: return "MenuWithDownHeld";
    case Away::Intro: return "Intro";
  }
  return "?";
}
void PrintTo(Away away, std::ostream* os) { *os << Name(away); }

class KeysAway : public GameRun, public ::testing::WithParamInterface<Away> {
 protected:
  enum Step { Playing, Opening, Leaving, Back, Done };

  // The screen the case goes to.
  static OEngine* Screen(Away away) {
    switch (away) {
      case Away::Help: return g_HelpWnd;
      case Away::GameOver: return g_GameOverWnd;
      default: return g_MenuWnd;
    }
  }
  // The level ends lost at the next tick, as the battle ends it: the game
  // is over.
  static void LoseTheLevel() {
    auto* lost = new gamescreen::FakeField;
    lost->state = Lost;
    delete g_ControlCenter->field;
    g_ControlCenter->field = lost;
  }
  uint32_t Taps(uint32_t at, std::initializer_list<int> keys) {
    for (int vk : keys) Press(at += 20, vk);
    return at;
  }
};

TEST_P(KeysAway, ArrowsTappedElsewhereDoNotDriveTheTank) {
  const Away away = GetParam();
  testsupport::EnterPlayCopy("e2e-keys-away-" + std::to_string(static_cast<int>(away)));
  Step step = Playing;
  bool menuPressed = false;
  const Robot* tank = nullptr;
  int col = -1, row = -1;
  uint32_t backAt = 0;
  OMapObject::direction dir = OMapObject::None;
  double speed = -1;
  int down = 0;  // how far the tank went down: rows x 1000 + pixels
  bool sideways = false;
  if (away == Away::Intro) {
    skipIntro = false;
    step = Opening;
  }
  const int rc = Run(30000, [&](uint32_t now) {
    switch (step) {
      case Playing:
        if (now < 300 || g_CurrentScreen != g_ControlCenter || !Battle() || !Battle()->Player()) return;
        ASSERT_EQ(Battle()->Player()->dir, OMapObject::None);
        if (away == Away::Help) Press(now + 10, key::F1);
        else if (away == Away::GameOver) LoseTheLevel();
        else Press(now + 10, key::Esc);
        step = Opening;
        return;
      case Opening: {
        if (away == Away::Intro) {
          if (g_CurrentScreen != g_IntroWnd) return;
          Press(now + 10, key::Down);
          step = Leaving;
          return;
        }
        if (!Idle(Screen(away))) return;
        // Net no move of the focus: left and right reach no button.
        uint32_t at = Taps(now, {key::Left, key::Right});
        if (away == Away::MenuWithDownHeld) {
          hp.KeyDownAt(at += 20, key::Down);  // held until the end; the focus goes one down
          at = Taps(at, {key::Up});
        } else {
          at = Taps(at, {key::Down, key::Up});
        }
        if (away == Away::Help || away == Away::GameOver) Taps(at, {key::Esc});
        else Taps(at, {key::Up, key::Up, key::Up, key::Enter});  // round the list to resume
        step = Leaving;
        return;
      }
      case Leaving:
        // The game-over dialog gives way to the menu: its play button.
        if (away == Away::GameOver && !menuPressed && Idle(g_MenuWnd)) {
          menuPressed = true;
          Press(now + 10, key::Enter);
        }
        if (g_CurrentScreen != g_ControlCenter || g_NewGameNeeded || !Battle() || !Battle()->Player()) return;
        tank = Battle()->Player();
        col = tank->col;
        row = tank->row;
        backAt = now;
        step = Back;
        return;
      case Back:
        if (now < backAt + 300) return;
        ASSERT_EQ(Battle()->Player(), tank);
        dir = tank->dir;
        speed = tank->speed;
        sideways = tank->col != col || (tank->offset != 0 && dir != OMapObject::Down);
        down = (tank->row - row) * 1000 + (dir == OMapObject::Down ? static_cast<int>(tank->offset) : 0);
        hp.QuitAt(now + 10, 0);
        step = Done;
        return;
      case Done:
        return;
    }
  });
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(step, Done);
  EXPECT_FALSE(sideways);
  if (away == Away::MenuWithDownHeld) {
    EXPECT_EQ(dir, OMapObject::Down);
    EXPECT_GT(speed, 0);
    EXPECT_GT(down, 0);
  } else {
    EXPECT_EQ(dir, OMapObject::None);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(down, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(OtherScreens, KeysAway,
                         ::testing::Values(Away::Menu, Away::Help, Away::GameOver, Away::MenuWithDownHeld,
                                           Away::Intro),
                         [](const ::testing::TestParamInfo<Away>& info) { return std::string(Name(info.param)); });

}  // namespace

// Up pressed in the battle as level 1 ends, and held: its repeats (a held
// key repeats its key-down as the desktop does) reach the statistics once
// they have slid in, and must not close them. Let go, a press of Space
// after that closes them.
TEST_F(GameRun, AKeyHeldAsTheLevelEndsLeavesTheStatisticsUp) {
  testsupport::EnterPlayCopy("e2e-keys-statistics", {"maps"});
  for (int n : {1, 2}) AddLevel(kStandardSet, n);  // no Tower: won at the first tick
  bool holding = false, pressed = false, closedWhileHeld = false, upWhenPressed = false, quitting = false;
  uint32_t arrivedAt = 0;
  int shown = 0;
  OEngine* last = nullptr;
  const int rc = Run(10000, [&](uint32_t now) {
    auto* statistics = FramedDialog(g_StatisticsWnd);
    if (g_CurrentScreen == g_StatisticsWnd && last != g_StatisticsWnd) ++shown;
    last = g_CurrentScreen;
    if (!holding && !pressed && g_CurrentScreen == g_ControlCenter && Battle()) {
      holding = true;
      hp.KeyDownAt(now, key::Up);
    } else if (holding) {
      hp.KeyDownAt(now + 1, key::Up);  // the repeat
    }
    if (holding && g_CurrentScreen == g_StatisticsWnd && statistics->frameState == FrameClosing)
      closedWhileHeld = true;
    if (!arrivedAt && Idle(g_StatisticsWnd)) arrivedAt = now;
    if (holding && arrivedAt && now >= arrivedAt + 600) {
      holding = false;
      hp.KeyUpAt(now + 1, key::Up);
    }
    if (!holding && arrivedAt && !pressed && now >= arrivedAt + 700) {
      pressed = true;
      upWhenPressed = Idle(g_StatisticsWnd);
      Press(now + 1, key::Space);
    }
    if (pressed && g_ControlCenter->stopped && !quitting) {  // level 2 ended the game
      quitting = true;
      hp.QuitAt(now + 10, 0);
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(shown, 1);
  EXPECT_NE(arrivedAt, 0u);
  EXPECT_FALSE(closedWhileHeld);
  EXPECT_TRUE(upWhenPressed);
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(quitting);  // the press closed them and level 2 was played
}

namespace {

// A key held on after its press closed a screen, repeating as the desktop
// repeats it for 1.5 s: nothing of it reaches the next screen, neither its
// repeats nor its release, and the next screen goes on as if it was not
// held. Return on the intro pressed the menu's Play as soon as the menu had
// slid in, and the game started without the menu ever being seen; Esc on
// the help, back over the battle, opened the menu. A new press is a press.
enum class Closed { IntroByReturn, HelpByEsc };
const char* Name(Closed closed) { return closed == Closed::IntroByReturn ? "ReturnOnTheIntro" : "EscOnTheHelp"; }
void PrintTo(Closed closed, std::ostream* os) { *os << Name(closed); }

class HeldOn : public GameRun, public ::testing::WithParamInterface<Closed> {};

TEST_P(HeldOn, AKeyThatClosedAScreenDoesNothingInTheNextUntilLetGo) {
  const Closed closed = GetParam();
  testsupport::EnterPlayCopy("e2e-held-on-" + std::to_string(static_cast<int>(closed)));
  const bool intro = closed == Closed::IntroByReturn;
  skipIntro = !intro;
  skipStartMenu = !intro;
  const int vk = intro ? key::Enter : key::Esc;
  uint32_t heldAt = 0, settledAt = 0, pressedAt = 0;
  bool helpAsked = false, leftNext = false, standsAfterRelease = false, pressWorked = false;
  constexpr uint32_t kHeld = 1500;
  const int rc = Run(20000, [&](uint32_t now) {
    if (!heldAt) {
      if (!intro && !helpAsked && g_CurrentScreen == g_ControlCenter && Battle() && now >= 300) {
        helpAsked = true;
        Press(now + 10, key::F1);
      }
      if (intro ? g_CurrentScreen != g_IntroWnd || now < 500 : !Idle(g_HelpWnd)) return;
      heldAt = now + 10;
      hp.HoldKeyAt(heldAt, vk, kHeld);
      return;
    }
    const bool atNext = intro ? Idle(g_MenuWnd) : g_CurrentScreen == g_ControlCenter && !g_PendingScreen;
    if (!settledAt && atNext) settledAt = now;
    if (settledAt && !pressedAt && !atNext) leftNext = true;
    if (!pressedAt && now >= heldAt + kHeld + 500) {
      standsAfterRelease = atNext;
      pressedAt = now;
      Press(now + 10, vk);
    }
    if (pressedAt && !pressWorked && now > pressedAt + 10) {
      // The menu's Play starts a game; Esc over the battle opens the menu.
      pressWorked = intro ? g_NewGameNeeded || g_CurrentScreen != g_MenuWnd : g_PendingScreen == g_MenuWnd ||
                                                                                  g_CurrentScreen == g_MenuWnd;
      if (pressWorked) hp.QuitAt(now + 10, 0);
    }
  });
  EXPECT_EQ(rc, 0);
  ASSERT_NE(heldAt, 0u);
  EXPECT_TRUE(standsAfterRelease);
  EXPECT_FALSE(leftNext);
  EXPECT_NE(settledAt, 0u);
  EXPECT_LT(settledAt, heldAt + kHeld);  // a held key does not hold the slide back
  EXPECT_TRUE(pressWorked);
}

INSTANTIATE_TEST_SUITE_P(Screens, HeldOn, ::testing::Values(Closed::IntroByReturn, Closed::HelpByEsc),
                         [](const ::testing::TestParamInfo<Closed>& info) { return std::string(Name(info.param)); });

}  // namespace
