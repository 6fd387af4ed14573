// Clipping of a picture-to-frame copy, shared by the backends.
#pragma once

#include <algorithm>

#include "platform/platform.h"

namespace plat {

// Cuts the w x h area at (srcX, srcY) of src, copied to (dstX, dstY), to
// the picture and to a frame of frameW x frameH; false when nothing is left.
inline bool ClipBlit(const PixelView& src, int& srcX, int& srcY, int& w, int& h, int& dstX, int& dstY, int frameW,
                     int frameH) {
  if (!src.bottomRow) return false;
  if (srcX < 0) { w += srcX; dstX -= srcX; srcX = 0; }
  if (srcY < 0) { h += srcY; dstY -= srcY; srcY = 0; }
  w = std::min(w, src.width - srcX);
  h = std::min(h, src.height - srcY);
  if (dstX < 0) { w += dstX; srcX -= dstX; dstX = 0; }
  if (dstY < 0) { h += dstY; srcY -= dstY; dstY = 0; }
  w = std::min(w, frameW - dstX);
  h = std::min(h, frameH - dstY);
  return w > 0 && h > 0;
}

// The first byte of picture row r counted from the top.
inline const uint8_t* RowOf(const PixelView& src, int r) {
  return src.bottomRow + static_cast<ptrdiff_t>(src.height - 1 - r) * src.stride;
}

}  // namespace plat
