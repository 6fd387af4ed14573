/*
 * Builds and runs the advertisement screen. Layout loads a background and two button templates
 * from the data folder and copies the templates into a picture and a caption for each of the four
 * titles in two columns. It also loads the close and quit buttons onto the same spot. Activate
 * then shows one of those two buttons and sizes either the screen within the window or the window
 * itself to the background. Title clicks open the links read in the constructor, and closing back
 * to the menu clears the window's close permission and redraws the game.
 */
#include "screens/areklamawnd.h"

#include <memory>

#include "engine/oclipbutton.h"
#include "engine/services.h"
#include "game/datafolder.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/sharedaudio.h"
#include "screens/weblinks.h"

namespace {

constexpr int kColumnGap = 10;
// Titles 0 and 2 share the upper row, and titles 1 and 3 the lower one.
constexpr int kTitleY[AReklamaWnd::kTitles] = {264, 564, 264, 564};
constexpr int kLeftEdge = 237, kRightStart = 420;  // where the left captions end and the right ones start
constexpr int kButtonX = 730, kButtonY = 564;
constexpr double kTitleDepth = -1000, kButtonDepth = -10, kPictureDepth = 1000;

// Loads a clip of type Clip from path and hands ownership to the caller; a file that fails to load
// shows its message and ends the program with code 255.
template <class Clip>
Clip* Load(const char* path) {
  auto clip = std::make_unique<Clip>();
  if (!clip->LoadFile(path)) {
    clip.reset();
    ShowMessage("Error: file %s not found!", path);
    ExitProgram(255);
  }
  return clip.release();
}

// A new button with the template's picture at the given place and depth; the caller adds it to the
// screen.
OClipButton* CopyOf(const OClipButton& templ, double x, double y, double depth) {
  auto* b = new OClipButton;
  b->CopyFrom(&templ);
  b->x = x;
  b->y = y;
  b->depth = depth;
  return b;
}

}  // namespace

AReklamaWnd::AReklamaWnd(OWindow* ownerWindow, int px, int py, int w, int h) : OEngine(ownerWindow, px, py, w, h) {
  for (int i = 0; i < kTitles; ++i) {
    pictureLinks[i] = weblinks::PromoPicture(i);
    captionLinks[i] = weblinks::PromoCaption(i);
  }
}

AReklamaWnd::~AReklamaWnd() = default;

bool AReklamaWnd::Layout() {
  backgroundClip = Load<OClip>(datafolder::kPromoBackground);
  backgroundClip->x = 0;
  backgroundClip->y = 0;
  backgroundClip->depth = kPictureDepth;
  AddClip(backgroundClip);
  // The two templates only lend their pictures: the unique_ptrs free them when Layout returns,
  // after every copy is made.
  const std::unique_ptr<OClipButton> picture(Load<OClipButton>(datafolder::kPromoPictureButton));
  const std::unique_ptr<OClipButton> caption(Load<OClipButton>(datafolder::kPromoCaptionButton));
  const int cw = caption->width;
  // Two columns of caption and picture, 10 pixels apart.
  const int pictureX[kTitles] = {kLeftEdge + kColumnGap, kLeftEdge + kColumnGap, cw + kRightStart + kColumnGap,
                                 cw + kRightStart + kColumnGap};
  // With a caption width of 150, the left captions run from 87 to 237 with their pictures at 247,
  // and the right captions start at 420 with their pictures at 580.
  const int captionX[kTitles] = {kLeftEdge - cw, kLeftEdge - cw, kRightStart, kRightStart};
  for (int i = 0; i < kTitles; ++i) {
    titlePictures[i] = CopyOf(*picture, pictureX[i], kTitleY[i], kTitleDepth);
    titleCaptions[i] = CopyOf(*caption, captionX[i], kTitleY[i], kTitleDepth);
    AddControl(titlePictures[i]);
    AddControl(titleCaptions[i]);
  }
  // Each is listed as it loads, so a later missing file leaves nothing astray.
  for (OClipButton** b : {&closeButton, &quitButton}) {
    *b = Load<OClipButton>(b == &closeButton ? datafolder::kPromoCloseButton : datafolder::kPromoQuitButton);
    (*b)->x = kButtonX;
    (*b)->y = kButtonY;
    (*b)->depth = kButtonDepth;
    AddControl(*b);
  }
  // Sorted once every clip and control is in: the titles at -1000, the buttons at -10, the
  // background at 1000.
  SortByDepth();
  return true;
}

void AReklamaWnd::Activate(OEngine** slot) {
  if (AlreadyShown(slot)) return;  // before it moves the window: the engine refuses it too
  // The background's size, or the screen's own size when there is no background.
  const int pw = backgroundClip ? backgroundClip->width : width;
  const int ph = backgroundClip ? backgroundClip->height : height;
  // Counts as opened from the menu only when the slot being replaced holds the menu.
  const bool fromMenu = slot && *slot && *slot == g_MenuWnd;
  if (closeButton) closeButton->visible = fromMenu;
  if (quitButton) quitButton->visible = !fromMenu;
  if (fromMenu) {
    const int cw = owner ? owner->width : pw, ch = owner ? owner->height : ph;
    // Centred in the window by halving the spare room, e.g. an 800 by 600 window and a 640 by 480
    // picture give 80, 60.
    SetArea((cw - pw) >> 1, (ch - ph) >> 1, pw, ph);
  } else {
    // Only the quit button leads on: the window becomes this screen.
    int sw = 0, sh = 0;
    if (owner) owner->GetScreenSize(sw, sh);
    if (owner) owner->SetPlacement((sw - pw) / 2, (sh - ph) / 2, pw, ph);
    SetArea(0, 0, pw, ph);
  }
  // Set in both cases; Close clears it again only on the way back to the menu.
  if (owner) owner->closeAllowed = true;
  OEngine::Activate(slot);
}

void AReklamaWnd::OnControlClick(OClipControl* control) {
  if (!control) return;
  if (control == quitButton) {
    if (owner) owner->closeAllowed = true;
    g_QuitRequested = true;  // the window closes at its next tick
    Close(0);
    return;
  }
  if (control == closeButton) {
    Close(0);
    return;
  }
  // Any other control is checked against each title's picture and caption.
  for (int i = 0; i < kTitles; ++i) {
    if (control == titlePictures[i]) weblinks::Open(pictureLinks[i]);
    else if (control == titleCaptions[i]) weblinks::Open(captionLinks[i]);
  }
}

OClipControl* AReklamaWnd::OnLButtonUp(int px, int py) {
  OClipControl* taken = OEngine::OnLButtonUp(px, py);
  // The click sound plays only for a click that a control took.
  if (taken && g_Sound) g_Sound->Play(SoundClick, false);
  return taken;
}

// Every key is ignored and none is passed to the base.
int AReklamaWnd::OnKeyDown(int, int) { return 0; }

void AReklamaWnd::Close(int result) {
  OEngine::Close(result);
  // After the base close, only a return to the menu takes the close permission back and redraws
  // the game screen; a quit leaves the permission set.
  if (g_MenuWnd && g_CurrentScreen == g_MenuWnd) {
    if (owner) owner->closeAllowed = false;
    if (g_ControlCenter) g_ControlCenter->RedrawAll();
  }
}
