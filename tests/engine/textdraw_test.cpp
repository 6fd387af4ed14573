/*
 * Tests how OBitmap draws and measures text in the style held by the global g_TextStyle. The
 * fixture resets that style before each test, and each test then changes some of its fields. Text
 * is drawn as a cell filled with backColour, with its top one row above the given y, and
 * MeasureText reports that cell's width and height. The checks read pixels through
 * golden::FromBitmap. They count rows or columns of the background colour to find the cell's
 * edges, or compare the result with a stored golden image.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/obitmap.h"
#include "engine/textstyle.h"
#include "tests/support/golden.h"

namespace {

// Pure colours, so the picture's fill, the cell background and grey ink cannot be mistaken for
// each other; kWhite is what a picture shows before any Fill, as the far-outside case relies on.
constexpr int kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// g_TextStyle is shared by every test, so without this reset one test's face, size or colours
// would carry into the next.
class TextDraw : public ::testing::Test {
 protected:
  void SetUp() override { InitTextStyle(); }
};

// The memset makes the last byte zero, because strncpy leaves the string unterminated when the
// name fills the buffer.
void SetFace(const char* face) {
  std::memset(g_TextStyle.face, 0, sizeof g_TextStyle.face);
  std::strncpy(g_TextStyle.face, face, sizeof g_TextStyle.face - 1);
}

// Rows [first, last] of column x holding `colour`, as a count; first = -1 when none.
int RowsOf(const golden::Image& img, int x, uint32_t colour, int& first) {
  // The count takes every matching row, not only a single unbroken run, so the results rely on the
  // colour appearing only inside the cell.
  first = -1;
  int count = 0;
  for (int y = 0; y < img.height; ++y)
    if (img.At(x, y) == colour) {
      if (first < 0) first = y;
      ++count;
    }
  return count;
}

int ColumnsOf(const golden::Image& img, int y, uint32_t colour, int& first) {
  first = -1;
  int count = 0;
  for (int x = 0; x < img.width; ++x)
    if (img.At(x, y) == colour) {
      if (first < 0) first = x;
      ++count;
    }
  return count;
}

// Odd values are set first, so each default must really be written by InitTextStyle rather than
// left over.
TEST_F(TextDraw, InitTextStyleSetsTheDefaults) {
  g_TextStyle.textColour = 1;
  g_TextStyle.points = 99;
  g_TextStyle.flags = 7;
  SetFace("Courier");
  InitTextStyle();
  EXPECT_EQ(g_TextStyle.textColour, 0x000000);
  EXPECT_EQ(g_TextStyle.backColour, 0xFFFFFF);
  EXPECT_EQ(g_TextStyle.flags, 0);
  EXPECT_EQ(g_TextStyle.charset, 1);
  EXPECT_EQ(g_TextStyle.points, 10);
  EXPECT_STREQ(g_TextStyle.face, "Arial");
}

TEST_F(TextDraw, DefaultStyleDrawsBlackArialOnAWhiteCell) {
  OBitmap pic(24, 20);
  pic.fillColour = kRed;
  pic.Fill();
  pic.DrawText("A", 3, 3);
  int w = 0, h = 0;
  ASSERT_TRUE(pic.MeasureText("A", w, h));
  EXPECT_EQ(h, 15);
  golden::Image img = golden::FromBitmap(pic);
  bool dark = false;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint32_t p = img.At(x, y);
      // The cell starts at row 2 because its top is one row above y = 3; its width comes from
      // MeasureText.
      bool inCell = x >= 3 && x < 3 + w && y >= 2 && y < 2 + h;
      if (!inCell) {
        ASSERT_EQ(p, uint32_t(kRed)) << x << "," << y;
      } else {
        // Greys only: glyphs blend toward the white cell, not the red picture.
        ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF) << x << "," << y;
        ASSERT_EQ(p & 0xFF, p >> 16) << x << "," << y;
        dark |= (p & 0xFF) < 0x40;
      }
    }
  EXPECT_TRUE(dark);
  EXPECT_TRUE(golden::MatchesGolden(img, "engine/text_default"));
}

TEST_F(TextDraw, CellTopIsOneRowAboveYAndTheSpareRowIsLostAtZero) {
  g_TextStyle.backColour = kGreen;
  struct Case {
    int y, firstRow, rows;
  } cases[] = {{0, 0, 14}, {1, 0, 15}, {5, 4, 15}, {10, 9, 11}, {-3, 0, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    OBitmap pic(12, 20);
    pic.DrawText(" A", 2, c.y);  // a blank first, so column 2 is all cell
    golden::Image img = golden::FromBitmap(pic);
    int first;
    EXPECT_EQ(RowsOf(img, 2, kGreen, first), c.rows);
    EXPECT_EQ(first, c.firstRow);
    // The column left of x holds no cell, so the cell begins exactly at the given x.
    EXPECT_EQ(RowsOf(img, 1, kGreen, first), 0);
  }
}

TEST_F(TextDraw, PictureInATallerSharedSectionIsAddressedFromTheSectionTop) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(50, 30));
  OBitmap shorter(20, 20, section), full(30, 30, section);
  ASSERT_TRUE(shorter.HasPixels() && full.HasPixels());
  shorter.fillColour = kRed;
  shorter.Fill();
  full.fillColour = kBlue;
  full.Fill();
  g_TextStyle.backColour = kGreen;

  // 10 rows shorter than the section: text at y = 12 has its top on row 1.
  shorter.DrawText(" WWWWWWWWWW", 0, 12);
  golden::Image img = golden::FromBitmap(shorter);
  int first;
  // 15 rows from row 1 down to row 15, all inside the 20-row picture.
  EXPECT_EQ(RowsOf(img, 0, kGreen, first), 15);
  EXPECT_EQ(first, 1);
  // The text runs past the picture's right edge but not into its neighbour.
  EXPECT_EQ(golden::FromBitmap(full), golden::Image(30, 30, kBlue));

  // This picture is as tall as the section, so y = 1 puts the cell top on picture row 0.
  full.DrawText(" A", 4, 1);
  img = golden::FromBitmap(full);
  EXPECT_EQ(RowsOf(img, 4, kGreen, first), 15);
  EXPECT_EQ(first, 0);
}

TEST_F(TextDraw, MeasureGivesTheDrawnCellBox) {
  struct Case {
    const char* face;
    int points, flags, height;
  } cases[] = {
      {"Arial", 10, 0, 15},
      {"Arial", 16, StyleBold, 23},
      {"Arial", 12, StyleItalic, 17},
      {"Courier New", 10, 0, 15},
      {"Times New Roman", 14, StyleBold | StyleItalic, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    InitTextStyle();
    SetFace(c.face);
    g_TextStyle.points = c.points;
    g_TextStyle.flags = c.flags;
    g_TextStyle.backColour = kGreen;
    OBitmap pic(200, 40);
    pic.fillColour = kRed;
    pic.Fill();
    int w = -1, h = -1;
    ASSERT_TRUE(pic.MeasureText(" Hello, World", w, h));
    EXPECT_EQ(h, c.height);
    int sum = 0;
    for (const char* p = " Hello, World"; *p; ++p) {
      char one[2] = {*p, 0};
      int cw = 0, ch = 0;
      ASSERT_TRUE(pic.MeasureText(one, cw, ch));
      sum += cw;
    }
    // The whole string's width must equal the sum of its single-character widths.
    EXPECT_EQ(w, sum);

    // The cell starts at column 7 and row 8; the leading blank keeps column 7 and the cell's top
    // row free of ink, so green runs there measure w and h.
    pic.DrawText(" Hello, World", 7, 9);
    golden::Image img = golden::FromBitmap(pic);
    int first;
    // The cell's top row holds no ink: its run of background is the width.
    EXPECT_EQ(ColumnsOf(img, 8, kGreen, first), w);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(RowsOf(img, 7, kGreen, first), h);
    EXPECT_EQ(first, 8);
  }
}

TEST_F(TextDraw, EmptyTextMeasuresZeroByTheCellHeightAndDrawsNothing) {
  OBitmap pic(10, 10);
  pic.fillColour = kRed;
  pic.Fill();
  int w = -1, h = -1;
  ASSERT_TRUE(pic.MeasureText("", w, h));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 15);
  g_TextStyle.points = 16;
  ASSERT_TRUE(pic.MeasureText("", w, h));
  // 15 rows at the default 10 points, 23 at 16 points, matching the heights in the measuring
  // cases.
  EXPECT_EQ(h, 23);  // the style of the moment, not a font kept from before
  pic.DrawText("", 2, 2);
  EXPECT_EQ(golden::FromBitmap(pic), golden::Image(10, 10, kRed));
}

TEST_F(TextDraw, PictureWithoutPixelsMeasuresFalseAndDrawsNothing) {
  // Create is never called on this section, so the picture placed in it has no pixels.
  DibSection empty;  // never created: no memory to place a picture in
  OBitmap failed(10, 10, &empty);
  ASSERT_FALSE(failed.HasPixels());
  OBitmap blank;
  for (OBitmap* pic : {&failed, &blank}) {
    int w = -7, h = -7;
    EXPECT_FALSE(pic->MeasureText("abc", w, h));
    // On failure the outputs keep their earlier values; DrawText must simply return.
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -7);
    pic->DrawText("abc", 0, 1);
  }
}

TEST_F(TextDraw, TextIsClippedToThePicture) {
  g_TextStyle.flags = StyleBold | StyleItalic | StyleUnderline;
  g_TextStyle.points = 14;
  g_TextStyle.backColour = kGreen;
  OBitmap big(80, 50);
  big.DrawText("Clipped jW", 5, 6);
  golden::Image whole = golden::FromBitmap(big);
  // The same text drawn offset into a small picture shows the same crop.
  struct Case {
    int dx, dy;
  } cases[] = {{20, 15}, {0, 0}, {30, 0}, {0, 10}, {60, 38}};
  for (const Case& c : cases) {
    // Encodes both offsets in one number for the trace.
    SCOPED_TRACE(c.dx * 100 + c.dy);
    OBitmap small(20, 12);
    // Shifting the position by (-dx, -dy) makes each small pixel match whole at (x + dx, y + dy);
    // {60, 38} takes the bottom-right corner of the big picture.
    small.DrawText("Clipped jW", 5 - c.dx, 6 - c.dy);
    golden::Image img = golden::FromBitmap(small);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(img.At(x, y), whole.At(x + c.dx, y + c.dy)) << x << "," << y;
  }
  // Far outside: nothing drawn, nothing touched.
  for (int xy : {-1000, 1000, INT_MIN, INT_MAX}) {
    OBitmap pic(8, 8);
    pic.DrawText("far away", xy, xy);
    pic.DrawText("far away", xy, 0);
    pic.DrawText("far away", 0, xy);
    EXPECT_EQ(golden::FromBitmap(pic), golden::Image(8, 8, kWhite));
  }
}

TEST_F(TextDraw, StylesFacesAndCodePagesMatchTheGoldenSheet) {
  OBitmap sheet(150, 178);
  sheet.fillColour = 0xE0E0E0;
  sheet.Fill();
  struct Line {
    const char* face;
    int points, flags, charset, text, back;
    const char* words;
  } lines[] = {
      {"Arial", 10, 0, 1, 0x000000, 0xFFFFFF, "Arial 10 default"},
      {"arial", 16, StyleBold, 1, 0x004129, 0xE0E0E0, "Bold 16"},
      {"Arial", 12, StyleItalic, 1, 0x0000C0, 0xE0E0E0, "Italic fj"},
      {"Arial", 12, StyleUnderline, 1, 0x800000, 0xFFFF80, "Underlined"},
      {"Arial", 12, StyleBold | StyleItalic | StyleUnderline, 1, 0xFFFFFF, 0x202020, "All three"},
      {"Courier New", 10, 0, 1, 0x000000, 0xE0E0E0, "Mono 0Oo1lI"},
      {"Times New Roman", 12, 0, 1, 0x000000, 0xE0E0E0, "Serif Times"},
      {"Tahoma", 10, 0, 1, 0x000000, 0xE0E0E0, "Unknown face"},
      {"Arial", 10, 0, 1, 0x000000, 0xE0E0E0, "Caf\xE9 \x80 \xAB\xBB \x81"},
      {"Arial", 10, 0, 204, 0x000000, 0xE0E0E0, "\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8"},
  };
  // Each line is placed below the previous one by adding its measured cell height.
  int y = 1;
  for (const Line& l : lines) {
    // The lines include a lower-case face name, a face name the golden image records however it is
    // resolved, bytes above 0x7F under charset 1, and charset 204.
    InitTextStyle();
    SetFace(l.face);
    g_TextStyle.points = l.points;
    g_TextStyle.flags = l.flags;
    g_TextStyle.charset = l.charset;
    g_TextStyle.textColour = l.text;
    g_TextStyle.backColour = l.back;
    sheet.DrawText(l.words, 2, y);
    int w, h;
    ASSERT_TRUE(sheet.MeasureText(l.words, w, h));
    y += h;
  }
  EXPECT_TRUE(golden::MatchesGolden(golden::FromBitmap(sheet), "engine/text_styles"));
}

}  // namespace
