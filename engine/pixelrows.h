// The per-pixel work of a blit (OBitmap::Draw), row by row, in the widest
// vectors the processor offers. Every level writes the same bytes; the wider
// ones exist only for speed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixelrows {

enum class Level { Plain, Sse2, Avx2 };

// The widest level this processor runs.
Level Fastest();
// Whether this build and processor run a level (Plain always).
bool Runs(Level level);

// rows x cols pixels of 3 bytes (blue, green, red). Each row pointer moves
// by its step to the next row; pictures are stored bottom-up, so the steps
// are negative strides. The two areas must not overlap. A 4-byte read at any
// source pixel must stay readable (the pictures' spare row sees to that).
struct Area {
  uint8_t* dst = nullptr;
  const uint8_t* src = nullptr;
  ptrdiff_t dstStep = 0, srcStep = 0;
  int cols = 0, rows = 0;
};

// A key outside 0..0xFFFFFF matches no pixel. Source pixels equal to the key
// leave the destination as it is; every other one is:
// copied,
void Copy(Level level, const Area& area, int key);
// blended toward the destination, s + floor((d - s) * t / 256) per byte, for
// t 1..255,
void Blend(Level level, const Area& area, int key, int t);
// or painted in one colour (0xRRGGBB).
void Paint(Level level, const Area& area, int key, int colour);

// By an alpha mask of one byte a pixel, whose rows step by maskStep:
// v = mask byte + translucency, as unsigned 32-bit numbers; 0 copies, 255
// and above keeps the destination, anything between blends with t = v.
void Masked(Level level, const Area& area, const uint8_t* mask, ptrdiff_t maskStep, int translucency);

}  // namespace pixelrows
