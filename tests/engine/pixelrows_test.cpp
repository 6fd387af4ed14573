// The blit rows at every level this machine runs against the per-pixel
// rules written out plainly: each mode, keys that differ from a colour in
// one byte only, translucencies at their edges, rows of every length around
// the vector widths, and not a byte written outside the area.
#include "engine/pixelrows.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using pixelrows::Level;

enum class Mode { Copy, Blend, Paint, Masked };

struct Rules {
  Mode mode;
  int key;     // Copy, Blend, Paint
  int amount;  // Blend: t; Paint: colour; Masked: translucency
};

uint8_t Mixed(int s, int d, int t) { return uint8_t(s + ((d - s) * t >> 8)); }  // arithmetic shift: floor

// The destination pixel after one source pixel (and its mask byte).
void Expect(const Rules& r, const uint8_t* s, uint8_t* d, uint8_t mask) {
  if (r.mode == Mode::Masked) {
    const uint32_t v = uint32_t(mask) + uint32_t(r.amount);
    for (int b = 0; b < 3; ++b) d[b] = v == 0 ? s[b] : v >= 255 ? d[b] : Mixed(s[b], d[b], int(v));
    return;
  }
  const int colour = s[0] | s[1] << 8 | s[2] << 16;
  if (colour == r.key) return;
  for (int b = 0; b < 3; ++b) {
    if (r.mode == Mode::Copy) d[b] = s[b];
    else if (r.mode == Mode::Blend) d[b] = Mixed(s[b], d[b], r.amount);
    else d[b] = uint8_t(r.amount >> (8 * b));
  }
}

const char* Name(Level l) { return l == Level::Plain ? "plain" : l == Level::Sse2 ? "sse2" : "avx2"; }

TEST(PixelRows, EveryLevelFollowsThePerPixelRules) {
  const uint32_t palette[] = {0xFF00FF, 0xFF00FE, 0xFE00FF, 0xFF01FF, 0x000000, 0xFFFFFF, 0x123456, 0x80FF10};
  const Rules rules[] = {
      {Mode::Copy, -1, 0},           {Mode::Copy, 0xFF00FF, 0},     {Mode::Copy, 0x1000000, 0},
      {Mode::Blend, 0xFF00FF, 1},    {Mode::Blend, 0x000000, 128},  {Mode::Blend, -1, 255},
      {Mode::Blend, 0x123456, 200},  {Mode::Paint, 0xFF00FF, 0x0A0B0C}, {Mode::Paint, -1, 0xC0FFEE},
      {Mode::Masked, 0, 0},          {Mode::Masked, 0, 1},          {Mode::Masked, 0, 100},
      {Mode::Masked, 0, 254},        {Mode::Masked, 0, 255},        {Mode::Masked, 0, -1},
      {Mode::Masked, 0, -100},       {Mode::Masked, 0, -255},       {Mode::Masked, 0, -256},
      {Mode::Masked, 0, INT_MAX},    {Mode::Masked, 0, INT_MIN},
  };
  // Around one and two vectors of each width, and some between.
  const int widths[] = {1, 2, 5, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 80, 95, 96, 97, 111};
  std::mt19937 rng(2024);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (Level level : {Level::Plain, Level::Sse2, Level::Avx2}) {
    if (!pixelrows::Runs(level)) continue;
    for (const Rules& r : rules) {
      for (int round = 0; round < 60; ++round) {
        const int cols = widths[round % std::size(widths)], rows = 1 + pick(4);
        const int pad = pick(14);  // bytes after each row, which no level may touch
        const int stride = cols * 3 + pad;
        // One spare row above the top, as pictures have it.
        std::vector<uint8_t> src(size_t(stride) * (rows + 1)), dst(src.size()), mask(size_t(cols) * (rows + 1));
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < cols; ++x) {
            uint8_t* p = &src[size_t(y) * stride + 3 * x];
            const uint32_t c = (x > 0 && pick(3) != 0) ? uint32_t(p[-3] | p[-2] << 8 | p[-1] << 16) : palette[pick(8)];
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
            const int kind = pick(4);
            mask[size_t(y) * cols + x] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(pick(256));
          }
        for (uint8_t& b : dst) b = uint8_t(pick(256));
        std::vector<uint8_t> want = dst;
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < cols; ++x)
            Expect(r, &src[size_t(y) * stride + 3 * x], &want[size_t(y) * stride + 3 * x], mask[size_t(y) * cols + x]);

        // Bottom-up like a picture: the first row drawn is the last in memory.
        pixelrows::Area area;
        area.dst = &dst[size_t(rows - 1) * stride];
        area.src = &src[size_t(rows - 1) * stride];
        area.dstStep = area.srcStep = -stride;
        area.cols = cols;
        area.rows = rows;
        switch (r.mode) {
          case Mode::Copy: pixelrows::Copy(level, area, r.key); break;
          case Mode::Blend: pixelrows::Blend(level, area, r.key, r.amount); break;
          case Mode::Paint: pixelrows::Paint(level, area, r.key, r.amount); break;
          case Mode::Masked: pixelrows::Masked(level, area, &mask[size_t(rows - 1) * cols], -cols, r.amount); break;
        }
        ASSERT_EQ(dst, want) << Name(level) << ", mode " << int(r.mode) << " key " << r.key << " amount "
                             << r.amount << ", " << cols << " x " << rows << " pad " << pad;
      }
    }
  }
}

}  // namespace
