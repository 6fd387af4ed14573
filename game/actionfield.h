// ActionField: how the game screen drives its active field, the battle or
// the editor: one step per tick, the input the screen passes on, the state
// the screen reads back after each step. Input handlers do nothing unless a
// field needs them.
#pragma once

#include <string>

class OClipControl;
class OConfig;

enum ActionFieldState : int { Running = 0, Lost = 1, Won = 2 };

class ActionField {
 public:
  // Virtual operations in slot order.
  virtual ~ActionField() = default;
  virtual int State() = 0;  // an ActionFieldState
  virtual void Tick(int ms) = 0;
  virtual void OnKeyDown(int /*virtualKey*/, int /*modifiers*/) {}
  virtual void OnLButtonDown(int /*x*/, int /*y*/, OClipControl* /*control*/) {}
  virtual void OnLButtonUp(int /*x*/, int /*y*/, OClipControl* /*control*/) {}
  virtual void OnMouseMove(int /*x*/, int /*y*/, OClipControl* /*control*/) {}
  virtual bool WantsTestPlay() { return false; }
  virtual std::string MapPath() { return {}; }
  virtual void LoadMap(const std::string& /*path*/) {}
  virtual void SaveState(OConfig& /*state*/) {}
  virtual void LoadState(OConfig& /*state*/) {}
  virtual void OnConfirm() {}
  virtual void OnChar(int /*character*/, int /*modifiers*/) {}
  // The field is a level of a set in play, one a saved game can reopen: not
  // the editor, a demo, a test play, a level that did not open or has ended.
  virtual bool CanBeSaved() { return false; }
};
