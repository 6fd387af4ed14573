// The client area as the backends keep it: 0x00RRGGBB pixels, top row
// first, and the rectangles that changed since they were last shown, so a
// frame that is drawn again unchanged is neither converted nor shown again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace plat {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

class FrameBuffer {
 public:
  // w x h pixels of the background colour (0xRRGGBB), nothing changed yet.
  void Reset(int w, int h, uint32_t background);
  // Copies the w x h area at (srcX, srcY) of a picture to (dstX, dstY),
  // clipped to both; only pixels that differ are converted.
  void Copy(const PixelView& src, int srcX, int srcY, int w, int h, int dstX, int dstY);
  // Everything must be shown again (the window lost its picture).
  void MarkAll();

  bool HasChanges() const { return !changed_.empty(); }
  // Rectangles changed since the last ClearChanges, in the order found;
  // they may overlap.
  const std::vector<PixelRect>& Changes() const { return changed_; }
  void ClearChanges() { changed_.clear(); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

 private:
  void Add(const PixelRect& r);

  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> shadow_;  // the same pixels as copied: blue, green, red
  std::vector<PixelRect> changed_;
};

}  // namespace plat
