// Picture scaling by an area-weighted box filter in 12-bit fixed point
// (weights in 1/4096, products in 1/2^24), and zoom clips: alpha-masked
// frames of one or more sizes made from a sprite drawn over black and over
// white. OBitmap::ScaledCopy and OBitmap::SmoothFrom live here too.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/jpeg.h"

class OBitmap;
class OClip;

// The side every picture read is held to. Up to it each entry of a table
// keeps a weight and a spill of at least 1/4096, so no pixel boundary is
// lost; beyond it a straddling entry's spill can round to 0 (a white
// 5000-pixel row shrunk to 3 came out 158, 207, 0). Longer sides are refused.
inline constexpr int kMaxResampleSide = jpeg::kMaxSide;

// One entry per pixel of the side walked, in 1/4096: `weight` goes to the
// current pixel of the other side, `spill` to the next one; spill -1 means
// the entry ends exactly on a pixel boundary, 0 that it lies inside one.
struct ResamplePair {
  int weight = 0, spill = 0;
  bool operator==(const ResamplePair&) const = default;
};

// With shrink: indexed by source pixel, n source pixels onto m target
// pixels. Without: indexed by target pixel, n target pixels from m source
// pixels. Needs 1 <= m <= n <= kMaxResampleSide; empty otherwise.
std::vector<ResamplePair> BuildResampleTable(int n, int m, bool shrink);

// A rectangle of 24-bit pixels in storage order: the bottom row first,
// rows `stride` bytes apart upward in memory.
struct PixelBlock {
  uint8_t* bottomRow = nullptr;
  int width = 0, height = 0, stride = 0;
};

// The whole picture with its section's real stride and place; empty when
// it has no pixels. Pictures share sections, so nothing may assume a row
// length from the width.
PixelBlock BlockOf(const OBitmap& picture);

// Area average onto a target no larger than the source either way.
// Enlarging onto a target no smaller than the source either way. Both write
// nothing and return false for an empty side, a side beyond
// kMaxResampleSide, or a target of the other kind.
bool ShrinkPixels(const PixelBlock& source, const PixelBlock& target);
bool EnlargePixels(const PixelBlock& source, const PixelBlock& target);

// From a clip whose frame 0 is an image over black and frame 1 the same
// over white: one alpha-masked frame per size from, from + step, ... up to
// `to` (each at least 8 pixels, plus a transparent one-pixel border), all in
// one new section, centred on a `to` x `to` box by their offsets and cycled
// by frame action 0. Null for step 0, from > to, a size beyond
// kMaxResampleSide, a clip with states or with fewer than two frames, or
// frames without pixels.
std::unique_ptr<OClip> MakeZoomClip(const OClip& clip, int from, int to, int step);
