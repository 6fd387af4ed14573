#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::Font;
using plat::FontStyle;

FontStyle Style(const std::string& face, int points = 10, bool bold = false, bool italic = false,
                bool underline = false, int charset = 1) {
  FontStyle s;
  s.face = face;
  s.points = points;
  s.bold = bold;
  s.italic = italic;
  s.underline = underline;
  s.charset = charset;
  return s;
}

struct Coverage {
  int width, height;
  std::vector<uint8_t> bits;
  Coverage(int w, int h) : width(w), height(h), bits(static_cast<size_t>(w) * h, 0) {}
  uint8_t At(int x, int y) const { return bits[static_cast<size_t>(y) * width + x]; }
  void Render(const Font& font, const std::string& text, int x, int y) {
    font.Render(text, x, y, bits.data(), width, height, width);
  }
  int Ink() const {
    int sum = 0;
    for (uint8_t b : bits) sum += b;
    return sum;
  }
  // First and last row holding any ink; -1 when empty.
  void InkRows(int& first, int& last) const {
    first = last = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y)) {
          if (first < 0) first = y;
          last = y;
        }
  }
};

TEST(Fonts, FaceNamesMapToLiberationFamiliesAndOpenThem) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"Arial", "Liberation Sans"},         {"arial", "Liberation Sans"},
      {"ARIAL", "Liberation Sans"},         {"courier", "Liberation Mono"},
      {"Courier New", "Liberation Mono"},   {"times new roman", "Liberation Serif"},
      {"Times", "Liberation Serif"},        {"Tahoma", "Liberation Sans"},
      {"", "Liberation Sans"},              {"arial ", "Liberation Sans"},
      {"Liberation Mono", "Liberation Mono"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    EXPECT_EQ(plat::FamilyForFace(c.face), c.family);
    Font font = Font::For(Style(c.face));
    ASSERT_TRUE(font);
    EXPECT_EQ(font.Name(), std::string(c.family) + " Regular");
  }
}

TEST(Fonts, BoldAndItalicOpenTheRealFaces) {
  struct Case {
    bool bold, italic;
    const char* name;
  } cases[] = {
      {false, false, "Liberation Serif Regular"},
      {true, false, "Liberation Serif Bold"},
      {false, true, "Liberation Serif Italic"},
      {true, true, "Liberation Serif Bold Italic"},
  };
  for (const Case& c : cases) {
    Font font = Font::For(Style("Times New Roman", 12, c.bold, c.italic));
    EXPECT_EQ(font.Name(), c.name);
  }
}

TEST(Fonts, PixelSizeIsPointsAt96DotsPerInchRounded) {
  struct Case {
    int points, pixels;
  } cases[] = {{10, 13}, {16, 21}, {9, 12}, {11, 15}, {12, 16}, {8, 11}, {-10, -13}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(plat::PixelSize(c.points), c.pixels) << c.points;
}

TEST(Fonts, CellHeightIsAscentPlusDescentFromTheWindowsMetrics) {
  // Liberation Sans: 2048 units per em, Windows ascent 1854, descent 434;
  // each is scaled to the em height and rounded on its own.
  struct Case {
    int points, height, ascent;
  } cases[] = {
      {10, 15, 12},  // 13 px: 11.77 + 2.75
      {16, 23, 19},  // 21 px: 19.01 + 4.45
      {-12, 16, 13}, // a 16-pixel cell asks for a 14-pixel em
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    Font font = Font::For(Style("Arial", c.points));
    EXPECT_EQ(font.Height(), c.height);
    EXPECT_EQ(font.Ascent(), c.ascent);
  }
  Font zero = Font::For(Style("Arial", 0));
  EXPECT_EQ(zero.Height(), 15);  // 0 points takes the 10-point default
}

TEST(Fonts, WidthIsTheSumOfWholePixelAdvances) {
  Font mono = Font::For(Style("Courier New"));
  int cell = mono.Advance('W');
  EXPECT_EQ(cell, 8);  // 1229 / 2048 of a 13-pixel em, hinted to whole pixels
  EXPECT_EQ(mono.Width("iiii"), 4 * cell);
  EXPECT_EQ(mono.Width("WWWW"), 4 * cell);
  EXPECT_EQ(mono.Width(""), 0);

  Font sans = Font::For(Style("Arial"));
  EXPECT_LT(sans.Width("iiii"), sans.Width("WWWW"));
  EXPECT_EQ(sans.Width("AV"), sans.Advance('A') + sans.Advance('V'));  // no kerning
  Font bold = Font::For(Style("Arial", 10, true));
  EXPECT_GT(bold.Width("Hello there"), sans.Width("Hello there"));
}

TEST(Fonts, CharsetSelectsTheCodePage) {
  struct Case {
    int charset;
    unsigned char byte;
    char32_t cp;
  } cases[] = {
      {1, 'A', U'A'},      {0, 0x80, 0x20AC},  {1, 0xE9, 0xE9},    {1, 0x81, 0},
      {204, 'A', U'A'},    {204, 0xC0, 0x410}, {204, 0xFF, 0x44F}, {204, 0xA8, 0x401},
      {204, 0x88, 0x20AC}, {204, 0x98, 0},     {238, 0x80, 0x20AC}, {2, 0xE9, 0xE9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::CharsetCodePoint(c.charset, c.byte), c.cp) << c.charset << " " << int(c.byte);

  // The same byte draws a different letter in the Russian set.
  Coverage latin(20, 20), cyrillic(20, 20);
  latin.Render(Font::For(Style("Arial", 10, false, false, false, 1)), "\xD6", 0, 0);
  cyrillic.Render(Font::For(Style("Arial", 10, false, false, false, 204)), "\xD6", 0, 0);
  EXPECT_GT(cyrillic.Ink(), 0);
  EXPECT_NE(latin.bits, cyrillic.bits);
}

TEST(Fonts, RenderPlacesGlyphsInTheCellBelowItsTop) {
  Font font = Font::For(Style("Arial"));
  Coverage cov(40, 30);
  cov.Render(font, "Hg", 3, 5);
  int first, last;
  cov.InkRows(first, last);
  // "H" reaches cap height, "g" the descent; both stay inside the cell.
  EXPECT_GE(first, 5);
  EXPECT_LT(first, 5 + font.Ascent());
  EXPECT_GE(last, 5 + font.Ascent());
  EXPECT_LT(last, 5 + font.Height());
  for (int y = 0; y < cov.height; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(cov.At(x, y), 0) << x << "," << y;
  // Anti-aliased: partial coverage next to full coverage.
  bool partial = false, full = false;
  for (uint8_t b : cov.bits) {
    partial |= b > 0 && b < 255;
    full |= b == 255;
  }
  EXPECT_TRUE(partial);
  EXPECT_TRUE(full);
}

TEST(Fonts, RenderClipsToTheBuffer) {
  Font font = Font::For(Style("Arial", 24, true, true, true));
  Coverage whole(200, 60);
  whole.Render(font, "Wide text", 0, 0);
  // The same text shifted past every edge: what stays inside matches.
  struct Case {
    int x, y;
  } cases[] = {{-30, 0}, {0, -10}, {150, 0}, {0, 40}, {-500, -500}, {500, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Coverage shifted(200, 60);
    shifted.Render(font, "Wide text", c.x, c.y);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) {
        int sx = x - c.x, sy = y - c.y;
        uint8_t expect = sx >= 0 && sx < 200 && sy >= 0 && sy < 60 ? whole.At(sx, sy) : 0;
        ASSERT_EQ(shifted.At(x, y), expect) << x << "," << y;
      }
  }
}

TEST(Fonts, UnderlineRunsUnderTheWholeWidthBelowTheBaseline) {
  Font plain = Font::For(Style("Arial"));
  Font under = Font::For(Style("Arial", 10, false, false, true));
  Coverage none(30, 20), line(30, 20);
  none.Render(plain, "  ", 2, 1);
  EXPECT_EQ(none.Ink(), 0);
  line.Render(under, "  ", 2, 1);
  int first, last;
  line.InkRows(first, last);
  ASSERT_GE(first, 0);
  EXPECT_GT(first, 1 + under.Ascent() - 1);  // below the baseline
  EXPECT_LT(last, 1 + under.Height());
  int width = under.Width("  ");
  for (int y = first; y <= last; ++y)
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(line.At(x, y), x >= 2 && x < 2 + width ? 255 : 0) << x << "," << y;
}

TEST(Fonts, BytesWithoutACharacterDrawNotdef) {
  // 0x81 has no character in Windows-1252, 0x98 none in Windows-1251: both
  // draw the font's .notdef box, which has ink and an advance.
  Font latin = Font::For(Style("Arial"));
  Font russian = Font::For(Style("Arial", 10, false, false, false, 204));
  Coverage a(20, 20), b(20, 20);
  a.Render(latin, "\x81", 0, 0);
  b.Render(russian, "\x98", 0, 0);
  EXPECT_GT(a.Ink(), 0);
  EXPECT_EQ(a.bits, b.bits);
  EXPECT_GT(latin.Advance(0x81), 0);
  EXPECT_EQ(latin.Advance(0x81), russian.Advance(0x98));
}

TEST(Fonts, MonospacedFaceHasTheCyrillicLetters) {
  // In the Russian set 0xC1 is a Cyrillic letter, in the Latin set an
  // accented A; the monospaced face draws both, neither as .notdef.
  Font cyrillic = Font::For(Style("courier", 10, false, false, false, 204));
  Font latin = Font::For(Style("courier", 10, false, false, false, 1));
  Coverage be(20, 20), aAcute(20, 20), notdef(20, 20);
  be.Render(cyrillic, "\xC1", 0, 0);
  aAcute.Render(latin, "\xC1", 0, 0);
  notdef.Render(latin, "\x81", 0, 0);
  EXPECT_GT(be.Ink(), 0);
  EXPECT_NE(be.bits, aAcute.bits);
  EXPECT_NE(be.bits, notdef.bits);
}

TEST(Fonts, HugeAndNegativeSizesStayUsable) {
  Font huge = Font::For(Style("Arial", 100000));
  ASSERT_TRUE(huge);
  EXPECT_GT(huge.Height(), 1000);
  EXPECT_LT(huge.Height(), 1400);  // capped em height
  Font tiny = Font::For(Style("Arial", -1));
  ASSERT_TRUE(tiny);
  EXPECT_GE(tiny.Height(), 1);
  Coverage cov(8, 8);
  cov.Render(tiny, "abc", 0, 0);
}

// Every size past the cap is the one capped face, and however many sizes
// text asks for, the faces and glyph bitmaps kept stay within their bounds.
TEST(Fonts, CacheStaysBoundedOverManySizes) {
  const int before = plat::FontCache().faces;
  for (int i = 0; i < 40; ++i) Font::For(Style("Arial", 800 + i * 97)).Width("Wg");
  EXPECT_LE(plat::FontCache().faces, before + 1);
  for (int i = 0; i < 2 * plat::kMaxCachedFaces; ++i) {
    Font font = Font::For(Style("Times", 200 + i * 9));
    ASSERT_TRUE(font);
    EXPECT_GT(font.Width("Wide glyphs"), 0);
    const plat::FontCacheStats now = plat::FontCache();
    ASSERT_LE(now.faces, plat::kMaxCachedFaces);
    ASSERT_LE(now.glyphBytes, static_cast<size_t>(plat::kMaxCachedFaces) * plat::kMaxGlyphBytesPerFace);
  }
  // A handle outlives its face leaving the cache.
  Font held = Font::For(Style("Arial", 12));
  const int width = held.Width("held");
  for (int i = 0; i < 2 * plat::kMaxCachedFaces; ++i) Font::For(Style("Courier", 20 + i));
  EXPECT_EQ(held.Width("held"), width);
}

}  // namespace
