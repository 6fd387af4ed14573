// The framed dialog base: the slides and their states, the result handed
// down, the hand-over to a pending dialog, the focus keys, hover and click
// sounds, and the one coordinate rule for mouse events.
#include "screens/aframedwnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/oclipbutton.h"
#include "engine/oclipedit.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "tests/screens/screens_fixture.h"
#include "tests/support/clipfixture.h"
#include "tests/support/golden.h"

namespace {

using screens_test::ScreensTest;

constexpr int kBackdrop = 0x103010, kFrameColour = 0x4D6B3A, kKey = 0xFF00FF;
constexpr int kNormal = 0x2020A0, kPressed = 0x101050, kHover = 0xA0A0F0;
constexpr int kTitle = 0xE5C60F;

// Stand-ins for the shared backgrounds in flat colours: the backdrop and
// the three frames, each with a keyed window the backdrop shows through.
void MakeBackgrounds() {
  for (int n = 0; n < kSharedBackgroundCount; ++n) {
    int w = 4, h = 4, colour = 0x808080;
    if (n == 21) w = 800, h = 600, colour = kBackdrop;
    if (n == 22) w = 760, h = 520, colour = kFrameColour;
    if (n == 23) w = 760, h = 400, colour = kFrameColour;
    if (n == 24) w = 420, h = 320, colour = kFrameColour;
    OBitmap* picture = fixture::Solid(w, h, colour);
    if (n >= 22 && n <= 24) {
      picture->fillColour = kKey;
      const ORect window{30, 30, w - 30, h - 30};
      picture->Fill(&window);
      picture->SetColourKey(kKey);
    }
    auto* clip = new OClip;
    clip->AddFrame(picture);
    g_SharedBackgrounds.push_back(clip);
  }
}

template <class Control>
Control* Looks(int x, int y, int w, int h, const std::vector<std::vector<int>>& states) {
  auto* c = new Control;
  fixture::AddStates(*c, w, h, states);
  c->x = x;
  c->y = y;
  c->depth = -5;
  return c;
}

OClipButton* Button(int x, int y) { return Looks<OClipButton>(x, y, 120, 30, {{kNormal}, {kPressed}, {kHover}}); }
OClipCheckBox* CheckBox(int x, int y) {
  return Looks<OClipCheckBox>(x, y, 30, 30, {{0x10}, {0x20}, {0x30}, {0x40}, {0x50}, {0x60}});
}
OClipEdit* Edit(int x, int y) { return Looks<OClipEdit>(x, y, 120, 30, {{0x202020}, {0x303030}, {0x404040}}); }

class Dialog : public AFramedWnd {
 public:
  explicit Dialog(int style = 2, int w = 800, int h = 600) : AFramedWnd(&g_MainWindow, 0, 0, w, h) {
    frameStyle = static_cast<uint8_t>(style);
    redrawMode = RedrawMode::Dirty;
  }
  void OnOpened() override { ++opened; }
  void OnOk() override { Close(DialogOk); }
  void OnCancel() override { Close(DialogCancel); }
  template <class Control>
  Control* Add(Control* c) {
    AddControl(c);
    return c;
  }
  int opened = 0;
};

class FramedTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    MakeBackgrounds();
  }
  void TearDown() override {
    dialogs.clear();
    ScreensTest::TearDown();
    for (OClip* c : g_SharedBackgrounds) delete c;
    g_SharedBackgrounds.clear();
    g_MenuWnd = g_OptionsWnd = nullptr;
  }
  // A laid-out dialog, deleted by the fixture.
  Dialog* Make(int style = 2, int w = 800, int h = 600) {
    dialogs.push_back(std::make_unique<Dialog>(style, w, h));
    return dialogs.back().get();
  }
  // Shown over the current screen and slid in (a 520-pixel frame).
  void Open(Dialog* d, int ticks = 26) {
    d->Activate(&g_CurrentScreen);
    Tick(ticks);
    ASSERT_EQ(d->frameState, FrameIdle);
  }
  void Key(int vk) { g_MainWindow.OnKeyDown(vk, 0); }
  std::vector<std::unique_ptr<Dialog>> dialogs;
};

TEST_F(FramedTest, SlidesInAndShowsItsContentsOnceAtArrival) {
  struct Case {
    int style, frameX, startY, restY, ticks;
  } cases[] = {
      {0, 190, -320, 0, 16},  // a confirmation from the top edge
      {1, 20, 600, 200, 20},  // from the bottom edge
      {2, 20, 600, 80, 26},   // a 520-pixel frame: 26 steps of 20 pixels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Dialog* d = Make(c.style);
    OClipButton* ok = d->Add(Button(340, 300));
    d->Layout();
    const int slideIns = Plays(SoundSlideIn);
    d->Activate(&g_CurrentScreen);
    ASSERT_NE(d->frameClip, nullptr);
    ASSERT_NE(d->dimOverlay, nullptr);
    EXPECT_EQ(d->frameClip->x, c.frameX);
    EXPECT_EQ(d->frameClip->y, c.startY);
    EXPECT_EQ(d->frameState, FrameOpening);
    EXPECT_TRUE(d->dimOverlay->visible);
    EXPECT_EQ(d->dimOverlay->depth, 100);
    EXPECT_EQ(d->clips.front(), d->dimOverlay);  // drawn first
    EXPECT_FALSE(ok->visible);
    EXPECT_EQ(Plays(SoundSlideIn), slideIns + 1);
    Tick(c.ticks - 1);
    EXPECT_NEAR(d->frameClip->y, c.restY + (c.style == 0 ? -20 : 20), 1e-6);
    EXPECT_EQ(d->frameState, FrameOpening);
    EXPECT_FALSE(ok->visible);
    EXPECT_EQ(d->opened, 0);
    Tick();
    EXPECT_EQ(d->frameClip->y, c.restY);
    EXPECT_EQ(d->frameState, FrameIdle);
    EXPECT_TRUE(ok->visible);
    EXPECT_TRUE(d->frameClip->visible);
    EXPECT_EQ(d->opened, 1);
    Tick(10);
    EXPECT_EQ(d->opened, 1);
    d->OEngine::Close(0);
  }
}

// The result reaches the screen below once the closing slide has ended; a
// second Close during the slide replaces the result and starts it again.
TEST_F(FramedTest, ClosingHandsTheLastResultDownAfterTheSlide) {
  struct Case {
    const char* how;
    int result;
  } cases[] = {{"Close(1) then Close(3)", 3}, {"Esc", DialogCancel}, {"click on OK", DialogOk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    below->closed.clear();
    Dialog* d = Make();
    d->okButton = Button(340, 300);
    d->Layout();
    const size_t clipsBefore = d->clips.size();
    Open(d);
    const int slideOuts = Plays(SoundSlideOut), clicks = Plays(SoundClick);
    const std::string how = c.how;
    if (how == "Esc") {
      Key(key::Esc);
    } else if (how == "click on OK") {
      g_MainWindow.OnMouseMove(350, 310);
      g_MainWindow.OnLButtonDown(350, 310);
      g_MainWindow.OnLButtonUp(350, 310);
      EXPECT_EQ(Plays(SoundClick), clicks + 1);
    } else {
      d->Close(1);
      d->Close(3);
      EXPECT_EQ(Plays(SoundSlideOut), slideOuts + 2);  // the slide starts again, with its sound
    }
    EXPECT_EQ(d->frameState, FrameClosing);
    EXPECT_FALSE(d->okButton->visible);
    Tick(25);
    EXPECT_EQ(g_CurrentScreen, d);
    EXPECT_TRUE(below->closed.empty());
    Tick();
    EXPECT_EQ(g_CurrentScreen, below);
    ASSERT_EQ(below->closed.size(), 1u);
    EXPECT_EQ(below->closed[0].child, d);
    EXPECT_EQ(below->closed[0].result, c.result);
    EXPECT_EQ(d->frameState, FrameIdle);
    EXPECT_EQ(d->dimOverlay, nullptr);
    EXPECT_EQ(d->clips.size(), clipsBefore);  // the backdrop went
    Tick(30);
    EXPECT_EQ(below->closed.size(), 1u);
  }
}

// The main window hides an idle dialog for a pending one, activates that one
// in the tick the first reports FrameHidden, and the first slides back in
// when it closes, its focus where it was.
TEST_F(FramedTest, HideMakesRoomForThePendingDialogAndSlideInBringsItBack) {
  Dialog* menu = Make();
  Dialog* options = Make(1);
  g_MenuWnd = menu;
  g_OptionsWnd = options;
  menu->Add(Button(100, 300));
  menu->Add(Button(300, 300));
  menu->Layout();
  options->okButton = Button(340, 300);
  options->Layout();
  Open(menu);
  menu->focusedControl = 1;
  ShowOptionsWnd();
  EXPECT_EQ(g_PendingScreen, options);
  EXPECT_EQ(menu->frameState, FrameHiding);
  Tick(25);
  EXPECT_EQ(menu->frameState, FrameHiding);
  EXPECT_EQ(g_CurrentScreen, menu);
  Tick();
  EXPECT_EQ(menu->frameState, FrameHidden);
  EXPECT_EQ(g_CurrentScreen, options);
  EXPECT_EQ(options->parent, menu);
  EXPECT_EQ(g_PendingScreen, nullptr);
  EXPECT_TRUE(below->closed.empty());  // the menu never closed
  Tick(20);
  ASSERT_EQ(options->frameState, FrameIdle);
  Key(key::Enter);  // presses OK, the first control
  Tick(20);
  EXPECT_EQ(g_CurrentScreen, menu);
  EXPECT_EQ(menu->frameState, FrameOpening);
  EXPECT_EQ(menu->opened, 1);
  Tick(26);
  EXPECT_EQ(menu->frameState, FrameIdle);
  EXPECT_EQ(menu->opened, 2);
  EXPECT_EQ(menu->focusedControl, 1u);
}

// Up and Down go round the control list, past invisible controls and edit
// fields; the control left gets its normal look back and each step sounds.
TEST_F(FramedTest, UpAndDownWrapAndSkipInvisibleControlsAndEditFields) {
  Dialog* d = Make();
  OClipButton* first = d->Add(Button(100, 100));
  d->Add(Edit(100, 140));
  OClipButton* hidden = d->Add(Button(100, 180));
  OClipCheckBox* box = d->Add(CheckBox(100, 220));
  d->Add(Button(100, 260));
  d->Layout();
  Open(d);
  hidden->visible = false;
  struct Case {
    size_t from;
    int key;
    size_t to;
  } cases[] = {
      {0, key::Down, 3}, {3, key::Down, 4}, {4, key::Down, 0},
      {0, key::Up, 4},   {4, key::Up, 3},   {3, key::Up, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
    d->focusedControl = c.from;
    const int hovers = Plays(SoundHover);
    Key(c.key);
    EXPECT_EQ(d->focusedControl, c.to);
    EXPECT_EQ(Plays(SoundHover), hovers + 1);
  }
  d->focusedControl = 0;
  Tick();
  EXPECT_EQ(first->currentState, 2);  // the focus look
  Key(key::Down);
  EXPECT_EQ(first->currentState, 0);
  Tick();
  EXPECT_EQ(box->currentState, 4);  // hover, unchecked
}

// Shown again, the dialog focuses its first control, and the control that
// had the focus when it closed loses its focus look: one control looks
// focused, never two.
TEST_F(FramedTest, ShownAgainOnlyTheFirstControlLooksFocused) {
  Dialog* d = Make();
  OClipButton* first = d->Add(Button(100, 100));
  OClipButton* second = d->Add(Button(100, 140));
  d->Layout();
  Open(d);
  Key(key::Down);
  Tick();
  ASSERT_EQ(second->currentState, 2);
  d->Close(DialogOk);
  Tick(30);
  ASSERT_NE(g_CurrentScreen, d);
  Open(d);
  EXPECT_EQ(d->focusedControl, 0u);
  EXPECT_EQ(first->currentState, 2);
  EXPECT_EQ(second->currentState, 0);
}

TEST_F(FramedTest, WithASingleEligibleControlTheFocusStaysAndStillSounds) {
  Dialog* d = Make();
  d->Add(Edit(100, 100));
  d->Add(Button(100, 200));
  d->Layout();
  Open(d);
  d->focusedControl = 1;
  for (int k : {key::Up, key::Down}) {
    const int hovers = Plays(SoundHover);
    Key(k);
    EXPECT_EQ(d->focusedControl, 1u);
    EXPECT_EQ(Plays(SoundHover), hovers + 1);
  }
}

// Mouse events reach a dialog in client coordinates wherever it stands, and
// so does the click Enter makes on a check box: here a dialog at (190, 140).
TEST_F(FramedTest, EnterOnACheckBoxTogglesItInADialogAwayFromTheCorner) {
  Dialog* d = Make(0, 420, 320);
  d->Add(Button(20, 20));
  OClipCheckBox* box = d->Add(CheckBox(100, 60));
  d->Layout();
  d->SetArea(190, 140, 420, 320);
  Open(d, 16);
  const int hovers = Plays(SoundHover);
  g_MainWindow.OnMouseMove(190 + 110, 140 + 70);
  EXPECT_EQ(g_LastHoveredControl, box);
  EXPECT_EQ(d->focusedControl, 1u);
  EXPECT_EQ(Plays(SoundHover), hovers + 1);
  Key(key::Enter);
  EXPECT_TRUE(box->checked);
  Key(key::Space);  // no edit field: Space is Enter
  EXPECT_FALSE(box->checked);
  g_MainWindow.OnLButtonDown(190 + 101, 140 + 61);
  g_MainWindow.OnLButtonUp(190 + 101, 140 + 61);
  EXPECT_TRUE(box->checked);
  g_MainWindow.OnLButtonDown(101, 61);  // the same point in screen coordinates misses
  g_MainWindow.OnLButtonUp(101, 61);
  EXPECT_TRUE(box->checked);
}

TEST_F(FramedTest, SpaceGoesToTheEditFieldInADialogThatHasOne) {
  Dialog* d = Make();
  d->okButton = Button(100, 100);
  d->Layout();
  d->Add(Edit(100, 200));
  Open(d);
  ASSERT_EQ(d->FocusedControl(), d->okButton);
  Key(key::Space);
  EXPECT_EQ(d->frameState, FrameIdle);
  Key(key::Enter);
  EXPECT_EQ(d->frameState, FrameClosing);
}

// Opening forgets the control hovered last, so the first hover sounds; the
// same control again is silent; an edit field sounds but takes no focus.
TEST_F(FramedTest, TheFirstHoverAfterOpeningSounds) {
  Dialog* d = Make();
  d->okButton = Button(100, 100);
  d->Layout();
  OClipButton* other = d->Add(Button(300, 100));
  d->Add(Edit(100, 200));
  Open(d);
  const int base = Plays(SoundHover);
  g_MainWindow.OnMouseMove(310, 110);
  g_MainWindow.OnMouseMove(311, 111);
  EXPECT_EQ(Plays(SoundHover), base + 1);
  EXPECT_EQ(d->FocusedControl(), other);
  g_MainWindow.OnMouseMove(110, 210);  // the edit field
  EXPECT_EQ(Plays(SoundHover), base + 2);
  EXPECT_EQ(d->FocusedControl(), other);
  g_MainWindow.OnMouseMove(310, 110);
  EXPECT_EQ(Plays(SoundHover), base + 3);
  EXPECT_EQ(g_LastHoveredControl, other);
  // Closed by a key, the mouse still; then shown again.
  Key(key::Esc);
  Tick(26);
  ASSERT_EQ(g_CurrentScreen, below);
  EXPECT_EQ(g_LastHoveredControl, other);
  Open(d);
  EXPECT_EQ(g_LastHoveredControl, nullptr);
  EXPECT_EQ(d->focusedControl, 0u);
  g_MainWindow.OnMouseMove(310, 110);
  EXPECT_EQ(Plays(SoundHover), base + 4);
}

// A control taken off the dialog is no longer the one hovered last: put
// back, it sounds at its next hover. Removal also puts the focus on the first
// control and keeps a control removed without the delete flag.
TEST_F(FramedTest, ARemovedControlIsForgottenAsTheOneHoveredLast) {
  Dialog* d = Make();
  d->Add(Button(100, 100));
  OClipButton* b = d->Add(Button(300, 100));
  d->Layout();
  Open(d);
  g_MainWindow.OnMouseMove(310, 110);
  ASSERT_EQ(g_LastHoveredControl, b);
  ASSERT_EQ(d->focusedControl, 1u);
  d->RemoveControl(b, false);
  EXPECT_EQ(g_LastHoveredControl, nullptr);
  EXPECT_EQ(d->focusedControl, 0u);
  d->AddControl(b);  // still alive: the flag said keep it
  const int hovers = Plays(SoundHover);
  g_MainWindow.OnMouseMove(310, 110);
  EXPECT_EQ(Plays(SoundHover), hovers + 1);
  d->RemoveClip(b, true);
  EXPECT_EQ(g_LastHoveredControl, nullptr);
  // Cleared, a dialog forgets the control hovered last only when it held it.
  OClipButton* c = d->Add(Button(300, 100));
  g_MainWindow.OnMouseMove(311, 111);
  ASSERT_EQ(g_LastHoveredControl, c);
  Dialog* other = Make();
  other->Add(Button(100, 300));
  other->ClearAll(true);
  EXPECT_EQ(g_LastHoveredControl, c);
  d->ClearAll(true);
  EXPECT_EQ(g_LastHoveredControl, nullptr);
}

TEST_F(FramedTest, ADialogWithoutControlsIgnoresTheFocusKeys) {
  Dialog* d = Make();
  d->Layout();
  Open(d);
  const int hovers = Plays(SoundHover), clicks = Plays(SoundClick);
  for (int k : {key::Enter, key::Space, key::Up, key::Down}) Key(k);
  EXPECT_EQ(d->OnMouseMove(400, 300), nullptr);
  EXPECT_EQ(Plays(SoundHover), hovers);
  EXPECT_EQ(Plays(SoundClick), clicks);
  EXPECT_EQ(d->frameState, FrameIdle);
}

// Keys pressed while the frame slides are lost; clicks hit nothing.
TEST_F(FramedTest, InputWhileSlidingReachesNoControl) {
  Dialog* d = Make();
  d->okButton = Button(340, 300);
  d->Layout();
  d->Activate(&g_CurrentScreen);
  Tick(5);
  Key(key::Enter);
  g_MainWindow.OnMouseMove(350, 310);
  g_MainWindow.OnLButtonDown(350, 310);
  g_MainWindow.OnLButtonUp(350, 310);
  Tick(21);
  EXPECT_EQ(d->frameState, FrameIdle);
  EXPECT_TRUE(below->closed.empty());
}

// A menu closed at once by a close request keeps its backdrop; the next
// showing makes a new one in its place rather than a second one.
TEST_F(FramedTest, ShowingAgainAfterAnInstantCloseKeepsOneBackdrop) {
  Dialog* d = Make();
  d->Layout();
  Open(d);
  const size_t clips = d->clips.size();
  d->OEngine::Close(0);
  ASSERT_EQ(g_CurrentScreen, below);
  Open(d);
  EXPECT_EQ(d->clips.size(), clips);
}

// A dialog on the stack is not shown again over itself: it keeps its state.
TEST_F(FramedTest, ActivatingADialogOnTheStackChangesNothing) {
  Dialog* d = Make();
  OClipButton* ok = d->Add(Button(340, 300));
  d->Layout();
  Open(d);
  OClip* backdrop = d->dimOverlay;
  const int slideIns = Plays(SoundSlideIn);
  d->Activate(&g_CurrentScreen);
  EXPECT_EQ(d->frameState, FrameIdle);
  EXPECT_TRUE(ok->visible);
  EXPECT_EQ(d->dimOverlay, backdrop);
  EXPECT_EQ(Plays(SoundSlideIn), slideIns);
  EXPECT_EQ(d->parent, below);
}

// The slide on the window: frame and backdrop only while it moves, the
// contents (title, focused button) once it rests.
TEST_F(FramedTest, SlideOnTheFrameBufferMatchesItsPictures) {
  Dialog* d = Make();
  auto* title = new OClip;
  title->AddFrame(fixture::Solid(200, 40, kTitle));
  d->titleClip = title;
  d->okButton = Button(340, 470);
  d->Layout();
  d->Activate(&g_CurrentScreen);
  Tick();
  EXPECT_EQ(hp.Pixel(400, 585), static_cast<uint32_t>(kFrameColour));
  EXPECT_TRUE(golden::MatchesGolden(Frame(), "screens/slide_start"));
  Tick(12);
  EXPECT_TRUE(golden::MatchesGolden(Frame(), "screens/slide_middle"));
  Tick(13);
  EXPECT_EQ(d->frameState, FrameIdle);
  EXPECT_EQ(hp.Pixel(400, 20), static_cast<uint32_t>(kTitle));
  EXPECT_EQ(hp.Pixel(400, 485), static_cast<uint32_t>(kHover));
  EXPECT_TRUE(golden::MatchesGolden(Frame(), "screens/slide_end"));
}

}  // namespace
