// The backends' frame: a picture copied again unchanged changes nothing,
// and what does change is found as the rectangles around it.
#include "platform/framebuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using plat::FrameBuffer;
using plat::PixelRect;

// A w x h picture of 0xRRGGBB pixels, stored as the game stores its
// pictures: 24 bits, rows padded to 4 bytes, bottom row first.
struct Picture {
  Picture(int w, int h) : w(w), h(h), stride((w * 3 + 3) & ~3), bytes(static_cast<size_t>(stride) * h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(x, y, 0x100000 + y * 256 + x);  // every pixel its own colour
  }
  void Set(int x, int y, uint32_t rgb) {
    uint8_t* p = &bytes[static_cast<size_t>(h - 1 - y) * stride + x * 3];
    p[0] = static_cast<uint8_t>(rgb);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb >> 16);
  }
  plat::PixelView View() const { return {bytes.data(), w, h, stride}; }
  int w, h, stride;
  std::vector<uint8_t> bytes;
};

// The frame after the picture was copied whole once and shown.
FrameBuffer Shown(const Picture& p) {
  FrameBuffer f;
  f.Reset(p.w, p.h, 0);
  f.Copy(p.View(), 0, 0, p.w, p.h, 0, 0);
  f.ClearChanges();
  return f;
}

TEST(FrameBuffer, ACopyFindsWhatChangedAndConvertsIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // pixels given a new colour
    std::vector<PixelRect> want;
  } cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{5, 2}}, {{5, 2, 1, 1}}},
      {"rows apart", {{1, 0}, {6, 3}}, {{1, 0, 1, 1}, {6, 3, 1, 1}}},
      {"rows together", {{2, 1}, {4, 2}}, {{2, 1, 3, 2}}},
      {"first and last column", {{0, 3}, {7, 3}}, {{0, 3, 8, 1}}},
  };
  for (const Case& c : cases) {
    Picture p(8, 4);
    FrameBuffer f = Shown(p);
    for (auto [x, y] : c.changed) p.Set(x, y, 0xABCDEF);
    f.Copy(p.View(), 0, 0, p.w, p.h, 0, 0);
    EXPECT_EQ(f.Changes(), c.want) << c.what;
    for (auto [x, y] : c.changed) EXPECT_EQ(f.Row(y)[x], 0xABCDEFu) << c.what;
    EXPECT_EQ(f.Row(0)[3], 0x100003u) << c.what;
  }
}

TEST(FrameBuffer, ACopyIsClippedAndPlacedAndMarkAllShowsEverything) {
  Picture p(4, 4);
  FrameBuffer f;
  f.Reset(8, 4, 0x123456);
  EXPECT_FALSE(f.HasChanges());
  EXPECT_EQ(f.Row(3)[7], 0x123456u);
  f.Copy(p.View(), 1, 1, 4, 4, 6, 2);  // the 3 x 3 rest of the picture, cut to 2 x 2
  EXPECT_EQ(f.Changes(), (std::vector<PixelRect>{{6, 2, 2, 2}}));
  EXPECT_EQ(f.Row(2)[6], 0x100101u);
  EXPECT_EQ(f.Row(3)[7], 0x100202u);
  EXPECT_EQ(f.Row(2)[5], 0x123456u);
  f.ClearChanges();
  f.Copy(p.View(), 0, 0, 4, 4, 8, 0);  // wholly outside
  EXPECT_FALSE(f.HasChanges());
  f.MarkAll();
  EXPECT_EQ(f.Changes(), (std::vector<PixelRect>{{0, 0, 8, 4}}));
}

// Changes on every other row of a tall picture: few rectangles to show, and
// every changed pixel in one of them.
TEST(FrameBuffer, ManyChangesGiveFewRectanglesThatCoverThemAll) {
  Picture p(6, 400);
  FrameBuffer f = Shown(p);
  std::vector<std::pair<int, int>> changed;
  for (int y = 10; y < 390; y += 2) changed.push_back({1 + y % 4, y});
  for (auto [x, y] : changed) p.Set(x, y, 0xFFFFFF);
  f.Copy(p.View(), 0, 0, p.w, p.h, 0, 0);
  EXPECT_LE(f.Changes().size(), 40u);
  for (auto [x, y] : changed) {
    bool inside = false;
    for (const PixelRect& r : f.Changes()) inside |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    EXPECT_TRUE(inside) << x << "," << y;
  }
}

// Small changes far apart, more of them than the frame keeps rectangles
// for (missiles across the map): the few rectangles still cover every
// change and not much more, never the whole area between them.
TEST(FrameBuffer, ManyChangesFarApartAreNotShownAsTheAreaBetweenThem) {
  Picture p(400, 400);
  FrameBuffer f = Shown(p);
  std::vector<std::pair<int, int>> changed;
  for (int i = 0; i < 40; ++i) changed.push_back({10 * i + i % 3, 10 * i});
  for (auto [x, y] : changed) p.Set(x, y, 0xFFFFFF);
  f.Copy(p.View(), 0, 0, p.w, p.h, 0, 0);
  EXPECT_LE(f.Changes().size(), 40u);
  int64_t area = 0;
  for (const PixelRect& r : f.Changes()) area += int64_t{r.w} * r.h;
  EXPECT_LE(area, 40 * 13 * 13);  // each joined to a neighbour at most 12 pixels off
  for (auto [x, y] : changed) {
    bool inside = false;
    for (const PixelRect& r : f.Changes()) inside |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    EXPECT_TRUE(inside) << x << "," << y;
  }
}

}  // namespace
