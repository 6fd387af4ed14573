// Base of every control: a clip that takes mouse and keyboard input from
// its screen. The looks of buttons, check boxes and edit fields build on it.
#pragma once

#include "engine/oclip.h"

class OClipControl : public OClip {
 public:
  OClipControl();
  ~OClipControl() override;

  // Slots after OClip's; the base does nothing and returns false / 0.
  virtual bool OnMouseMove(int x, int y, bool buttonHeld);
  virtual bool OnLButtonDown(int x, int y);
  virtual bool OnLButtonUp(int x, int y);
  virtual int OnKeyDown(int virtualKey, int modifiers);
  virtual void OnChar(int character, int modifiers);
  virtual void SetFocus(bool on);

  // True on a key-coloured pixel of the current frame, outside it, or when
  // there is no frame at all.
  bool IsTransparentAt(int px, int py) const;
  // Inside the control's box, both far edges included; with pixelTest also
  // on a pixel of the current frame that is not key-coloured.
  bool InControlBox(int px, int py, bool pixelTest) const;

  bool clicked = false;       // pressed inside and not yet released; raises the click
  // The press began on it and the button has not come up since: only such
  // a control takes the release (its action, a box's toggle), as in every
  // toolkit. Set by the control's own press, cleared by its screen.
  bool pressed = false;
  bool focused = false;       // receives keys and characters
  bool pixelHitTest = false;  // key-coloured pixels do not count as inside
};
