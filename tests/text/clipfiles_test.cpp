// Controls and widgets whose looks come from sprite files written by the
// data tool's writer, as the game's screens load them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/oclipbutton.h"
#include "engine/oclipedit.h"
#include "engine/oengine.h"
#include "engine/random.h"
#include "tests/support/clipfixture.h"
#include "text/aclipnum.h"
#include "text/aprogressbar.h"
#include "tools/clpwriter.h"

namespace {

using tools::ClpFile;
using tools::ClpImage;
using tools::ClpSequence;

// Writes the file into the test's temporary folder and returns its path.
std::string Write(const ClpFile& file, const std::string& name) {
  const std::string path = testing::TempDir() + "/" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  std::string error;
  EXPECT_TRUE(tools::WriteClp(file, path, error)) << error;
  return path;
}

// One state per colour list, one solid w x h frame per colour.
ClpFile Looks(int w, int h, const std::vector<std::vector<int>>& states) {
  ClpFile f;
  for (const auto& colours : states) {
    ClpSequence seq;
    for (int c : colours) {
      seq.push_back({.image = static_cast<int>(f.images.size()), .key = -2});
      f.images.push_back(ClpImage::Solid(w, h, c));
    }
    f.sequences.push_back(seq);
  }
  return f;
}

class ClipFileTest : public ::testing::Test {
 protected:
  fixture::Window win;
  OEngine screen{&win.window, 0, 0, 200, 120};
  void SetUp() override {
    InitTextStyle();
    screen.Activate(nullptr);
    rng::srand(99);
  }
};

TEST_F(ClipFileTest, EditFieldTakesItsBoxFromTheFileAndKeepsItsText) {
  const std::string path = Write(Looks(60, 18, {{0x102030}, {0x203040}, {0x304050}}), "edit.clp");
  auto* e = new OClipEdit;
  ASSERT_TRUE(e->LoadFile(path.c_str()));
  EXPECT_EQ(e->boxWidth, 60);
  EXPECT_EQ(e->boxHeight, 18);
  ASSERT_EQ(e->layers.size(), 2u);
  EXPECT_EQ(e->layers[1], &e->textPicture);
  e->SetFrame(0, 0);
  e->style.textColour = 0xFFFFFF;
  e->style.backColour = 0x102030;
  screen.AddControl(e);
  screen.OnLButtonDown(5, 5);
  for (char c : std::string("abc")) screen.OnChar(c, 0);
  // Loading the looks again while the caret shows keeps text and caret.
  ASSERT_TRUE(e->LoadFile(path.c_str()));
  ASSERT_EQ(e->layers.size(), 3u);
  EXPECT_EQ(e->layers[1], &e->textPicture);
  EXPECT_EQ(e->layers[2], &e->caretPicture);
  EXPECT_EQ(e->text, "abc");
  screen.OnLButtonDown(150, 100);
  EXPECT_EQ(e->layers.size(), 2u);
  EXPECT_EQ(e->layers[1], &e->textPicture);
}

TEST_F(ClipFileTest, RoundButtonFromAFileIgnoresItsKeyColouredCorners) {
  // A 6 x 6 picture whose top-left 2 x 2 corner is the frame's key colour.
  std::vector<uint8_t> rgb;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      const bool corner = r < 2 && c < 2;
      rgb.insert(rgb.end(), {uint8_t(corner ? 0xFF : 0x20), 0x00, uint8_t(corner ? 0xFF : 0x80)});
    }
  ClpFile f;
  f.images.push_back(ClpImage::FromRgb(6, 6, rgb.data()));
  f.sequences = {{{.image = 0, .key = 0xFF00FF}}, {{.image = 0, .key = 0xFF00FF}}, {{.image = 0, .key = 0xFF00FF}}};
  auto* b = new OClipButton;
  ASSERT_TRUE(b->LoadFile(Write(f, "round.clp").c_str()));
  b->SetFrame(0, 0);
  b->x = 20;
  b->y = 20;
  b->pixelHitTest = true;
  screen.AddControl(b);
  EXPECT_EQ(screen.OnLButtonDown(21, 21), nullptr);
  EXPECT_FALSE(b->clicked);
  EXPECT_EQ(screen.OnLButtonDown(23, 23), b);
  EXPECT_TRUE(b->clicked);
}

TEST_F(ClipFileTest, DigitDisplayReadsItsTemplateFile) {
  // Digit d in colour 0x0d0000 + frame; the zero has one frame, the rest three.
  std::vector<std::vector<int>> states;
  for (int d = 0; d < 10; ++d) {
    states.emplace_back();
    for (int fr = 0; fr < (d == 0 ? 1 : 3); ++fr) states.back().push_back(0x010000 * (d + 1) + fr);
  }
  const std::string path = Write(Looks(5, 7, states), "num.clp");
  AClipNum n(&screen, path.c_str(), 42, 4, 10, 30, 1, 0);
  ASSERT_EQ(screen.clips.size(), 4u);
  screen.RedrawAll();
  const int expect[] = {0, 0, 4, 2};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 10 + i * 6, 30), 0x010000 * (expect[i] + 1)) << i;
  n.SetValue(7, true);
  EXPECT_TRUE(n.digits[0]->stopped);
  EXPECT_EQ(n.digits[0]->currentFrame, 0);  // the zero's last frame is its only one
  EXPECT_EQ(n.digits[3]->currentState, 7);
  EXPECT_LE(n.digits[3]->currentFrame, 1);
}

TEST_F(ClipFileTest, SliderOfSixLookSegments) {
  std::vector<std::vector<int>> looks;
  for (int s = 0; s < 6; ++s) looks.push_back({0x000010 * (s + 1)});
  OClip segment;
  ASSERT_TRUE(segment.LoadFile(Write(Looks(8, 8, looks), "segment.clp").c_str()));
  AProgressBar bar(&screen, 5, 0, 50, 0, 2, &segment);
  bar.SetValue(1);
  const int px = 2 + 3 * 10 + 3;  // inside the fourth segment
  screen.OnMouseMove(px, 52);
  EXPECT_EQ(bar.segments[3]->currentState, 4);  // hover, unchecked
  screen.OnLButtonDown(px, 52);
  EXPECT_EQ(bar.segments[3]->currentState, 2);  // pressed, unchecked
  OClipControl* taken = screen.OnLButtonUp(px, 52);
  ASSERT_EQ(taken, bar.segments[3]);
  EXPECT_TRUE(bar.OnSegmentClick(bar.segments[3]));
  EXPECT_EQ(bar.value, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bar.segments[i]->checked, i <= 3) << i;
  screen.RedrawAll();
  EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 2, 50), 0x000020);  // checked look
  EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 2 + 4 * 10, 50), 0x000010);
}

}  // namespace
