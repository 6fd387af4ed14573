#include "screens/aconfirmwnd.h"

#include "engine/oclipbutton.h"
#include "screens/agamewnd.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"

namespace {

constexpr int kButtonLift = 320;  // above the bottom edge
constexpr int kYesX = 270, kNoRight = 290;
constexpr int kTitleDrop = 100;
constexpr int kSaveTitleShift = 10;  // the save question sits a little left

}  // namespace

AConfirmWnd::AConfirmWnd(OWindow* ownerWindow, int px, int py, int w, int h, int yes, int no, int title)
    : AFramedWnd(ownerWindow, px, py, w, h), yesPicture(yes), noPicture(no), titlePicture(title) {
  yesButton = Own(new OClipButton);
  noButton = Own(new OClipButton);
}

bool AConfirmWnd::Layout() {
  CopySharedButton(yesButton, yesPicture);
  CopySharedButton(noButton, noPicture);
  okButton = yesButton;
  cancelButton = noButton;
  titleClip = CopyOfSharedBackground(titlePicture);
  frameStyle = 0;
  AFramedWnd::Layout();
  if (titleClip) {
    titleClip->y += kTitleDrop;
    titleClip->depth = -100;
  }
  yesButton->x = kYesX;
  yesButton->y = height - yesButton->height - kButtonLift;
  yesButton->depth = -4;
  noButton->x = width - noButton->width - kNoRight;
  noButton->y = height - noButton->height - kButtonLift;
  noButton->depth = -4;
  SortByDepth();
  return true;
}

void AConfirmWnd::OnOk() { Close(DialogOk); }
void AConfirmWnd::OnCancel() { Close(DialogCancel); }

AClearTop10Wnd::AClearTop10Wnd(OWindow* ownerWindow, int px, int py, int w, int h)
    : AConfirmWnd(ownerWindow, px, py, w, h, sharedbutton::Ok, sharedbutton::Cancel, sharedbg::Question) {}

AExitWnd::AExitWnd(OWindow* ownerWindow, int px, int py, int w, int h)
    : AConfirmWnd(ownerWindow, px, py, w, h, sharedbutton::Ok, sharedbutton::Cancel, sharedbg::ExitQuestion) {}

// The no button first cancels like Esc, then closes again with its own
// result, which replaces the stored one and restarts the slide.
void AExitWnd::OnControlClick(OClipControl* control) {
  AFramedWnd::OnControlClick(control);
  if (control && control == cancelButton) Close(ExitDeclined);
}

ARestartWnd::ARestartWnd(OWindow* ownerWindow, int px, int py, int w, int h)
    : AConfirmWnd(ownerWindow, px, py, w, h, sharedbutton::Ok, sharedbutton::Cancel, sharedbg::RestartQuestion) {}

void ARestartWnd::OnOk() {
  Close(DialogOk);
  g_NewGameNeeded = true;
}

void ARestartWnd::OnCancel() {
  g_NewGameNeeded = false;
  Close(DialogCancel);
}

ASaveGameWnd::ASaveGameWnd(OWindow* ownerWindow, int px, int py, int w, int h)
    : AConfirmWnd(ownerWindow, px, py, w, h, sharedbutton::SaveFirst, sharedbutton::Cancel, sharedbg::SaveQuestion) {
  skipButton = Own(new OClipButton);
}

bool ASaveGameWnd::Layout() {
  AConfirmWnd::Layout();
  if (titleClip) titleClip->x -= kSaveTitleShift;
  CopySharedButton(skipButton, sharedbutton::Skip);
  skipButton->y = height - noButton->height - kButtonLift;
  skipButton->depth = -4;
  // Centred in the gap between yes and no.
  const int yesRight = static_cast<int>(yesButton->x) + yesButton->width;
  skipButton->x = yesRight + (static_cast<int>(noButton->x) - yesRight - skipButton->width) / 2;
  AddControl(skipButton);
  SortByDepth();
  return true;
}

// A save that failed (told already) leaves the player with the running
// game, as Cancel does: the game it was asked to keep is not replaced.
void ASaveGameWnd::OnOk() {
  const bool saved = !g_ControlCenter || g_ControlCenter->SaveGame();
  Close(saved ? DialogOk : DialogCancel);
}

void ASaveGameWnd::OnControlClick(OClipControl* control) {
  AFramedWnd::OnControlClick(control);
  if (control && control == skipButton) Close(DialogOk);
}
