// Push buttons and check boxes on a screen: hit testing, looks per event,
// and which press-release pairs make a click.
#include "engine/oclipbutton.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/obitmap.h"
#include "engine/oengine.h"
#include "tests/support/clipfixture.h"

namespace {

constexpr int kNormal = 0x101010, kPressed = 0x202020, kHover = 0x303030;

class Screen : public OEngine {
 public:
  using OEngine::OEngine;
  void OnControlClick(OClipControl* c) override { clicks.push_back(c); }
  std::vector<OClipControl*> clicks;
};

class ControlTest : public ::testing::Test {
 protected:
  fixture::Window win;
  Screen screen{&win.window, 0, 0, 200, 120};

  // A 30 x 20 button at (10, 20) with the three looks.
  OClipButton* AddButton() {
    auto* b = new OClipButton;
    fixture::AddStates(*b, 30, 20, {{kNormal}, {kPressed}, {kHover}});
    b->SetFrame(0, 0);
    b->x = 10;
    b->y = 20;
    screen.AddControl(b);
    return b;
  }
};

TEST_F(ControlTest, BothFarEdgesCountAsInside) {
  OClipButton* b = AddButton();
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {
      {10, 20, true}, {40, 40, true}, {40, 20, true}, {25, 30, true},  // corners and the far edges
      {9, 30, false}, {41, 30, false}, {25, 19, false}, {25, 41, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(screen.OnLButtonDown(c.x, c.y), c.inside ? b : nullptr);
    EXPECT_EQ(b->clicked, c.inside);
    EXPECT_EQ(b->currentState, c.inside ? 1 : 0);
    screen.OnLButtonUp(150, 100);
    EXPECT_EQ(b->currentState, 0);
  }
  EXPECT_TRUE(screen.clicks.empty());
}

TEST_F(ControlTest, PressAndReleaseInsideClicksOnce) {
  OClipButton* b = AddButton();
  screen.OnMouseMove(20, 30);
  EXPECT_EQ(b->currentState, 2);  // hover
  screen.OnLButtonDown(20, 30);
  EXPECT_EQ(b->currentState, 1);
  EXPECT_TRUE(b->clicked);
  EXPECT_EQ(screen.OnLButtonUp(21, 31), b);
  EXPECT_EQ(b->currentState, 2);
  EXPECT_EQ(screen.clicks, std::vector<OClipControl*>{b});
  // A second release without a new press is no click.
  screen.OnLButtonUp(21, 31);
  EXPECT_EQ(screen.clicks.size(), 1u);
  screen.OnMouseMove(100, 100);
  EXPECT_EQ(b->currentState, 0);
}

TEST_F(ControlTest, MovingOutWhilePressedAndReleasingOutsideGivesNoClick) {
  OClipButton* b = AddButton();
  screen.OnLButtonDown(20, 30);
  screen.OnMouseMove(100, 100);
  EXPECT_EQ(b->currentState, 0);
  screen.OnMouseMove(20, 30);  // back in with the button held
  EXPECT_EQ(b->currentState, 1);
  screen.OnMouseMove(100, 100);
  EXPECT_EQ(screen.OnLButtonUp(100, 100), nullptr);
  EXPECT_EQ(b->currentState, 0);
  EXPECT_FALSE(b->clicked);
  EXPECT_TRUE(screen.clicks.empty());
  // Moving back in afterwards is only a hover.
  screen.OnMouseMove(20, 30);
  EXPECT_EQ(b->currentState, 2);
}

TEST_F(ControlTest, KeyColouredCornerOfARoundButtonIsNotPressed) {
  auto* b = new OClipButton;
  fixture::AddStates(*b, 9, 9, {{kNormal}, {kPressed}, {kHover}});
  // Key-coloured corners: the picture is a round button.
  for (auto& state : b->states) {
    OBitmap* p = state->frames[0].get();
    p->fillColour = 0xFF00FF;
    ORect corner{0, 0, 3, 3};
    p->Fill(&corner);
    p->colourKey = 0xFF00FF;
  }
  b->SetFrame(0, 0);
  b->x = 50;
  b->y = 50;
  b->pixelHitTest = true;
  screen.AddControl(b);
  EXPECT_EQ(screen.OnLButtonDown(51, 51), nullptr);
  EXPECT_FALSE(b->clicked);
  EXPECT_EQ(b->currentState, 0);
  EXPECT_EQ(screen.OnLButtonUp(51, 51), nullptr);
  EXPECT_TRUE(screen.clicks.empty());
  // Outside the picture (the far edge is in the box, not in the picture).
  EXPECT_EQ(screen.OnLButtonDown(59, 55), nullptr);
  EXPECT_EQ(screen.OnLButtonDown(55, 55), b);
  EXPECT_TRUE(b->clicked);
  // Without the pixel test the corner counts.
  b->pixelHitTest = false;
  EXPECT_EQ(screen.OnLButtonDown(51, 51), b);
}

TEST_F(ControlTest, OneStateButtonClicksAndRestartsItsAnimation) {
  auto* b = new OClipButton;
  fixture::AddStates(*b, 10, 10, {{1, 2, 3}});
  b->SetFrame(2, 0);
  screen.AddControl(b);
  screen.OnLButtonDown(5, 5);
  EXPECT_TRUE(b->clicked);
  EXPECT_EQ(b->currentFrame, 0);
  screen.OnLButtonUp(5, 5);
  EXPECT_EQ(screen.clicks, std::vector<OClipControl*>{b});
}

TEST_F(ControlTest, InvisibleButtonIsNotHitEvenWhenAskedDirectly) {
  OClipButton* b = AddButton();
  b->visible = false;
  EXPECT_FALSE(b->OnLButtonDown(20, 30));
  EXPECT_FALSE(b->clicked);
}

TEST_F(ControlTest, PixelTestOnAControlWithoutFrameAnswersTransparent) {
  OClipButton empty;
  empty.pixelHitTest = true;
  EXPECT_TRUE(empty.IsTransparentAt(0, 0));
  EXPECT_FALSE(empty.OnLButtonDown(0, 0));
  OClipCheckBox box;
  box.pixelHitTest = true;
  EXPECT_FALSE(box.OnLButtonUp(0, 0));
  EXPECT_FALSE(box.checked);
}

// Sprite frames carry hot-spot offsets: the pixel test reads the picture
// where it is drawn, at the clip's position plus the frame's offset.
TEST_F(ControlTest, PixelTestFollowsTheFrameOffset) {
  OClipButton b;
  auto* p = fixture::Solid(6, 4, kNormal);
  p->fillColour = 0xFF00FF;
  ORect corner{0, 0, 2, 2};
  p->Fill(&corner);
  p->colourKey = 0xFF00FF;
  p->offsetX = 3;
  p->offsetY = -2;
  b.AddFrame(p);
  b.x = 10;
  b.y = 20;
  struct Case {
    int x, y;
    bool transparent;
  } cases[] = {
      {13, 18, true},   // the picture's key-coloured corner
      {14, 19, true},
      {15, 18, false},  // beside the corner
      {13, 20, false},
      {18, 21, false},  // its far corner
      {19, 21, true},   // past the picture
      {12, 19, true},   // left of it
      {13, 22, true},   // below it
      {10, 20, true},   // the clip's origin lies outside the offset picture
  };
  for (const Case& c : cases)
    EXPECT_EQ(b.IsTransparentAt(c.x, c.y), c.transparent) << c.x << "," << c.y;
}

TEST_F(ControlTest, PressedLookReachesTheBackBuffer) {
  AddButton();
  screen.Activate(nullptr);
  screen.OnLButtonDown(20, 30);
  screen.OnTick(30);
  ASSERT_NE(screen.backBuffer, nullptr);
  EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 10, 20), kPressed);
  EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 39, 39), kPressed);
  EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 40, 40), 0);
  screen.OnLButtonUp(20, 30);
  screen.OnTick(30);
  EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 10, 20), kHover);
  EXPECT_EQ(win.platform.Pixel(10, 20), uint32_t(kHover));
}

// --- check boxes ---

OClipCheckBox* NewBox(int states) {
  auto* box = new OClipCheckBox;
  std::vector<std::vector<int>> looks;
  for (int s = 0; s < states; ++s) looks.push_back({0x000100 * (s + 1), 0x010000 + 0x000100 * (s + 1)});
  fixture::AddStates(*box, 20, 20, looks);
  box->Uncheck();
  return box;
}

TEST_F(ControlTest, TwoStateBoxTogglesOnReleaseInsideOnly) {
  OClipCheckBox* box = NewBox(2);
  screen.AddControl(box);
  screen.OnLButtonDown(5, 5);
  EXPECT_FALSE(box->checked);
  EXPECT_EQ(box->currentState, 0);
  screen.OnLButtonUp(5, 5);
  EXPECT_TRUE(box->checked);
  EXPECT_EQ(box->currentState, 1);  // the new value shows at once
  screen.OnLButtonDown(5, 5);
  screen.OnLButtonUp(100, 100);  // released outside: value kept
  EXPECT_TRUE(box->checked);
  EXPECT_EQ(box->currentState, 1);
  screen.OnMouseMove(5, 5);  // no hover look with two states
  EXPECT_EQ(box->currentState, 1);
  EXPECT_TRUE(screen.clicks.empty());  // a check box raises no click
}

// A control takes a release only after a press on it: a stroke begun
// elsewhere (or on the other control) and let go on a button or a box
// neither clicks, nor toggles, nor is handed back as the control released
// on; the hover look still follows the pointer.
TEST_F(ControlTest, AReleaseCountsOnlyAfterAPressOnTheSameControl) {
  OClipButton* b = AddButton();  // (10, 20), 30 x 20
  OClipCheckBox* box = NewBox(6);
  box->x = 100;
  box->y = 50;
  screen.AddControl(box);
  struct Case {
    const char* name;
    int pressX, pressY, releaseX, releaseY;
    OClipControl* taken;
    bool clicked, toggled;
  } cases[] = {
      {"button, pressed there", 20, 30, 21, 31, b, true, false},
      {"button, pressed elsewhere", 150, 10, 20, 30, nullptr, false, false},
      {"button, pressed on the box", 105, 55, 20, 30, nullptr, false, false},
      {"box, pressed there", 105, 55, 106, 56, box, false, true},
      {"box, pressed elsewhere", 150, 10, 105, 55, nullptr, false, false},
      {"box, pressed on the button", 20, 30, 105, 55, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.clicks.clear();
    const bool before = box->checked;
    screen.OnLButtonDown(c.pressX, c.pressY);
    screen.OnMouseMove(c.releaseX, c.releaseY);
    EXPECT_EQ(screen.OnLButtonUp(c.releaseX, c.releaseY), c.taken);
    EXPECT_EQ(screen.clicks.size(), c.clicked ? 1u : 0u);
    EXPECT_EQ(box->checked != before, c.toggled);
    EXPECT_FALSE(b->pressed || box->pressed);
  }
  EXPECT_EQ(b->currentState, 0);
  screen.OnMouseMove(20, 30);
  screen.OnLButtonUp(20, 30);  // a release with no press at all
  EXPECT_EQ(b->currentState, 2);  // hovered, not taken
}

TEST_F(ControlTest, SixStateBoxShowsHoverPressedAndNormalLooksOfItsValue) {
  OClipCheckBox* box = NewBox(6);
  screen.AddControl(box);
  enum { Move, Down, Up };
  const struct {
    int event, x, y, state;
    bool checked;
  } steps[] = {
      {Move, 5, 5, 4, false},    // hover unchecked
      {Move, 50, 50, 0, false},  // left: normal
      {Down, 5, 5, 2, false},    // pressed unchecked
      {Move, 6, 6, 2, false},    // held inside: nothing changes
      {Up, 5, 5, 3, true},       // pressed look of the new value
      {Move, 5, 5, 5, true},     // hover checked
      {Move, 50, 50, 1, true},   // normal checked
      {Down, 50, 50, 1, true},
  };
  for (const auto& s : steps) {
    if (s.event == Move) screen.OnMouseMove(s.x, s.y);
    if (s.event == Down) screen.OnLButtonDown(s.x, s.y);
    if (s.event == Up) screen.OnLButtonUp(s.x, s.y);
    EXPECT_EQ(box->currentState, s.state) << s.event << " at " << s.x << "," << s.y;
    EXPECT_EQ(box->checked, s.checked);
  }
}

TEST_F(ControlTest, SixStateLooksStepTheirOwnAnimation) {
  OClipCheckBox* box = NewBox(6);
  screen.AddControl(box);
  std::vector<int> frames;
  for (int i = 0; i < 3; ++i) {
    screen.OnMouseMove(5, 5);
    frames.push_back(box->currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 0, 1}));  // two-frame hover look wraps
}

TEST_F(ControlTest, AnyKeyTogglesACheckBox) {
  OClipCheckBox* box = NewBox(2);
  EXPECT_EQ(box->OnKeyDown('A', 0), 0);
  EXPECT_TRUE(box->checked);
  EXPECT_EQ(box->currentState, 1);
  box->OnKeyDown(' ', 0);
  EXPECT_FALSE(box->checked);
  EXPECT_EQ(box->currentState, 0);
  delete box;
}

}  // namespace
