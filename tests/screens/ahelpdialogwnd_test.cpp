// The help dialog on the data set: shown by ShowHelpWnd over the game
// screen, focus on its close button, scrolling 15 pixels a step by arrow
// and a page by Page Down, every showing from the top, closing by button
// or Esc, and a missing help file.
#include "screens/ahelpdialogwnd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/oclipbutton.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "tests/screens/screens_fixture.h"
#include "tests/text/viewhelpers.h"
#include "text/afileview.h"
#include "text/helpview.h"

namespace fs = std::filesystem;

namespace {

class HelpTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    LoadSharedBackgrounds();
    LoadSharedButtons();
  }
  void TearDown() override {
    g_HelpWnd = nullptr;
    help.reset();
    FreeSharedButtons();
    FreeSharedBackgrounds();
    ScreensTest::TearDown();
  }
  void Make() {
    help = std::make_unique<AHelpDialogWnd>(&g_MainWindow, 0, 0, 800, 600, nullptr);
    help->Layout();
    help->redrawMode = RedrawMode::Dirty;
    g_HelpWnd = help.get();
  }
  // Shown over the game screen and slid in.
  void Open() {
    ShowHelpWnd();
    Tick();
    ASSERT_EQ(g_CurrentScreen, help.get());
    Tick(26);
    ASSERT_EQ(help->frameState, FrameIdle);
  }
  // Closed by the given key and slid out: the result the game screen got.
  int CloseBy(int vk) {
    g_MainWindow.OnKeyDown(vk, 0);
    Tick(26);
    EXPECT_EQ(g_CurrentScreen, below);
    return below->closed.empty() ? -1 : below->closed.back().result;
  }
  void Key(int vk) {
    g_MainWindow.OnKeyDown(vk, 0);
    g_MainWindow.OnKeyUp(vk, 0);
  }
  int Scroll() const { return help->helpView->scrollPos; }
  std::unique_ptr<AHelpDialogWnd> help;
};

TEST_F(HelpTest, OpensOnItsCloseButtonAndEveryShowingStartsAtTheTop) {
  Make();
  Open();
  EXPECT_EQ(help->FocusedControl(), help->closeButton);
  EXPECT_EQ(help->closeButton->currentState, 2);  // the focus look, on it alone
  EXPECT_EQ(help->helpView->upArrow->currentState, 0);
  EXPECT_EQ(help->okButton, help->closeButton);
  EXPECT_EQ(help->closeButton->x, (800 - help->closeButton->width) / 2);
  EXPECT_EQ(help->closeButton->y, 600 - help->closeButton->height - 90);
  EXPECT_EQ(help->titleClip->y, 10);
  EXPECT_EQ(Scroll(), 0);
  Key(key::PageDown);
  EXPECT_EQ(Scroll(), help->helpView->view->height);  // one view height
  // The data tool's help-render lays the text out at the same size.
  EXPECT_EQ(help->helpView->view->height, helpview::ViewHeight());
  EXPECT_EQ(help->helpView->view->width, helpview::ViewWidth(helpview::TrackWidth(g_SharedButtons[25]->width)));
  EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
  Open();
  EXPECT_EQ(Scroll(), 0);
  EXPECT_EQ(help->FocusedControl(), help->closeButton);
  EXPECT_EQ(CloseBy(key::Enter), DialogOk);  // the focused close button
}

// Held on the down arrow the text moves 15 pixels a tick; the release is a
// click, which scrolls once more.
TEST_F(HelpTest, TheArrowsScrollFifteenPixelsAStep) {
  Make();
  Open();
  const OClipButton* down = help->helpView->downArrow;
  const int x = static_cast<int>(down->x) + down->width / 2, y = static_cast<int>(down->y) + down->height / 2;
  g_MainWindow.OnMouseMove(x, y);
  g_MainWindow.OnLButtonDown(x, y);
  Tick();
  EXPECT_EQ(Scroll(), 15);
  Tick();
  EXPECT_EQ(Scroll(), 30);
  g_MainWindow.OnLButtonUp(x, y);
  EXPECT_EQ(Scroll(), 45);
  Tick(3);
  EXPECT_EQ(Scroll(), 45);
  // The arrow keys move the focus (up arrow, down arrow, thumb, close
  // button), never the text; Enter on an arrow scrolls one step.
  ASSERT_EQ(help->controls.size(), 4u);
  help->focusedControl = help->IndexOf(help->closeButton);
  Key(key::Down);
  EXPECT_EQ(help->FocusedControl(), help->helpView->upArrow);
  EXPECT_EQ(Scroll(), 45);
  Key(key::Enter);
  EXPECT_EQ(Scroll(), 30);
  Key(key::Down);
  EXPECT_EQ(help->FocusedControl(), help->helpView->downArrow);
  Key(key::Enter);
  EXPECT_EQ(Scroll(), 45);
  Key(key::Up);
  Key(key::Up);
  EXPECT_EQ(help->FocusedControl(), help->closeButton);
}

// Enter or Space on the focused thumb leaves the text where it is, wherever
// the pointer stands (a drag would follow the pointer), and the thumb keeps
// its place; a mouse drag of the thumb still moves the text.
TEST_F(HelpTest, EnterOrSpaceOnTheThumbDoesNotDragIt) {
  Make();
  Open();
  const OClipButton* thumb = help->helpView->thumb;
  for (int vk : {key::Enter, key::Space}) {
    SCOPED_TRACE(vk);
    Key(key::PageDown);
    const int before = Scroll();
    const double thumbY = thumb->y;
    help->focusedControl = help->IndexOf(thumb);
    // Down in the middle of the track, well away from the thumb.
    hp.SetCursor(static_cast<int>(thumb->x) + thumb->width / 2, static_cast<int>(thumb->y) + 200);
    Key(vk);
    Tick(2);
    EXPECT_EQ(Scroll(), before);
    EXPECT_EQ(thumb->y, thumbY);
    EXPECT_FALSE(help->helpView->dragging);
  }
  help->helpView->ScrollTo(0);
  Tick();
  const int x = static_cast<int>(thumb->x) + thumb->width / 2, y = static_cast<int>(thumb->y) + thumb->height / 2;
  const int before = Scroll();
  g_MainWindow.OnMouseMove(x, y);
  g_MainWindow.OnLButtonDown(x, y);
  hp.SetCursor(x, y + 40);
  Tick();
  g_MainWindow.OnLButtonUp(x, y + 40);
  EXPECT_GT(Scroll(), before);
}

// The data set's help text, laid out with every picture it names.
TEST_F(HelpTest, ShowsTheDataSetsHelpText) {
  Make();
  const AScrollText* view = help->helpView->view;
  EXPECT_TRUE(view->pictureProblems.empty()) << view->pictureProblems.front();
  ASSERT_GT(view->lines.size(), 20u);
  EXPECT_EQ(textview::Lines(*view)[0], "VELMOQUIN");
  EXPECT_GT(view->TotalHeight(), 10 * view->height);
}

TEST_F(HelpTest, WithoutTheHelpFileItShowsInvalidFileAndStillOpensAndCloses) {
  const fs::path empty = fs::temp_directory_path() / ("vmq-help-" + std::to_string(getpid()));
  fs::create_directories(empty);
  const fs::path data = fs::current_path();
  ASSERT_EQ(chdir(empty.c_str()), 0);
  Make();
  ASSERT_EQ(chdir(data.c_str()), 0);
  fs::remove_all(empty);
  EXPECT_EQ(textview::Lines(*help->helpView->view), std::vector<std::string>{"Invalid file"});
  Open();
  const int top = Scroll();
  Key(key::PageDown);
  EXPECT_EQ(Scroll(), top);
  EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
}

}  // namespace
