// The application's spine through the headless backend: hand-over of
// pending dialogs, input forwarding, the F keys, quit and close requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "app/omainwindow.h"
#include "app/winmain.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/services.h"
#include "platform/headless/headless.h"
#include "screens/aconfirmwnd.h"
#include "screens/aframedwnd.h"
#include "screens/agameoverwnd.h"
#include "screens/ahelpdialogwnd.h"
#include "screens/aintrownd.h"
#include "screens/amenuwnd.h"
#include "screens/aoptionswnd.h"
#include "screens/areklamawnd.h"
#include "screens/astatisticswnd.h"
#include "screens/atop10wnd.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/show.h"
#include "tests/support/playfolder.h"

namespace {

// The program reads its data from the current folder: the built data set.
void EnterDataFolder() { testsupport::EnterPlayCopy("mainwindow"); }

std::vector<std::string> g_log;
std::vector<int> g_tickMs;

struct Named {
  virtual ~Named() = default;
  std::string name;
};

// A screen that records what reaches it.
template <class Base>
class Recorder : public Base, public Named {
 public:
  Recorder(const std::string& n, int w = 800, int h = 600) : Base(&g_MainWindow, 0, 0, w, h) { name = n; }
  int OnKeyDown(int vk, int) override {
    g_log.push_back(name + " key " + std::to_string(vk));
    return 0;
  }
  OClipControl* OnLButtonDown(int, int) override {
    g_log.push_back(name + " ldown");
    return nullptr;
  }
  OClipControl* OnLButtonUp(int, int) override {
    g_log.push_back(name + " lup");
    return nullptr;
  }
  void OnTick(int ms) override {
    ++ticks;
    lastTick = ms;
    g_tickMs.push_back(ms);
    Base::OnTick(ms);
  }
  void OnChildClosed(OEngine* child, int result) override {
    const auto* named = dynamic_cast<Named*>(child);
    const std::string childName = named ? named->name : child == g_HelpWnd ? "help" : "?";
    g_log.push_back(name + " child-closed " + childName + " " + std::to_string(result));
  }
  int ticks = 0;
  int lastTick = 0;
};

using TestScreen = Recorder<OEngine>;

// A game screen that only records what reaches it: no field, no new game.
class TestGame : public Recorder<ControlCenter> {
 public:
  explicit TestGame(const std::string& n) : Recorder<ControlCenter>(n) { stopped = true; }
  void Activate(OEngine** slot) override { OEngine::Activate(slot); }
};

// Puts a recording game screen in the place of the one the start-up made.
TestGame* ReplaceGameScreen() {
  g_CurrentScreen = nullptr;
  g_PendingScreen = nullptr;  // the menu the game screen asked for
  delete g_ControlCenter;
  auto* game = new TestGame("game");
  g_ControlCenter = game;
  game->Activate(&g_CurrentScreen);
  g_MainWindow.LeaveFullScreen();
  return game;
}

// A dialog shown at once whose slide out takes two ticks.
class TestDialog : public Recorder<AFramedWnd> {
 public:
  using Recorder<AFramedWnd>::Recorder;
  void Activate(OEngine** slot) override { OEngine::Activate(slot); }
  void Hide() override {
    g_log.push_back(name + " hide");
    frameState = FrameHiding;
    slideTicks = 2;
  }
  void OnTick(int ms) override {
    if (frameState == FrameHiding && --slideTicks == 0) frameState = FrameHidden;
    Recorder<AFramedWnd>::OnTick(ms);
  }
  int slideTicks = 0;
};

class MainWindowTest : public ::testing::Test {
 protected:
  headless::Headless hp;
  void SetUp() override {
    g_log.clear();
    EnterDataFolder();
    SetHostPlatform(&hp);
    g_MainWindow.SetPlatform(&hp);
    g_MainWindow.SetTickInterval(30);
    ASSERT_TRUE(g_MainWindow.Create("Velmoquin", "OMainWindow", 800, 600, plat::ShowMode::Normal));
    g_IntroWnd->Close(0);  // as after its time: the window is back at 800 x 600
    game = ReplaceGameScreen();
  }
  void TearDown() override {
    g_MainWindow.OnDestroy();
    g_QuitRequested = false;
    g_MusicEnabled = false;
  }
  void Tick() { g_MainWindow.OnTick(30); }
  // Puts a test screen in the place of a screen the window created.
  static void Replace(OEngine*& global, OEngine* screen) {
    delete global;
    global = screen;
  }
  TestGame* game = nullptr;
};

TEST_F(MainWindowTest, PendingDialogOverTheGameScreenOpensInTheSameTick) {
  auto* menu = new TestDialog("menu", 420, 320);
  Replace(g_MenuWnd, menu);
  ShowMenuWnd();
  EXPECT_EQ(g_PendingScreen, menu);
  EXPECT_EQ(menu->x, 190);
  EXPECT_EQ(menu->y, 140);
  Tick();
  EXPECT_EQ(g_CurrentScreen, menu);
  EXPECT_EQ(menu->parent, game);
  EXPECT_EQ(g_PendingScreen, nullptr);
  EXPECT_EQ(game->ticks, 1);
}

TEST_F(MainWindowTest, PendingDialogWaitsUntilTheCurrentOneHasSlidOut) {
  auto* menu = new TestDialog("menu");
  auto* options = new TestDialog("options");
  Replace(g_MenuWnd, menu);
  Replace(g_OptionsWnd, options);
  menu->Activate(&g_CurrentScreen);
  ShowOptionsWnd();  // asks the menu to slide out at once
  EXPECT_EQ(g_log, std::vector<std::string>{"menu hide"});
  Tick();  // still sliding
  EXPECT_EQ(g_CurrentScreen, menu);
  Tick();  // hidden now: the options take over
  EXPECT_EQ(g_CurrentScreen, options);
  EXPECT_EQ(options->parent, menu);
  EXPECT_EQ(g_PendingScreen, nullptr);
}

TEST_F(MainWindowTest, IdleDialogIsToldToHideByTheTick) {
  auto* menu = new TestDialog("menu");
  auto* help = new TestDialog("help");
  Replace(g_MenuWnd, menu);
  Replace(g_HelpWnd, help);
  menu->Activate(&g_CurrentScreen);
  g_PendingScreen = help;  // pending without a Show function
  Tick();
  EXPECT_EQ(g_log, std::vector<std::string>{"menu hide"});
  Tick();
  Tick();
  EXPECT_EQ(g_CurrentScreen, help);
}

TEST_F(MainWindowTest, LaterShowWinsInOneTick) {
  auto* menu = new TestDialog("menu");
  auto* help = new TestDialog("help");
  Replace(g_MenuWnd, menu);
  Replace(g_HelpWnd, help);
  ShowMenuWnd();
  ShowHelpWnd();
  Tick();
  EXPECT_EQ(g_CurrentScreen, help);
  EXPECT_EQ(menu->backBuffer, nullptr);  // never shown
}

TEST_F(MainWindowTest, IntroAndAdvertisementHoldThePendingDialog) {
  auto* menu = new TestDialog("menu");
  Replace(g_MenuWnd, menu);
  for (int which = 0; which < 2; ++which) {
    auto* screen = new TestScreen(which ? "reklama" : "intro");
    Replace(which ? g_ReklamaWnd : g_IntroWnd, screen);
    screen->Activate(&g_CurrentScreen);
    ShowMenuWnd();  // a plain screen is never told to hide
    Tick();
    EXPECT_EQ(g_CurrentScreen, screen);
    EXPECT_EQ(g_PendingScreen, menu);
    EXPECT_TRUE(g_log.empty());
    screen->Close(0);
    g_PendingScreen = nullptr;
    g_log.clear();
  }
}

TEST_F(MainWindowTest, ReleaseReachesOnlyTheScreenThatGotThePress) {
  auto* menu = new TestDialog("menu");
  Replace(g_MenuWnd, menu);
  g_MainWindow.OnLButtonDown(5, 5);
  menu->Activate(&g_CurrentScreen);
  g_MainWindow.OnLButtonUp(5, 5);  // dropped
  g_MainWindow.OnLButtonDown(6, 6);
  g_MainWindow.OnLButtonUp(6, 6);
  EXPECT_EQ(g_log, (std::vector<std::string>{"game ldown", "menu ldown", "menu lup"}));
}

TEST_F(MainWindowTest, FunctionKeys) {
  g_MainWindow.OnKeyDown(key::F4, 0);
  EXPECT_TRUE(g_MainWindow.fullScreen);
  EXPECT_TRUE(hp.FullScreen());
  g_MainWindow.OnKeyDown(key::F4, 0);
  EXPECT_FALSE(g_MainWindow.fullScreen);
  EXPECT_TRUE(g_log.empty());  // F4 reaches no screen
  g_MainWindow.OnKeyDown(key::F5, 0);
  EXPECT_TRUE(g_MusicEnabled);
  g_MainWindow.OnKeyDown(key::F3, 0);
  EXPECT_TRUE(hp.WindowMinimised());
  EXPECT_EQ(g_log, (std::vector<std::string>{"game key 116", "game key 114"}));
}

TEST_F(MainWindowTest, SlidingDialogGetsNoKeys) {
  auto* menu = new TestDialog("menu");
  Replace(g_MenuWnd, menu);
  menu->Activate(&g_CurrentScreen);
  menu->frameState = FrameOpening;
  g_MainWindow.OnKeyDown('A', 0);
  menu->frameState = FrameIdle;
  g_MainWindow.OnKeyDown('B', 0);
  EXPECT_EQ(g_log, std::vector<std::string>{"menu key 66"});
}

TEST_F(MainWindowTest, QuitRequestWaitsWhileTheAdvertisementIsCurrent) {
  auto* reklama = new TestScreen("reklama");
  Replace(g_ReklamaWnd, reklama);
  reklama->Activate(&g_CurrentScreen);
  g_QuitRequested = true;
  g_MainWindow.closeAllowed = true;
  Tick();
  EXPECT_TRUE(hp.HasWindow());
  EXPECT_EQ(reklama->ticks, 1);
  reklama->Close(0);
  Tick();
  EXPECT_FALSE(hp.HasWindow());
  EXPECT_EQ(game->ticks, 0);  // the closing tick does nothing else
}

TEST_F(MainWindowTest, CloseRequestWithoutPermissionShowsTheAdvertisement) {
  auto* menu = new TestDialog("menu");
  auto* reklama = new TestScreen("reklama");
  Replace(g_MenuWnd, menu);
  Replace(g_ReklamaWnd, reklama);
  menu->Activate(&g_CurrentScreen);
  g_MainWindow.closeAllowed = false;
  g_MainWindow.Close();
  EXPECT_TRUE(hp.HasWindow());
  EXPECT_EQ(g_CurrentScreen, reklama);
  EXPECT_EQ(reklama->parent, game);  // the menu closed at once, without its slide
  EXPECT_EQ(g_log, std::vector<std::string>{"game child-closed menu 0"});
  g_MainWindow.Close();  // over the advertisement nothing happens
  EXPECT_EQ(g_CurrentScreen, reklama);
}

TEST_F(MainWindowTest, NoCurrentScreenIsHarmless) {
  game->Close(0);
  g_CurrentScreen = nullptr;
  Replace(g_MenuWnd, new TestDialog("menu"));
  g_PendingScreen = g_MenuWnd;
  Tick();
  g_MainWindow.OnKeyDown('A', 0);
  g_MainWindow.OnMouseMove(1, 1);
  g_MainWindow.OnLButtonDown(1, 1);
  g_MainWindow.OnLButtonUp(1, 1);
  g_MainWindow.OnChar('a', 0);
  g_MainWindow.OnPaint();
  EXPECT_TRUE(g_log.empty());
}

TEST_F(MainWindowTest, ScreenAlreadyOnTheStackIsNotActivatedAgain) {
  auto* menu = new TestDialog("menu");
  Replace(g_MenuWnd, menu);
  menu->Activate(&g_CurrentScreen);
  game->Activate(&g_CurrentScreen);  // would make a loop
  menu->Activate(&g_CurrentScreen);  // would be its own parent
  EXPECT_EQ(g_CurrentScreen, menu);
  EXPECT_EQ(menu->parent, game);
  EXPECT_EQ(game->parent, nullptr);
}

// A Show function for a dialog that is on the stack already changes nothing:
// the current dialog is not told to hide and nothing becomes pending.
TEST_F(MainWindowTest, ShowingADialogOnTheStackIsRefusedBeforeAnythingHides) {
  auto* menu = new TestDialog("menu", 420, 320);
  auto* options = new TestDialog("options", 420, 320);
  Replace(g_MenuWnd, menu);
  Replace(g_OptionsWnd, options);
  menu->SetArea(190, 140, 420, 320);
  menu->Activate(&g_CurrentScreen);
  options->SetArea(190, 140, 420, 320);
  options->Activate(&g_CurrentScreen);
  OBitmap* buffer = options->backBuffer;
  ShowOptionsWnd();  // the current one
  ShowMenuWnd();     // the one below it
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(g_PendingScreen, nullptr);
  EXPECT_EQ(options->backBuffer, buffer);  // not centred again either
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(g_CurrentScreen, options);
  EXPECT_EQ(options->frameState, FrameIdle);
  g_MainWindow.OnKeyDown('A', 0);
  EXPECT_EQ(g_log, std::vector<std::string>{"options key 65"});
}

template <class Screen>
bool Is(const OEngine* screen) {
  return dynamic_cast<const Screen*>(screen) != nullptr;
}

// The window makes every dialog once, each of its own class at (0, 0),
// 800 x 600 on black with its redraw mode (the menu in full, the others by
// dirty rectangles), and its end deletes every screen.
TEST_F(MainWindowTest, EveryScreenIsMadeOnceAndDeletedAtTheEnd) {
  struct Made {
    const char* name;
    OEngine* const* global;
    bool (*ofItsClass)(const OEngine*);
    RedrawMode mode;
  };
  const Made made[] = {
      {"help", &g_HelpWnd, Is<AHelpDialogWnd>, RedrawMode::Dirty},
      {"game over", &g_GameOverWnd, Is<AGameOverWnd>, RedrawMode::Dirty},
      {"statistics", &g_StatisticsWnd, Is<AStatisticsWnd>, RedrawMode::Dirty},
      {"options", &g_OptionsWnd, Is<AOptionsWnd>, RedrawMode::Dirty},
      {"menu", &g_MenuWnd, Is<AMenuWnd>, RedrawMode::Full},
      {"advertisement", &g_ReklamaWnd, Is<AReklamaWnd>, RedrawMode::Dirty},
      {"top ten", &g_Top10Wnd, Is<ATop10Wnd>, RedrawMode::Dirty},
      {"restart", &g_RestartWnd, Is<ARestartWnd>, RedrawMode::Dirty},
      {"save game", &g_SaveGameWnd, Is<ASaveGameWnd>, RedrawMode::Dirty},
      {"clear top ten", &g_ClearTop10Wnd, Is<AClearTop10Wnd>, RedrawMode::Dirty},
      {"exit", &g_ExitWnd, Is<AExitWnd>, RedrawMode::Dirty},
  };
  std::vector<const OEngine*> seen = {g_IntroWnd, g_ControlCenter};
  EXPECT_TRUE(Is<AIntroWnd>(g_IntroWnd));
  EXPECT_EQ(g_IntroWnd->redrawMode, RedrawMode::Full);
  for (const Made& m : made) {
    const OEngine* screen = *m.global;
    ASSERT_NE(screen, nullptr) << m.name;
    EXPECT_TRUE(m.ofItsClass(screen)) << m.name;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), screen), 0) << m.name;
    seen.push_back(screen);
    EXPECT_EQ(screen->redrawMode, m.mode) << m.name;
    EXPECT_EQ(screen->backgroundColour, 0) << m.name;
    EXPECT_EQ(screen->owner, &g_MainWindow) << m.name;
    if (m.global != &g_ReklamaWnd) {  // it places itself when shown
      EXPECT_EQ(screen->width, 800) << m.name;
      EXPECT_EQ(screen->height, 600) << m.name;
    }
  }
  g_MainWindow.OnDestroy();
  EXPECT_EQ(g_IntroWnd, nullptr);
  EXPECT_EQ(g_ControlCenter, nullptr);
  for (const Made& m : made) EXPECT_EQ(*m.global, nullptr) << m.name;
}

// Each Show function centres its dialog in 800 x 600, or in the window's
// client area for the game-over and statistics dialogs, and makes it
// pending; the advertisement screen comes at once where it is.
TEST_F(MainWindowTest, EachShowFunctionPlacesItsDialog) {
  g_MainWindow.SetPlacement(0, 0, 1000, 700);
  ASSERT_EQ(g_MainWindow.width, 1000);
  struct Shown {
    const char* name;
    void (*show)();
    OEngine** global;
    int x, y;  // (-1, -1): activated at once, not moved
  };
  const Shown cases[] = {
      {"game over", ShowGameOverWnd, &g_GameOverWnd, 300, 200},
      {"statistics", [] { ShowStatisticsWnd(1, 2, 3, 4, 5); }, &g_StatisticsWnd, 300, 200},
      {"help", ShowHelpWnd, &g_HelpWnd, 200, 150},
      {"menu", ShowMenuWnd, &g_MenuWnd, 200, 150},
      {"clear top ten", ShowClearTop10Wnd, &g_ClearTop10Wnd, 200, 150},
      {"top ten", ShowTop10Wnd, &g_Top10Wnd, 200, 150},
      {"exit", ShowExitWnd, &g_ExitWnd, 200, 150},
      {"options", ShowOptionsWnd, &g_OptionsWnd, 200, 150},
      {"restart", ShowRestartWnd, &g_RestartWnd, 200, 150},
      {"save game", ShowSaveGameWnd, &g_SaveGameWnd, 200, 150},
      {"advertisement", ShowReklamaWnd, &g_ReklamaWnd, -1, -1},
  };
  for (const Shown& c : cases) {
    auto* dialog = new TestDialog(c.name, 400, 300);
    Replace(*c.global, dialog);
    dialog->SetArea(7, 9, 400, 300);
    g_PendingScreen = nullptr;
    c.show();
    if (c.x < 0) {
      EXPECT_EQ(g_CurrentScreen, dialog) << c.name;
      EXPECT_EQ(g_PendingScreen, nullptr) << c.name;
      EXPECT_EQ(dialog->x, 7) << c.name;
      EXPECT_EQ(dialog->y, 9) << c.name;
      dialog->OEngine::Close(0);
    } else {
      EXPECT_EQ(g_PendingScreen, dialog) << c.name;
      EXPECT_EQ(dialog->x, c.x) << c.name;
      EXPECT_EQ(dialog->y, c.y) << c.name;
    }
    EXPECT_EQ(g_CurrentScreen, game) << c.name;
  }
  // A pointer that is no dialog's global shows nothing.
  g_PendingScreen = nullptr;
  OEngine* stray = g_MenuWnd;
  ShowDialog(stray);
  EXPECT_EQ(g_PendingScreen, nullptr);
}

// What does not move is drawn once: after a switch to full screen and back
// the whole stack must be on the screen again.
TEST_F(MainWindowTest, F4RepaintsTheScreenStack) {
  game->redrawMode = RedrawMode::Dirty;
  auto* menu = new TestDialog("menu", 200, 100);
  menu->redrawMode = RedrawMode::Dirty;
  Replace(g_MenuWnd, menu);
  auto still = [](int colour) {
    auto* clip = new OClip(nullptr);
    auto* picture = new OBitmap(20, 20, nullptr);
    picture->fillColour = colour;
    picture->Fill(nullptr);
    clip->AddFrame(picture);
    return clip;
  };
  game->AddClip(still(0xFF0000));
  menu->AddClip(still(0x00FF00));
  menu->SetArea(300, 250, 200, 100);
  game->RedrawAll();
  menu->Activate(&g_CurrentScreen);
  Tick();
  ASSERT_EQ(hp.Pixel(5, 5), 0xFF0000u);
  ASSERT_EQ(hp.Pixel(305, 255), 0x00FF00u);
  for (int i = 0; i < 2; ++i) {
    g_MainWindow.OnKeyDown(key::F4, 0);
    EXPECT_EQ(hp.Pixel(5, 5), 0xFF0000u) << i;
    EXPECT_EQ(hp.Pixel(305, 255), 0x00FF00u) << i;
    Tick();
    EXPECT_EQ(hp.Pixel(5, 5), 0xFF0000u) << i;
    EXPECT_EQ(hp.Pixel(305, 255), 0x00FF00u) << i;
  }
}

// The main window starts at 400 x 400 for the intro in the middle of the
// desktop (1280 x 1024 here), goes back to 800 x 600 in the middle when the
// intro closes, and knows where it stands. On a screen smaller than 800 x
// 600 its top-left corner stays on the screen (it stood at -80,-60 on 640 x
// 480, with the menu's title and EXIT and the battle's status row off it).
TEST_F(MainWindowTest, WindowStartsCentredOnTheDesktop) {
  EXPECT_EQ(g_MainWindow.x, 240);  // the intro has closed
  EXPECT_EQ(g_MainWindow.y, 212);
  EXPECT_EQ(hp.WindowX(), 240);
  EXPECT_EQ(hp.WindowY(), 212);
  struct Case {
    int screenW, screenH, introX, introY, x, y;
  };
  for (const Case& c : {Case{1024, 768, 312, 184, 112, 84}, Case{640, 480, 120, 40, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH));
    hp.SetDesktopSize(c.screenW, c.screenH);
    TearDown();
    ASSERT_TRUE(g_MainWindow.Create("Velmoquin", "OMainWindow", 800, 600, plat::ShowMode::Normal));
    EXPECT_EQ(g_CurrentScreen, g_IntroWnd);
    EXPECT_EQ(hp.WindowX(), c.introX);
    EXPECT_EQ(hp.WindowY(), c.introY);
    EXPECT_EQ(hp.FrameWidth(), 400);
    EXPECT_EQ(hp.FrameHeight(), 400);
    g_IntroWnd->Close(0);
    EXPECT_EQ(hp.WindowX(), c.x);
    EXPECT_EQ(hp.WindowY(), c.y);
    EXPECT_EQ(hp.FrameWidth(), 800);
    EXPECT_EQ(hp.FrameHeight(), 600);
  }
}

// The whole program through WinMain: ticks every 30 ms of virtual time, a
// key reaching the current screen, Alt+F4 ending the run.
TEST(WinMainEndToEnd, TicksKeysAndAltF4) {
  headless::Headless hp;
  EnterDataFolder();
  g_log.clear();
  g_tickMs.clear();
  TestGame* screen = nullptr;
  hp.onTimeAdvanced = [&](uint32_t) {
    if (screen) return;
    g_IntroWnd->Close(0);
    screen = ReplaceGameScreen();
  };
  hp.KeyDownAt(100, 'K');
  hp.KeyUpAt(110, 'K');
  hp.KeyDownAt(200, key::Alt);
  hp.KeyDownAt(200, key::F4);
  int rc = WinMain(hp);
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(hp.HasWindow());
  EXPECT_FALSE(hp.ExitWasCalled());
  EXPECT_EQ(g_log, (std::vector<std::string>{"game key 75", "game key 18"}));  // Alt itself is a key
  EXPECT_EQ(g_tickMs, std::vector<int>(6, 30));  // 30, 60, ... 180 ms; Alt+F4 at 200
  EXPECT_EQ(g_CurrentScreen, nullptr);  // every screen deleted at shutdown
  EXPECT_EQ(g_ControlCenter, nullptr);
}

// The real start: the intro in a 400 x 400 window gives way at 7020 ms of
// virtual time to the game screen at 800 x 600; ShowHelpWnd then slides the
// data set's help text in over it, and Esc slides it out again.
TEST(WinMainEndToEnd, IntroGivesWayAt7020MsAndTheHelpShowsOverTheGameScreen) {
  headless::Headless hp;
  EnterDataFolder();
  g_log.clear();
  TestGame* game = nullptr;
  uint32_t lastIntro = 0, firstGame = 0;
  int introWidth = 0, gameWidth = 0, helpGreen = 0;
  bool helpAsked = false, helpIdle = false;
  hp.onTimeAdvanced = [&](uint32_t now) {
    if (!game) {
      delete g_ControlCenter;
      game = new TestGame("game");  // waits for the intro to activate it
      g_ControlCenter = game;
    }
    if (g_CurrentScreen == g_IntroWnd) {
      lastIntro = now;
      introWidth = hp.FrameWidth();
    }
    if (g_CurrentScreen == game && !firstGame) {
      firstGame = now;
      gameWidth = hp.FrameWidth();
    }
    if (now >= 8000 && !helpAsked) {
      helpAsked = true;
      ShowHelpWnd();
    }
    if (now == 9000) {
      auto* help = FramedDialog(g_CurrentScreen);
      helpIdle = help && help == g_HelpWnd && help->frameState == FrameIdle;
      for (int y = 130; y < 450; ++y)
        for (int x = 60; x < 700; ++x) helpGreen += hp.Pixel(x, y) == 0x00FF00u;
    }
  };
  hp.KeyDownAt(9500, key::Esc);
  hp.KeyUpAt(9510, key::Esc);
  hp.KeyDownAt(11000, key::Alt);
  hp.KeyDownAt(11000, key::F4);
  hp.QuitAt(20000);
  EXPECT_EQ(WinMain(hp), 0);
  EXPECT_EQ(lastIntro, 7020u);  // the tick at 7020 closes it
  EXPECT_EQ(firstGame, 7050u);
  EXPECT_EQ(introWidth, 400);
  EXPECT_EQ(gameWidth, 800);
  EXPECT_TRUE(helpIdle);
  EXPECT_GT(helpGreen, 1000);  // the help text's green letters
  EXPECT_EQ(g_log, (std::vector<std::string>{"game child-closed help 1", "game key 18"}));  // Esc went to the help
  EXPECT_EQ(g_HelpWnd, nullptr);  // deleted at shutdown
  EXPECT_EQ(g_IntroWnd, nullptr);
}

// A signal or the session's end while closing is held back (as on the
// advertisement screen) ends the program through the normal shutdown.
TEST(WinMainEndToEnd, TerminationEndsTheProgram) {
  headless::Headless hp;
  EnterDataFolder();
  g_log.clear();
  TestScreen* screen = nullptr;
  hp.onTimeAdvanced = [&](uint32_t) {
    if (!screen) {
      screen = new TestScreen("reklama");
      delete g_ReklamaWnd;  // the one the start-up made
      g_ReklamaWnd = screen;
      screen->Activate(&g_CurrentScreen);
      g_MainWindow.closeAllowed = false;
    }
  };
  plat::Event e;
  e.type = plat::EventType::Terminate;
  hp.At(100, e);
  EXPECT_EQ(WinMain(hp), 0);
  EXPECT_FALSE(hp.HasWindow());
  EXPECT_EQ(g_CurrentScreen, nullptr);  // every screen deleted at shutdown
  EXPECT_EQ(g_ReklamaWnd, nullptr);
}

}  // namespace
