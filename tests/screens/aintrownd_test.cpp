// The intro: its picture and version line, closing by time, key or click,
// the window back at full size around the game screen, and the program's
// end without its picture.
#include "screens/aintrownd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/obitmap.h"
#include "tests/screens/screens_fixture.h"
#include "tests/support/golden.h"

namespace fs = std::filesystem;

namespace {

class IntroTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The game screen waits for the intro to activate it.
    below->Close(0);
    below->activations = 0;
    g_CurrentScreen = nullptr;
  }
  void TearDown() override {
    intro.reset();
    ScreensTest::TearDown();
  }
  // Made and shown as the main window does, in the 400 x 400 window in the
  // middle of the 1280 x 1024 desktop.
  void Show() {
    intro = std::make_unique<AIntroWnd>(&g_MainWindow, 0, 0, 600, 600);
    intro->backgroundColour = 0xC8C8C8;
    intro->Layout();
    g_MainWindow.SetPlacement(440, 312, 400, 400);
    intro->redrawMode = RedrawMode::Full;
    intro->Activate(&g_CurrentScreen);
  }
  void ExpectGameScreenAtFullSize() {
    EXPECT_EQ(g_CurrentScreen, below);
    EXPECT_EQ(below->activations, 1);
    EXPECT_EQ(below->parent, nullptr);  // the intro is not below it
    EXPECT_EQ(hp.WindowX(), 240);
    EXPECT_EQ(hp.WindowY(), 212);
    EXPECT_EQ(hp.FrameWidth(), 800);
    EXPECT_EQ(hp.FrameHeight(), 600);
  }
  std::unique_ptr<AIntroWnd> intro;
};

// With 30 ms ticks the intro is still there after 7000 ms and gives way at
// the tick that brings it past: 7020 ms.
TEST_F(IntroTest, ClosesAtTheFirstTickPastSevenSeconds) {
  Show();
  EXPECT_EQ(hp.FrameWidth(), 400);
  Tick(233);
  EXPECT_EQ(g_CurrentScreen, intro.get());
  EXPECT_EQ(intro->shownTime, 6990u);
  Tick();  // 7020 ms
  EXPECT_EQ(intro->shownTime, 0u);
  ExpectGameScreenAtFullSize();
}

TEST_F(IntroTest, AKeyOrAClickClosesItAtOnceARightClickDoesNot) {
  const char* ways[] = {"key", "space", "click", "right click"};
  for (const std::string way : ways) {
    SCOPED_TRACE(way);
    intro.reset();
    below->activations = 0;
    if (g_CurrentScreen == below) below->Close(0);
    g_CurrentScreen = nullptr;
    Show();
    Tick(10);
    if (way == "key") {
      g_MainWindow.OnKeyDown('A', 0);
    } else if (way == "space") {
      g_MainWindow.OnKeyDown(key::Space, 0);
    } else if (way == "click") {
      g_MainWindow.OnLButtonDown(50, 50);
      g_MainWindow.OnLButtonUp(50, 50);
    } else {
      g_MainWindow.OnRButtonDown(50, 50);
      g_MainWindow.OnRButtonUp(50, 50);
      EXPECT_EQ(g_CurrentScreen, intro.get());
      continue;
    }
    ExpectGameScreenAtFullSize();
  }
}

// The picture with its key colour taken out and the version line on the
// amber strip at its foot, light grey with a black shadow.
TEST_F(IntroTest, ShowsThePictureWithTheVersionLine) {
  Show();
  Tick();
  ASSERT_NE(intro->backBuffer, nullptr);
  const golden::Image screen = golden::FromBitmap(*intro->backBuffer);
  golden::Image strip(400, 40);
  for (int y = 0; y < strip.height; ++y)
    for (int x = 0; x < strip.width; ++x) strip.At(x, y) = screen.At(x, 360 + y);
  EXPECT_TRUE(golden::MatchesGolden(strip, "screens/intro_version"));
  for (uint32_t p : screen.pixels) ASSERT_NE(p, 0x004129u);  // the key colour never shows
  EXPECT_EQ(hp.Pixel(5, 395), 0xE5C60Fu);
  EXPECT_EQ(screen.At(450, 10), 0xC8C8C8u);  // beyond the picture: the background
}

TEST_F(IntroTest, WithoutItsPictureTheProgramEndsWithTheMessage) {
  const fs::path empty = fs::temp_directory_path() / ("vmq-intro-" + std::to_string(getpid()));
  fs::create_directories(empty);
  ASSERT_EQ(chdir(empty.c_str()), 0);
  int code = 0;
  try {
    AIntroWnd screen(&g_MainWindow, 0, 0, 600, 600);
    ADD_FAILURE() << "the intro was made without its picture";
  } catch (const headless::ExitCalled& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 255);
  EXPECT_EQ(hp.Messages(), std::vector<std::string>{"File i1.clp not found!!!"});
  EXPECT_EQ(hp.Presents(), 0);
  fs::remove_all(empty);
}

}  // namespace
