// The statistics between levels on the data set: the figures handed to
// ShowStatisticsWnd and the total score as it stands at the opening, the
// time as minutes and seconds, and every way of closing giving DialogOk.
#include "screens/astatisticswnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/oclipbutton.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "tests/screens/screens_fixture.h"
#include "tests/support/golden.h"
#include "text/ascrolltext.h"

namespace {

class StatisticsTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    LoadSharedBackgrounds();
    LoadSharedButtons();
    statistics = std::make_unique<AStatisticsWnd>(&g_MainWindow, 0, 0, 800, 600);
    statistics->Layout();
    statistics->backgroundColour = 0;
    statistics->redrawMode = RedrawMode::Dirty;
    g_StatisticsWnd = statistics.get();
  }
  void TearDown() override {
    g_StatisticsWnd = nullptr;
    statistics.reset();
    FreeSharedButtons();
    FreeSharedBackgrounds();
    ScreensTest::TearDown();
  }
  // Made pending as the game screen does after a won level, and shown.
  void Show(int ticks = 27) {
    ShowStatisticsWnd(125000, 3, 17, 250, 0);
    Tick();
    ASSERT_EQ(g_CurrentScreen, statistics.get());
    Tick(ticks);
  }
  int Result() {
    Tick(30);
    EXPECT_EQ(g_CurrentScreen, below);
    return below->closed.empty() ? -1 : below->closed.back().result;
  }
  std::unique_ptr<AStatisticsWnd> statistics;
};

TEST(StatisticsTime, MinutesAndSeconds) {
  struct Case {
    int ms;
    const char* shown;
  };
  for (const Case& c : {Case{125000, "02:05"}, Case{3600000, "60:00"}, Case{59999, "00:59"}, Case{0, "00:00"},
                        Case{999, "00:00"}, Case{6000000, "100:00"}})
    EXPECT_EQ(AStatisticsWnd::FormatTime(c.ms), c.shown) << c.ms;
}

// The six rows of labels and values with the total score of the moment it
// opens, the close button focused.
TEST_F(StatisticsTest, ShowsTheFiguresAndTheTotalAtTheOpening) {
  below->Score = 1000;
  ShowStatisticsWnd(125000, 3, 17, 250, 1999);
  EXPECT_EQ(statistics->levelTime, 125000);
  EXPECT_EQ(statistics->towersDestroyed, 3);
  EXPECT_EQ(statistics->robotsKilled, 17);
  EXPECT_EQ(statistics->levelScore, 250);
  EXPECT_EQ(statistics->timeBonus, 1999);
  below->Score = 3249;  // what the game holds when the dialog opens
  Tick(28);
  ASSERT_EQ(statistics->frameState, FrameIdle);
  EXPECT_EQ(statistics->FocusedControl(), statistics->closeButton);
  EXPECT_EQ(statistics->closeButton->y, 600 - statistics->closeButton->height - 100);
  EXPECT_EQ(statistics->titleClip->y, 10);
  EXPECT_TRUE(golden::MatchesGolden(screens_test::AtRest(*statistics), "screens/statistics"));
}

// Activated again while it is up, the dialog keeps the figures of its
// opening and does not slide in again.
TEST_F(StatisticsTest, ActivatedAgainWhileUpItKeepsItsFigures) {
  auto shown = [](const AScrollText* view) {
    std::string text;
    for (const AScrollString& line : view->lines)
      for (const AScrollWord& word : line.words) text += word.text + " ";
    return text;
  };
  below->Score = 1000;
  Show();
  ASSERT_EQ(statistics->frameState, FrameIdle);
  const std::string total = shown(statistics->totalScoreValue), time = shown(statistics->timeValue);
  ASSERT_NE(total.find("1000"), std::string::npos);
  below->Score = 5000;
  statistics->levelTime = 0;
  statistics->Activate(&g_CurrentScreen);
  EXPECT_EQ(statistics->frameState, FrameIdle);
  EXPECT_EQ(shown(statistics->totalScoreValue), total);
  EXPECT_EQ(shown(statistics->timeValue), time);
  EXPECT_EQ(g_CurrentScreen, statistics.get());
}

// Any key (Esc and Enter too), either mouse button, by the close button or
// anywhere: the game screen gets DialogOk every time.
TEST_F(StatisticsTest, EveryWayOfClosingGivesOk) {
  enum Way { KeyA, Esc, Enter, Left, Right, CloseButton };
  for (Way way : {KeyA, Esc, Enter, Left, Right, CloseButton}) {
    SCOPED_TRACE(way);
    below->closed.clear();
    Show();
    ASSERT_EQ(statistics->frameState, FrameIdle);
    const OClipButton* b = statistics->closeButton;
    const int bx = static_cast<int>(b->x) + b->width / 2, by = static_cast<int>(b->y) + b->height / 2;
    switch (way) {
      case KeyA: g_MainWindow.OnKeyDown('A', 0); break;
      case Esc: g_MainWindow.OnKeyDown(key::Esc, 0); break;
      case Enter: g_MainWindow.OnKeyDown(key::Enter, 0); break;
      case Left:
        g_MainWindow.OnLButtonDown(20, 20);
        g_MainWindow.OnLButtonUp(20, 20);
        break;
      case Right:
        g_MainWindow.OnRButtonDown(20, 20);
        g_MainWindow.OnRButtonUp(20, 20);
        break;
      case CloseButton:
        g_MainWindow.OnLButtonDown(bx, by);
        g_MainWindow.OnLButtonUp(bx, by);
        break;
    }
    EXPECT_EQ(statistics->frameState, FrameClosing);
    EXPECT_EQ(Result(), DialogOk);
    EXPECT_EQ(below->closed.size(), 1u);
  }
}

// A click while the frame still slides in starts the closing slide at once.
TEST_F(StatisticsTest, AClickDuringTheOpeningSlideCloses) {
  Show(5);
  ASSERT_EQ(statistics->frameState, FrameOpening);
  const int slideOuts = Plays(SoundSlideOut);
  g_MainWindow.OnLButtonDown(400, 300);
  EXPECT_EQ(statistics->frameState, FrameClosing);
  EXPECT_EQ(Plays(SoundSlideOut), slideOuts + 1);
  g_MainWindow.OnLButtonUp(400, 300);
  EXPECT_EQ(Result(), DialogOk);
}

// A key while it slides never arrives: only the main window's rule.
TEST_F(StatisticsTest, KeysDuringTheSlideAreLost) {
  Show(5);
  g_MainWindow.OnKeyDown('A', 0);
  EXPECT_EQ(statistics->frameState, FrameOpening);
}

// A key already down when the frame comes to rest repeats its key-down
// without closing; once let go (by a key-up, or seen released at a tick
// when it went up while Alt was held), its next press closes.
TEST_F(StatisticsTest, AKeyHeldWhenItArrivesClosesOnlyWhenPressedAgain) {
  for (bool keyUp : {true, false}) {
    SCOPED_TRACE(keyUp ? "let go with a key-up" : "let go unseen");
    below->closed.clear();
    ShowStatisticsWnd(125000, 3, 17, 250, 0);
    Tick(5);
    hp.SetKeyHeld(key::Up, true);
    Tick(22);
    ASSERT_EQ(statistics->frameState, FrameIdle);
    for (int i = 0; i < 3; ++i) {
      g_MainWindow.OnKeyDown(key::Up, 0);  // the repeats
      Tick();
    }
    EXPECT_EQ(statistics->frameState, FrameIdle);
    hp.SetKeyHeld(key::Up, false);
    if (keyUp) g_MainWindow.OnKeyUp(key::Up, 0);
    else Tick();
    hp.SetKeyHeld(key::Up, true);
    g_MainWindow.OnKeyDown(key::Up, 0);
    hp.SetKeyHeld(key::Up, false);
    EXPECT_EQ(statistics->frameState, FrameClosing);
    EXPECT_EQ(Result(), DialogOk);
  }
}

}  // namespace
