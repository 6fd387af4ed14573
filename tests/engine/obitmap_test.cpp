#include "engine/obitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/golden.h"

namespace {

uint8_t* At(const OBitmap& p, int x, int y) { return p.Pixels() + (p.Height() - 1 - y) * p.Stride() + x * 3; }

void Put(OBitmap& p, int x, int y, uint32_t colour) {
  uint8_t* q = At(p, x, y);
  q[0] = uint8_t(colour);
  q[1] = uint8_t(colour >> 8);
  q[2] = uint8_t(colour >> 16);
}

uint32_t Get(const OBitmap& p, int x, int y) { return golden::FromBitmap(p).At(x, y); }

std::unique_ptr<OBitmap> Solid(int w, int h, int colour) {
  auto p = std::make_unique<OBitmap>();
  EXPECT_TRUE(p->Create(w, h, colour));
  return p;
}

// Every pixel different, so a misplaced pixel shows.
std::unique_ptr<OBitmap> Pattern(int w, int h) {
  auto p = Solid(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put(*p, x, y, 0x100000 * (x + 1) + 0x1000 * (y + 1) + 0x11);
  return p;
}

TEST(PictureLayout, RowsAreBottomUpWithASpareRowAbove) {
  OBitmap p;
  ASSERT_TRUE(p.Create(5, 3, 0x123456));
  const DibSection* s = p.Section();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->stride, 16);  // 15 bytes padded to 4
  EXPECT_EQ(s->height, 3);
  EXPECT_EQ(p.Pixels(), s->bits);
  // Memory row 0 is the bottom row; bytes are blue, green, red.
  EXPECT_EQ(s->bits[0], 0x56);
  EXPECT_EQ(s->bits[1], 0x34);
  EXPECT_EQ(s->bits[2], 0x12);
  // The spare row above the top row is not part of the picture.
  for (int i = 0; i < s->stride; ++i) EXPECT_EQ(s->bits[3 * s->stride + i], 0) << i;
  // The top-left pixel lives in memory row height - 1.
  uint8_t* topLeft = s->bits + 2 * s->stride;
  topLeft[0] = 0x33, topLeft[1] = 0x22, topLeft[2] = 0x11;
  p.SetColourKey(-1);
  EXPECT_EQ(p.colourKey, 0x112233);
  const plat::PixelView v = p.View();
  EXPECT_EQ(v.bottomRow, s->bits);
  EXPECT_EQ(v.width, 5);
  EXPECT_EQ(v.height, 3);
  EXPECT_EQ(v.stride, 16);
}

TEST(PictureLayout, NewPictureDefaults) {
  OBitmap p(4, 2);
  EXPECT_EQ(p.colourKey, -1);
  EXPECT_EQ(p.translucency, 0);
  EXPECT_EQ(p.fillColour, 0xFFFFFF);
  EXPECT_EQ(Get(p, 3, 1), 0xFFFFFFu);  // filled white at creation
  OBitmap q;
  EXPECT_FALSE(q.HasPixels());
  EXPECT_EQ(q.Width(), 0);
  EXPECT_EQ(q.Pixels(), nullptr);
}

TEST(Draw, NewPictureCopiesEveryPixelEvenWhiteAndBlack) {
  auto src = Solid(2, 1, 0);
  Put(*src, 1, 0, 0xFFFFFF);
  auto dst = Solid(2, 1, 0x808080);
  dst->Draw(src.get(), 0, 0);
  EXPECT_EQ(Get(*dst, 0, 0), 0x000000u);
  EXPECT_EQ(Get(*dst, 1, 0), 0xFFFFFFu);
}

struct BlendCase {
  int t;
  uint32_t src, dst, want;
};

TEST(Draw, BlendRoundsTowardMinusInfinity) {
  const BlendCase cases[] = {
      {1, 0xC8C8C8, 0x656565, 0xC7C7C7},    // 200 over 101: one lower
      {1, 0x000000, 0xFFFFFF, 0x000000},    // over brighter: unchanged
      {1, 0x656565, 0x646464, 0x646464},    // -1/256 floors to -1
      {128, 0xC8C8C8, 0x646464, 0x969696},  // 200, 100 -> 150
      {128, 0x646464, 0xC8C8C8, 0x969696},  // 100, 200 -> 150
      {255, 0x000000, 0xFFFFFF, 0xFEFEFE},  // almost only the destination
      {255, 0xFFFFFF, 0x000000, 0x000000},  // 255 - 255 (floor of -254.004)
      {128, 0x102030, 0x302010, 0x202020},  // each byte on its own
      {64, 0x0000FF, 0xFF0000, 0x3F00BF},  // 255 - 64 and 0 + 63
  };
  for (const BlendCase& c : cases) {
    auto src = Solid(1, 1, int(c.src));
    src->translucency = c.t;
    auto dst = Solid(1, 1, int(c.dst));
    dst->Draw(src.get(), 0, 0);
    EXPECT_EQ(Get(*dst, 0, 0), c.want) << "t " << c.t << " src " << std::hex << c.src << " dst " << c.dst;
  }
}

// Source: pixel 0 is the key colour, pixel 1 is 0xC8C8C8. Destination 0x646464
// with fill colour 0x00FF00.
struct ModeCase {
  int translucency;
  uint32_t want;  // for the unkeyed pixel; the keyed one is always left alone
};

TEST(Draw, TranslucencySelectsCopyBlendOrSilhouette) {
  const ModeCase cases[] = {
      {0, 0xC8C8C8},       {1, 0xC7C7C7},          {128, 0x969696},   {255, 0x646464},
      {256, 0x00FF00},     {1000, 0x00FF00},       {-1, 0x00FF00},    {INT32_MIN, 0x00FF00},
  };
  for (const ModeCase& c : cases) {
    auto src = Solid(2, 1, 0x0000FF);
    Put(*src, 1, 0, 0xC8C8C8);
    src->SetColourKey(-1);
    src->translucency = c.translucency;
    auto dst = Solid(2, 1, 0x646464);
    dst->fillColour = 0x00FF00;
    dst->Draw(src.get(), 0, 0);
    EXPECT_EQ(Get(*dst, 0, 0), 0x646464u) << "keyed pixel, translucency " << c.translucency;
    EXPECT_EQ(Get(*dst, 1, 0), c.want) << "translucency " << c.translucency;
  }
}

TEST(Draw, SilhouetteIgnoresTheSourceColours) {
  auto src = Pattern(3, 2);
  src->translucency = 256;
  auto dst = Solid(3, 2, 0);
  dst->fillColour = 0xABCDEF;
  dst->Draw(src.get(), 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Get(*dst, x, y), 0xABCDEFu);
}

TEST(Draw, ColourKey) {
  auto src = Solid(3, 1, 0x0000FF);  // blue
  Put(*src, 1, 0, 0x00FF00);
  auto blank = [] { return Solid(3, 1, 0x777777); };

  src->SetColourKey(-1);  // the top-left pixel: blue
  EXPECT_EQ(src->colourKey, 0x0000FF);
  auto dst = blank();
  dst->Draw(src.get(), 0, 0);
  EXPECT_EQ(Get(*dst, 0, 0), 0x777777u);
  EXPECT_EQ(Get(*dst, 1, 0), 0x00FF00u);
  EXPECT_EQ(Get(*dst, 2, 0), 0x777777u);

  for (int noMatch : {0x1000000, -2, -1}) {
    src->colourKey = noMatch;  // stored as given; nothing matches
    dst = blank();
    dst->Draw(src.get(), 0, 0);
    EXPECT_EQ(Get(*dst, 0, 0), 0x0000FFu) << noMatch;
  }
  src->SetColourKey(0x00FF00);
  EXPECT_EQ(src->colourKey, 0x00FF00);
  dst = blank();
  dst->Draw(src.get(), 0, 0);
  EXPECT_EQ(Get(*dst, 0, 0), 0x0000FFu);
  EXPECT_EQ(Get(*dst, 1, 0), 0x777777u);
}

struct MaskCase {
  int mask, translucency;
  uint32_t want;
};

TEST(Draw, AlphaMaskDecidesAloneAndIgnoresTheKey) {
  // Source 0xC8C8C8 (also its own key), destination 0x646464.
  const MaskCase cases[] = {
      {0, 0, 0xC8C8C8},     // opaque: copied although it is the key colour
      {100, 155, 0x646464}, // 255: transparent
      {100, 200, 0x646464}, // above 255 too
      {100, 0, 0xA0A0A0},   // 200 + floor(-100 * 100 / 256) = 200 - 40
      {128, 0, 0x969696},
      {255, 0, 0x646464},
      {254, 0, 0x646464},   // 200 + floor(-99.2) = 100
      {0, -1, 0x646464},    // a negative translucency is a huge unsigned value
      {1, -1, 0xC8C8C8},    // ...which wraps back to 0 here: copied
      {0, 128, 0x969696},
  };
  for (const MaskCase& c : cases) {
    auto src = Solid(1, 1, 0xC8C8C8);
    src->SetColourKey(-1);
    uint8_t* mask = src->NewAlpha();
    ASSERT_NE(mask, nullptr);
    mask[0] = uint8_t(c.mask);
    src->translucency = c.translucency;
    auto dst = Solid(1, 1, 0x646464);
    dst->Draw(src.get(), 0, 0);
    EXPECT_EQ(Get(*dst, 0, 0), c.want) << "mask " << c.mask << " translucency " << c.translucency;
  }
}

TEST(Draw, MaskRowsFollowThePixelRowsBottomUp) {
  auto src = Solid(2, 2, 0xFF0000);
  uint8_t* mask = src->NewAlpha();
  // Mask row h - 1 - r belongs to picture row r: make only the top-right opaque.
  mask[1 * 2 + 1] = 0;
  auto dst = Solid(2, 2, 0);
  dst->Draw(src.get(), 0, 0);
  EXPECT_EQ(Get(*dst, 1, 0), 0xFF0000u);
  EXPECT_EQ(Get(*dst, 0, 0), 0u);
  EXPECT_EQ(Get(*dst, 0, 1), 0u);
  EXPECT_EQ(Get(*dst, 1, 1), 0u);
  src->FreeAlpha();  // back to the key, which is -1: everything copied
  dst->Draw(src.get(), 0, 0);
  EXPECT_EQ(Get(*dst, 0, 1), 0xFF0000u);
}

struct ClipCase {
  const char* name;
  int x, y;
  bool hasRect;
  ORect rect;
};

// Draws a 4 x 4 pattern into a 6 x 5 picture and compares with a plain
// per-pixel placement.
TEST(Draw, ClipsToBothPicturesAndTheRectangle) {
  const ClipCase cases[] = {
      {"inside", 1, 1, false, {}},
      {"left edge", -2, 0, false, {}},
      {"top edge", 0, -3, false, {}},
      {"right edge", 4, 1, false, {}},
      {"bottom edge", 1, 3, false, {}},
      {"all corners out", -1, -1, true, {-5, -5, 100, 100}},
      {"x at width", 6, 0, false, {}},
      {"y at height", 0, 5, false, {}},
      {"far left", -4, 0, false, {}},
      {"far up", 0, -4, false, {}},
      {"huge offsets", INT32_MIN, INT32_MAX, false, {}},
      {"rect 2,2,4,4", 1, 0, true, {2, 2, 4, 4}},
      {"rect beyond source", 0, 0, true, {3, 1, 9, 9}},
      {"empty rect", 0, 0, true, {2, 2, 2, 4}},
      {"inverted rect", 0, 0, true, {3, 3, 1, 1}},
      {"rect and edge", -3, -3, true, {1, 1, 4, 4}},
  };
  for (const ClipCase& c : cases) {
    auto src = Pattern(4, 4);
    auto dst = Solid(6, 5, 0x000000);
    dst->Draw(src.get(), c.x, c.y, c.hasRect ? &c.rect : nullptr);

    golden::Image want(6, 5, 0);
    const golden::Image from = golden::FromBitmap(*src);
    for (int sy = 0; sy < 4; ++sy)
      for (int sx = 0; sx < 4; ++sx) {
        if (c.hasRect && (sx < c.rect.left || sx >= c.rect.right || sy < c.rect.top || sy >= c.rect.bottom))
          continue;
        const int64_t dx = int64_t(sx) + c.x, dy = int64_t(sy) + c.y;
        if (dx >= 0 && dx < 6 && dy >= 0 && dy < 5) want.At(int(dx), int(dy)) = from.At(sx, sy);
      }
    EXPECT_EQ(golden::FromBitmap(*dst), want) << c.name;
  }
}

TEST(Draw, SourceRectangleLandsAtItsOwnPlace) {
  auto src = Pattern(5, 5);
  auto dst = Solid(8, 8, 0);
  const ORect r{2, 2, 4, 4};
  dst->Draw(src.get(), 3, 1, &r);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 5 && x <= 6 && y >= 3 && y <= 4;
      EXPECT_EQ(Get(*dst, x, y), inside ? Get(*src, x - 3, y - 1) : 0u) << x << "," << y;
    }
}

// The rules one pixel at a time, for comparison with the real drawing.
uint32_t ReferencePixel(const OBitmap& src, const uint8_t* mask, int sx, int sy, uint32_t s, uint32_t d,
                        int destFill) {
  auto blend = [](uint32_t sc, uint32_t dc, int t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = int(sc >> shift & 0xFF), b = int(dc >> shift & 0xFF);
      const int v = a + (int)std::floor(double((b - a) * t) / 256.0);
      out |= uint32_t(v) << shift;
    }
    return out;
  };
  if (mask) {
    const int64_t v = int64_t(mask[(src.Height() - 1 - sy) * src.Width() + sx]) + uint32_t(src.translucency);
    const uint32_t uv = uint32_t(v);
    if (uv == 0) return s;
    if (uv >= 255) return d;
    return blend(s, d, int(uv));
  }
  if (int64_t(s) == src.colourKey) return d;
  if (src.translucency == 0) return s;
  if (src.translucency > 0 && src.translucency < 256) return blend(s, d, src.translucency);
  return uint32_t(destFill);
}

TEST(Draw, MatchesThePerPixelRulesOnRandomPictures) {
  std::mt19937 rng(12345);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  // Colours that differ from another in one byte only.
  const uint32_t palette[] = {0xFF00FF, 0x0000FF, 0xFF01FF, 0xFF00FE, 0x000000, 0xFFFFFF, 0x123456, 0x80FF10};
  const int translucencies[] = {0, 0, 1, 100, 128, 255, 256, 999, -1, -7};
  for (int round = 0; round < 3000; ++round) {
    // Some pictures wide enough for the vector rows (16 and 32 pixels).
    const int wide = round % 3 == 0 ? 80 : 12;
    const int sw = 1 + pick(wide), sh = 1 + pick(6), dw = 1 + pick(wide), dh = 1 + pick(6);
    auto src = Solid(sw, sh, 0);
    // Runs of one colour, so keyed stretches of every length occur.
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        Put(*src, x, y, (x > 0 && pick(wide / 4) != 0) ? Get(*src, x - 1, y) : palette[pick(8)]);
    src->colourKey = pick(3) == 0 ? -1 : int(palette[pick(8)]);
    src->translucency = translucencies[pick(10)];
    uint8_t* mask = nullptr;
    if (pick(4) == 0) {
      mask = src->NewAlpha();
      for (int i = 0; i < sw * sh; ++i) {
        const int kind = pick(4);
        mask[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(pick(256));
      }
      if (pick(2)) src->translucency = pick(3) == 0 ? 1 - pick(3) : pick(300);
    }
    auto dst = Pattern(dw, dh);
    dst->fillColour = 0x0A0B0C;
    const golden::Image before = golden::FromBitmap(*dst);
    const golden::Image from = golden::FromBitmap(*src);
    const int x = pick(2 * dw + 8) - dw - 4, y = pick(2 * dh + 8) - dh - 4;
    ORect rect{pick(sw + 2) - 1, pick(sh + 2) - 1, pick(sw + 2), pick(sh + 2)};
    const bool useRect = pick(3) == 0;
    dst->Draw(src.get(), x, y, useRect ? &rect : nullptr);

    golden::Image want = before;
    for (int sy = 0; sy < sh; ++sy)
      for (int sx = 0; sx < sw; ++sx) {
        if (useRect && (sx < rect.left || sx >= rect.right || sy < rect.top || sy >= rect.bottom)) continue;
        const int tx = sx + x, ty = sy + y;
        if (tx < 0 || tx >= dw || ty < 0 || ty >= dh) continue;
        want.At(tx, ty) = ReferencePixel(*src, mask, sx, sy, from.At(sx, sy), before.At(tx, ty), dst->fillColour);
      }
    ASSERT_EQ(golden::FromBitmap(*dst), want)
        << "round " << round << ": " << sw << "x" << sh << " onto " << dw << "x" << dh << " at " << x << "," << y
        << " key " << src->colourKey << " translucency " << src->translucency << (mask ? " masked" : "");
  }
}

struct FillCase {
  const char* name;
  bool hasRect;
  ORect rect;
  int left, top, right, bottom;  // expected painted area
};

TEST(Fill, PaintsTheRectangleClippedToThePicture) {
  const FillCase cases[] = {
      {"whole", false, {}, 0, 0, 5, 4},
      {"inside", true, {1, 1, 3, 2}, 1, 1, 3, 2},
      {"overhanging", true, {-3, 2, 10, 10}, 0, 2, 5, 4},
      {"outside", true, {5, 0, 9, 4}, 0, 0, 0, 0},
      {"empty", true, {2, 2, 2, 3}, 0, 0, 0, 0},
      {"inverted", true, {4, 3, 1, 1}, 0, 0, 0, 0},
  };
  for (const FillCase& c : cases) {
    auto p = Solid(5, 4, 0);
    p->fillColour = 0x123456;
    p->Fill(c.hasRect ? &c.rect : nullptr);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        EXPECT_EQ(Get(*p, x, y), in ? 0x123456u : 0u) << c.name << " " << x << "," << y;
      }
  }
}

TEST(Sharing, CopiesShareThePixelsAndOutliveEachOther) {
  auto a = Solid(3, 3, 0);
  auto b = std::make_unique<OBitmap>(*a);
  EXPECT_EQ(a->data, b->data);
  EXPECT_EQ(a->data->sharers, 1);
  Put(*b, 1, 1, 0xFF00FF);
  EXPECT_EQ(Get(*a, 1, 1), 0xFF00FFu);
  a.reset();
  EXPECT_EQ(Get(*b, 1, 1), 0xFF00FFu);
  EXPECT_EQ(b->data->sharers, 0);
  auto c = std::make_unique<OBitmap>(*b);
  b.reset();
  EXPECT_EQ(Get(*c, 1, 1), 0xFF00FFu);
}

TEST(Sharing, ShareTakesLookButNotTheFrameAction) {
  auto src = Solid(2, 2, 0x010203);
  src->translucency = 77;
  src->colourKey = 0x010203;
  src->offsetX = 5;
  src->offsetY = -6;
  src->action = 3;
  src->argA = 1;
  src->argB = 2;
  src->fillColour = 0xABCDEF;
  OBitmap copy(7, 7);  // its own pixels go
  EXPECT_FALSE(copy.Share(nullptr));
  EXPECT_EQ(copy.Width(), 7);
  ASSERT_TRUE(copy.Share(src.get()));
  EXPECT_EQ(copy.Width(), 2);
  EXPECT_EQ(copy.translucency, 77);
  EXPECT_EQ(copy.colourKey, 0x010203);
  EXPECT_EQ(copy.offsetX, 5);
  EXPECT_EQ(copy.offsetY, -6);
  EXPECT_EQ(copy.action, 0);
  EXPECT_EQ(copy.argA, 0);
  EXPECT_EQ(copy.argB, 0);
  EXPECT_EQ(copy.fillColour, 0xFFFFFF);
  // Sharing again, or with itself, changes no count.
  EXPECT_TRUE(copy.Share(src.get()));
  EXPECT_TRUE(copy.Share(&copy));
  EXPECT_EQ(src->data->sharers, 1);
}

TEST(Sharing, CreateAndResetLeaveOtherSharersAlone) {
  auto a = Solid(2, 2, 0x111111);
  OBitmap b(*a);
  b.Create(3, 3, 0x222222);
  EXPECT_EQ(Get(*a, 0, 0), 0x111111u);
  EXPECT_EQ(a->data->sharers, 0);
  OBitmap c(*a);
  c.Reset();
  EXPECT_EQ(c.Width(), 0);
  EXPECT_EQ(Get(*a, 1, 1), 0x111111u);
}

TEST(Section, PicturesSitSideBySide) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(10, 4));
  auto a = std::make_unique<OBitmap>(4, 3, section);
  auto b = std::make_unique<OBitmap>(6, 4, section);
  ASSERT_TRUE(a->HasPixels());
  ASSERT_TRUE(b->HasPixels());
  EXPECT_EQ(a->PlaceX(), 0);
  EXPECT_EQ(b->PlaceX(), 4);
  EXPECT_EQ(section->nextX, 10);
  EXPECT_EQ(section->users, 2);
  EXPECT_EQ(a->Stride(), section->stride);
  EXPECT_EQ(b->Pixels(), section->bits + 12);
  // A picture shorter than the section still starts at memory row 0.
  EXPECT_EQ(a->Pixels(), section->bits);

  a->fillColour = 0xAA0000;
  a->Fill();
  b->fillColour = 0x00BB00;
  b->Fill();
  EXPECT_EQ(Get(*a, 3, 0), 0xAA0000u);
  EXPECT_EQ(Get(*b, 0, 0), 0x00BB00u);
  // Drawing between pictures of one section uses each one's place.
  auto dst = Solid(6, 4, 0);
  dst->Draw(a.get(), 0, 1);
  EXPECT_EQ(Get(*dst, 3, 3), 0xAA0000u);
  EXPECT_EQ(Get(*dst, 4, 3), 0u);
  // No room for another: the picture gets no pixels and the section is untouched.
  OBitmap c(1, 1, section);
  EXPECT_FALSE(c.HasPixels());
  EXPECT_EQ(section->users, 2);
  OBitmap tall;
  EXPECT_FALSE(tall.Create(0, 5, -1, section));
  // The section goes with its last user, in any order (checked by the sanitizer).
  a.reset();
  EXPECT_EQ(Get(*b, 5, 3), 0x00BB00u);
  b.reset();
}

TEST(Section, StaysWhileACopyOrAnExtraReferenceHoldsIt) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(4, 2));
  section->Ref();  // as a clip keeping the section would
  auto a = std::make_unique<OBitmap>(2, 2, section);
  auto copy = std::make_unique<OBitmap>(*a);
  a.reset();
  EXPECT_EQ(section->users, 2);
  copy.reset();
  EXPECT_EQ(section->users, 1);
  OBitmap late(2, 2, section);  // still usable
  EXPECT_TRUE(late.HasPixels());
  DibSection::Unref(section);
  EXPECT_EQ(Get(late, 1, 1), 0xFFFFFFu);
}

// The picture is the section's last user: re-creating it in that section
// must not free the section before placing the new record in it.
TEST(Section, RecreatingTheLastUserInItsOwnSectionKeepsIt) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(16, 8));
  OBitmap pic(8, 8, section);
  ASSERT_EQ(section->users, 1);
  ASSERT_TRUE(pic.Create(6, 4, 0x123456, section));
  EXPECT_EQ(pic.Section(), section);
  EXPECT_EQ(pic.PlaceX(), 8);
  EXPECT_EQ(section->users, 1);
  EXPECT_EQ(Get(pic, 5, 3), 0x123456u);
  // No room left for another: the section goes with its last user.
  EXPECT_FALSE(pic.Create(6, 4, -1, section));
  EXPECT_FALSE(pic.HasPixels());
}

TEST(Section, OversizedPicturesAreRefused) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(3, 3));
  OBitmap wide(4, 1, section);
  OBitmap tall(1, 4, section);
  EXPECT_FALSE(wide.HasPixels());
  EXPECT_FALSE(tall.HasPixels());
  EXPECT_EQ(section->users, 0);
  delete section;  // nobody took it: still the creator's
}

struct FailCase {
  const char* name;
  int w, h;
};

TEST(FailedPicture, DrawsAndFillsNothing) {
  const FailCase cases[] = {{"zero width", 0, 4}, {"zero height", 4, 0}, {"negative", -3, 2}, {"huge", 100000, 100000}};
  for (const FailCase& c : cases) {
    OBitmap bad;
    EXPECT_FALSE(bad.Create(c.w, c.h, 0x123456)) << c.name;
    EXPECT_FALSE(bad.HasPixels()) << c.name;
    EXPECT_EQ(bad.Pixels(), nullptr) << c.name;
    EXPECT_EQ(bad.View().bottomRow, nullptr) << c.name;
    EXPECT_EQ(bad.NewAlpha(), nullptr) << c.name;
    bad.Fill();
    bad.SetColourKey(-1);
    EXPECT_EQ(bad.colourKey, -1) << c.name;
    auto good = Pattern(3, 3);
    bad.Draw(good.get(), 0, 0);
    good->Draw(&bad, 0, 0);
    EXPECT_EQ(golden::FromBitmap(*good), golden::FromBitmap(*Pattern(3, 3))) << c.name;
    EXPECT_FALSE(bad.MakeAlpha(good.get())) << c.name;
    EXPECT_FALSE(good->MakeAlpha(&bad)) << c.name;
  }
  // A shared section without memory gives no pixels either.
  auto* empty = new DibSection;
  OBitmap none(2, 2, empty);
  EXPECT_FALSE(none.HasPixels());
  EXPECT_EQ(empty->users, 0);
  delete empty;
}

TEST(FailedPicture, MaskIsFreedWithTheRecord) {
  auto p = Solid(3, 3, 0);
  p->NewAlpha();
  p->Create(0, 0);  // fails; the old mask and record must still go (leak check)
  EXPECT_EQ(p->data->alphaMask, nullptr);
  EXPECT_EQ(p->NewAlpha(), nullptr);
}

struct AlphaCase {
  uint32_t overBlack, overWhite;
  int mask;
  uint32_t colour;
};

TEST(MakeAlpha, MaskAndColourFromTwoRenderings) {
  const AlphaCase cases[] = {
      {0x102030, 0x102030, 0, 0x102030},    // opaque: colour kept
      {0x000000, 0xFFFFFF, 255, 0x000000},  // fully transparent
      {0x404040, 0xC0C0C0, 128, 0x808080},  // 64 * 255 / 127 = 128
      {0x102030, 0x302070, 0, 0x102030},    // the smallest difference wins (green 0)
      {0xC8C8C8, 0xD2D2D2, 10, 0xD0D0D0},   // 200 * 255 / 245 = 208
      {0xFAFAFA, 0x646464, 150, 0xFFFFFF},  // 250 * 255 / 105 = 607: clamped, not wrapped
  };
  for (const AlphaCase& c : cases) {
    auto black = Solid(1, 1, int(c.overBlack));
    auto white = Solid(1, 1, int(c.overWhite));
    ASSERT_TRUE(black->MakeAlpha(white.get()));
    ASSERT_NE(black->data->alphaMask, nullptr);
    EXPECT_EQ(black->data->alphaMask[0], c.mask) << std::hex << c.overBlack;
    EXPECT_EQ(Get(*black, 0, 0), c.colour) << std::hex << c.overBlack;
    EXPECT_EQ(Get(*white, 0, 0), c.overWhite);  // the second picture is not changed
  }
}

TEST(MakeAlpha, MaskKeepsItsSpareBytesAndStorageOrder) {
  auto black = Solid(2, 2, 0);
  auto white = Solid(2, 2, 0);
  Put(*white, 0, 0, 0x050505);  // top-left differs by 5
  ASSERT_TRUE(black->MakeAlpha(white.get()));
  const uint8_t* m = black->data->alphaMask;
  // Storage order: mask row 1 is the top row.
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(m[1], 0);
  EXPECT_EQ(m[2], 5);
  EXPECT_EQ(m[3], 0);
  // The spare row and the extra byte stay transparent.
  for (int i = 4; i < 2 * 3 + 1; ++i) EXPECT_EQ(m[i], 255) << i;
}

TEST(MakeAlpha, DifferentSizesFailAndLeaveBothPictures) {
  auto black = Solid(2, 2, 0x101010);
  auto white = Solid(3, 2, 0xF0F0F0);
  EXPECT_FALSE(black->MakeAlpha(white.get()));
  EXPECT_EQ(black->data->alphaMask, nullptr);
  EXPECT_EQ(Get(*black, 0, 0), 0x101010u);
  EXPECT_EQ(Get(*white, 2, 1), 0xF0F0F0u);  // still the caller's, still alive
  EXPECT_FALSE(black->MakeAlpha(nullptr));
}

// One picture drawn with every mode over a striped background.
TEST(Draw, AllModesGolden) {
  auto dst = Solid(40, 12, 0x203040);
  for (int x = 0; x < 40; x += 4) {
    const ORect stripe{x, 0, x + 2, 12};
    dst->fillColour = 0xE0D0C0;
    dst->Fill(&stripe);
  }
  dst->fillColour = 0xFFFF00;
  auto sprite = Solid(8, 8, 0xFF00FF);  // magenta is the key
  const ORect body{1, 1, 7, 7};
  sprite->fillColour = 0x2080FF;
  sprite->Fill(&body);
  const ORect eye{2, 2, 4, 4};
  sprite->fillColour = 0x000000;
  sprite->Fill(&eye);
  sprite->SetColourKey(-1);
  const int modes[] = {0, 64, 192, 256};
  for (int i = 0; i < 4; ++i) {
    sprite->translucency = modes[i];
    dst->Draw(sprite.get(), 1 + i * 8, 2);
  }
  sprite->translucency = 0;
  // A mask that fades from left to right.
  auto ramp = Solid(8, 8, 0);
  uint8_t* m = ramp->NewAlpha();
  for (int row = 0; row < 8; ++row)
    for (int c = 0; c < 8; ++c) m[row * 8 + c] = uint8_t(c * 36);
  OBitmap fade(8, 8);
  fade.Draw(sprite.get(), 0, 0);
  fade.data->alphaMask = ramp->data->alphaMask;
  ramp->data->alphaMask = nullptr;
  dst->Draw(&fade, 33, 2);
  EXPECT_TRUE(golden::MatchesGolden(golden::FromBitmap(*dst), "engine/draw_modes"));
}

}  // namespace
