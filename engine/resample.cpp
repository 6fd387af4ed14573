/*
 * Resizes 24-bit pictures by area averaging with weights in units of 4096, and builds zoom clips
 * from them. BuildResampleTable turns each pixel of the longer side into a weight and a spill
 * toward the shorter side. ShrinkPixels walks the source with those tables; EnlargePixels walks
 * the target. ScaledCopy chooses shrink, enlarge or both and writes inside a one-pixel border.
 * MakeZoomClip scales a black-backed and a white-backed frame to each size, joins them with
 * MakeAlpha and puts the black-backed results in one shared DibSection.
 */
#include "engine/resample.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/obitmap.h"
#include "engine/oclip.h"

namespace {

// Rows run upward from bottomRow by stride, which must hold width pixels of 3 bytes each.
bool Usable(const PixelBlock& b) {
  return b.bottomRow && b.width > 0 && b.height > 0 && b.width <= kMaxResampleSide &&
         b.height <= kMaxResampleSide && b.stride >= b.width * 3;
}

bool SizeOk(int w, int h) { return w > 0 && h > 0 && w <= kMaxResampleSide && h <= kMaxResampleSide; }

// The part of a picture inside its one-pixel border.
PixelBlock Inner(const OBitmap& picture) {
  PixelBlock b = BlockOf(picture);
  // One row up and one pixel right skips the border, which also takes one pixel off each side.
  b.bottomRow += b.stride + 3;
  b.width -= 2;
  b.height -= 2;
  return b;
}

}  // namespace

// Entry i gives pixel i of the n side a weight in 4096ths toward its pixel on the m side. A
// positive spill is the share that falls into the next pixel; -1 means the pixel ends exactly.
// Shrinking 3 to 2 gives {2730,0}, {1365,1365}, {2730,-1}, so each target pixel gets 4095.
// Enlarging 2 to 3 gives {4096,0}, {2048,2048}, {4096,-1}.
std::vector<ResamplePair> BuildResampleTable(int n, int m, bool shrink) {
  std::vector<ResamplePair> table;
  if (m < 1 || m > n || n > kMaxResampleSide) return table;
  table.resize(size_t(n));
  const int divisor = shrink ? n : m;
  const int whole = shrink ? m * 4096 / n : 4096;
  int d = 0;
  // Each step adds m units, and a pixel holds n. After n steps the total n * m is a multiple of n,
  // so the last entry always ends exactly and never spills.
  for (ResamplePair& pair : table) {
    const int e = d + m;
    if (e > n) {
      pair = {(n - d) * 4096 / divisor, (e - n) * 4096 / divisor};
      d = e - n;
    } else if (e == n) {
      pair = {whole, -1};
      d = 0;
    } else {
      pair = {whole, 0};
      d = e;
    }
  }
  return table;
}

PixelBlock BlockOf(const OBitmap& picture) {
  if (!picture.HasPixels()) return {};
  return {picture.Pixels(), picture.Width(), picture.Height(), picture.Stride()};
}

bool ShrinkPixels(const PixelBlock& source, const PixelBlock& target) {
  if (!Usable(source) || !Usable(target) || target.width > source.width || target.height > source.height)
    return false;
  const std::vector<ResamplePair> cols = BuildResampleTable(source.width, target.width, true);
  const std::vector<ResamplePair> rows = BuildResampleTable(source.height, target.height, true);
  // Two rows of accumulators: the one being completed and the one below it
  // in the target that straddling source rows spill into.
  const size_t rowBytes = size_t(target.width) * 3;
  // Per target byte the weight products add up to at most 4096 * 4096, so a sum stays within 255 *
  // 2^24 and fits in uint32.
  std::vector<uint32_t> sums(rowBytes * 2, 0);
  uint32_t* current = sums.data();
  uint32_t* next = current + rowBytes;
  uint8_t* out = target.bottomRow;
  const uint8_t* in = source.bottomRow;
  for (int r = 0; r < source.height; ++r, in += source.stride) {
    const uint32_t wy = uint32_t(rows[r].weight);
    const int sy = rows[r].spill;
    uint32_t* a = current;
    uint32_t* b = next;
    const uint8_t* p = in;
    for (int c = 0; c < source.width; ++c, p += 3) {
      const uint32_t wx = uint32_t(cols[c].weight);
      const int sx = cols[c].spill;
      for (int k = 0; k < 3; ++k) a[k] += wx * wy * p[k];
      if (sx > 0)
        for (int k = 0; k < 3; ++k) a[3 + k] += uint32_t(sx) * wy * p[k];
      if (sy > 0) {
        for (int k = 0; k < 3; ++k) b[k] += wx * uint32_t(sy) * p[k];
        if (sx > 0)
          for (int k = 0; k < 3; ++k) b[3 + k] += uint32_t(sx) * uint32_t(sy) * p[k];
      }
      // A nonzero spill means this column closes a target pixel, so both accumulator rows move on
      // to the next one.
      if (sx != 0) {
        a += 3;
        b += 3;
      }
    }
    // This source row closes a target row. The shift by 24 removes both weights, and truncation
    // rounds down. The cleared buffer is then swapped, so the row holding the spills becomes
    // current.
    if (sy != 0) {
      for (size_t i = 0; i < rowBytes; ++i) out[i] = uint8_t(current[i] >> 24);
      out += target.stride;
      std::fill(current, current + rowBytes, 0u);
      std::swap(current, next);
    }
  }
  return true;
}

bool EnlargePixels(const PixelBlock& source, const PixelBlock& target) {
  if (!Usable(source) || !Usable(target) || target.width < source.width || target.height < source.height)
    return false;
  const std::vector<ResamplePair> cols = BuildResampleTable(target.width, source.width, false);
  const std::vector<ResamplePair> rows = BuildResampleTable(target.height, source.height, false);
  const uint8_t* row = source.bottomRow;
  uint8_t* out = target.bottomRow;
  // Bounded by the target; a positive spill never falls on the last entry,
  // so the next source row and column are read only where they exist.
  for (int r = 0; r < target.height; ++r, out += target.stride) {
    const uint32_t wy = uint32_t(rows[r].weight);
    const int sy = rows[r].spill;
    const uint8_t* p = row;
    uint8_t* q = out;
    for (int c = 0; c < target.width; ++c, q += 3) {
      const uint32_t wx = uint32_t(cols[c].weight);
      const int sx = cols[c].spill;
      const uint8_t* below = p + source.stride;
      for (int k = 0; k < 3; ++k) {
        uint32_t sum = wx * wy * p[k];
        if (sx > 0) sum += uint32_t(sx) * wy * p[3 + k];
        if (sy > 0) {
          sum += wx * uint32_t(sy) * below[k];
          if (sx > 0) sum += uint32_t(sx) * uint32_t(sy) * below[3 + k];
        }
        q[k] = uint8_t(sum >> 24);
      }
      // The source advances only after a target pixel that ends on or straddles a boundary. Rows
      // do the same at the row test below.
      if (sx != 0) p += 3;
    }
    if (sy != 0) row += source.stride;
  }
  return true;
}

std::unique_ptr<OBitmap> OBitmap::ScaledCopy(int width, int height, DibSection* shared) const {
  if (!SizeOk(width, height) || !HasPixels() || !SizeOk(Width(), Height())) return nullptr;
  auto result = std::make_unique<OBitmap>();
  // The result is two pixels larger each way, so Inner gives exactly width x height.
  if (!result->Create(width + 2, height + 2, fillColour, shared)) return nullptr;
  const PixelBlock from = BlockOf(*this), to = Inner(*result);
  bool done;
  if (width <= Width() && height <= Height()) {
    done = ShrinkPixels(from, to);
  } else if (width >= Width() && height >= Height()) {
    done = EnlargePixels(from, to);
  } else {
    // One side grows and the other shrinks: shrink first, then enlarge.
    OBitmap step;
    // For example, 10x4 to 6x8 shrinks to a 6x4 step, then enlarges it to 6x8.
    done = step.Create(std::min(width, Width()), std::min(height, Height())) &&
           ShrinkPixels(from, BlockOf(step)) && EnlargePixels(BlockOf(step), to);
  }
  if (!done) return nullptr;
  result->SetColourKey(-1);
  return result;
}

bool OBitmap::SmoothFrom(const OBitmap& source) {
  if (!source.HasPixels()) return false;
  const OBitmap keep(source);  // holds the pixels when the source is this picture
  const int w = keep.Width(), h = keep.Height(), fill = source.fillColour;
  // The output is one pixel larger each way. Output pixel (j+1, i+1) is the truncated mean of
  // source pixels j..j+1 by i..i+1, so 10, 11, 12 and 13 give 11. The outermost rows and columns
  // are left as Create made them.
  if (!Create(w + 1, h + 1, fill)) return false;
  const PixelBlock in = BlockOf(keep), out = BlockOf(*this);
  for (int i = 0; i + 1 < h; ++i) {
    const uint8_t* lo = in.bottomRow + size_t(i) * in.stride;
    const uint8_t* hi = lo + in.stride;
    uint8_t* q = out.bottomRow + size_t(i + 1) * out.stride + 3;
    for (int j = 0; j + 1 < w; ++j, lo += 3, hi += 3, q += 3)
      for (int k = 0; k < 3; ++k) q[k] = uint8_t((lo[k] + lo[3 + k] + hi[k] + hi[3 + k]) / 4);
  }
  return true;
}

namespace {

// A 2 x 2 blur of the picture drawn back over it: the image moves by half
// a pixel and the top row and left column take `fill`.
void BlurInPlace(OBitmap& picture, int fill) {
  picture.fillColour = fill;
  OBitmap blurred;
  if (blurred.SmoothFrom(picture)) picture.Draw(&blurred, 0, 0);
}

}  // namespace

std::unique_ptr<OClip> MakeZoomClip(const OClip& clip, int from, int to, int step) {
  if (step < 1 || from < 0 || from > to || to > kMaxResampleSide) return nullptr;
  if (!clip.states.empty() || clip.frames.size() < 2) return nullptr;
  if (!clip.frames[0]->HasPixels() || !clip.frames[1]->HasPixels()) return nullptr;

  int64_t totalWidth = 0;
  // For from 10, to 20 and step 5, widths 12 + 17 + 22 give 51, with height 22. Sizes below 8
  // count as 8.
  for (int64_t a = from; a <= to; a += step) totalWidth += std::max<int64_t>(a, 8) + 2;
  if (totalWidth > INT_MAX) return nullptr;
  auto* section = new DibSection;
  if (!section->Create(int(totalWidth), std::max(to, 8) + 2)) {
    delete section;
    return nullptr;
  }
  // Unref below drops only this hold. On failure, the frames made so far are freed with zoom.
  section->Ref();  // held while the frames are made; they keep it after

  // Copies that share the pixels, so the caller's fill colours stay.
  OBitmap overBlack(*clip.frames[0]), overWhite(*clip.frames[1]);
  overBlack.fillColour = 0x000000;
  overWhite.fillColour = 0xFFFFFF;
  auto zoom = std::make_unique<OClip>();
  bool made = true;
  for (int64_t a = from; a <= to && made; a += step) {
    const int d = std::max(int(a), 8);
    // p is placed in the shared section and q gets its own pixels. Each pair is scaled from a copy
    // with its own background fill.
    std::unique_ptr<OBitmap> p = overBlack.ScaledCopy(d, d, section);
    const std::unique_ptr<OBitmap> q = overWhite.ScaledCopy(d, d);
    made = p && q;
    if (!made) break;
    // Both copies get the same blur, and each fills the uncovered row and column with its own
    // background colour.
    if (p->Width() % 2 == 1) {
      BlurInPlace(*p, 0x000000);
      BlurInPlace(*q, 0xFFFFFF);
    }
    p->MakeAlpha(q.get());
    // Narrower frames are centred within to: with to 20 and d 10, the width is 12 and the offset
    // is 4.
    p->offsetX = p->Width() < to ? (to - p->Width()) / 2 : 0;
    p->offsetY = p->Height() < to ? (to - p->Height()) / 2 : 0;
    zoom->AddFrame(p.release());
  }
  DibSection::Unref(section);
  if (!made) return nullptr;
  return zoom;
}
