// The segmented slider: which segments light for a value, and a click on a
// segment through the screen.
#include "text/aprogressbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/oclipbutton.h"
#include "engine/oengine.h"
#include "tests/support/clipfixture.h"

namespace {

constexpr int kOff = 0x202020, kOn = 0x40E040;
constexpr int kW = 10, kH = 6;

class BarTest : public ::testing::Test {
 protected:
  fixture::Window win;
  OEngine screen{&win.window, 0, 0, 200, 120};
  OClip segment;
  void SetUp() override { fixture::AddStates(segment, kW, kH, {{kOff}, {kOn}}); }
};

std::vector<bool> Lit(const AProgressBar& bar) {
  std::vector<bool> lit;
  for (const OClipCheckBox* s : bar.segments) {
    EXPECT_EQ(s->currentState, s->checked ? 1 : 0);
    lit.push_back(s->checked);
  }
  return lit;
}

TEST_F(BarTest, SegmentsStandAfterOneGapEach) {
  AProgressBar bar(&screen, 5, 20, 30, -1, 3, &segment);
  EXPECT_EQ(screen.controls.size(), 5u);
  EXPECT_EQ(bar.width, 5 * (kW + 3));
  EXPECT_EQ(bar.height, kH);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(bar.segments[i]->x, 20 + 3 + i * (kW + 3));
    EXPECT_DOUBLE_EQ(bar.segments[i]->y, 30);
    EXPECT_DOUBLE_EQ(bar.segments[i]->depth, -1);
  }
}

TEST_F(BarTest, StartsAtZeroWithTheFirstSegmentLit) {
  AProgressBar bar(&screen, 5, 0, 0, 0, 1, &segment);
  EXPECT_EQ(bar.value, 0);
  EXPECT_EQ(Lit(bar), (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(BarTest, ValuesLightTheSegmentsUpToThem) {
  const std::vector<bool> none(5, false), all(5, true);
  struct Case {
    int n;
    int value;  // afterwards, from 2
    std::vector<bool> lit;
  } cases[] = {
      {0, 0, {true, false, false, false, false}},
      {3, 3, {true, true, true, true, false}},
      {4, 4, all},
      {5, 5, all},  // one past the last still lights them all
      {6, 2, {true, true, true, false, false}},   // ignored
      {-1, 2, {true, true, true, false, false}},  // ignored
      {-2147483647 - 1, 2, {true, true, true, false, false}},
  };
  for (const Case& c : cases) {
    AProgressBar bar(&screen, 5, 0, 0, 0, 1, &segment);
    bar.SetValue(2);
    bar.SetValue(c.n);
    EXPECT_EQ(bar.value, c.value) << c.n;
    EXPECT_EQ(Lit(bar), c.lit) << c.n;
  }
}

TEST_F(BarTest, ClickOnTheThirdSegmentSetsTheValueToTwo) {
  AProgressBar bar(&screen, 5, 20, 30, 0, 3, &segment);
  bar.SetValue(4);
  const int px = 20 + 3 + 2 * (kW + 3) + 4, py = 32;
  screen.OnLButtonDown(px, py);
  OClipControl* taken = screen.OnLButtonUp(px, py);
  ASSERT_EQ(taken, bar.segments[2]);
  EXPECT_FALSE(bar.segments[2]->checked);  // the box toggled by itself first
  EXPECT_TRUE(bar.OnSegmentClick(static_cast<OClipCheckBox*>(taken)));
  EXPECT_EQ(bar.value, 2);
  EXPECT_EQ(Lit(bar), (std::vector<bool>{true, true, true, false, false}));
  // The screen shows it.
  screen.Activate(nullptr);
  screen.RedrawAll();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 20 + 3 + i * (kW + 3), 30), i <= 2 ? kOn : kOff) << i;
}

TEST_F(BarTest, ClickOnAnotherControlIsNotTaken) {
  AProgressBar bar(&screen, 3, 0, 0, 0, 1, &segment);
  bar.SetValue(1);
  OClipCheckBox stranger;
  EXPECT_FALSE(bar.OnSegmentClick(&stranger));
  EXPECT_FALSE(bar.OnSegmentClick(nullptr));
  EXPECT_EQ(bar.value, 1);
}

TEST_F(BarTest, DeletingTheBarRemovesItsSegmentsFromTheScreen) {
  auto* bar = new AProgressBar(&screen, 5, 0, 0, 0, 1, &segment);
  EXPECT_EQ(screen.clips.size(), 5u);
  delete bar;
  EXPECT_TRUE(screen.clips.empty());
  EXPECT_TRUE(screen.controls.empty());
  // A bar on an empty template owns segments the screen never took.
  AProgressBar empty(&screen, 2, 0, 0, 0, 1, nullptr);
  EXPECT_TRUE(screen.controls.empty());
  EXPECT_EQ(empty.segments.size(), 2u);
}

// The screen may drop every clip it holds (ClearAll with deletion, a dying
// segment): the bar's segments are its own, so nothing it holds is freed.
TEST_F(BarTest, SegmentsOutliveTheScreensClearAll) {
  OClip dying;
  fixture::AddStates(dying, kW, kH, {{kOff}, {kOn}});
  dying.SetFrameAction(FrameDie, 0, 0, 0, 0);
  dying.SetFrameAction(FrameDie, 0, 0, 0, 1);
  auto* bar = new AProgressBar(&screen, 3, 0, 0, 0, 1, &segment);
  AProgressBar mortal(&screen, 2, 0, 20, 0, 1, &dying);
  EXPECT_EQ(screen.controls.size(), 5u);
  for (int t = 0; t < 4; ++t) screen.OnTick(30);  // the dying ones die
  EXPECT_EQ(screen.controls.size(), 3u);
  mortal.SetValue(1);
  EXPECT_TRUE(mortal.OnSegmentClick(mortal.segments[0]));
  screen.ClearAll(true);
  EXPECT_TRUE(screen.clips.empty());
  bar->SetValue(2);
  EXPECT_EQ(Lit(*bar), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(bar->OnSegmentClick(bar->segments[1]));
  delete bar;
}

}  // namespace
