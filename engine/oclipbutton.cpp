/*
 * Mouse and key handling for push buttons and check boxes, shown by picking which clip state
 * appears. Buttons switch looks through Show, which calls SetFrame only when the state differs, so
 * a look already showing is not restarted. Check boxes toggle only on a release that follows their
 * own press; with six or more states, each event moves the chosen look's animation on by one frame
 * through Look.
 */
#include "engine/oclipbutton.h"

void OClipButton::Show(int state) {
  if (currentState != state) SetFrame(0, state);
}

bool OClipButton::OnMouseMove(int px, int py, bool buttonHeld) {
  if (!Inside(px, py)) {
    SetFocus(false);
    return false;
  }
  // While the button is held, the pressed look shows only if the press began here (clicked);
  // otherwise the hover look shows.
  Show(clicked && buttonHeld ? 1 : 2);
  return true;
}

bool OClipButton::OnLButtonDown(int px, int py) {
  if (!Inside(px, py)) {
    SetFrame(0, -1);
    return false;
  }
  // A clip with fewer than two states has no pressed look, so -1 is passed instead of 1.
  SetFrame(0, stateCount >= 2 ? 1 : -1);
  clicked = pressed = true;
  return true;
}

// The look follows the pointer; the release is taken only after a press here.
bool OClipButton::OnLButtonUp(int px, int py) { return OnMouseMove(px, py, false) && pressed; }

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
  // A state out of range reads as frame 0, so frame 1 is asked for.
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
  if (!InControlBox(px, py, pixelHitTest)) {
    ShowNormal();
    return false;
  }
  // While the button is held, the pressed look set by OnLButtonDown stays rather than the hover
  // look.
  if (!SixLooks())
    ShowNormal();
  else if (!buttonHeld)
    Look(checked ? 5 : 4);
  return true;
}

bool OClipCheckBox::OnLButtonDown(int px, int py) {
  pressed = InControlBox(px, py, pixelHitTest);
  if (!pressed) {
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
  const bool began = pressed;
  pressed = false;
  if (!InControlBox(px, py, pixelHitTest)) {
    if (stateCount >= 2) ShowNormal();
    return false;
  }
  // A stroke begun elsewhere and let go here toggles nothing.
  if (!began) {
    OnMouseMove(px, py, false);  // the hover look
    return false;
  }
  checked = !checked;
  if (SixLooks())
    Look(checked ? 3 : 2);
  else
    ShowNormal();
  return true;
}

// Any key toggles the box, whatever its code.
int OClipCheckBox::OnKeyDown(int, int) {
  if (checked)
    Uncheck();
  else
    Check();
  return 0;
}
