// The window as the whole program drives it through the headless backend:
// what is shown (and when nothing new is), and full screen as the platform
// really gives it, with the options box, F4 and the stored window mode all
// saying what the window is.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/omainwindow.h"
#include "engine/obitmap.h"
#include "engine/oengine.h"
#include "engine/oclipbutton.h"
#include "screens/amenuwnd.h"
#include "screens/aoptionswnd.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/weblinks.h"
#include "store/oconfig.h"
#include "tests/app/e2e_fixture.h"
#include "tests/screens/gamescreen_fixture.h"
#include "tests/support/playfolder.h"

namespace {

using e2e::GameRun;
using gamescreen::ReadOptions;
using gamescreen::WriteOptions;

AMenuWnd* Menu() { return dynamic_cast<AMenuWnd*>(g_MenuWnd); }
AOptionsWnd* Options() { return dynamic_cast<AOptionsWnd*>(g_OptionsWnd); }

// The main menu shows a whole redraw's picture at every tick; while nothing
// on it changes nothing new is shown, and a moved focus is.
TEST_F(GameRun, ASettledMenuShowsNothingNewUntilSomethingChanges) {
  testsupport::EnterPlayCopy("e2e-settled-menu");
  skipStartMenu = false;
  uint32_t settledAt = 0;
  int atRest = -1, beforeKey = -1;
  Run(4000, [&](uint32_t now) {
    if (!settledAt && Idle(g_MenuWnd)) settledAt = now;
    if (!settledAt) return;
    if (atRest < 0 && now >= settledAt + 300) atRest = hp.Presents();
    if (beforeKey < 0 && now >= settledAt + 2300) {
      beforeKey = hp.Presents();
      Press(now, key::Down);
    }
  });
  ASSERT_GE(beforeKey, 0) << "the menu never settled";
  EXPECT_GT(atRest, 0);
  EXPECT_EQ(beforeKey, atRest);  // two seconds of full redraws, all the same
  EXPECT_GT(hp.Presents(), beforeKey);
}

// What the window would show of a screen drawn whole from its clips.
std::string DifferenceFromWholeRedraw(const headless::Headless& hp, const OEngine& s) {
  OBitmap whole(s.width, s.height, nullptr);
  whole.fillColour = s.backgroundColour;
  whole.Fill(nullptr);
  for (const OClip* c : s.clips)
    if (c->visible)
      for (const OBitmap* p : c->layers)
        if (p) whole.Draw(p, PixelPos(c->x, p->offsetX), PixelPos(c->y, p->offsetY), nullptr);
  const golden::Image want = golden::FromBitmap(whole);
  for (int y = 0; y < s.height && s.y + y < hp.FrameHeight(); ++y)
    for (int x = 0; x < s.width && s.x + x < hp.FrameWidth(); ++x)
      if (hp.Pixel(s.x + x, s.y + y) != want.At(x, y))
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(hp.Pixel(s.x + x, s.y + y)) +
               " instead of " + std::to_string(want.At(x, y));
  return "";
}

// The intro and the menu draw at a tick only what changed there; the window
// shows at every tick what a whole redraw would: the intro, the menu's
// slide, hovers, a level step, the custom box, the options dialog over the
// menu and back, and Back into the game.
TEST_F(GameRun, TheIntroAndTheMenuShowAWholeRedrawAtEveryTick) {
  testsupport::EnterPlayCopy("e2e-menu-redraw");
  skipIntro = false;
  skipStartMenu = false;
  enum { Intro, Hovers, Level, Box, AtOptions, Back, Done } step = Intro;
  uint32_t next = 0, quietFrom = 0;
  int hovers = 0, checks = 0;
  std::string difference;
  const OEngine* last = nullptr;
  auto centre = [](const OClip* c, int& x, int& y) {
    x = static_cast<int>(c->x) + c->width / 2;
    y = static_cast<int>(c->y) + c->height / 2;
  };
  Run(20000, [&](uint32_t now) {
    OEngine* s = g_CurrentScreen;
    // The tick before drew it, unless another screen was current then or
    // input has come since (what it changed shows at the coming tick).
    if ((s == g_IntroWnd || s == g_MenuWnd) && s == last && now >= quietFrom && difference.empty()) {
      difference = DifferenceFromWholeRedraw(hp, *s);
      if (!difference.empty()) difference += " at " + std::to_string(now) + " ms";
      ++checks;
    }
    last = s;
    if (now < next) return;
    next = now + 150;
    quietFrom = now + 80;  // past the input below and the tick after it
    AMenuWnd* menu = Menu();
    switch (step) {
      case Intro:
        if (now >= 600 && s == g_IntroWnd) {
          Press(now, key::Enter);
          step = Hovers;
        }
        return;
      case Hovers: {
        if (!Idle(g_MenuWnd)) return;
        const OClip* over[] = {menu->playButton, menu->helpButton, menu->exitButton, menu->webButton};
        int x = 0, y = 0;
        centre(over[hovers % 4], x, y);
        plat::Event move;
        move.type = plat::EventType::MouseMove;
        move.x = x, move.y = y;
        hp.SetCursor(x, y);
        hp.At(now + 10, move);
        if (++hovers == 6) step = Level;
        return;
      }
      case Level:
        Click(now, g_MenuWnd, menu->levelUpButton);
        step = Box;
        return;
      case Box:
        Click(now, g_MenuWnd, menu->customBox);
        step = AtOptions;
        return;
      case AtOptions:
        Click(now, g_MenuWnd, menu->optionsButton);
        step = Back;
        next = now + 1500;  // the options slide in; Esc takes them away
        return;
      case Back:
        if (g_CurrentScreen == g_OptionsWnd && Idle(g_OptionsWnd)) {
          Press(now, key::Esc);
          return;
        }
        if (!Idle(g_MenuWnd)) return;
        Click(now, g_MenuWnd, menu->resumeButton);
        step = Done;
        return;
      case Done:
        return;
    }
  });
  EXPECT_EQ(step, Done);
  EXPECT_GT(checks, 100);
  EXPECT_EQ(difference, "");
  EXPECT_EQ(g_CurrentScreen, g_ControlCenter);
}

// Where the display refuses full screen (an X server without a window
// manager), the first start asks for it and stays a window: the options box
// says so, ticking it and F4 leave the window as it is, and the next start
// is told the same.
TEST_F(GameRun, AFirstStartWhereFullScreenIsRefusedStaysAWindowAndSaysSo) {
  testsupport::EnterPlayCopy("e2e-refused-full-screen");
  hp.SetFullScreenAllowed(false);
  skipStartMenu = false;
  enum { AtMenu, AtOptions, Ticked, Back, Pressed, Done } step = AtMenu;
  std::vector<bool> boxes;  // the box when shown and after the click
  bool windowModeAtMenu = true, windowModeAfterF4 = true;
  uint32_t wait = 0;
  Run(8000, [&](uint32_t now) {
    if (now < wait) return;
    switch (step) {
      case AtMenu:
        if (!Idle(g_MenuWnd)) return;
        windowModeAtMenu = g_ControlCenter->WindowMode;
        Click(now, g_MenuWnd, Menu()->optionsButton);
        step = AtOptions;
        return;
      case AtOptions:
        if (!Idle(g_OptionsWnd)) return;
        boxes.push_back(Options()->fullScreenBox->checked);
        Click(now, g_OptionsWnd, Options()->fullScreenBox);
        wait = now + 100;
        step = Ticked;
        return;
      case Ticked:
        boxes.push_back(Options()->fullScreenBox->checked);
        Click(now, g_OptionsWnd, Options()->okControl);
        step = Back;
        return;
      case Back:
        if (!Idle(g_MenuWnd)) return;
        Press(now, key::F4);
        wait = now + 100;
        step = Pressed;
        return;
      case Pressed:
        windowModeAfterF4 = g_ControlCenter->WindowMode;
        step = Done;
        return;
      case Done:
        return;
    }
  });
  EXPECT_EQ(step, Done);
  EXPECT_FALSE(windowModeAtMenu);
  EXPECT_EQ(boxes, (std::vector<bool>{false, false}));
  EXPECT_FALSE(windowModeAfterF4);
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.WindowMode", -1), 0);
}

// A message box in full screen comes over a window, and full screen comes
// back once it is closed; a web page leaves full screen for the browser.
// Either way the platform, the window's flag (which F4 and the options box
// read) and the stored window mode agree.
TEST_F(GameRun, AMessageBoxOrAWebPageLeavesFullScreenThroughTheWindow) {
  testsupport::EnterPlayCopy("e2e-full-screen-boxes");
  skipStartMenu = false;
  std::vector<bool> fullScreenDuringBoxes;
  hp.onMessage = [&](const std::string&) { fullScreenDuringBoxes.push_back(hp.FullScreen()); };
  enum { AtMenu, AfterBox, AfterPage, Done } step = AtMenu;
  struct Seen {
    bool platform, window, stored;
  };
  std::vector<Seen> seen;
  auto look = [&] { seen.push_back({hp.FullScreen(), g_MainWindow.fullScreen, g_ControlCenter->WindowMode}); };
  uint32_t wait = 0;
  Run(6000, [&](uint32_t now) {
    if (now < wait) return;
    switch (step) {
      case AtMenu:
        if (!Idle(g_MenuWnd)) return;
        look();
        Click(now, g_MenuWnd, Menu()->webButton);  // this build has no addresses: it says so in a box
        wait = now + 100;
        step = AfterBox;
        return;
      case AfterBox:
        look();
        weblinks::Open("https://www.example.org/?r=vmq");
        step = AfterPage;
        return;
      case AfterPage:
        look();
        step = Done;
        return;
      case Done:
        return;
    }
  });
  ASSERT_EQ(step, Done);
  EXPECT_EQ(fullScreenDuringBoxes, std::vector<bool>{false});
  ASSERT_EQ(seen.size(), 3u);
  const bool want[] = {true, true, false};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].platform, want[i]) << i;
    EXPECT_EQ(seen[i].window, want[i]) << i;
    EXPECT_EQ(seen[i].stored, want[i]) << i;
  }
  EXPECT_EQ(hp.OpenedAddresses(), std::vector<std::string>{"https://www.example.org/?r=vmq"});
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.WindowMode", -1), 0);
}

// The game screen's window button leaves full screen only for now: the
// stored window mode keeps full screen for the next start.
TEST_F(GameRun, TheWindowButtonSwitchesOnlyForNow) {
  testsupport::EnterPlayCopy("e2e-window-button");
  bool clicked = false, fullScreenAfter = true, storedAfter = false;
  uint32_t at = 0;
  Run(1500, [&](uint32_t now) {
    if (!clicked && now >= 300) {
      clicked = true;
      at = now;
      hp.ClickAt(now + 10, 785, 50);
    } else if (clicked && now >= at + 200 && now < at + 240) {
      fullScreenAfter = hp.FullScreen() || g_MainWindow.fullScreen;
      storedAfter = g_ControlCenter->WindowMode;
    }
  });
  EXPECT_FALSE(fullScreenAfter);
  EXPECT_TRUE(storedAfter);
  EXPECT_EQ(ReadOptions().GetInt("Game.Options.WindowMode", -1), 1);
}

// F4 one second into the intro, then F4 at the menu. In full screen the
// intro shows what its 400 x 400 window shows, scaled to the screen (it
// was the corner of an 800 x 600 area: the grey of its 600 x 600 screen
// beside a black strip); the game screen then takes the whole 800 x 600.
// The intro's closing resize to 800 x 600 in the middle, asked for while
// full screen was on, is the window that full screen gives back (it came
// back at 400 x 400 and showed only the menu's top-left corner).
TEST_F(GameRun, F4OnTheIntroAndF4AtTheMenuGiveAn800x600Window) {
  testsupport::EnterPlayCopy("e2e-f4-intro");
  skipIntro = false;
  skipStartMenu = false;
  Press(1000, key::F4);
  Press(1500, key::Enter);  // past the intro
  bool fullOnIntro = false, pressed = false;
  int introWidth = 0, introHeight = 0, menuWidth = 0, menuHeight = 0;
  std::string introShown = "not looked at";
  uint32_t pressedAt = 0;
  Run(6000, [&](uint32_t now) {
    if (g_CurrentScreen == g_IntroWnd && now > 1100) {
      fullOnIntro = hp.FullScreen();
      introWidth = hp.FrameWidth();
      introHeight = hp.FrameHeight();
      introShown = DifferenceFromWholeRedraw(hp, *g_IntroWnd);
    }
    if (!pressed && Idle(g_MenuWnd)) {
      pressed = true;
      pressedAt = now;
      menuWidth = hp.FrameWidth();
      menuHeight = hp.FrameHeight();
      Press(now + 10, key::F4);
    }
    if (pressed && now == pressedAt + 300) hp.QuitAt(now, 0);
  });
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(fullOnIntro);
  EXPECT_EQ(introWidth, 400);
  EXPECT_EQ(introHeight, 400);
  EXPECT_EQ(introShown, "");
  EXPECT_EQ(menuWidth, 800);
  EXPECT_EQ(menuHeight, 600);
  EXPECT_FALSE(hp.FullScreen());
  EXPECT_EQ(hp.FrameWidth(), 800);
  EXPECT_EQ(hp.FrameHeight(), 600);
  EXPECT_EQ(hp.WindowX(), 240);  // in the middle of the 1280 x 1024 desktop
  EXPECT_EQ(hp.WindowY(), 212);
}

// The desktop moves the window (the window manager's drag, a key, a snap);
// F4 twice, or F3 and the desktop's restore, leave it where it was put
// instead of where the game last placed it.
enum class BackFrom { FullScreen, Minimised };
const char* Name(BackFrom way) { return way == BackFrom::FullScreen ? "FromF4Twice" : "FromF3AndRestore"; }
void PrintTo(BackFrom way, std::ostream* os) { *os << Name(way); }

class DesktopMove : public GameRun, public ::testing::WithParamInterface<BackFrom> {};

TEST_P(DesktopMove, AWindowMovedByTheDesktopStaysWhereItWasPut) {
  const BackFrom way = GetParam();
  testsupport::EnterPlayCopy("e2e-desktop-move-" + std::to_string(static_cast<int>(way)));
  OConfig options;
  options.SetInt("Game.Options.WindowMode", 0);
  WriteOptions(options);
  uint32_t movedAt = 0;
  bool restored = false, looked = false;
  int x = 0, y = 0;
  Run(2000, [&](uint32_t now) {
    if (!movedAt && now >= 300) {
      movedAt = now;
      hp.MoveWindow(50, 60);
      if (way == BackFrom::FullScreen) {
        Press(now + 30, key::F4);
        Press(now + 200, key::F4);
      } else {
        Press(now + 30, key::F3);
      }
    }
    if (way == BackFrom::Minimised && movedAt && !restored && now >= movedAt + 300) {
      restored = true;
      hp.ShowWindow(plat::ShowMode::Restored);  // the desktop brings it back
    }
    if (movedAt && !looked && now >= movedAt + 600) {
      looked = true;
      x = hp.WindowX();
      y = hp.WindowY();
    }
  });
  ASSERT_TRUE(looked);
  EXPECT_FALSE(hp.FullScreen());
  EXPECT_FALSE(hp.WindowMinimised());
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(hp.FrameWidth(), 800);
}

INSTANTIATE_TEST_SUITE_P(Back, DesktopMove, ::testing::Values(BackFrom::FullScreen, BackFrom::Minimised),
                         [](const ::testing::TestParamInfo<BackFrom>& info) { return std::string(Name(info.param)); });

}  // namespace
