// Digit displays on a screen: digits per value, animation start frames,
// placement and clean-up.
#include "text/aclipnum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/oclip.h"
#include "engine/oengine.h"
#include "engine/random.h"
#include "tests/support/clipfixture.h"

namespace {

constexpr int kW = 8, kH = 12;

// Colour of digit d's frame f: the screen shows which look is up.
int DigitColour(int d, int f) { return 0x100000 * (d + 1) + 0x10 * (f + 1); }

// States 0-9, state d with frames[d] frames.
OClip MakeTemplate(const std::vector<int>& frames) {
  OClip t;
  std::vector<std::vector<int>> states;
  for (int d = 0; d < 10; ++d) {
    states.emplace_back();
    for (int f = 0; f < frames[d]; ++f) states.back().push_back(DigitColour(d, f));
  }
  fixture::AddStates(t, kW, kH, states);
  return t;
}

class ClipNumTest : public ::testing::Test {
 protected:
  fixture::Window win;
  OEngine screen{&win.window, 0, 0, 200, 120};
  void SetUp() override { rng::srand(1234); }
};

std::vector<int> States(const AClipNum& n) {
  std::vector<int> s;
  for (const OClip* d : n.digits) s.push_back(d->currentState);
  return s;
}

TEST_F(ClipNumTest, ValuesShowTheirLowestDigitsWithLeadingZeros) {
  OClip t = MakeTemplate(std::vector<int>(10, 3));
  struct Case {
    int value, digits;
    std::vector<int> states;
  } cases[] = {
      {42, 5, {0, 0, 0, 4, 2}},
      {123456, 3, {4, 5, 6}},
      {0, 2, {0, 0}},
      {7, 1, {7}},
      {-42, 3, {0, 0, 0}},  // no negative numbers: zeros, not missing states
  };
  for (const Case& c : cases) {
    AClipNum n(&screen, &t, c.value, c.digits, 10, 20, 2, 5);
    EXPECT_EQ(States(n), c.states) << c.value;
    for (const OClip* d : n.digits) {
      EXPECT_EQ(d->currentFrame, 0);
      EXPECT_FALSE(d->stopped);
    }
  }
}

TEST_F(ClipNumTest, DigitsStandInARowOnTheScreen) {
  OClip t = MakeTemplate(std::vector<int>(10, 2));
  AClipNum n(&screen, &t, 305, 3, 10, 20, 2, 5);
  EXPECT_EQ(screen.clips.size(), 3u);
  EXPECT_DOUBLE_EQ(n.width, 3 * kW + 2 * 2);
  EXPECT_DOUBLE_EQ(n.height, kH);
  std::vector<double> xs;
  for (const OClip* d : n.digits) {
    xs.push_back(d->x);
    EXPECT_DOUBLE_EQ(d->y, 20);
    EXPECT_DOUBLE_EQ(d->depth, 5);
  }
  EXPECT_EQ(xs, (std::vector<double>{10, 20, 30}));
  screen.Activate(nullptr);
  screen.RedrawAll();
  for (int i = 0; i < 3; ++i) {
    const int digit = std::vector<int>{3, 0, 5}[i];
    EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 10 + i * 10, 20), DigitColour(digit, 0)) << i;
    EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 10 + i * 10 + kW - 1, 20 + kH - 1), DigitColour(digit, 0));
  }
  EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 18, 20), 0);  // the gap
}

TEST_F(ClipNumTest, AnimatedZeroStandsStillOnTheLastFrame) {
  OClip t = MakeTemplate(std::vector<int>(10, 4));
  AClipNum n(&screen, &t, 0, 3, 0, 0, 0, 0);
  n.SetValue(0, true);
  for (const OClip* d : n.digits) {
    EXPECT_EQ(d->currentState, 0);
    EXPECT_EQ(d->currentFrame, 3);
    EXPECT_TRUE(d->stopped);
  }
  // Leading zeros of a number stand still too; its digits roll.
  n.SetValue(7, true);
  EXPECT_TRUE(n.digits[0]->stopped);
  EXPECT_TRUE(n.digits[1]->stopped);
  EXPECT_FALSE(n.digits[2]->stopped);
  EXPECT_EQ(n.digits[2]->currentState, 7);
}

TEST_F(ClipNumTest, AnimatedDigitsStartOnARandomFrameOfTheirOwnState) {
  // The zero has one frame, the other digits six: the start frame must come
  // from the digit being shown, not from the zero shown before.
  std::vector<int> frames(10, 6);
  frames[0] = 1;
  OClip t = MakeTemplate(frames);
  AClipNum n(&screen, &t, 0, 2, 0, 0, 0, 0);
  std::vector<int> seen(6, 0);
  for (int i = 0; i < 60; ++i) {
    n.SetValue(0, false);
    n.SetValue(42, true);
    ASSERT_EQ(States(n), (std::vector<int>{4, 2}));
    for (const OClip* d : n.digits) ++seen[d->currentFrame];
  }
  for (int f = 0; f < 5; ++f) EXPECT_GT(seen[f], 0) << "frame " << f;
  EXPECT_EQ(seen[5], 0);  // the last frame is never a start frame
}

TEST_F(ClipNumTest, OneFrameStatesAnimateFromFrameZero) {
  OClip t = MakeTemplate(std::vector<int>(10, 1));
  AClipNum n(&screen, &t, 0, 4, 0, 0, 0, 0);
  n.SetValue(9081, true);
  EXPECT_EQ(States(n), (std::vector<int>{9, 0, 8, 1}));
  for (const OClip* d : n.digits) EXPECT_EQ(d->currentFrame, 0);
}

TEST_F(ClipNumTest, SetPositionMovesEveryDigitByTheDifference) {
  OClip t = MakeTemplate(std::vector<int>(10, 1));
  AClipNum n(&screen, &t, 12, 2, 5, 6, 1, 3);
  n.digits[0]->x = 100;  // wherever a digit stands, it moves by the same step
  n.SetPosition(15, 6, 3);
  EXPECT_DOUBLE_EQ(n.digits[0]->x, 110);
  EXPECT_DOUBLE_EQ(n.digits[1]->x, 5 + kW + 1 + 10);
  EXPECT_DOUBLE_EQ(n.x, 15);
  n.SetPosition(15, 2, 7);
  EXPECT_DOUBLE_EQ(n.digits[1]->y, 2);
  EXPECT_DOUBLE_EQ(n.digits[1]->depth, 7);
  // The next value is placed from the new position.
  n.SetValue(34, false);
  EXPECT_DOUBLE_EQ(n.digits[0]->x, 15);
}

TEST_F(ClipNumTest, DeletingTheDisplayRemovesItsDigitsFromTheScreen) {
  OClip t = MakeTemplate(std::vector<int>(10, 1));
  OClip other;
  fixture::AddStates(other, 2, 2, {{1}});
  screen.AddClip(&other);
  auto* n = new AClipNum(&screen, &t, 5, 3, 0, 0, 0, 0);
  EXPECT_EQ(screen.clips.size(), 4u);
  delete n;
  EXPECT_EQ(screen.clips, std::vector<OClip*>{&other});
  screen.RemoveClip(&other, false);
}

TEST_F(ClipNumTest, UnreadableTemplateFileShowsNothing) {
  AClipNum n(&screen, "no/such/num.clp", 42, 3, 0, 0, 2, 0);
  EXPECT_EQ(n.digits.size(), 3u);
  EXPECT_TRUE(screen.clips.empty());  // empty digits are not screen clips
  n.SetValue(17, true);
  n.SetValue(0, true);
  AClipNum none(&screen, static_cast<const OClip*>(nullptr), 1, 2, 0, 0, 0, 0);
  EXPECT_TRUE(screen.clips.empty());
}

// Digits whose states end with a die frame leave the screen, and ClearAll
// with deletion empties it: the display's digits are its own, so later
// values and its end touch no freed clip.
TEST_F(ClipNumTest, DigitsOutliveTheirDeathAndTheScreensClearAll) {
  OClip t = MakeTemplate(std::vector<int>(10, 1));
  for (int d = 0; d < 10; ++d) t.SetFrameAction(FrameDie, 0, 0, 0, d);
  auto* n = new AClipNum(&screen, &t, 42, 3, 0, 0, 0, 0);
  ASSERT_EQ(screen.clips.size(), 3u);
  for (int i = 0; i < 4; ++i) screen.OnTick(30);  // 120 ms: every digit dies
  EXPECT_TRUE(screen.clips.empty());
  n->SetValue(7, true);
  n->SetPosition(5, 5, 1);
  EXPECT_EQ(States(*n), (std::vector<int>{0, 0, 7}));
  delete n;

  OClip still = MakeTemplate(std::vector<int>(10, 2));
  AClipNum m(&screen, &still, 5, 2, 0, 0, 0, 0);
  screen.ClearAll(true);
  m.SetValue(31, false);
  EXPECT_EQ(States(m), (std::vector<int>{3, 1}));
}

}  // namespace
