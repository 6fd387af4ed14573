#include "engine/owindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace {

using plat::Event;
using plat::EventType;

// Records every handler call as text.
class RecWindow : public OWindow {
 public:
  std::vector<std::string> log;
  std::vector<int> ticks;
  bool createResult = true;
  bool OnCreate() override { return createResult; }
  void OnDestroy() override { log.push_back("destroy"); }
  void RequestClose() override {
    log.push_back("request-close");
    OWindow::RequestClose();
  }
  void OnTick(int ms) override {
    ticks.push_back(ms);
    tickTimes.push_back(static_cast<int>(GetPlatform()->Milliseconds()));
  }
  void OnMouseMove(int, int) override {
    if (onMouseMove) onMouseMove();
  }
  std::vector<int> tickTimes;
  std::function<void()> onMouseMove;
  void OnPaint() override { log.push_back(inPaint ? "paint" : "paint-outside"); }
  void OnKeyDown(int vk, int m) override { log.push_back("down " + std::to_string(vk) + " " + std::to_string(m)); }
  void OnKeyUp(int vk, int m) override { log.push_back("up " + std::to_string(vk) + " " + std::to_string(m)); }
  void OnChar(int c, int) override { log.push_back("char " + std::to_string(c)); }
  void OnLButtonDown(int x, int y) override { log.push_back("ldown " + std::to_string(x) + "," + std::to_string(y)); }
  void OnLButtonUp(int x, int y) override { log.push_back("lup " + std::to_string(x) + "," + std::to_string(y)); }
  void OnLButtonDblClk(int x, int y) override { log.push_back("ldbl " + std::to_string(x) + "," + std::to_string(y)); }
};

class OWindowTest : public ::testing::Test {
 protected:
  headless::Headless hp;
  RecWindow w;
  void SetUp() override {
    w.SetPlatform(&hp);
    w.SetTickInterval(30);
    ASSERT_TRUE(w.Create("Velmoquin", "OMainWindow", 800, 600, plat::ShowMode::Normal));
  }
  Event Key(EventType t, int vk) {
    Event e;
    e.type = t;
    e.key = vk;
    return e;
  }
  // The window comes back to the front (after a restore): an activation and
  // a size event, then the loop ends.
  void RunReactivation() {
    Event a;
    a.type = EventType::Activate;
    a.active = true;
    hp.At(1, a);
    Event s;
    s.type = EventType::Size;
    hp.At(1, s);
    hp.QuitAt(2);
    w.Run();
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> out;
    for (auto& s : w.log)
      if (s.rfind("down", 0) == 0 || s.rfind("up", 0) == 0 || s.rfind("char", 0) == 0) out.push_back(s);
    return out;
  }
};

TEST_F(OWindowTest, CreateTakesClientSizeAndTitle) {
  EXPECT_EQ(w.width, 800);
  EXPECT_EQ(w.height, 600);
  EXPECT_EQ(w.title, "Velmoquin");
  EXPECT_TRUE(hp.HasWindow());
}

TEST(OWindowCreate, FailedOnCreateCallsOnDestroy) {
  headless::Headless hp;
  RecWindow w;
  w.createResult = false;
  w.SetPlatform(&hp);
  EXPECT_FALSE(w.Create("t", "c", 100, 100, plat::ShowMode::Normal));
  EXPECT_EQ(w.log, std::vector<std::string>{"destroy"});
}

TEST_F(OWindowTest, LateTickPassesWholeElapsedTimeAndRestartsFromThere) {
  // Sixteen moves waiting at once, each taking 5 ms to handle: no tick while
  // they keep the loop busy, then one with all 80 ms, and the next 30 ms
  // after that one.
  for (int i = 0; i < 16; ++i) {
    Event e;
    e.type = EventType::MouseMove;
    hp.At(0, e);
  }
  w.onMouseMove = [&] { hp.Advance(5); };
  hp.QuitAt(140);
  w.Run();
  ASSERT_GE(w.ticks.size(), 2u);
  EXPECT_EQ(w.ticks[0], 80);
  EXPECT_EQ(w.tickTimes[0], 80);
  EXPECT_EQ(w.ticks[1], 30);
  EXPECT_EQ(w.tickTimes[1], 110);
}

TEST_F(OWindowTest, NoTickWhileEventsWait) {
  // Events all due at once at 100 ms: none of them lets a tick in between.
  hp.SetTime(0);
  for (int i = 0; i < 20; ++i) {
    Event e;
    e.type = EventType::MouseMove;
    e.x = i;
    hp.At(100, e);
  }
  hp.QuitAt(100);
  w.Run();
  // Ticks at 30, 60, 90 only; the burst at 100 ends with the quit.
  EXPECT_EQ(w.ticks, (std::vector<int>{30, 30, 30}));
}

TEST_F(OWindowTest, TicksComeAtTheIntervalWithoutSpinning) {
  hp.QuitAt(301);
  w.Run();
  EXPECT_EQ(w.ticks.size(), 10u);
  for (int t : w.ticks) EXPECT_EQ(t, 30);
  // One wait per tick, not one per millisecond.
  EXPECT_LE(hp.Waits(), 12);
}

// A stall (the machine busy, the process stopped for 5 s) makes one long
// tick with the whole time and no burst of ticks to catch up: the next one
// comes an interval after it.
TEST_F(OWindowTest, AStalledLoopGetsOneTickWithTheMeasuredTime) {
  for (uint32_t stall : {45u, 5000u}) {
    SCOPED_TRACE(stall);
    RecWindow win;
    headless::Headless stalled;
    win.SetPlatform(&stalled);
    win.SetTickInterval(30);
    ASSERT_TRUE(win.Create("Velmoquin", "OMainWindow", 800, 600, plat::ShowMode::Normal));
    bool once = false;
    stalled.onTimeAdvanced = [&](uint32_t now) {
      if (now >= 30 && !once) {
        once = true;  // the machine stalls after the first wait
        stalled.Advance(stall);
      }
    };
    stalled.QuitAt(static_cast<uint32_t>(30 + stall + 100));
    win.Run();
    ASSERT_EQ(win.ticks.size(), 4u);
    EXPECT_EQ(win.ticks[0], static_cast<int>(30 + stall));
    EXPECT_EQ(std::vector<int>(win.ticks.begin() + 1, win.ticks.end()), std::vector<int>(3, 30));
  }
}

TEST_F(OWindowTest, ZeroTickIntervalStillWaitsBetweenTicks) {
  w.SetTickInterval(0);
  hp.QuitAt(11);
  w.Run();
  EXPECT_EQ(w.ticks.size(), 10u);
}

TEST_F(OWindowTest, AltF4WithCloseAllowedClosesAtOnce) {
  w.closeAllowed = true;
  hp.KeyDownAt(10, key::Alt);
  hp.KeyDownAt(10, key::F4);
  EXPECT_EQ(w.Run(), 0);
  EXPECT_FALSE(hp.HasWindow());
  EXPECT_EQ(w.log.back(), "destroy");
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "request-close"), 0);
}

TEST_F(OWindowTest, AltF4WithoutCloseAllowedGoesThroughRequestClose) {
  hp.KeyDownAt(10, key::Alt);
  hp.KeyDownAt(10, key::F4);
  EXPECT_EQ(w.Run(), 0);
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "request-close"), 1);
  EXPECT_TRUE(w.closeAllowed);
  EXPECT_FALSE(hp.HasWindow());
}

TEST_F(OWindowTest, DesktopCloseButtonTakesTheAltF4Path) {
  Event e;
  e.type = EventType::CloseRequest;
  hp.At(10, e);
  EXPECT_EQ(w.Run(), 0);
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "request-close"), 1);
}

// A signal or the session's end asks the program to end: the window closes
// through the normal shutdown, even while closing is held back.
TEST_F(OWindowTest, TerminationEndsTheLoopWithoutACloseRequest) {
  Event e;
  e.type = EventType::Terminate;
  hp.At(10, e);
  EXPECT_EQ(w.Run(), 0);
  EXPECT_FALSE(hp.HasWindow());
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "request-close"), 0);
  EXPECT_EQ(w.log.back(), "destroy");
}

TEST_F(OWindowTest, SystemKeysReachNoHandlerButAltItselfDoes) {
  hp.KeyDownAt(1, key::F10);
  hp.KeyUpAt(1, key::F10);
  hp.KeyDownAt(2, key::Alt);
  hp.KeyDownAt(2, 'X');
  hp.KeyUpAt(2, 'X');
  hp.KeyUpAt(2, key::Alt);
  hp.KeyDownAt(3, 'X');
  hp.QuitAt(5);
  w.Run();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"down 18 4", "up 18 0", "down 88 0"}));
}

TEST_F(OWindowTest, HighCharactersArriveSignExtended) {
  hp.CharAt(1, 0xE9);
  hp.CharAt(1, 'a');
  hp.QuitAt(5);
  w.Run();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"char -23", "char 97"}));
}

TEST_F(OWindowTest, ModifiersAreReadWhenTheKeyArrives) {
  hp.KeyDownAt(1, key::Shift);
  hp.KeyDownAt(1, key::Ctrl);
  hp.KeyDownAt(1, 'V');
  hp.QuitAt(5);
  w.Run();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"down 16 1", "down 17 3", "down 86 3"}));
}

TEST_F(OWindowTest, DoubleClickReplacesTheSecondPress) {
  Event e;
  e.x = 5;
  e.y = 6;
  for (EventType t : {EventType::LButtonDown, EventType::LButtonUp, EventType::LButtonDblClk, EventType::LButtonUp}) {
    e.type = t;
    hp.At(1, e);
  }
  hp.QuitAt(5);
  w.Run();
  std::vector<std::string> mouse;
  for (auto& s : w.log)
    if (s[0] == 'l') mouse.push_back(s);
  EXPECT_EQ(mouse, (std::vector<std::string>{"ldown 5,6", "lup 5,6", "ldbl 5,6", "lup 5,6"}));
}

TEST_F(OWindowTest, PaintInsideAndShowOutsidePaint) {
  w.Show();
  hp.QuitAt(1);
  w.Run();
  EXPECT_NE(std::find(w.log.begin(), w.log.end(), "paint"), w.log.end());
  EXPECT_NE(std::find(w.log.begin(), w.log.end(), "paint-outside"), w.log.end());
}

// Full screen shows the window's area: a 400 x 400 window (the intro's)
// gives a 400 x 400 area, scaled to the screen. A placement asked for
// during full screen (the intro's closing resize to 800 x 600 after F4)
// moves nothing then and is the window that full screen gives back; its
// new size is the area at once.
TEST_F(OWindowTest, PlacementWithZeroSizeMovesOnlyAndDuringFullScreenWaitsForItsEnd) {
  w.SetPlacement(10, 20, 400, 400);
  w.SetPlacement(30, 40, 0, 0);
  EXPECT_EQ(hp.WindowX(), 30);
  EXPECT_EQ(hp.WindowY(), 40);
  EXPECT_EQ(hp.FrameWidth(), 400);
  EXPECT_EQ(w.width, 400);
  ASSERT_TRUE(w.EnterFullScreen());
  EXPECT_EQ(hp.FrameWidth(), 400);
  EXPECT_EQ(hp.FrameHeight(), 400);
  w.SetPlacement(50, 60, 800, 600);
  EXPECT_TRUE(hp.FullScreen());
  EXPECT_EQ(hp.FrameWidth(), 800);
  EXPECT_EQ(hp.FrameHeight(), 600);
  w.LeaveFullScreen();
  EXPECT_FALSE(hp.FullScreen());
  EXPECT_EQ(hp.FrameWidth(), 800);
  EXPECT_EQ(hp.FrameHeight(), 600);
  EXPECT_EQ(hp.WindowX(), 50);
  EXPECT_EQ(hp.WindowY(), 60);
}

// Where the desktop moves the window is its place: leaving full screen and
// a restore bring it back there. Full screen moves nothing.
TEST_F(OWindowTest, TheDesktopsMoveIsTheWindowsPlace) {
  hp.MoveWindow(50, 60);
  hp.QuitAt(1);
  w.Run();
  EXPECT_EQ(w.x, 50);
  EXPECT_EQ(w.y, 60);
  ASSERT_TRUE(w.EnterFullScreen());
  hp.MoveWindow(0, 0);  // nothing moves while the window fills the screen
  w.LeaveFullScreen();
  EXPECT_EQ(hp.WindowX(), 50);
  EXPECT_EQ(hp.WindowY(), 60);
}

// In the middle of the screen; on a screen smaller than the window its
// top-left corner stays on it (it was at -80,-60 on 640 x 480).
TEST_F(OWindowTest, PlaceCentredKeepsTheCornerOnTheScreen) {
  struct Case {
    int screenW, screenH, w, h, x, y;
  };
  for (const Case& c : {Case{1280, 1024, 800, 600, 240, 212}, Case{1024, 768, 400, 400, 312, 184},
                        Case{640, 480, 800, 600, 0, 0}, Case{640, 480, 400, 400, 120, 40},
                        Case{1024, 500, 800, 600, 112, 0}, Case{801, 601, 800, 600, 0, 0}}) {
    hp.SetDesktopSize(c.screenW, c.screenH);
    w.PlaceCentred(c.w, c.h);
    EXPECT_EQ(hp.WindowX(), c.x) << c.screenW << "x" << c.screenH;
    EXPECT_EQ(hp.WindowY(), c.y) << c.screenW << "x" << c.screenH;
    EXPECT_EQ(hp.FrameWidth(), c.w);
  }
}

// Both backends put a new window in the middle of the desktop (1280 x 1024
// here); the window reads that back, so leaving full screen and a restore
// put it back there.
TEST_F(OWindowTest, CreateReadsTheRealPlacementBack) {
  EXPECT_EQ(w.x, 240);
  EXPECT_EQ(w.y, 212);
  EXPECT_EQ(hp.WindowX(), 240);
  EXPECT_EQ(hp.WindowY(), 212);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(w.EnterFullScreen());
    ASSERT_TRUE(w.LeaveFullScreen());
  }
  EXPECT_EQ(hp.WindowX(), 240);
  EXPECT_EQ(hp.WindowY(), 212);
  hp.SetWindowPlacement(0, 0, 800, 600);  // the desktop moved it while minimised
  RunReactivation();
  EXPECT_EQ(hp.WindowX(), 240);
  EXPECT_EQ(hp.WindowY(), 212);
}

// Switching the display starts the frame over: the window repaints at once.
TEST_F(OWindowTest, FullScreenSwitchesRepaint) {
  w.log.clear();
  ASSERT_TRUE(w.EnterFullScreen());
  EXPECT_EQ(w.log, std::vector<std::string>{"paint-outside"});
  EXPECT_TRUE(w.EnterFullScreen());  // already on: nothing changes
  w.LeaveFullScreen();
  EXPECT_EQ(w.log, (std::vector<std::string>{"paint-outside", "paint-outside"}));
  hp.SetFullScreenAllowed(false);
  EXPECT_FALSE(w.EnterFullScreen());
  EXPECT_EQ(w.log.size(), 2u);
}

TEST_F(OWindowTest, FullScreenTwiceAndSystemVersionRule) {
  EXPECT_TRUE(w.EnterFullScreen());
  EXPECT_TRUE(w.EnterFullScreen());
  EXPECT_TRUE(w.fullScreen);
  w.LeaveFullScreen();
  hp.SetSystemVersion({4, 0});
  EXPECT_FALSE(w.EnterFullScreen());
  EXPECT_FALSE(w.fullScreen);
  hp.SetSystemVersion({4, 10});
  EXPECT_TRUE(w.EnterFullScreen());
}

TEST_F(OWindowTest, RefusedFullScreenStaysAWindow) {
  hp.SetFullScreenAllowed(false);
  EXPECT_FALSE(w.EnterFullScreen());
  EXPECT_FALSE(w.fullScreen);
  EXPECT_FALSE(hp.FullScreen());
}

TEST(OWindowScreen, TheScreenSizeIsTheDesktopsOr800x600WithoutAPlatform) {
  OWindow w;
  int sw = 0, sh = 0;
  w.GetScreenSize(sw, sh);
  EXPECT_EQ(sw, 800);
  EXPECT_EQ(sh, 600);
  headless::Headless hp;
  hp.SetDesktopSize(1920, 1080);
  w.SetPlatform(&hp);
  w.GetScreenSize(sw, sh);
  EXPECT_EQ(sw, 1920);
  EXPECT_EQ(sh, 1080);
}

TEST_F(OWindowTest, ClipboardCopiesAtMostNCharacters) {
  char buffer[102];
  std::memset(buffer, 'z', sizeof buffer);
  w.GetClipboardText(buffer, 100);
  EXPECT_EQ(buffer[0], 'z');  // no text: untouched
  hp.SetClipboard(std::string(300, 'a'));
  w.GetClipboardText(buffer, 100);
  EXPECT_EQ(std::string(buffer), std::string(100, 'a'));
  EXPECT_EQ(buffer[101], 'z');
}

TEST_F(OWindowTest, BlitPlacesPicturePixelsAtTheOffset) {
  // A 4 x 3 picture, bottom-up rows padded to 12 bytes; pixel (c, r) = r * 16 + c.
  const int W = 4, H = 3, stride = 12;
  std::vector<uint8_t> pixels(stride * (H + 1));
  for (int r = 0; r < H; ++r)
    for (int c = 0; c < W; ++c) {
      uint8_t* p = &pixels[(H - 1 - r) * stride + c * 3];
      p[0] = static_cast<uint8_t>(r * 16 + c);  // blue
      p[1] = 0;
      p[2] = 0x80;  // red
    }
  plat::PixelView v{pixels.data(), W, H, stride};
  w.Blit(v, 100, 200);
  EXPECT_EQ(hp.Pixel(100, 200), 0x800000u);
  EXPECT_EQ(hp.Pixel(103, 202), 0x800000u | 0x23);
  EXPECT_EQ(hp.Pixel(104, 202), 0xFFFFFFu);  // the window background
  // A rectangle given right to left copies its absolute size from its
  // given left and top: 2 x 1 pixels from (3, 2), of which only (3, 2) lies
  // inside the picture.
  ORect r{3, 2, 1, 1};
  w.Blit(v, 0, 0, &r);
  EXPECT_EQ(hp.Pixel(3, 2), 0x800000u | 0x23);
  EXPECT_EQ(hp.Pixel(4, 2), 0xFFFFFFu);  // the window background
  EXPECT_EQ(hp.Pixel(1, 1), 0xFFFFFFu);
  EXPECT_EQ(hp.Pixel(2, 1), 0xFFFFFFu);
}

TEST_F(OWindowTest, ReactivationRestoresTheStoredPlacement) {
  w.SetPlacement(50, 60, 800, 600);
  hp.SetWindowPlacement(0, 0, 800, 600);  // the desktop moved it
  RunReactivation();
  EXPECT_EQ(hp.WindowX(), 50);
  EXPECT_EQ(hp.WindowY(), 60);
  EXPECT_FALSE(w.reactivated);
}

}  // namespace
