// The base of every modal dialog: a screen whose frame slides in over a
// backdrop, shows its contents once it rests, takes the keyboard focus keys
// and slides out again before it hands its result to the screen below.
//
// Mouse positions reach every handler of a dialog in the window's client
// coordinates, as the main window passes them on; the engine subtracts the
// dialog's origin before a control sees them. Events the dialog makes up
// itself (the cursor at opening, the click of Enter on a check box) follow
// the same rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/oclip.h"
#include "engine/oengine.h"

class OClipButton;
class OClipControl;

enum FrameState : uint8_t {
  FrameIdle = 0,
  FrameOpening = 1,
  FrameClosing = 2,
  FrameHiding = 3,
  FrameHidden = 4,
};

enum DialogResult { DialogOk = 0, DialogCancel = 1 };

inline constexpr int kFrameSpeed = 20;  // pixels a tick step

class AFramedWnd : public OEngine {
 public:
  AFramedWnd(OWindow* owner, int x, int y, int width, int height, OClip* title = nullptr,
             OClipButton* ok = nullptr, OClipButton* cancel = nullptr);
  ~AFramedWnd() override;

  void ClearAll(bool del) override;
  void RemoveClip(OClip* clip, bool del) override;
  void RemoveControl(OClipControl* control, bool del) override;
  void OnTick(int elapsedMs) override;
  OClipControl* OnMouseMove(int x, int y) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  int OnKeyDown(int virtualKey, int modifiers) override;
  void OnControlClick(OClipControl* control) override;
  void OnChildClosed(OEngine* child, int result) override;
  void OnClipPathEnd(OClip* clip, PointSpeed point) override;
  void Activate(OEngine** currentSlot) override;
  void Close(int result) override;

  // A subclass sets frameStyle, okButton, cancelButton and titleClip, calls
  // this, then places its own clips and controls.
  virtual bool Layout();
  virtual void SetTitle(OClip* clip);
  virtual void OnOk();
  virtual void OnCancel();
  // Slides out of the way of another dialog; it stays underneath.
  virtual void Hide();
  virtual void SlideIn();
  // The opening slide has ended and the contents show.
  virtual void OnOpened();
  // Each showing, once Activate has found the dialog not on the stack yet:
  // Prepare fills it before it starts to slide in, OnActivated follows once
  // it is the current screen.
  virtual void Prepare();
  virtual void OnActivated();
  // Takes the backdrop away and hands storedResult to the screen below.
  virtual void Finish();

  // The control that has the dialog's focus, or null.
  OClipControl* FocusedControl() const;
  // Moves the focus; the control that had it gets its normal look back.
  void FocusOn(std::size_t index);
  // Its place in the control list; `controls.size()` when it is not there.
  std::size_t IndexOf(const OClipControl* control) const;

  OClip* dimOverlay = nullptr;
  int storedResult = 0;
  OClip* titleClip = nullptr;
  OClipButton* okButton = nullptr;
  OClipButton* cancelButton = nullptr;
  std::size_t focusedControl = 0;  // index into `controls`
  uint8_t frameStyle = 1;          // 0 from the top edge; 1 and 2 from the bottom
  OClip* frameClip = nullptr;
  OClipRect initialArea;
  uint8_t frameState = FrameIdle;

 private:
  int RestY() const;
  int OffScreenY() const;
  void HideContents();
  void ShowContents();
  void SlideTo(int y);
  void SlideOut(uint8_t state);
  void MoveFocus(int step);
  void ForgetHoverAmongControls();
};

// The control that took the last mouse move in any framed dialog, or null.
extern OClipControl* g_LastHoveredControl;

// The screen as a framed dialog, or null for the game screen, the intro and
// the advertisement screen.
inline AFramedWnd* FramedDialog(OEngine* screen) { return dynamic_cast<AFramedWnd*>(screen); }
