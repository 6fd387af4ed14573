#include "platform/framebuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/blitclip.h"

namespace plat {

namespace {

// Past this many rectangles in one frame, each new one joins one of them.
constexpr size_t kMaxRects = 32;
constexpr size_t kChunk = 64;

// Index of the first byte where a and b differ; they must differ somewhere.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  while (i + kChunk <= n && std::memcmp(a + i, b + i, kChunk) == 0) i += kChunk;
  while (a[i] == b[i]) ++i;
  return i;
}

// Index of the last byte where a and b differ; they must differ somewhere.
size_t LastDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  while (n > kChunk && std::memcmp(a + n - kChunk, b + n - kChunk, kChunk) == 0) n -= kChunk;
  while (a[n - 1] == b[n - 1]) --n;
  return n - 1;
}

}  // namespace

void FrameBuffer::Reset(int w, int h, uint32_t background) {
  width_ = std::max(0, w);
  height_ = std::max(0, h);
  const size_t n = static_cast<size_t>(width_) * height_;
  pixels_.assign(n, background & 0xFFFFFF);
  shadow_.resize(n * 3);
  for (size_t i = 0; i < n; ++i) {
    shadow_[3 * i] = static_cast<uint8_t>(background);
    shadow_[3 * i + 1] = static_cast<uint8_t>(background >> 8);
    shadow_[3 * i + 2] = static_cast<uint8_t>(background >> 16);
  }
  changed_.clear();
}

void FrameBuffer::MarkAll() {
  changed_.clear();
  if (width_ > 0 && height_ > 0) changed_.push_back({0, 0, width_, height_});
}

void FrameBuffer::Add(const PixelRect& r) {
  if (changed_.size() < kMaxRects) {
    changed_.push_back(r);
    return;
  }
  // Past the limit the new one joins the rectangle it grows least: a few
  // small changes far apart (missiles across the map) must not make the
  // whole of the area between them be shown again.
  auto unite = [](const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return PixelRect{left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
  };
  auto area = [](const PixelRect& a) { return static_cast<int64_t>(a.w) * a.h; };
  size_t best = 0;
  int64_t bestGrowth = INT64_MAX;
  for (size_t i = 0; i < changed_.size(); ++i) {
    const int64_t growth = area(unite(changed_[i], r)) - area(changed_[i]);
    if (growth < bestGrowth) {
      bestGrowth = growth;
      best = i;
    }
  }
  changed_[best] = unite(changed_[best], r);
}

void FrameBuffer::Copy(const PixelView& src, int srcX, int srcY, int w, int h, int dstX, int dstY) {
  if (!ClipBlit(src, srcX, srcY, w, h, dstX, dstY, width_, height_)) return;
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  // Changed rows that follow each other make one rectangle.
  int runTop = -1, runLeft = w, runRight = -1;
  auto endRun = [&](int rowAfter) {
    if (runTop >= 0) Add({dstX + runLeft, dstY + runTop, runRight - runLeft + 1, rowAfter - runTop});
    runTop = -1;
    runLeft = w;
    runRight = -1;
  };
  for (int r = 0; r < h; ++r) {
    const uint8_t* s = RowOf(src, srcY + r) + static_cast<size_t>(srcX) * 3;
    const size_t at = static_cast<size_t>(dstY + r) * width_ + dstX;
    uint8_t* shadow = &shadow_[at * 3];
    if (std::memcmp(s, shadow, rowBytes) == 0) {
      endRun(r);
      continue;
    }
    const size_t first = FirstDifference(s, shadow, rowBytes);
    const int c0 = static_cast<int>(first / 3);
    const int c1 = static_cast<int>(LastDifference(s, shadow, rowBytes) / 3);
    std::memcpy(shadow + c0 * 3, s + c0 * 3, static_cast<size_t>(c1 - c0 + 1) * 3);
    uint32_t* d = &pixels_[at];
    for (int c = c0; c <= c1; ++c)
      d[c] = static_cast<uint32_t>(s[3 * c]) | (s[3 * c + 1] << 8) | (s[3 * c + 2] << 16);
    if (runTop < 0) runTop = r;
    runLeft = std::min(runLeft, c0);
    runRight = std::max(runRight, c1);
  }
  endRun(h);
}

}  // namespace plat
