#include "screens/ahelpdialogwnd.h"

#include "engine/cryptkeys.h"
#include "engine/oclipbutton.h"
#include "game/datafolder.h"
#include "platform/keys.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "text/afileview.h"
#include "text/helpview.h"

namespace {

// The help view names its scroll bar's buttons for the data tool, which
// lays the help out as the dialog does.
static_assert(helpview::kUpButton == sharedbutton::ArrowUp && helpview::kDownButton == sharedbutton::ArrowDown &&
              helpview::kThumbButton == sharedbutton::ScrollThumb && helpview::kTrackButton == sharedbutton::ScrollTrack);

constexpr int kCloseButtonLift = 90;  // above the bottom edge
constexpr int kTitleDrop = 10;

// The first picture of a clip: its own first frame, or its first state's.
const OBitmap* FirstPicture(const OClip* clip) {
  if (!clip) return nullptr;
  if (!clip->frames.empty()) return clip->frames[0].get();
  if (!clip->states.empty() && !clip->states[0]->frames.empty()) return clip->states[0]->frames[0].get();
  return nullptr;
}

}  // namespace

AHelpDialogWnd::AHelpDialogWnd(OWindow* ownerWindow, int px, int py, int w, int h, OClip* title)
    : AFramedWnd(ownerWindow, px, py, w, h, title) {
  closeButton = Own(new OClipButton);
  // The track: the track button stretched to the view's height.
  OClip track;
  const OClipButton* trackButton = SharedButton(helpview::kTrackButton);
  if (const OBitmap* picture = FirstPicture(trackButton)) {
    if (auto scaled = picture->ScaledCopy(trackButton->width, helpview::kTrackHeight)) track.AddFrame(scaled.release());
  }
  helpView = new AFileView(this, helpview::kX, helpview::kY, helpview::kDepth, helpview::kWidth,
                           SharedButton(helpview::kUpButton), SharedButton(helpview::kDownButton),
                           SharedButton(helpview::kThumbButton), &track, nullptr, datafolder::kHelpFile,
                           CryptKey(CryptKind::Help), helpview::Style(), AlignJustify, true,
                           helpview::kShadowColour, helpview::kMargin, helpview::kMargin, helpview::kMargin,
                           helpview::kMargin);
  helpView->scrollStep = helpview::kScrollStep;
}

// The view's clips and controls are this screen's: they go before the
// screen's own end deletes what is left.
AHelpDialogWnd::~AHelpDialogWnd() {
  delete helpView;
  helpView = nullptr;
}

void AHelpDialogWnd::PlaceCloseButton() {
  closeButton->x = (width - closeButton->width) / 2;
  closeButton->y = height - closeButton->height - kCloseButtonLift;
  closeButton->depth = -10;
}

bool AHelpDialogWnd::Layout() {
  CopySharedButton(closeButton, sharedbutton::Back);
  okButton = closeButton;
  PlaceCloseButton();
  titleClip = CopyOfSharedBackground(sharedbg::HelpTitle);
  frameStyle = 2;
  AFramedWnd::Layout();
  if (titleClip) titleClip->y += kTitleDrop;
  SortByDepth();
  return true;
}

void AHelpDialogWnd::Prepare() {
  helpView->ScrollTo(0);
  PlaceCloseButton();
}

// The view's arrows and thumb come first in the control list; the up arrow
// took the focus look while the dialog opened.
void AHelpDialogWnd::OnActivated() { FocusOn(IndexOf(closeButton)); }

void AHelpDialogWnd::OnTick(int ms) {
  AFramedWnd::OnTick(ms);
  helpView->Tick();
  if (g_ControlCenter) g_ControlCenter->blitOnRedraw = true;
}

OClipControl* AHelpDialogWnd::OnLButtonDown(int px, int py) {
  OClipControl* taken = OEngine::OnLButtonDown(px, py);
  helpView->OnMouseDown(taken);
  return taken;
}

OClipControl* AHelpDialogWnd::OnLButtonUp(int px, int py) {
  OClipControl* taken = AFramedWnd::OnLButtonUp(px, py);
  helpView->OnMouseUp();
  return taken;
}

// A click on an arrow, or Enter on a focused one, scrolls at least a step.
// Only the arrows: on the thumb the press would start a drag that follows
// the pointer, wherever it stands when Enter is pressed.
void AHelpDialogWnd::OnControlClick(OClipControl* control) {
  AFramedWnd::OnControlClick(control);
  if (!control || (control != helpView->upArrow && control != helpView->downArrow)) return;
  helpView->OnMouseDown(control);
  helpView->Tick();
  helpView->OnMouseUp();
}

int AHelpDialogWnd::OnKeyDown(int vk, int mods) {
  switch (vk) {
    case key::Enter:
    case key::Space:
    case key::Left:
    case key::Up:
    case key::Right:
    case key::Down:
      AFramedWnd::OnKeyDown(vk, mods);
      break;
    case key::Esc:
      OnCancel();
      break;
    default:
      helpView->OnKeyDown(vk);
      OEngine::OnKeyDown(vk, mods);
      break;
  }
  return 0;
}

int AHelpDialogWnd::OnKeyUp(int, int) {
  helpView->OnKeyUp();
  return 0;
}

void AHelpDialogWnd::OnOk() { Close(DialogOk); }
void AHelpDialogWnd::OnCancel() { Close(DialogCancel); }

void AHelpDialogWnd::OnChildClosed(OEngine* child, int result) {
  AFramedWnd::OnChildClosed(child, result);
  PlaceCloseButton();
}
