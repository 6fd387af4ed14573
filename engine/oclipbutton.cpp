#include "engine/oclipbutton.h"

#include "engine/obitmap.h"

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

bool InControlBox(const OClipControl& c, int px, int py, bool pixelTest) {
  if (px < c.x || px > c.x + c.width || py < c.y || py > c.y + c.height) return false;
  return !pixelTest || !c.IsTransparentAt(px, py);
}

void OClipButton::Show(int state) {
  if (currentState != state) SetFrame(0, state);
}

bool OClipButton::OnMouseMove(int px, int py, bool buttonHeld) {
  if (!Inside(px, py)) {
    SetFocus(false);
    return false;
  }
  Show(clicked && buttonHeld ? 1 : 2);
  return true;
}

bool OClipButton::OnLButtonDown(int px, int py) {
  if (!Inside(px, py)) {
    SetFrame(0, -1);
    return false;
  }
  SetFrame(0, stateCount >= 2 ? 1 : -1);
  clicked = true;
  return true;
}

bool OClipButton::OnLButtonUp(int px, int py) { return OnMouseMove(px, py, false); }

int OClipButton::OnKeyDown(int, int) { return 0; }

void OClipButton::SetFocus(bool on) { Show(on ? 2 : 0); }

void OClipCheckBox::Check() {
  checked = true;
  SetFrame(0, 1);
}

void OClipCheckBox::Uncheck() {
  checked = false;
  SetFrame(0, 0);
}

void OClipCheckBox::Look(int state) {
  const int f = state >= 0 && state < static_cast<int>(states.size()) ? states[state]->currentFrame : 0;
  SetFrame(f + 1, state);  // past the last frame wraps to 0
}

void OClipCheckBox::ShowNormal() {
  if (SixLooks())
    Look(checked ? 1 : 0);
  else
    SetFrame(0, checked ? 1 : 0);
}

bool OClipCheckBox::OnMouseMove(int px, int py, bool buttonHeld) {
  if (!InControlBox(*this, px, py, pixelHitTest)) {
    ShowNormal();
    return false;
  }
  if (!SixLooks())
    ShowNormal();
  else if (!buttonHeld)
    Look(checked ? 5 : 4);
  return true;
}

bool OClipCheckBox::OnLButtonDown(int px, int py) {
  if (!InControlBox(*this, px, py, pixelHitTest)) {
    ShowNormal();
    return false;
  }
  if (SixLooks())
    Look(checked ? 3 : 2);
  else
    ShowNormal();
  return true;
}

bool OClipCheckBox::OnLButtonUp(int px, int py) {
  if (!InControlBox(*this, px, py, pixelHitTest)) {
    if (stateCount >= 2) ShowNormal();
    return false;
  }
  checked = !checked;
  if (SixLooks())
    Look(checked ? 3 : 2);
  else
    ShowNormal();
  return true;
}

int OClipCheckBox::OnKeyDown(int, int) {
  if (checked)
    Uncheck();
  else
    Check();
  return 0;
}
