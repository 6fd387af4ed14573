/*
 * Maps the game's face names, point sizes and GDI character sets onto fontconfig matches rendered
 * by FreeType, and draws text as 8-bit coverage. Font::For turns a style into a family and a
 * capped pixel size, then asks the single Library. The Library keeps up to kMaxCachedFaces
 * FontFace objects keyed by family, pixel size, bold and italic, and drops the least recently
 * asked for first. Each FontFace is sized the way GDI sizes fonts, from the OS/2 Windows metrics,
 * and caches rendered glyphs per code point up to kMaxGlyphBytesPerFace. Every byte of text goes
 * through CharsetCodePoint before its glyph is looked up, so measuring and rendering see the same
 * advances.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/text1252.h"

namespace plat {

namespace {

// Past this an em height would make glyph bitmaps of megabytes each.
constexpr int kMaxPixels = 1024;

// Windows-1251 bytes 0x80-0xBF; 0xC0-0xFF are U+0410-U+044F in order.
constexpr char32_t k1251[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// The GDI character set number whose high bytes are read as Windows-1251; every other number goes
// through Cp1252ToCodePoint.
constexpr int kRussianCharset = 204;

// One rendered glyph. The advance counts even when bits is empty (a space or a failed render), and
// bits has no row padding, so row r starts at r * width.
struct Glyph {
  int advance = 0;
  int left = 0, top = 0;  // bitmap offset from the pen on the baseline
  int width = 0, rows = 0;
  std::vector<uint8_t> bits;  // rows x width, top row first
};

// FreeType 26.6 to whole pixels, rounded half up as GDI does.
int Round26(FT_Long v) { return static_cast<int>((v + 32) >> 6); }

// The cast to unsigned char is needed because tolower accepts only values of unsigned char or EOF,
// and bytes above 0x7F would otherwise arrive negative.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// One opened FreeType face at a fixed size, with metrics set by Library::SetSize and a glyph
// cache. It owns ft and releases it when destroyed, so the Library clears its faces before
// shutting FreeType down.
struct FontFace {
  FT_Face ft = nullptr;
  int ascent = 0, descent = 0;
  // Both are whole pixels, clamped by SetSize so the underline stays inside the ascent + descent
  // cell.
  int underlineTop = 0, underlineHeight = 1;  // rows from the cell top
  std::unordered_map<char32_t, Glyph> glyphs;
  // Running total that is checked against kMaxGlyphBytesPerFace; it counts bitmap bytes only, not
  // the map's own memory.
  std::size_t glyphBytes = 0;  // of the bitmaps in `glyphs`

  ~FontFace() {
    if (ft) FT_Done_Face(ft);
  }

  // The reference holds until the next call.
  const Glyph& GlyphOf(char32_t cp) {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    Glyph g = Load(cp);
    // Example: with the 4 MiB limit, a 300 KB bitmap arriving while 3.9 MiB are held empties the
    // whole cache, and the total restarts at the new bitmap alone; references handed out earlier
    // no longer hold.
    if (glyphBytes + g.bits.size() > kMaxGlyphBytesPerFace) {
      // Text in huge sizes: start the cache over rather than let it grow.
      glyphs.clear();
      glyphBytes = 0;
    }
    glyphBytes += g.bits.size();
    return glyphs.emplace(cp, std::move(g)).first->second;
  }

 private:
  Glyph Load(char32_t cp) {
    Glyph g;
    // Code point 0 (a byte with no character) and missing characters both
    // take glyph 0, the font's .notdef.
    FT_UInt index = cp ? FT_Get_Char_Index(ft, cp) : 0;
    // A load failure gives an empty glyph with zero advance, so the byte takes no room.
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT) != 0) return g;
    FT_GlyphSlot slot = ft->glyph;
    g.advance = Round26(slot->advance.x);
    // A render failure keeps the advance already set, so the text is still spaced as if the glyph
    // were there.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    // Only 8-bit gray bitmaps are copied; other pixel modes and empty bitmaps keep just the
    // advance.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.bits.resize(static_cast<size_t>(g.width) * g.rows);
    // A negative pitch means the rows lie bottom row first in memory; row r is then read from
    // memory row rows - 1 - r, so bits is top row first either way.
    int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int r = 0; r < g.rows; ++r) {
      const uint8_t* src = bm.buffer + static_cast<size_t>(bm.pitch < 0 ? g.rows - 1 - r : r) * pitch;
      std::copy(src, src + g.width, g.bits.begin() + static_cast<size_t>(r) * g.width);
    }
    return g;
  }
};

namespace {

using FaceKey = std::tuple<std::string, int, bool, bool>;  // family, pixel size, bold, italic

// The pixel size a point size asks for (0 means 10 points), an em height or,
// when negative, a cell height, each capped at kMaxPixels.
int CappedPixels(int points) { return std::clamp(PixelSize(points ? points : 10), -kMaxPixels, kMaxPixels); }

class Library {
 public:
  Library() {
    // If FreeType fails to start, ft_ stays null and Open refuses every face; the same holds when
    // fontconfig gives no configuration.
    if (FT_Init_FreeType(&ft_) != 0) ft_ = nullptr;
    config_ = FcInitLoadConfigAndFonts();
  }
  ~Library() {
    // Faces are released first, while the FreeType library they were made from still exists.
    faces_.clear();
    if (ft_) FT_Done_FreeType(ft_);
    if (config_) FcConfigDestroy(config_);
  }

  std::shared_ptr<FontFace> Find(const std::string& family, int points, bool bold, bool italic) {
    const int px = CappedPixels(points);
    FaceKey key{family, px, bold, italic};
    auto it = faces_.find(key);
    if (it == faces_.end()) {
      // Eviction happens before the insert, so the map holds at most kMaxCachedFaces entries; null
      // entries from failed opens count toward that limit.
      if (faces_.size() >= static_cast<size_t>(kMaxCachedFaces)) DropOldest();
      // A failure is kept too, so it is not retried on every call.
      it = faces_.emplace(key, Entry{Open(family, px, bold, italic), 0}).first;
    }
    // Every call, hit or miss, stamps the entry with a fresh counter value, which DropOldest reads
    // as recency.
    it->second.lastUse = ++uses_;
    return it->second.face;
  }

  // Counts only entries whose open succeeded; glyphBytes is the sum of each face's own total.
  FontCacheStats Stats() const {
    FontCacheStats s;
    for (const auto& [key, entry] : faces_) {
      if (!entry.face) continue;
      ++s.faces;
      s.glyphBytes += entry.face->glyphBytes;
    }
    return s;
  }

 private:
  struct Entry {
    std::shared_ptr<FontFace> face;
    uint64_t lastUse = 0;
  };

  // Linear scan for the smallest lastUse. A dropped face lives on in any Font still holding it.
  void DropOldest() {
    auto oldest = faces_.begin();
    for (auto it = faces_.begin(); it != faces_.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    if (oldest != faces_.end()) faces_.erase(oldest);
  }

  std::shared_ptr<FontFace> Open(const std::string& family, int px, bool bold, bool italic) {
    // Without FreeType or fontconfig every open fails, and Find caches that null like any other
    // failure.
    if (!ft_ || !config_) return nullptr;
    std::string file;
    int index = 0;
    if (!Match(family, bold, italic, file, index)) return nullptr;
    auto face = std::make_shared<FontFace>();
    if (FT_New_Face(ft_, file.c_str(), index, &face->ft) != 0) {
      // Reset so the destructor has no FreeType face to release.
      face->ft = nullptr;
      return nullptr;
    }
    // On failure, face goes out of scope here and its destructor releases the FreeType face.
    if (!SetSize(*face, px)) return nullptr;
    return face;
  }

  // The two substitution steps fill in configured aliases and defaults on the pattern before
  // FcFontMatch picks the closest installed font for family, weight and slant.
  bool Match(const std::string& family, bool bold, bool italic, std::string& file, int& index) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    // The path points into match, so it is copied before match is destroyed below.
    if (found) file = reinterpret_cast<const char*>(path);
    // FC_INDEX picks the face inside a collection file; 0 when the match has none.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FcPatternDestroy(match);
    return found;
  }

  // GDI's sizing: a positive pixel size is the em height, a negative one the
  // cell height; ascent and descent are the OS/2 table's Windows values,
  // each scaled and rounded on its own.
  static bool SetSize(FontFace& face, int px) {
    FT_Face ft = face.ft;
    FT_Long winAscent = ft->ascender, winDescent = -ft->descender;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      winAscent = os2->usWinAscent;
      winDescent = os2->usWinDescent;
    }
    // Example: px = -16 with 2048 units per em and a Windows ascent plus descent of 2400 units
    // gives 16 * 2048 / 2400 = 13.65, which FT_MulDiv rounds to an em of 14. A bitmap-only face
    // keeps px as given; either way the em ends up positive and within 1..kMaxPixels.
    int em = px;
    if (px < 0 && FT_IS_SCALABLE(ft) && winAscent + winDescent > 0)
      em = static_cast<int>(FT_MulDiv(-px, ft->units_per_EM, winAscent + winDescent));
    em = std::clamp(em < 0 ? -em : em, 1, kMaxPixels);
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(em)) != 0) {
      // When a fixed-size face has no strike of the asked size, its first strike is used; a
      // scalable face, or one with no strikes, fails instead.
      if (FT_IS_SCALABLE(ft) || ft->num_fixed_sizes == 0) return false;
      if (FT_Select_Size(ft, 0) != 0) return false;  // a bitmap-only fallback face
    }
    const FT_Size_Metrics& m = ft->size->metrics;
    // Ascent and descent are each scaled from font units and rounded separately, so their sum can
    // be one pixel off from scaling the total.
    if (FT_IS_SCALABLE(ft)) {
      face.ascent = Round26(FT_MulFix(winAscent, m.y_scale));
      face.descent = Round26(FT_MulFix(winDescent, m.y_scale));
      int thick = Round26(FT_MulFix(ft->underline_thickness, m.y_scale));
      int centre = Round26(FT_MulFix(ft->underline_position, m.y_scale));
      face.underlineHeight = std::max(thick, 1);
      // underline_position is the line's centre relative to the baseline, negative below it.
      // Example: ascent 12, centre -2 and height 1 give a top of 12 + 2 - 0 = 14 rows from the
      // cell top.
      face.underlineTop = face.ascent - centre - face.underlineHeight / 2;
    } else {
      face.ascent = Round26(m.ascender);
      face.descent = Round26(-m.descender);
      face.underlineHeight = 1;
      // Bitmap faces get a one-pixel line one row under the first row below the baseline.
      face.underlineTop = face.ascent + 1;
    }
    int height = face.ascent + face.descent;
    // These clamps keep the underline inside the cell's rows; with a height of 0 the line becomes
    // one row at row 0.
    face.underlineHeight = std::min(face.underlineHeight, std::max(height, 1));
    face.underlineTop = std::clamp(face.underlineTop, 0, std::max(height - face.underlineHeight, 0));
    return true;
  }

  FT_Library ft_ = nullptr;
  FcConfig* config_ = nullptr;
  std::map<FaceKey, Entry> faces_;
  uint64_t uses_ = 0;
};

// Created on first use, so fontconfig's configuration and font list are loaded only when a font is
// first needed.
Library& TheLibrary() {
  static Library library;
  return library;
}

}  // namespace

FontCacheStats FontCache() { return TheLibrary().Stats(); }

std::string FamilyForFace(std::string_view face) {
  // Explicit, since fontconfig's own aliases differ between machines.
  static const std::map<std::string, std::string, std::less<>> kFamilies = {
      {"arial", "Liberation Sans"},
      {"courier", "Liberation Mono"},
      {"courier new", "Liberation Mono"},
      {"times", "Liberation Serif"},
      {"times new roman", "Liberation Serif"},
      {"liberation sans", "Liberation Sans"},
      {"liberation mono", "Liberation Mono"},
      {"liberation serif", "Liberation Serif"},
  };
  // Lookup uses the lowercased name, so "ARIAL" and "Arial" find the same entry.
  auto it = kFamilies.find(Lower(face));
  return it != kFamilies.end() ? it->second : "Liberation Sans";
}

char32_t CharsetCodePoint(int charset, unsigned char byte) {
  if (charset == kRussianCharset && byte >= 0x80)
    return byte >= 0xC0 ? 0x0410 + (byte - 0xC0) : k1251[byte - 0x80];
  return Cp1252ToCodePoint(byte);
}

int PixelSize(int points) {
  // MulDiv(points, 96, 72): rounded half away from zero.
  long long n = static_cast<long long>(points) * 96;
  // Adding 36, half of 72, before the truncating division rounds halves away from zero. Example:
  // 10 points gives (960 + 36) / 72 = 13, and -10 gives (-960 - 36) / 72 = -13. The clamp keeps
  // huge inputs within int.
  long long q = (n < 0 ? n - 36 : n + 36) / 72;
  return static_cast<int>(std::clamp<long long>(q, -(1 << 30), 1 << 30));
}

Font Font::For(const FontStyle& style) {
  Font font;
  // The face name becomes an installed family before the lookup, and charset and underline stay on
  // the handle only, so styles that differ just in those share one cached face.
  font.face_ = TheLibrary().Find(FamilyForFace(style.face), style.points, style.bold, style.italic);
  font.charset_ = style.charset;
  font.underline_ = style.underline;
  return font;
}

int Font::Height() const { return face_ ? face_->ascent + face_->descent : 0; }

int Font::Ascent() const { return face_ ? face_->ascent : 0; }

// Goes through GlyphOf, so measuring renders and caches the glyph as a side effect.
int Font::Advance(unsigned char byte) const {
  return face_ ? face_->GlyphOf(CharsetCodePoint(charset_, byte)).advance : 0;
}

int Font::Width(std::string_view text) const {
  int width = 0;
  // These are the same advances Render adds to its pen, so the result equals the pen's movement
  // when the same text is rendered.
  for (char c : text) width += Advance(static_cast<unsigned char>(c));
  return width;
}

namespace {

// "Over" for coverage: both layers' ink, as drawing one after the other.
inline void Cover(uint8_t& dst, int src) {
  // Example: 128 over 128 gives 255 - (127 * 127 + 127) / 255 = 255 - 63 = 192; a src of 0 leaves
  // dst unchanged, and 255 makes it 255.
  dst = static_cast<uint8_t>(255 - ((255 - dst) * (255 - src) + 127) / 255);
}

}  // namespace

void Font::Render(std::string_view text, int x, int y, uint8_t* coverage, int width, int height,
                  int stride) const {
  if (!face_ || !coverage || width <= 0 || height <= 0) return;
  // The baseline sits ascent rows below y, so y is the top of the cell.
  int baseline = y + face_->ascent;
  // pen is long long so that a long run of advances cannot overflow int before the clipping tests.
  long long pen = x;
  for (char c : text) {
    const Glyph& g = face_->GlyphOf(CharsetCodePoint(charset_, static_cast<unsigned char>(c)));
    long long gx = pen + g.left;
    int gy = baseline - g.top;
    // The pen moves even for glyphs skipped below, so later glyphs keep their place.
    pen += g.advance;
    if (g.bits.empty() || gx >= width || gx + g.width <= 0) continue;
    // The column and row ranges clip the glyph to the buffer. Example: gx = -3 with an 8-wide
    // glyph in a 100-wide buffer copies columns 3 to 7.
    int c0 = static_cast<int>(std::max<long long>(0, -gx));
    int c1 = static_cast<int>(std::min<long long>(g.width, width - gx));
    int r0 = std::max(0, -gy), r1 = std::min(g.rows, height - gy);
    for (int r = r0; r < r1; ++r) {
      const uint8_t* src = g.bits.data() + static_cast<size_t>(r) * g.width;
      // dst points at the glyph's column 0, which may lie left of the buffer, but only columns
      // from c0 on are touched.
      uint8_t* dst = coverage + static_cast<size_t>(gy + r) * stride + gx;
      for (int col = c0; col < c1; ++col)
        if (src[col]) Cover(dst[col], src[col]);
    }
  }
  // The underline spans from x to where the pen stopped, clipped to the buffer, and is written at
  // full coverage instead of being combined.
  if (underline_) {
    long long left = std::max<long long>(x, 0), right = std::min<long long>(pen, width);
    int top = std::max(y + face_->underlineTop, 0);
    int bottom = std::min(y + face_->underlineTop + face_->underlineHeight, height);
    for (int r = top; r < bottom; ++r)
      for (long long col = left; col < right; ++col) coverage[static_cast<size_t>(r) * stride + col] = 255;
  }
}

std::string Font::Name() const {
  if (!face_) return "";
  // FreeType may leave either name null, so each is checked before it is used.
  std::string name = face_->ft->family_name ? face_->ft->family_name : "";
  if (face_->ft->style_name) name += std::string(" ") + face_->ft->style_name;
  return name;
}

}  // namespace plat
