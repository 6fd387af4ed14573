/*
 * Runs the life of a modal dialog. Activate adds a backdrop, hides the contents and sends the
 * frame clip along a path from off-screen to its resting place. When that path ends, OnClipPathEnd
 * reads frameState and either shows the contents, finishes a close or marks the dialog hidden.
 * Close stores the result and slides out, and Finish hands that result to the engine only after
 * the outgoing path ends. The keyboard focus is an index into controls, kept in step with the
 * mouse through g_LastHoveredControl, which is cleared whenever one of the dialog's controls
 * leaves.
 */
#include "screens/aframedwnd.h"

#include <algorithm>
#include <typeinfo>

#include "engine/oclipbutton.h"
#include "engine/oclipedit.h"
#include "platform/keys.h"
#include "screens/shared.h"
#include "screens/sharedaudio.h"

// Shared by all framed dialogs: a hover sound plays only when the control taken differs from this
// one.
OClipControl* g_LastHoveredControl = nullptr;

namespace {

// The frame picture of each style: confirmations, plain dialogs, large ones.
constexpr int kFrameBackground[] = {sharedbg::TopFrame, sharedbg::PlainFrame, sharedbg::LargeFrame};

// Without g_Sound, nothing plays.
void Play(SoundId id) {
  if (g_Sound) g_Sound->Play(id, false);
}

// The focus keys and looks treat only these exact classes as buttons and
// check boxes: an edit field is a button underneath, but not here.
bool IsButton(const OClipControl* c) { return c && typeid(*c) == typeid(OClipButton); }
bool IsCheckBox(const OClipControl* c) { return c && typeid(*c) == typeid(OClipCheckBox); }
bool IsEdit(const OClipControl* c) { return c && typeid(*c) == typeid(OClipEdit); }

// The check-box frame keeps the checked state while adding the hover look.
void HoverLook(OClipControl* c) {
  if (IsButton(c)) c->SetFrame(0, 2);
  else if (IsCheckBox(c)) c->SetFrame(0, static_cast<OClipCheckBox*>(c)->checked ? 5 : 4);
}

// The same split as HoverLook with the resting frames; edit fields and other controls are left
// untouched.
void NormalLook(OClipControl* c) {
  if (IsButton(c)) c->SetFrame(0, 0);
  else if (IsCheckBox(c)) c->SetFrame(0, static_cast<OClipCheckBox*>(c)->checked ? 1 : 0);
}

}  // namespace

AFramedWnd::AFramedWnd(OWindow* ownerWindow, int px, int py, int w, int h, OClip* title, OClipButton* ok,
                       OClipButton* cancel)
    : OEngine(ownerWindow, px, py, w, h),
      titleClip(title),
      okButton(ok),
      cancelButton(cancel),
      initialArea{px, py, w, h} {}

// Keeps the global from pointing at a control of a destroyed dialog.
AFramedWnd::~AFramedWnd() { ForgetHoverAmongControls(); }

void AFramedWnd::ForgetHoverAmongControls() {
  if (std::find(controls.begin(), controls.end(), g_LastHoveredControl) != controls.end())
    g_LastHoveredControl = nullptr;
}

void AFramedWnd::ClearAll(bool del) {
  ForgetHoverAmongControls();
  OEngine::ClearAll(del);
}

// A control that leaves is forgotten as the last one hovered, so one that
// comes back (or a new one at its address) sounds again when hovered.
void AFramedWnd::RemoveClip(OClip* clip, bool del) {
  // Compared as clips, so this also catches a control removed through the clip path.
  if (clip && clip == static_cast<OClip*>(g_LastHoveredControl)) g_LastHoveredControl = nullptr;
  OEngine::RemoveClip(clip, del);
}

void AFramedWnd::RemoveControl(OClipControl* control, bool del) {
  OEngine::RemoveControl(control, del);
  // Indices after the removed control shift down, so the focus returns to the first entry rather
  // than landing on a neighbour.
  focusedControl = 0;
}

OClipControl* AFramedWnd::FocusedControl() const {
  // An index past the end, for instance after controls shrink, yields null instead of reading out
  // of range.
  return focusedControl < controls.size() ? controls[focusedControl] : nullptr;
}

std::size_t AFramedWnd::IndexOf(const OClipControl* control) const {
  return static_cast<std::size_t>(std::find(controls.begin(), controls.end(), control) - controls.begin());
}

bool AFramedWnd::Layout() {
  if (okButton) AddControl(okButton);
  if (cancelButton) AddControl(cancelButton);
  if (titleClip) SetTitle(titleClip);
  if (!frameClip) {
    // Styles above 2 use the large frame. A frame the engine refuses is deleted, so frameClip
    // never points at a clip the dialog does not hold.
    frameClip = CopyOfSharedBackground(kFrameBackground[std::min<int>(frameStyle, 2)]);
    if (frameClip && !AddClip(frameClip)) {
      delete frameClip;
      frameClip = nullptr;
    }
  }
  if (frameClip) {
    // Centred across the screen and parked off-screen until a slide moves it.
    frameClip->x = (width - frameClip->width) / 2;
    frameClip->y = OffScreenY();
    frameClip->depth = 0;
  }
  return true;
}

void AFramedWnd::SetTitle(OClip* clip) {
  titleClip = clip;
  if (!clip) return;
  // Centred on the width given at construction, not on the current width.
  clip->x = (initialArea.width - clip->width) / 2;
  clip->y = 0;
  clip->depth = 0;
  AddClip(clip);
}

void AFramedWnd::OnOk() {}
void AFramedWnd::OnCancel() {}
void AFramedWnd::OnOpened() {}
void AFramedWnd::Prepare() {}
void AFramedWnd::OnActivated() {}

int AFramedWnd::RestY() const {
  const int h = frameClip ? frameClip->height : 0;
  // Style 0 rests at the top edge; the other styles rest with the frame's bottom on the screen's
  // bottom. For example, a 600-high screen and a 400-high frame rest at 200.
  return frameStyle == 0 ? 0 : height - h;
}

int AFramedWnd::OffScreenY() const {
  const int h = frameClip ? frameClip->height : 0;
  // Just past the edge the style slides from: above the top by the frame's full height, or at the
  // bottom edge.
  return frameStyle == 0 ? -h : height;
}

void AFramedWnd::HideContents() {
  for (OClipControl* c : controls) c->visible = false;
  for (OClip* c : clips) c->visible = false;
  // The backdrop stays shown while everything else is hidden for the slide.
  if (dimOverlay) dimOverlay->visible = true;
}

void AFramedWnd::ShowContents() {
  for (OClipControl* c : controls) c->visible = true;
  for (OClip* c : clips) c->visible = true;
}

void AFramedWnd::SlideTo(int y) {
  if (dimOverlay) dimOverlay->visible = true;
  if (!frameClip) return;
  frameClip->visible = true;
  // Moves at kFrameSpeed; the end of this path is what OnClipPathEnd acts on.
  frameClip->AddPathPoint(frameClip->x, y, 0, 0, kFrameSpeed, true);
}

void AFramedWnd::Activate(OEngine** slot) {
  // The engine refuses a screen already on the stack: leave it as it stands.
  if (AlreadyShown(slot)) return;
  // Prepare runs before anything is hidden or placed, so the controls a subclass adds here are
  // hidden with the rest.
  Prepare();
  // A menu closed without its slide (a close request) kept its backdrop.
  if (dimOverlay) {
    RemoveClip(dimOverlay, true);
    dimOverlay = nullptr;
  }
  dimOverlay = CopyOfSharedBackground(sharedbg::Backdrop);
  if (dimOverlay) {
    dimOverlay->x = 0;
    dimOverlay->y = 0;
    dimOverlay->depth = 100;
    if (!AddClip(dimOverlay)) {
      delete dimOverlay;
      dimOverlay = nullptr;
    }
  }
  // Set before the slide starts, so the end of the path is read as an opening.
  frameState = FrameOpening;
  HideContents();
  FocusOn(0);  // the control focused at the last close loses its look
  // Everything is hidden, so no control takes this: the first hover after
  // opening always sounds.
  int cx = 0, cy = 0;
  if (owner) owner->GetCursorPos(cx, cy);
  OnMouseMove(cx, cy);
  if (frameClip) {
    frameClip->y = OffScreenY();
    if (frameStyle != 0) frameClip->depth = 0;
  }
  SlideTo(RestY());
  Play(SoundSlideIn);
  // The engine call comes after the slide has started, and OnActivated runs only once that call
  // returns.
  OEngine::Activate(slot);
  OnActivated();
}

void AFramedWnd::SlideIn() {
  HideContents();
  if (frameClip) frameClip->y = OffScreenY();
  SlideTo(RestY());
  frameState = FrameOpening;
  Play(SoundSlideIn);
}

void AFramedWnd::SlideOut(uint8_t state) {
  // Set first, so the end of this path is read as a close or a hide.
  frameState = state;
  HideContents();
  SlideTo(OffScreenY());
  Play(SoundSlideOut);
}

void AFramedWnd::Close(int result) {
  // The result waits in storedResult until the frame is off-screen. A second Close before then
  // overwrites it and restarts the slide.
  storedResult = result;
  SlideOut(FrameClosing);
}

void AFramedWnd::Hide() { SlideOut(FrameHiding); }

void AFramedWnd::Finish() {
  if (dimOverlay) {
    RemoveClip(dimOverlay, true);
    dimOverlay = nullptr;
  }
  // The engine receives the result only now, after the outgoing slide has ended.
  OEngine::Close(storedResult);
}

// Whatever the child returns, this dialog slides back in; AGameOverWnd overrides this to close
// instead.
void AFramedWnd::OnChildClosed(OEngine*, int) { SlideIn(); }

void AFramedWnd::OnControlClick(OClipControl* control) {
  if (!control) return;
  if (control == okButton) OnOk();
  else if (control == cancelButton) OnCancel();
}

void AFramedWnd::OnClipPathEnd(OClip* clip, PointSpeed) {
  // Only the frame's path drives the state; paths of other clips are ignored.
  if (!clip || clip != frameClip) return;
  switch (frameState) {
    case FrameOpening:
      frameState = FrameIdle;
      ShowContents();
      OnOpened();
      break;
    case FrameClosing:
      frameState = FrameIdle;
      Finish();
      break;
    case FrameHiding:
      frameState = FrameHidden;
      break;
    default:
      break;
  }
}

void AFramedWnd::OnTick(int ms) {
  // Applied on each tick, so the focused control keeps its hover look even when the mouse does not
  // move.
  if (!controls.empty()) HoverLook(FocusedControl());
  OEngine::OnTick(ms);
}

OClipControl* AFramedWnd::OnMouseMove(int px, int py) {
  OClipControl* taken = OEngine::OnMouseMove(px, py);
  if (controls.empty()) return nullptr;
  // Work happens only when the mouse reaches a different control (or none), so the sound plays
  // once per control entered.
  if (taken != g_LastHoveredControl) {
    if (taken) Play(SoundHover);
    g_LastHoveredControl = taken;
    if (!taken) return nullptr;
    if (!IsButton(taken) && !IsCheckBox(taken)) return taken;  // edit fields never take the focus
    focusedControl = IndexOf(taken);
  }
  HoverLook(FocusedControl());
  return taken;
}

OClipControl* AFramedWnd::OnLButtonUp(int px, int py) {
  OClipControl* taken = OEngine::OnLButtonUp(px, py);
  if (taken) Play(SoundClick);
  return taken;
}

void AFramedWnd::FocusOn(std::size_t index) {
  NormalLook(FocusedControl());
  focusedControl = index;
}

void AFramedWnd::MoveFocus(int step) {
  NormalLook(FocusedControl());
  const std::size_t n = controls.size();
  // Clamps a stale index. n is at least 1 here, because the only caller checks that controls is
  // not empty.
  std::size_t i = std::min(focusedControl, n - 1);
  // Round the list once; with nothing else eligible the focus stays.
  for (std::size_t k = 0; k < n; ++k) {
    // Steps with wraparound: with 4 controls, going up from 0 gives (0 + 3) % 4 = 3.
    i = step < 0 ? (i + n - 1) % n : (i + 1) % n;
    const OClipControl* c = controls[i];
    if (c->visible && !IsEdit(c)) {
      focusedControl = i;
      break;
    }
  }
  // The sound plays even when no other control was eligible and the focus stayed put.
  Play(SoundHover);
}

int AFramedWnd::OnKeyDown(int vk, int mods) {
  const bool hasEdit = std::any_of(controls.begin(), controls.end(), IsEdit);
  // With an edit field present, Space goes to the engine as typing instead of pressing the focused
  // control.
  if (vk == key::Space && hasEdit) return OEngine::OnKeyDown(vk, mods);
  switch (vk) {
    case key::Enter:
    case key::Space: {
      if (controls.empty()) return 0;
      Play(SoundClick);
      OClipControl* c = FocusedControl();
      if (IsButton(c)) {
        OnControlClick(c);
      } else if (IsCheckBox(c)) {
        // A click one pixel inside its corner, in client coordinates like
        // every mouse event of the screen.
        const int cx = x + static_cast<int>(c->x) + 1, cy = y + static_cast<int>(c->y) + 1;
        OnLButtonDown(cx, cy);
        OnLButtonUp(cx, cy);
      }
      return 0;
    }
    case key::Esc:
      // Esc cancels whatever control has the focus.
      OnCancel();
      return 0;
    case key::Up:
    case key::Down:
      if (!controls.empty()) MoveFocus(vk == key::Up ? -1 : 1);
      return 0;
    default:
      return OEngine::OnKeyDown(vk, mods);
  }
}
