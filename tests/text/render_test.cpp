// Laid-out lines drawn into the view's canvas: start lines and pixel
// offsets, alignments, shadows, pictures, and the two measures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/text/viewhelpers.h"
#include "text/ascrolltext.h"

namespace {

using textview::Plain;

// Every test expects this background after a render, whatever the canvas held before; the first
// test also expects it as the canvas colour key.
constexpr uint32_t kWhite = 0xFFFFFF;

class Render : public ::testing::Test {
 protected:
  // Runs before each test, so it comes ahead of building any view or measuring any text.
  void SetUp() override { InitTextStyle(); }

  static std::unique_ptr<AScrollText> View(int width, int height, TextStyle style = Plain()) {
    // Builds an empty, left-aligned view at the origin; the last argument is where the shadow test
    // passes its shadow colour, and zero here.
    return std::make_unique<AScrollText>(&style, 0, 0, width, height, "", AlignLeft, false, 0);
  }

  // A line holding one word of the view's style.
  static AScrollString Line(const AScrollText& view, const std::string& text, int height, TextAlign align,
                            int width = 0) {
    AScrollString line;
    AScrollWord w;
    w.text = text;
    w.style = view.style;
    w.width = textview::Measure(view.style, text).w;
    line.words.push_back(w);
    // A zero width falls back to the measured word width, so only an explicit width can make a
    // line wider or narrower than its glyphs; for example, "W" with width 20 is laid out as 20
    // wide whatever the glyph measures.
    line.SetMetrics(width ? width : w.width, height, align, PicUp, false, 0, 5);
    return line;
  }

  // An image with no pixels counts as all of any colour.
  static bool AllOf(const golden::Image& img, uint32_t colour) {
    for (uint32_t p : img.pixels)
      if (p != colour) return false;
    return true;
  }

  // Rows [from, to) of an image.
  static std::vector<uint32_t> Rows(const golden::Image& img, int from, int to) {
    // The rows are sliced straight from the row-major pixel vector, so from and to must lie within
    // 0..height; rows 3 to 80 of a 120-wide image give 77 × 120 = 9240 pixels.
    return {img.pixels.begin() + static_cast<ptrdiff_t>(from) * img.width,
            img.pixels.begin() + static_cast<ptrdiff_t>(to) * img.width};
  }

  // Columns [from, to) of every row.
  static std::vector<uint32_t> Columns(const golden::Image& img, int from, int to) {
    // Collects row by row, so two strips compare equal only when every row matches at the same
    // relative column.
    std::vector<uint32_t> out;
    for (int y = 0; y < img.height; ++y)
      for (int x = from; x < to; ++x) out.push_back(img.At(x, y));
    return out;
  }
};

TEST_F(Render, NothingToDrawLeavesTheBackground) {
  auto view = View(80, 60);
  // Filling with another colour first shows that Render repaints the background rather than
  // leaving older pixels.
  view->canvas->fillColour = 0x123456;
  view->canvas->Fill();
  view->Render(0, false);
  EXPECT_TRUE(AllOf(golden::FromBitmap(*view->canvas), kWhite));
  EXPECT_EQ(view->canvas->colourKey, 0xFFFFFF);

  view->AddText("a <br> b <br> c <br> d <br> e", AlignLeft, false);
  ASSERT_EQ(view->lines.size(), 5u);
  // A start line equal to the line count draws nothing, while the last line (index 4) still draws.
  view->Render(5, false);
  EXPECT_TRUE(AllOf(golden::FromBitmap(*view->canvas), kWhite));
  view->Render(4, false);
  EXPECT_FALSE(AllOf(golden::FromBitmap(*view->canvas), kWhite));
}

TEST_F(Render, APixelOffsetCutsTheTopOffTheText) {
  auto view = View(120, 80);
  view->AddText("first <br> second <br> third <br> fourth <br> fifth", AlignLeft, false);
  view->Render(0, false);
  const golden::Image top = golden::FromBitmap(*view->canvas);
  // With true, the start is read as pixels: shifting by 3 makes rows 0 to 77 match rows 3 to 80 of
  // the unshifted image.
  view->Render(3, true);
  const golden::Image shifted = golden::FromBitmap(*view->canvas);
  EXPECT_EQ(Rows(shifted, 0, 77), Rows(top, 3, 80));

  // A whole line and a bit further: the second line starts at the top.
  const int step = view->lines[0].height + view->lineGap;
  view->Render(1, false);
  const golden::Image second = golden::FromBitmap(*view->canvas);
  view->Render(step + 3, true);
  EXPECT_EQ(Rows(golden::FromBitmap(*view->canvas), 0, 77), Rows(second, 3, 80));

  // A negative offset shows the top, by pixel or by line.
  view->Render(-40, true);
  EXPECT_EQ(golden::FromBitmap(*view->canvas), top);
  view->Render(-2, false);
  EXPECT_EQ(golden::FromBitmap(*view->canvas), top);
}

TEST_F(Render, WideRightAlignedLinesStartAtTheLeftAndCentredOnesBeforeIt) {
  auto view = View(100, 30);
  const std::string text = "WWWWWWWWWWWWWWW";
  // A right-aligned start would be 100 − 300 = −200; the test expects it to be clamped to 0, so
  // the image equals the left-aligned one.
  view->lines = {Line(*view, text, 25, AlignLeft, 300)};
  view->Render(0, false);
  const golden::Image left = golden::FromBitmap(*view->canvas);
  view->lines = {Line(*view, text, 25, AlignRight, 300)};
  view->Render(0, false);
  EXPECT_EQ(golden::FromBitmap(*view->canvas), left);

  // Centred: starts at (100 - 300) / 2 = -100.
  view->lines = {Line(*view, text, 25, AlignCenter, 300)};
  view->Render(0, false);
  const golden::Image centred = golden::FromBitmap(*view->canvas);
  auto wide = View(300, 30);
  wide->lines = {Line(*wide, text, 25, AlignLeft, 300)};
  wide->Render(0, false);
  // Columns 0 to 100 of the centred view must match columns 100 to 200 of an unclipped 300-wide
  // view, which is what a start of −100 gives.
  EXPECT_EQ(Columns(centred, 0, 100), Columns(golden::FromBitmap(*wide->canvas), 100, 200));

  // The indent comes on top of the alignment.
  view->lines = {Line(*view, "W", 25, AlignRight, 20)};
  // A right-aligned 20-wide line in a 100-wide view starts at 80; an indent of −10 moves it to 70.
  view->lines[0].indent = -10;
  view->Render(0, false);
  const golden::Image indented = golden::FromBitmap(*view->canvas);
  view->lines[0].indent = 0;
  view->Render(0, false);
  EXPECT_EQ(Columns(indented, 70, 90), Columns(golden::FromBitmap(*view->canvas), 80, 100));
}

TEST_F(Render, ALineWithoutWordsStopsNothing) {
  auto view = View(100, 80);
  AScrollString empty;
  // Only the height is set: the line has no words and uses default metrics otherwise.
  empty.height = 20;
  view->lines = {Line(*view, "a", 20, AlignLeft), empty, Line(*view, "c", 20, AlignLeft)};
  view->Render(0, false);
  const golden::Image img = golden::FromBitmap(*view->canvas);
  golden::Image third(100, 20);
  // With 20-pixel lines and the 2-pixel gap that TotalHeight implies, the third line starts at 2 ×
  // 22 = 44.
  third.pixels = Rows(img, 44, 64);  // the empty line still takes its place
  EXPECT_FALSE(AllOf(third, kWhite));
}

TEST_F(Render, FittingLinesAndTotalHeight) {
  auto view = View(100, 100);
  AScrollString line;
  line.height = 20;
  view->lines.assign(10, line);
  // A negative start counts as 0. When all the remaining lines fit, one fewer is counted: from 7,
  // three remain and 2 is returned; from 9, one remains and 0 is returned.
  EXPECT_EQ(view->CountFittingLines(0), 4);  // 5 x 20 is not below 100
  EXPECT_EQ(view->CountFittingLines(7), 2);
  EXPECT_EQ(view->CountFittingLines(9), 0);
  EXPECT_EQ(view->CountFittingLines(-3), 4);
  // Every line adds its height plus a 2-pixel gap, and an empty view adds nothing.
  EXPECT_EQ(view->TotalHeight(), 10 * 22);
  view->lines.assign(3, line);
  EXPECT_EQ(view->CountFittingLines(0), 2);
  view->lines.clear();
  EXPECT_EQ(view->CountFittingLines(0), 0);
  EXPECT_EQ(view->TotalHeight(), 0);
}

TEST_F(Render, AShadowLiesOnePixelRightAndDownBehindTheGlyphs) {
  const int shadow = 0xFF0000;
  TextStyle style = Plain(20);
  auto plain = View(80, 40, style);
  plain->AddText("Ag", AlignLeft, false);
  plain->Render(0, false);
  const golden::Image p = golden::FromBitmap(*plain->canvas);

  // Nothing calls Render here: building the view with text already leaves the drawn text on its
  // canvas.
  AScrollText shaded(&style, 0, 0, 80, 40, "<sh> Ag", AlignLeft, false, shadow);
  const golden::Image s = golden::FromBitmap(*shaded.canvas);
  int shadowOnly = 0;
  // Both loops start at 1 so that the up-left neighbour is always inside the image.
  for (int y = 1; y < p.height; ++y)
    for (int x = 1; x < p.width; ++x) {
      if (p.At(x, y) != kWhite) {
        ASSERT_EQ(s.At(x, y), p.At(x, y)) << x << "," << y;  // glyphs cover the shadow
      } else if (p.At(x - 1, y - 1) == 0x000000) {
        EXPECT_EQ(s.At(x, y), uint32_t(shadow)) << x << "," << y;
        ++shadowOnly;
      }
    }
  EXPECT_GT(shadowOnly, 10);
}

TEST_F(Render, PicturesStandByTheirPlacement) {
  auto view = View(100, 60);
  OBitmap tall(10, 40), low(10, 6);
  tall.fillColour = 0x0000FF;
  tall.Fill();
  low.fillColour = 0x00FF00;
  low.Fill();
  view->AddPicture("tall", &tall);
  view->AddPicture("low", &low);
  const struct {
    const char* tag;
    int top;
  } cases[] = {{"<pic_up_low>", 0}, {"<pic_down_low>", 34}, {"<pic_center_low>", 17}};
  for (const auto& c : cases) {
    // A picture lower than the line: pictures go by the placement.
    view->AddText(std::string("<pic_up_tall> ") + c.tag, AlignLeft, false);
    view->Render(0, false);
    const golden::Image img = golden::FromBitmap(*view->canvas);
    int top = -1;
    // The break only leaves the inner loop, so the outer condition on top ends the scan at the
    // first row with the low picture's green.
    for (int y = 0; y < img.height && top < 0; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.At(x, y) == 0x00FF00) {
          top = y;
          break;
        }
    EXPECT_EQ(top, c.top) << c.tag;
  }
}

// What the markup looks like: styles, sizes, inverse, shadow, alignments,
// tabs and an inline picture.
TEST_F(Render, MarkupGolden) {
  TextStyle style = Plain(11);
  style.backColour = 0xF0F0E0;
  // The last argument, 0x909090, is the shadow colour used by the shadowed words.
  AScrollText view(&style, 0, 0, 220, 230, "", AlignLeft, false, 0x909090);
  OBitmap picture(14, 14);
  picture.fillColour = 0x3060C0;
  picture.Fill();
  view.AddPicture("sq", &picture);
  // The last tag names a picture that was never added to the view.
  view.AddText(
      "<center> <font_size_16> <b> Title </b> </font_size> <br>"
      "<left> plain <b> bold </b> <i> italic </i> <u> under </u> <br>"
      "<sh> shadowed words </sh> and <inverse> inverse <inverse> back <br>"
      "<font_size_8> small </font_size> <font_size_20> large </font_size> <br>"
      "a<tab>tab <tab> gap <br>"
      "<right> right aligned text that wraps onto two lines <br>"
      "<justify> justified text that wraps and spreads its words out to the edge <br>"
      "<left> a <pic_center_sq> picture and <pic_up_missing>",
      AlignLeft, false);
  view.Render(0, false);
  // Any change in how this markup is drawn changes the image and fails the stored golden
  // comparison.
  EXPECT_TRUE(golden::MatchesGolden(golden::FromBitmap(*view.canvas), "text/markup"));
}

}  // namespace
