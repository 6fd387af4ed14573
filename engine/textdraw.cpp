// Text into pictures through the platform's font service, drawn as GDI's
// opaque mode does: the cells filled with the background colour, then the
// anti-aliased glyphs blended over them.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/obitmap.h"
#include "engine/textstyle.h"
#include "platform/fonts.h"

namespace {

plat::Font CurrentFont() {
  const TextStyle& s = g_TextStyle;
  plat::FontStyle style;
  style.face.assign(s.face, strnlen(s.face, sizeof s.face));
  style.points = s.points;
  style.bold = (s.flags & StyleBold) != 0;
  style.italic = (s.flags & StyleItalic) != 0;
  style.underline = (s.flags & StyleUnderline) != 0;
  style.charset = s.charset;
  return plat::Font::For(style);
}

// Picture row of the cells' top for text drawn at y. The section is
// addressed from its top memory row, the spare row above the tallest
// picture, while a picture's rows start at the bottom: so a picture alone
// in its section has the top on row y - 1, and a shorter picture in a
// taller section lower still by the difference.
long long CellTop(const OBitmap& picture, int y) {
  return static_cast<long long>(y) - 1 - (picture.Section()->height - picture.Height());
}

uint8_t* Row(const OBitmap& picture, int r) {
  return picture.Pixels() + static_cast<size_t>(picture.Height() - 1 - r) * picture.Stride();
}

// A byte moved toward the ink by a glyph's coverage (0-255), rounded.
inline uint8_t CoverWithInk(int from, int to, int coverage) {
  return static_cast<uint8_t>((from * (255 - coverage) + to * coverage + 127) / 255);
}

}  // namespace

// Without any font face the font has no size: the cell box is empty and
// the text measures 0 x 0.
void OBitmap::DrawText(const char* text, int x, int y) {
  if (!HasPixels()) return;
  plat::Font font = CurrentFont();
  std::string_view s = text ? text : "";
  const int width = Width(), height = Height();
  const int cellHeight = font.Height();
  // Sums in 64 bits: coordinates far off the picture must not overflow.
  const long long left = x, right = left + font.Width(s), top = CellTop(*this, y);
  auto col = [&](long long c) { return static_cast<int>(std::clamp(c, 0LL, 0LL + width)); };
  auto row = [&](long long r) { return static_cast<int>(std::clamp(r, 0LL, 0LL + height)); };
  const int r0 = row(top), r1 = row(top + cellHeight);
  if (r0 >= r1) return;

  const int back = g_TextStyle.backColour, fore = g_TextStyle.textColour;
  const uint8_t bb = back & 0xFF, bg = (back >> 8) & 0xFF, br = (back >> 16) & 0xFF;
  for (int r = r0; r < r1; ++r) {
    uint8_t* p = Row(*this, r) + col(left) * 3;
    for (int c = col(left); c < col(right); ++c, p += 3) {
      p[0] = bb;
      p[1] = bg;
      p[2] = br;
    }
  }

  // Glyphs may overhang their cells (italics, negative bearings): cover a
  // cell height either side as well.
  const int g0 = col(left - cellHeight), g1 = col(right + cellHeight);
  if (g0 >= g1) return;
  const int bandWidth = g1 - g0, bandHeight = r1 - r0;
  std::vector<uint8_t> coverage(static_cast<size_t>(bandWidth) * bandHeight, 0);
  font.Render(s, static_cast<int>(left - g0), static_cast<int>(top - r0), coverage.data(), bandWidth,
              bandHeight, bandWidth);
  const int fb = fore & 0xFF, fg = (fore >> 8) & 0xFF, fr = (fore >> 16) & 0xFF;
  for (int r = 0; r < bandHeight; ++r) {
    const uint8_t* cov = coverage.data() + static_cast<size_t>(r) * bandWidth;
    uint8_t* p = Row(*this, r0 + r) + g0 * 3;
    for (int c = 0; c < bandWidth; ++c, p += 3) {
      if (int k = cov[c]) {
        p[0] = CoverWithInk(p[0], fb, k);
        p[1] = CoverWithInk(p[1], fg, k);
        p[2] = CoverWithInk(p[2], fr, k);
      }
    }
  }
}

bool OBitmap::MeasureText(const char* text, int& width, int& height) {
  if (!HasPixels()) return false;
  plat::Font font = CurrentFont();
  width = font.Width(text ? text : "");
  height = font.Height();
  return true;
}
