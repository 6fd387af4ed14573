#include "engine/oclipcontrol.h"

#include "engine/obitmap.h"

// Controls are never placed in a sprite file's shared section; the extra
// reset gives them a second empty layer for what they draw on top.
OClipControl::OClipControl() : OClip(nullptr) { Reset(); }
OClipControl::~OClipControl() = default;

bool OClipControl::OnMouseMove(int, int, bool) { return false; }
bool OClipControl::OnLButtonDown(int, int) { return false; }
bool OClipControl::OnLButtonUp(int, int) { return false; }
int OClipControl::OnKeyDown(int, int) { return 0; }
void OClipControl::OnChar(int, int) {}
void OClipControl::SetFocus(bool) {}

bool OClipControl::IsTransparentAt(int px, int py) const {
  // A control without a frame has nothing to hit.
  const OBitmap* picture = layers.empty() ? nullptr : layers[0];
  if (!picture) return true;
  const double c = px - x - picture->offsetX;
  const double r = py - y - picture->offsetY;
  if (c < 0 || r < 0 || c >= picture->Width() || r >= picture->Height()) return true;
  const uint8_t* bottom = picture->Pixels();
  if (!bottom) return true;
  const uint8_t* p = bottom + (picture->Height() - 1 - static_cast<int>(r)) * picture->Stride() +
                     static_cast<int>(c) * 3;
  const int colour = p[0] | p[1] << 8 | p[2] << 16;
  return colour == picture->colourKey;
}

bool OClipControl::InControlBox(int px, int py, bool pixelTest) const {
  if (px < x || px > x + width || py < y || py > y + height) return false;
  return !pixelTest || !IsTransparentAt(px, py);
}
