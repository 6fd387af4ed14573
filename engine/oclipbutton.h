// Push buttons and check boxes: controls whose clip states are their looks.
#pragma once

#include "engine/oclipcontrol.h"

// States: 0 normal, 1 pressed, 2 hover.
class OClipButton : public OClipControl {
 public:
  OClipButton() = default;

  bool OnMouseMove(int px, int py, bool buttonHeld) override;
  bool OnLButtonDown(int px, int py) override;
  bool OnLButtonUp(int px, int py) override;
  int OnKeyDown(int virtualKey, int modifiers) override;
  void SetFocus(bool on) override;

 protected:
  bool Inside(int px, int py) const { return visible && InControlBox(px, py, pixelHitTest); }
  // Switches to a state unless it is showing already.
  void Show(int state);
};

// States: 0 unchecked, 1 checked; with six or more also 2 pressed unchecked,
// 3 pressed checked, 4 hover unchecked, 5 hover checked.
class OClipCheckBox : public OClipControl {
 public:
  OClipCheckBox() = default;

  bool OnMouseMove(int px, int py, bool buttonHeld) override;
  bool OnLButtonDown(int px, int py) override;
  bool OnLButtonUp(int px, int py) override;
  int OnKeyDown(int virtualKey, int modifiers) override;

  void Check();
  void Uncheck();

  bool checked = false;

 private:
  bool SixLooks() const { return stateCount >= 6; }
  // Moves state s's own animation on by one frame and shows it.
  void Look(int state);
  void ShowNormal();
};
