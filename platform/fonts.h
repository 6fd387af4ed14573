// Fonts for text drawn into pictures: faces found through fontconfig and
// rendered by FreeType with anti-aliasing. Both backends use this, so text
// looks the same in headless tests as in the window. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

struct FontStyle {
  std::string face = "Arial";  // the game's face name, any case
  // Size at 96 dots per inch, as the em height in pixels. A negative size
  // asks for that cell height instead; 0 means 10 points.
  int points = 10;
  bool bold = false, italic = false, underline = false;
  int charset = 1;  // GDI character set number
};

// The installed family a face name stands for: "arial" is Liberation Sans,
// "courier"/"courier new" Liberation Mono, "times"/"times new roman"
// Liberation Serif; any other name falls back to Liberation Sans.
std::string FamilyForFace(std::string_view face);

// The Unicode code point of a byte in a GDI character set: 204 (Russian) is
// Windows-1251, every other set Windows-1252. 0 for a byte with no character.
char32_t CharsetCodePoint(int charset, unsigned char byte);

// The pixel size of a point size at 96 dots per inch, rounded half away
// from zero (negative sizes stay negative).
int PixelSize(int points);

struct FontFace;

// The font cache keeps at most this many faces (the least recently asked
// for goes first), each with at most this many bytes of glyph bitmaps.
inline constexpr int kMaxCachedFaces = 32;
inline constexpr std::size_t kMaxGlyphBytesPerFace = std::size_t{4} << 20;

struct FontCacheStats {
  int faces = 0;               // faces in the cache
  std::size_t glyphBytes = 0;  // their glyph bitmaps
};
// What the cache holds now, for tests and diagnostics.
FontCacheStats FontCache();

// A handle on a face; cheap to copy. Faces are opened once per (family,
// pixel size, bold, italic) and cached; a handle keeps its face alive after
// the cache has let it go.
class Font {
 public:
  // The font of a style; false (operator bool) only when no font file at
  // all could be opened.
  static Font For(const FontStyle& style);

  explicit operator bool() const { return face_ != nullptr; }
  // Cell height: ascent + descent in whole pixels.
  int Height() const;
  int Ascent() const;
  // Horizontal advance of one byte, in whole pixels.
  int Advance(unsigned char byte) const;
  // Sum of the advances (no kerning).
  int Width(std::string_view text) const;
  // Renders text with its first cell's top-left corner at (x, y) of an 8-bit
  // coverage buffer (0 clear, 255 covered), clipped to the buffer. Glyphs
  // are combined over what the buffer holds; the underline, when the style
  // asks for one, runs under the whole width.
  void Render(std::string_view text, int x, int y, uint8_t* coverage, int width, int height,
              int stride) const;
  // The opened face, for diagnostics: "Liberation Sans Bold Italic".
  std::string Name() const;

 private:
  std::shared_ptr<FontFace> face_;
  int charset_ = 1;
  bool underline_ = false;
};

}  // namespace plat
