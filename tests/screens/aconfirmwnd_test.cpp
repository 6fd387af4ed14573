// The four confirmations on the data set: their layout and focus order,
// which answer gives which result (and what it sets or saves on the way),
// and how each looks at rest.
#include "screens/aconfirmwnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/oclipbutton.h"
#include "screens/agamewnd.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "tests/screens/screens_fixture.h"
#include "tests/support/golden.h"

namespace {

// The game screen below, counting the saves asked of it.
class SavingBelow : public screens_test::Below {
 public:
  bool SaveGame() override {
    ++saves;
    return true;
  }
  int saves = 0;
};

class ConfirmTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // A game screen below that only counts saves.
    g_CurrentScreen = nullptr;
    delete below;
    saving = new SavingBelow;
    below = saving;
    g_ControlCenter = below;
    below->Activate(&g_CurrentScreen);
    LoadSharedBackgrounds();
    LoadSharedButtons();
    clear = Make<AClearTop10Wnd>(g_ClearTop10Wnd);
    exitWnd = Make<AExitWnd>(g_ExitWnd);
    restart = Make<ARestartWnd>(g_RestartWnd);
    save = Make<ASaveGameWnd>(g_SaveGameWnd);
    g_NewGameNeeded = false;
  }
  void TearDown() override {
    g_ClearTop10Wnd = g_ExitWnd = g_RestartWnd = g_SaveGameWnd = nullptr;
    dialogs.clear();
    g_NewGameNeeded = false;
    FreeSharedButtons();
    FreeSharedBackgrounds();
    ScreensTest::TearDown();
  }
  template <class Dialog>
  Dialog* Make(OEngine*& global) {
    auto* d = new Dialog(&g_MainWindow, 0, 0, 800, 600);
    d->Layout();
    d->backgroundColour = 0;
    d->redrawMode = RedrawMode::Dirty;
    global = d;
    dialogs.emplace_back(d);
    return d;
  }
  // Shown over the game screen and slid in.
  void Open(void (*show)(), AConfirmWnd* d) {
    show();
    Tick();
    ASSERT_EQ(g_CurrentScreen, d);
    Tick(20);
    ASSERT_EQ(d->frameState, FrameIdle);
  }
  // Slid out: the result the game screen got, or -1.
  int Result() {
    Tick(20);
    EXPECT_EQ(g_CurrentScreen, below);
    return below->closed.empty() ? -1 : below->closed.back().result;
  }
  void Click(const OClip* c) {
    const int cx = static_cast<int>(c->x) + c->width / 2, cy = static_cast<int>(c->y) + c->height / 2;
    g_MainWindow.OnMouseMove(cx, cy);
    g_MainWindow.OnLButtonDown(cx, cy);
    g_MainWindow.OnLButtonUp(cx, cy);
  }
  void Key(int vk) {
    g_MainWindow.OnKeyDown(vk, 0);
    g_MainWindow.OnKeyUp(vk, 0);
  }

  std::vector<std::unique_ptr<AConfirmWnd>> dialogs;
  SavingBelow* saving = nullptr;
  AClearTop10Wnd* clear = nullptr;
  AExitWnd* exitWnd = nullptr;
  ARestartWnd* restart = nullptr;
  ASaveGameWnd* save = nullptr;
};

// The buttons sit where the layout puts them, under a question at y 100;
// the focus goes yes, no (and skip), and Enter presses the first, yes.
TEST_F(ConfirmTest, LayoutAndFocusOrder) {
  for (AConfirmWnd* d : {static_cast<AConfirmWnd*>(clear), static_cast<AConfirmWnd*>(exitWnd),
                         static_cast<AConfirmWnd*>(restart), static_cast<AConfirmWnd*>(save)}) {
    EXPECT_EQ(d->frameStyle, 0);
    EXPECT_EQ(d->okButton, d->yesButton);
    EXPECT_EQ(d->cancelButton, d->noButton);
    EXPECT_TRUE(d->yesButton->pixelHitTest);
    EXPECT_EQ(d->yesButton->x, 270);
    EXPECT_EQ(d->yesButton->y, 600 - d->yesButton->height - 320);
    EXPECT_EQ(d->noButton->x, 800 - d->noButton->width - 290);
    EXPECT_EQ(d->noButton->y, 600 - d->noButton->height - 320);
    ASSERT_NE(d->titleClip, nullptr);
    EXPECT_EQ(d->titleClip->y, 100);
    EXPECT_EQ(d->titleClip->depth, -100);
    const int centred = (800 - d->titleClip->width) / 2;
    EXPECT_EQ(d->titleClip->x, d == save ? centred - 10 : centred);
    ASSERT_GE(d->controls.size(), 2u);
    EXPECT_EQ(d->controls[0], d->yesButton);
    EXPECT_EQ(d->controls[1], d->noButton);
  }
  ASSERT_EQ(save->controls.size(), 3u);
  EXPECT_EQ(save->controls[2], save->skipButton);
  const int yesRight = static_cast<int>(save->yesButton->x) + save->yesButton->width;
  const int gap = static_cast<int>(save->noButton->x) - yesRight;
  EXPECT_EQ(save->skipButton->x, yesRight + (gap - save->skipButton->width) / 2);
  EXPECT_EQ(save->skipButton->y, save->noButton->y);

  // Down walks yes, no, skip and back to yes.
  Open(ShowSaveGameWnd, save);
  EXPECT_EQ(save->FocusedControl(), save->yesButton);
  for (OClipButton* next : {save->noButton, save->skipButton, save->yesButton}) {
    Key(key::Down);
    EXPECT_EQ(save->FocusedControl(), next);
  }
  Key(key::Up);
  EXPECT_EQ(save->FocusedControl(), save->skipButton);
}

// Which way of answering gives which result, and what it sets on the way.
TEST_F(ConfirmTest, ResultsOfEveryAnswer) {
  enum Way { Yes, No, Esc, Enter, EnterOnNo, Skip };
  struct Case {
    const char* name;
    void (*show)();
    std::function<AConfirmWnd*()> dialog;
    Way way;
    int result;
    int newGame;  // g_NewGameNeeded after it, which starts set; -1: not touched
    int saves;
  };
  auto C = [this] { return clear; };
  auto X = [this] { return exitWnd; };
  auto R = [this] { return restart; };
  auto S = [this] { return save; };
  const Case cases[] = {
      {"clear yes", ShowClearTop10Wnd, C, Yes, DialogOk, -1, 0},
      {"clear no", ShowClearTop10Wnd, C, No, DialogCancel, -1, 0},
      {"clear esc", ShowClearTop10Wnd, C, Esc, DialogCancel, -1, 0},
      {"clear enter", ShowClearTop10Wnd, C, Enter, DialogOk, -1, 0},
      {"exit yes", ShowExitWnd, X, Yes, DialogOk, -1, 0},
      {"exit no", ShowExitWnd, X, No, ExitDeclined, -1, 0},
      {"exit enter on no", ShowExitWnd, X, EnterOnNo, ExitDeclined, -1, 0},
      {"exit esc", ShowExitWnd, X, Esc, DialogCancel, -1, 0},
      {"restart yes", ShowRestartWnd, R, Yes, DialogOk, 1, 0},
      {"restart no", ShowRestartWnd, R, No, DialogCancel, 0, 0},
      {"restart esc", ShowRestartWnd, R, Esc, DialogCancel, 0, 0},
      {"save yes", ShowSaveGameWnd, S, Yes, DialogOk, -1, 1},
      {"save enter", ShowSaveGameWnd, S, Enter, DialogOk, -1, 1},
      {"save no", ShowSaveGameWnd, S, No, DialogCancel, -1, 0},
      {"save esc", ShowSaveGameWnd, S, Esc, DialogCancel, -1, 0},
      {"save skip", ShowSaveGameWnd, S, Skip, DialogOk, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AConfirmWnd* d = c.dialog();
    below->closed.clear();
    saving->saves = 0;
    g_NewGameNeeded = true;
    Open(c.show, d);
    const int slideOuts = Plays(SoundSlideOut);
    switch (c.way) {
      case Yes: Click(d->yesButton); break;
      case No: Click(d->noButton); break;
      case Esc: Key(key::Esc); break;
      case Enter: Key(key::Enter); break;
      case EnterOnNo:
        Key(key::Down);
        Key(key::Enter);
        break;
      case Skip: Click(static_cast<ASaveGameWnd*>(d)->skipButton); break;
    }
    EXPECT_EQ(d->frameState, FrameClosing);
    // The exit question's no closes twice, with the slide-out sound twice.
    const bool twice = d == exitWnd && (c.way == No || c.way == EnterOnNo);
    EXPECT_EQ(Plays(SoundSlideOut), slideOuts + (twice ? 2 : 1));
    EXPECT_EQ(saving->saves, c.saves);  // saved before it slides out
    EXPECT_EQ(Result(), c.result);
    ASSERT_EQ(below->closed.size(), 1u);
    EXPECT_EQ(below->closed[0].child, d);
    EXPECT_EQ(g_NewGameNeeded, c.newGame != 0);
    EXPECT_EQ(saving->saves, c.saves);
  }
  EXPECT_FALSE(g_QuitRequested);  // no answer quits by itself
}

// Each question at rest: the frame at the top edge with the question and
// its buttons, yes in its focus look.
TEST_F(ConfirmTest, EachLooksAsItShouldAtRest) {
  struct Case {
    void (*show)();
    AConfirmWnd* dialog;
    const char* golden;
  };
  for (const Case& c : {Case{ShowClearTop10Wnd, clear, "screens/confirm_clear_top10"},
                        Case{ShowExitWnd, exitWnd, "screens/confirm_exit"},
                        Case{ShowRestartWnd, restart, "screens/confirm_restart"},
                        Case{ShowSaveGameWnd, save, "screens/confirm_save_game"}}) {
    SCOPED_TRACE(c.golden);
    g_MainWindow.OnMouseMove(0, 599);  // the cursor away from the buttons
    Open(c.show, c.dialog);
    Tick();
    EXPECT_TRUE(golden::MatchesGolden(screens_test::AtRest(*c.dialog), c.golden));
    Key(key::Esc);
    Result();
  }
}

}  // namespace
