// Scaling and zoom clips: the weight tables, the two pixel routines (also on
// pictures that share a section), scaled copies, the blur and zoom frames.
#include "engine/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "tests/support/clipfixture.h"
#include "tests/support/golden.h"

namespace {

void Put(OBitmap& p, int x, int y, uint32_t colour) { fixture::SetPixel(p, x, y, int(colour)); }
uint32_t Get(const OBitmap& p, int x, int y) { return uint32_t(fixture::PixelOf(p, x, y)); }

uint8_t MaskAt(const OBitmap& p, int x, int y) {
  return p.data->alphaMask[size_t(p.Height() - 1 - y) * p.Width() + x];
}

// Every pixel different, so a misplaced or mixed-up pixel shows.
void Pattern(OBitmap& p) {
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) Put(p, x, y, 0x010000 * (x * 37 % 256) + 0x0100 * (y * 53 % 256) + 0x40);
}

golden::Image Inside(const OBitmap& p) {
  const golden::Image all = golden::FromBitmap(p);
  golden::Image in(p.Width() - 2, p.Height() - 2);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) in.At(x, y) = all.At(x + 1, y + 1);
  return in;
}

bool BorderIs(const OBitmap& p, uint32_t colour) {
  const golden::Image img = golden::FromBitmap(p);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if ((x == 0 || y == 0 || x == img.width - 1 || y == img.height - 1) && img.At(x, y) != colour) return false;
  return true;
}

using Table = std::vector<ResamplePair>;

TEST(ResampleTable, Cases) {
  struct Case {
    int n, m;
    bool shrink;
    Table table;
  } cases[] = {
      {3, 2, true, {{2730, 0}, {1365, 1365}, {2730, -1}}},
      {3, 2, false, {{4096, 0}, {2048, 2048}, {4096, -1}}},
      {4, 2, true, {{2048, 0}, {2048, -1}, {2048, 0}, {2048, -1}}},
      {5, 3, true, {{2457, 0}, {1638, 819}, {2457, 0}, {819, 1638}, {2457, -1}}},
      {2, 1, true, {{2048, 0}, {2048, -1}}},
      {2, 2, true, {{4096, -1}, {4096, -1}}},
      {2, 2, false, {{4096, -1}, {4096, -1}}},
      {1, 1, false, {{4096, -1}}},
      // Refused: a target longer than the source, an empty side, beyond the
      // side pictures are held to.
      {2, 3, true, {}},
      {0, 0, false, {}},
      {4, 0, true, {}},
      {kMaxResampleSide + 1, 1, true, {}},
      {kMaxResampleSide + 1, kMaxResampleSide + 1, false, {}},
      {5000, 3, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.m << (c.shrink ? " shrink" : ""));
    EXPECT_EQ(BuildResampleTable(c.n, c.m, c.shrink), c.table);
  }
  EXPECT_EQ(BuildResampleTable(kMaxResampleSide, kMaxResampleSide, false).size(), size_t(kMaxResampleSide));
}

// Every table crosses exactly m boundaries of the other side, ends on the
// last one, and gives each pixel of the other side at most one whole share,
// so the accumulators and sums can never step past their row or overflow.
// Every pair of short sides, and long sides at small and large ratios up to
// the longest side taken (where a share of a straddling pixel is smallest).
TEST(ResampleTable, EveryTableCoversTheOtherSideOnce) {
  std::vector<std::pair<int, int>> sides;
  for (int n = 1; n <= 40; ++n)
    for (int m = 1; m <= n; ++m) sides.push_back({n, m});
  for (int n : {41, 1000, 2049, kMaxResampleSide - 1, kMaxResampleSide})
    for (int m : {1, 2, 3, 7, 40, n / 3, n / 2, n - 1, n}) sides.push_back({n, m});
  for (bool shrink : {true, false})
    for (const auto& [n, m] : sides) {
      SCOPED_TRACE(testing::Message() << n << " " << m << (shrink ? " shrink" : ""));
      const Table t = BuildResampleTable(n, m, shrink);
      ASSERT_EQ(t.size(), size_t(n));
      EXPECT_EQ(t.back().spill, -1);
      // With shrink each boundary is one target pixel; without, each is a
      // source pixel used up.
      std::vector<int> share(size_t(m) + 1, 0);
      int pixel = 0;
      for (const ResamplePair& p : t) {
        ASSERT_LT(pixel, m);
        share[size_t(pixel)] += p.weight;
        if (p.spill != 0) ++pixel;
        if (p.spill > 0) share[size_t(pixel)] += p.spill;
      }
      EXPECT_EQ(pixel, m);
      if (shrink) {
        // Only truncation is lost: under 1 for each of the at most
        // n / m + 2 entries that reach a pixel.
        for (int i = 0; i < m; ++i) {
          ASSERT_LE(share[size_t(i)], 4096) << i;
          ASSERT_GE(share[size_t(i)], 4096 - (n / m + 2)) << i;
        }
      } else {
        // Each target pixel is one whole share, split over at most two
        // source pixels with under 1 lost to each split.
        for (const ResamplePair& p : t) {
          ASSERT_LE(p.weight + std::max(p.spill, 0), 4096);
          ASSERT_GE(p.weight + std::max(p.spill, 0), 4095);
        }
      }
    }
}

TEST(ShrinkPixels, TwoByTwoToOneIsTheAverageRoundedDown) {
  OBitmap src(2, 2), dst(1, 1);
  Put(src, 0, 0, 0);
  Put(src, 1, 0, 0);
  Put(src, 0, 1, 0xFFFFFF);
  Put(src, 1, 1, 0xFFFFFF);
  ASSERT_TRUE(ShrinkPixels(BlockOf(src), BlockOf(dst)));
  EXPECT_EQ(Get(dst, 0, 0), 0x7F7F7Fu);  // 510 / 4 = 127
}

TEST(ShrinkPixels, ThreeToTwoSplitsTheMiddlePixel) {
  // Columns 0, 90, 240 onto two: 2730 x 0 + 1365 x 90 and 1365 x 90 + 2730 x 240, in 1/4096.
  OBitmap src(3, 1), dst(2, 1);
  Put(src, 0, 0, 0);
  Put(src, 1, 0, 0x5A5A5A);
  Put(src, 2, 0, 0xF0F0F0);
  ASSERT_TRUE(ShrinkPixels(BlockOf(src), BlockOf(dst)));
  EXPECT_EQ(Get(dst, 0, 0), 0x1D1D1Du);  // floor(1365 x 90 / 4096) = 29
  EXPECT_EQ(Get(dst, 1, 0), 0xBDBDBDu);  // floor((1365 x 90 + 2730 x 240) / 4096) = 189
}

TEST(EnlargePixels, TwoToThreeSharesTheMiddlePixel) {
  OBitmap src(2, 1), dst(3, 1);
  Put(src, 0, 0, 0x000000);
  Put(src, 1, 0, 0xC8C8C8);
  ASSERT_TRUE(EnlargePixels(BlockOf(src), BlockOf(dst)));
  EXPECT_EQ(Get(dst, 0, 0), 0x000000u);
  EXPECT_EQ(Get(dst, 1, 0), 0x646464u);  // half of 200
  EXPECT_EQ(Get(dst, 2, 0), 0xC8C8C8u);
}

// Neither routine writes anything for a target it cannot fill: in
// particular enlarging never runs past a target that is lower or narrower
// than its source.
TEST(PixelRoutines, RefuseTargetsOfTheOtherKindAndLongSides) {
  OBitmap src(6, 6), lower(8, 4), narrower(4, 8), larger(8, 8), smaller(3, 3), empty;
  Pattern(src);
  struct Case {
    const char* what;
    OBitmap* source;
    OBitmap* target;
    bool enlarge;
  } cases[] = {
      {"enlarge onto a lower target", &src, &lower, true},
      {"enlarge onto a narrower target", &src, &narrower, true},
      {"enlarge onto a smaller target", &src, &smaller, true},
      {"shrink onto a lower but wider target", &src, &lower, false},
      {"shrink onto a larger target", &src, &larger, false},
      {"shrink onto no pixels", &src, &empty, false},
      {"enlarge from no pixels", &empty, &larger, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.target->HasPixels()) c.target->Fill();
    const golden::Image before = golden::FromBitmap(*c.target);
    const bool done = c.enlarge ? EnlargePixels(BlockOf(*c.source), BlockOf(*c.target))
                                : ShrinkPixels(BlockOf(*c.source), BlockOf(*c.target));
    EXPECT_FALSE(done);
    EXPECT_EQ(golden::FromBitmap(*c.target), before);
  }
  // A row one pixel longer than pictures are held to is refused.
  constexpr int kLong = kMaxResampleSide + 1;
  std::vector<uint8_t> from(kLong * 3 + 1, 7), to(kLong * 3 + 1, 9);
  const PixelBlock longFrom{from.data(), kLong, 1, kLong * 3}, longTo{to.data(), kLong, 1, kLong * 3};
  EXPECT_FALSE(ShrinkPixels(longFrom, longTo));
  EXPECT_FALSE(EnlargePixels(longFrom, longTo));
  EXPECT_EQ(to, std::vector<uint8_t>(kLong * 3 + 1, 9));
  // The same row one pixel shorter is taken.
  const PixelBlock shortFrom{from.data(), kLong - 1, 1, (kLong - 1) * 3};
  const PixelBlock shortTo{to.data(), kLong - 1, 1, (kLong - 1) * 3};
  EXPECT_TRUE(ShrinkPixels(shortFrom, shortTo));
  EXPECT_EQ(to[0], 7);
  EXPECT_EQ(to[(kLong - 1) * 3], 9);
}

// A white row shrunk to three pixels stays white at the longest side taken;
// a longer one, whose shares round away whole pixel boundaries (158, 207, 0
// from 5000 pixels), is refused and its target left as it was.
TEST(ShrinkPixels, ALongWhiteRowStaysWhiteAndALongerOneIsRefused) {
  std::vector<uint8_t> white(size_t(std::max(5000, kMaxResampleSide)) * 3, 255), out(9, 1);
  const PixelBlock three{out.data(), 3, 1, 9};
  ASSERT_TRUE(ShrinkPixels({white.data(), kMaxResampleSide, 1, kMaxResampleSide * 3}, three));
  EXPECT_EQ(out, std::vector<uint8_t>(9, 255));
  out.assign(9, 1);
  EXPECT_FALSE(ShrinkPixels({white.data(), 5000, 1, 5000 * 3}, three));
  EXPECT_EQ(out, std::vector<uint8_t>(9, 1));
  // Spread from the longest side onto itself, every pixel is kept.
  std::vector<uint8_t> copy(white.size(), 0);
  ASSERT_TRUE(EnlargePixels({white.data(), kMaxResampleSide, 1, kMaxResampleSide * 3},
                            {copy.data(), kMaxResampleSide, 1, kMaxResampleSide * 3}));
  EXPECT_EQ(std::vector<uint8_t>(copy.begin(), copy.begin() + kMaxResampleSide * 3),
            std::vector<uint8_t>(size_t(kMaxResampleSide) * 3, 255));
}

TEST(ScaledCopy, OwnSizeIsAnExactCopyInsideAKeyedFillBorder) {
  OBitmap src(7, 5);
  Pattern(src);
  src.fillColour = 0x123456;
  std::unique_ptr<OBitmap> copy = src.ScaledCopy(7, 5);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Width(), 9);
  EXPECT_EQ(copy->Height(), 7);
  EXPECT_EQ(Inside(*copy), golden::FromBitmap(src));
  EXPECT_TRUE(BorderIs(*copy, 0x123456));
  EXPECT_EQ(copy->colourKey, 0x123456);
  EXPECT_EQ(copy->fillColour, 0x123456);
}

TEST(ScaledCopy, RefusesEmptyAndOverlongSidesAndMissingPixels) {
  OBitmap src(4, 4), none;
  EXPECT_FALSE(src.ScaledCopy(0, 4));
  EXPECT_FALSE(src.ScaledCopy(4, 0));
  EXPECT_FALSE(src.ScaledCopy(-3, 4));
  EXPECT_FALSE(src.ScaledCopy(kMaxResampleSide + 1, 1));
  EXPECT_FALSE(none.ScaledCopy(4, 4));
  // No room left in the section it should go to.
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(8, 8));
  section->Ref();
  EXPECT_FALSE(src.ScaledCopy(8, 4, section));
  EXPECT_EQ(section->nextX, 0);
  DibSection::Unref(section);
}

// One side grows while the other shrinks: the shrinking side is averaged,
// the growing side spread, and nothing outside the copy is touched.
TEST(ScaledCopy, GrowingOneSideAndShrinkingTheOther) {
  const int rows[4] = {0, 101, 200, 255};  // blue by row
  const int cols[2] = {10, 250};           // red by column
  OBitmap src(2, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) Put(src, x, y, uint32_t(cols[x] << 16 | rows[y]));
  src.fillColour = 0x00FF00;
  std::unique_ptr<OBitmap> wide = src.ScaledCopy(4, 2);
  ASSERT_TRUE(wide);
  golden::Image expect(4, 2);
  for (int x = 0; x < 4; ++x) {
    expect.At(x, 0) = uint32_t(cols[x / 2] << 16 | (0 + 101) / 2);
    expect.At(x, 1) = uint32_t(cols[x / 2] << 16 | (200 + 255) / 2);
  }
  EXPECT_EQ(Inside(*wide), expect);
  EXPECT_TRUE(BorderIs(*wide, 0x00FF00));

  std::unique_ptr<OBitmap> tall = src.ScaledCopy(1, 8);
  ASSERT_TRUE(tall);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(Get(*tall, 1, y + 1), uint32_t(130 << 16 | rows[y / 2])) << y;
  EXPECT_TRUE(BorderIs(*tall, 0x00FF00));
}

// Sprite files put all their pictures in one section, taller and wider than
// any one of them: scaling and blurring read and write each picture through
// the section's stride and the picture's place, and leave its neighbours be.
TEST(ScaledCopy, PicturesInASharedSectionScaleLikePicturesAlone) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(5 + 7 + 40, 12));
  section->Ref();
  OBitmap left(5, 6, section), middle(7, 9, section);
  left.Fill();
  Pattern(middle);
  OBitmap alone(7, 9);
  Pattern(alone);
  const golden::Image leftBefore = golden::FromBitmap(left);
  struct Size {
    int w, h;
  } sizes[] = {{7, 9}, {3, 4}, {11, 10}, {12, 5}, {2, 11}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    std::unique_ptr<OBitmap> shared = middle.ScaledCopy(s.w, s.h);
    std::unique_ptr<OBitmap> own = alone.ScaledCopy(s.w, s.h);
    ASSERT_TRUE(shared && own);
    EXPECT_EQ(golden::FromBitmap(*shared), golden::FromBitmap(*own));
  }
  // A copy placed in the shared section beside the others.
  std::unique_ptr<OBitmap> placed = alone.ScaledCopy(10, 10, section);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->Section(), section);
  EXPECT_EQ(placed->PlaceX(), 12);
  EXPECT_EQ(golden::FromBitmap(*placed), golden::FromBitmap(*alone.ScaledCopy(10, 10)));
  EXPECT_EQ(golden::FromBitmap(middle), golden::FromBitmap(alone));
  EXPECT_EQ(golden::FromBitmap(left), leftBefore);

  OBitmap blurShared, blurAlone;
  ASSERT_TRUE(blurShared.SmoothFrom(middle));
  ASSERT_TRUE(blurAlone.SmoothFrom(alone));
  EXPECT_EQ(golden::FromBitmap(blurShared), golden::FromBitmap(blurAlone));
  DibSection::Unref(section);
}

TEST(SmoothFrom, AveragesEachTwoByTwoIntoALargerPicture) {
  OBitmap src(2, 2);
  Put(src, 0, 0, 0x000000);
  Put(src, 1, 0, 0x000000);
  Put(src, 0, 1, 0xFFFFFF);
  Put(src, 1, 1, 0xFFFFFF);
  src.fillColour = 0x0000FF;
  OBitmap blur;
  ASSERT_TRUE(blur.SmoothFrom(src));
  ASSERT_EQ(blur.Width(), 3);
  ASSERT_EQ(blur.Height(), 3);
  EXPECT_EQ(blur.fillColour, 0x0000FF);
  // The one blurred pixel is stored row 1, column 1; the rest keeps the fill.
  golden::Image expect(3, 3, 0x0000FF);
  expect.At(1, 1) = 0x7F7F7F;
  EXPECT_EQ(golden::FromBitmap(blur), expect);

  // Rows of 0, 40, 80 over columns of +0, +4: each blurred pixel is the
  // floor of its four sources' mean.
  OBitmap grad(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) Put(grad, x, y, 0x010101u * uint32_t(40 * y + 4 * x));
  ASSERT_TRUE(blur.SmoothFrom(grad));
  ASSERT_EQ(blur.Width(), 4);
  const golden::Image b = golden::FromBitmap(blur);
  // Stored rows run bottom-up, so blurred picture row r + 1 averages picture rows r and r + 1.
  EXPECT_EQ(b.At(1, 1), 0x010101u * 22);  // (0 + 4 + 40 + 44) / 4
  EXPECT_EQ(b.At(2, 2), 0x010101u * 66);  // (44 + 48 + 84 + 88) / 4
  EXPECT_EQ(b.At(0, 1), 0xFFFFFFu);
  EXPECT_EQ(b.At(3, 1), 0xFFFFFFu);
  EXPECT_EQ(b.At(1, 0), 0xFFFFFFu);
  EXPECT_EQ(b.At(1, 3), 0xFFFFFFu);

  // A picture may blur itself.
  ASSERT_TRUE(grad.SmoothFrom(grad));
  EXPECT_EQ(golden::FromBitmap(grad), b);
  OBitmap none;
  EXPECT_FALSE(blur.SmoothFrom(none));
}

// A sprite as the editor's files hold it: the same image over black and
// over white. A soft disc of `colour`, opaque inside radius r0 and fading
// out to r1, with a half-transparent square in its middle.
std::unique_ptr<OClip> Sprite(int w, int h, uint32_t colour, double r0, double r1) {
  auto clip = std::make_unique<OClip>();
  for (int matte : {0x000000, 0xFFFFFF}) {
    auto* p = new OBitmap(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0, r = std::sqrt(dx * dx + dy * dy);
        double cover = r <= r0 ? 1 : r >= r1 ? 0 : (r1 - r) / (r1 - r0);
        if (std::abs(dx) < w / 8.0 && std::abs(dy) < h / 8.0) cover = 0.5;
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k) {
          const double c = (colour >> (8 * k)) & 0xFF, m = (matte >> (8 * k)) & 0xFF;
          out |= uint32_t(std::lround(c * cover + m * (1 - cover))) << (8 * k);
        }
        Put(*p, x, y, out);
      }
    clip->AddFrame(p);
  }
  return clip;
}

TEST(MakeZoomClip, FrameSizesAndOffsets) {
  std::unique_ptr<OClip> sprite = Sprite(48, 48, 0x40C040, 16, 20);
  struct Case {
    int from, to, step;
    std::vector<int> sizes, offsets;
  } cases[] = {
      {20, 20, 1, {22}, {0}},
      {4, 12, 4, {10, 10, 14}, {1, 1, 0}},
      {24, 24, 1, {26}, {0}},  // the editor's half-size icons
      {30, 40, 5, {32, 37, 42}, {4, 1, 0}},
      {0, 0, 7, {10}, {0}},
      {5, 9, 100, {10}, {0}},  // a step past `to` makes one frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " step " << c.step);
    std::unique_ptr<OClip> zoom = MakeZoomClip(*sprite, c.from, c.to, c.step);
    ASSERT_TRUE(zoom);
    ASSERT_EQ(zoom->frames.size(), c.sizes.size());
    EXPECT_EQ(zoom->width, c.sizes.back());
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const OBitmap& f = *zoom->frames[i];
      EXPECT_EQ(f.Width(), c.sizes[i]) << i;
      EXPECT_EQ(f.Height(), c.sizes[i]) << i;
      EXPECT_EQ(f.offsetX, c.offsets[i]) << i;
      EXPECT_EQ(f.offsetY, c.offsets[i]) << i;
      EXPECT_EQ(f.action, FrameNext) << i;
      EXPECT_NE(f.data->alphaMask, nullptr) << i;
      EXPECT_EQ(f.Section(), zoom->frames[0]->Section()) << i;  // one section for all sizes
    }
  }
  // The source keeps its own fill colours.
  EXPECT_EQ(sprite->frames[0]->fillColour, 0xFFFFFF);
}

TEST(MakeZoomClip, RefusesWhatItCannotZoom) {
  std::unique_ptr<OClip> sprite = Sprite(16, 16, 0xFF0000, 5, 7);
  OClip oneFrame, withStates, noPixels;
  oneFrame.AddFrame(new OBitmap(16, 16));
  withStates.AddState()->AddFrame(new OBitmap(16, 16));
  withStates.states[0]->AddFrame(new OBitmap(16, 16));
  noPixels.AddFrame(new OBitmap);
  noPixels.AddFrame(new OBitmap);
  struct Case {
    const char* what;
    const OClip* clip;
    int from, to, step;
  } cases[] = {
      {"step 0", sprite.get(), 8, 16, 0},
      {"negative step", sprite.get(), 8, 16, -1},
      {"from above to", sprite.get(), 17, 16, 1},
      {"negative size", sprite.get(), -1, 16, 1},
      {"size beyond the longest side", sprite.get(), kMaxResampleSide + 1, kMaxResampleSide + 1, 1},
      {"one frame", &oneFrame, 8, 8, 1},
      {"states", &withStates, 8, 8, 1},
      {"frames without pixels", &noPixels, 8, 8, 1},
  };
  for (const Case& c : cases) EXPECT_FALSE(MakeZoomClip(*c.clip, c.from, c.to, c.step)) << c.what;
}

// The border and the background are transparent, the opaque part keeps its
// colour and the soft edge blends into whatever the frame is drawn over.
TEST(MakeZoomClip, FramesDrawThroughTheirMasks) {
  std::unique_ptr<OClip> sprite = Sprite(24, 24, 0xE02020, 8, 10);
  std::unique_ptr<OClip> zoom = MakeZoomClip(*sprite, 24, 24, 1);
  ASSERT_TRUE(zoom);
  const OBitmap& f = *zoom->frames[0];
  EXPECT_EQ(MaskAt(f, 0, 0), 255);
  EXPECT_EQ(MaskAt(f, 25, 12), 255);
  EXPECT_EQ(MaskAt(f, 2, 2), 255);     // background outside the disc
  EXPECT_EQ(MaskAt(f, 1 + 12, 1 + 6), 0);  // inside the opaque ring
  EXPECT_EQ(Get(f, 1 + 12, 1 + 6), 0xE02020u);
  EXPECT_NEAR(MaskAt(f, 1 + 12, 1 + 12), 128, 1);  // the half-transparent middle
  OBitmap back(26, 26);
  back.fillColour = 0x0000FF;
  back.Fill();
  back.Draw(&f, 0, 0);
  EXPECT_EQ(Get(back, 0, 0), 0x0000FFu);
  EXPECT_EQ(Get(back, 2, 2), 0x0000FFu);
  EXPECT_EQ(Get(back, 13, 7), 0xE02020u);
}

// Odd frames are blurred before the mask is made: the image moves half a
// pixel, the top row and left column turn transparent and the far border
// takes half the image.
TEST(MakeZoomClip, OddSizesAreBlurredBeforeTheirMask) {
  OClip grey;
  for (int i = 0; i < 2; ++i) {
    auto* p = new OBitmap(9, 9);
    p->fillColour = 0x808080;
    p->Fill();
    grey.AddFrame(p);
  }
  std::unique_ptr<OClip> odd = MakeZoomClip(grey, 9, 9, 1);
  std::unique_ptr<OClip> even = MakeZoomClip(grey, 10, 10, 1);
  ASSERT_TRUE(odd && even);
  const OBitmap& o = *odd->frames[0];
  const OBitmap& e = *even->frames[0];
  ASSERT_EQ(o.Width(), 11);
  ASSERT_EQ(e.Width(), 12);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(MaskAt(o, i, 0), 255) << i;
    EXPECT_EQ(MaskAt(o, 0, i), 255) << i;
  }
  EXPECT_EQ(MaskAt(o, 5, 5), 0);
  EXPECT_EQ(Get(o, 5, 5), 0x808080u);
  // (128 + 128 + 0 + 0) / 4 over black against (128 + 128 + 255 + 255) / 4 over white.
  EXPECT_EQ(MaskAt(o, 10, 5), 191 - 64);
  EXPECT_EQ(MaskAt(o, 5, 10), 191 - 64);
  // Over black the corner inside the blur keeps a quarter: 32 against 223.
  EXPECT_EQ(MaskAt(o, 1, 1), 223 - 32);
  // An even frame is not blurred: its border stays wholly transparent.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(MaskAt(e, 11, i), 255) << i;
  EXPECT_EQ(MaskAt(e, 1, 1), 0);
}

// Zoom frames of a soft sprite at several sizes, odd and even, shrunk and
// enlarged, drawn over a checkerboard.
TEST(MakeZoomClip, GoldenFrames) {
  std::unique_ptr<OClip> sprite = Sprite(48, 48, 0xF0A020, 15, 21);
  std::unique_ptr<OClip> small = MakeZoomClip(*sprite, 8, 48, 8);
  std::unique_ptr<OClip> odd = MakeZoomClip(*sprite, 13, 13, 1);
  std::unique_ptr<OClip> big = MakeZoomClip(*sprite, 64, 64, 1);
  ASSERT_TRUE(small && odd && big);
  OBitmap sheet(300, 70);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 300; ++x) Put(sheet, x, y, ((x / 6 + y / 6) % 2) ? 0x303060 : 0x9090C0);
  int x = 2;
  auto row = [&](const OClip& clip) {
    for (const auto& f : clip.frames) {
      sheet.Draw(f.get(), x, 2);
      x += f->Width() + 2;
    }
  };
  row(*small);
  row(*odd);
  row(*big);
  EXPECT_TRUE(golden::MatchesGolden(golden::FromBitmap(sheet), "engine/zoom_frames"));
}

}  // namespace
