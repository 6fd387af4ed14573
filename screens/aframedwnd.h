// The base of every modal dialog: a screen whose frame slides in and out.
// For now only the state the main window's hand-over reads; the slides
// themselves come with the dialogs.
#pragma once

#include <cstdint>

#include "engine/oengine.h"

enum FrameState : uint8_t {
  FrameIdle = 0,
  FrameOpening = 1,
  FrameClosing = 2,
  FrameHiding = 3,
  FrameHidden = 4,
};

enum DialogResult { DialogOk = 0, DialogCancel = 1 };

class AFramedWnd : public OEngine {
 public:
  AFramedWnd(OWindow* owner, int x, int y, int width, int height) : OEngine(owner, x, y, width, height) {}

  // Slides the dialog out of the way of another one; it stays underneath.
  virtual void Hide() { frameState = FrameHiding; }

  uint8_t frameState = FrameIdle;
};

// The screen as a framed dialog, or null for the game screen, the intro and
// the advertisement screen.
inline AFramedWnd* FramedDialog(OEngine* screen) { return dynamic_cast<AFramedWnd*>(screen); }
