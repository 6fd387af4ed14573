/*
 * Builds the options dialog: two lamp check boxes with right-aligned captions, a five-segment bar
 * beside each for the volume, a full-screen box, and OK and Cancel. Prepare reads the sound, music
 * and window state into the saved fields and sets the boxes and bars from it. OnLButtonUp applies
 * each click's change to g_Sound, g_Music, g_MusicEnabled or the owner window at once. OnCancel
 * writes the saved fields back, so it relies on Prepare having run for the same showing.
 */
#include "screens/aoptionswnd.h"

#include "engine/oclipbutton.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "screens/sharedaudio.h"
#include "text/aprogressbar.h"

namespace {

constexpr int kButtonLift = 100;  // above the bottom edge
constexpr int kTitleDrop = 10;
constexpr int kSegments = 5, kSegmentGap = 3;
// The full volume, which SegmentVolume splits into quarters, so segment 2 is 2 * 65535 / 4 =
// 32767.
constexpr int kMaxVolume = 65535;
constexpr int kBoxX = 180, kSoundRowY = 150, kMusicRowY = 240;
constexpr int kBoxClickWidth = 190;  // the caption beside the lamp takes clicks too
constexpr int kCaptionRight = 410, kCaptionDrop = 4;
constexpr int kBarX = 420;

// Gives the box a shared button's picture, then puts it at px, py with the given depth; callers
// that widen a box do so only after this call.
void PlaceBox(OClipCheckBox* box, int picture, int px, int py, int depth) {
  box->CopyFrom(SharedButton(picture));
  box->x = px;
  box->y = py;
  box->depth = depth;
}

// A copy of a shared background used as a row caption, whose right edge sits at x = 410 and whose
// top is four pixels below the row; a 120-wide caption lands at x = 290. Null when the background
// cannot be had, which callers check.
OClip* NewCaption(int picture, int py) {
  OClip* caption = CopyOfSharedBackground(picture);
  if (!caption) return nullptr;
  caption->x = kCaptionRight - caption->width;
  caption->y = py + kCaptionDrop;
  caption->depth = -10;
  return caption;
}

// Sets the box to the wanted state whatever it shows now; a null box is ignored.
void SetChecked(OClipCheckBox* box, bool on) {
  if (!box) return;
  if (on) box->Check();
  else box->Uncheck();
}

// The current volume of each line, or -1 when that audio object does not exist; Prepare stores
// these for Cancel.
int SoundVolumeLine() { return g_Sound ? g_Sound->volumeOut.GetVolume() : -1; }
int MusicVolumeLine() { return g_Music ? g_Music->volumeOut.GetVolume() : -1; }

// Starts a random track when music is switched on and stops it when off; without a music object
// nothing happens.
void PlayOrStopMusic() {
  if (!g_Music) return;
  if (g_MusicEnabled) g_Music->PlayTrack(RandomTrack);
  else g_Music->Stop();
}

}  // namespace

// The three boxes are handed to Own here, while the bars are made in Layout and deleted by the
// destructor.
AOptionsWnd::AOptionsWnd(OWindow* ownerWindow, int px, int py, int w, int h) : AFramedWnd(ownerWindow, px, py, w, h) {
  soundBox = Own(new OClipCheckBox);
  fullScreenBox = Own(new OClipCheckBox);
  musicBox = Own(new OClipCheckBox);
}

AOptionsWnd::~AOptionsWnd() {
  delete soundBar;
  delete musicBar;
  soundBar = musicBar = nullptr;
}

// Segment n gives n quarters of the full volume: 0 is silent and 4 is 65535.
int AOptionsWnd::SegmentVolume(int segment) { return segment * kMaxVolume / 4; }

// Rounds up, so that each segment's own volume shows that segment again; a
// full volume gives the count itself, which lights every segment too. A
// line that cannot be read (-1) shows two segments.
int AOptionsWnd::SliderValue(int volume) {
  if (volume == 0) return 0;
  // Worked: 32767 * 4 = 131068, divided by 65535 is 1, plus 1 is 2, the segment that
  // SegmentVolume(2) gave.
  return static_cast<int>(static_cast<long long>(volume) * 4 / kMaxVolume + 1);
}

bool AOptionsWnd::Layout() {
  // The base's okButton and cancelButton are pointed at these buttons before the base layout runs.
  okControl = Own(new OClipButton);
  cancelControl = Own(new OClipButton);
  CopySharedButton(okControl, sharedbutton::Ok);
  CopySharedButton(cancelControl, sharedbutton::Cancel);
  okButton = okControl;
  cancelButton = cancelControl;
  titleClip = CopyOfSharedBackground(sharedbg::OptionsTitle);
  AFramedWnd::Layout();
  // Lowered after the base layout, so the drop adds to wherever that layout put the title.
  if (titleClip) titleClip->y += kTitleDrop;
  okControl->x = 170;
  okControl->y = height - okControl->height - kButtonLift;
  okControl->depth = -4;
  cancelControl->x = width - cancelControl->width - 190;
  cancelControl->y = okControl->y;
  cancelControl->depth = -4;

  PlaceBox(soundBox, sharedbutton::Lamp, kBoxX, kSoundRowY, -1);
  // Must follow PlaceBox, which copies the lamp picture in.
  soundBox->width = kBoxClickWidth;
  PlaceBox(musicBox, sharedbutton::Lamp, kBoxX, kMusicRowY, -1);
  musicBox->width = kBoxClickWidth;

  // A caption that AddClip refuses is deleted here rather than left unowned.
  if (OClip* caption = NewCaption(sharedbg::SoundCaption, kSoundRowY); caption && !AddClip(caption)) delete caption;
  OClip* musicCaption = NewCaption(sharedbg::MusicCaption, kMusicRowY);
  // Read before the next line can delete the caption: the full-screen box starts 15 pixels left of
  // the music caption, or at the lamps' x when there is no caption.
  const int fullScreenX = musicCaption ? static_cast<int>(musicCaption->x) - 15 : kBoxX;
  if (musicCaption && !AddClip(musicCaption)) delete musicCaption;
  PlaceBox(fullScreenBox, sharedbutton::FullScreenBox, fullScreenX, 345, -10);

  AddControl(soundBox);
  AddControl(musicBox);
  AddControl(fullScreenBox);
  // The bars are not given to Own; the destructor deletes them. The value 3 stands only until
  // Prepare sets the real volumes.
  soundBar = new AProgressBar(this, kSegments, kBarX, kSoundRowY, -1, kSegmentGap, SharedButton(sharedbutton::Lamp));
  musicBar = new AProgressBar(this, kSegments, kBarX, kMusicRowY, -1, kSegmentGap, SharedButton(sharedbutton::Lamp));
  soundBar->SetValue(3);
  musicBar->SetValue(3);
  return true;
}

void AOptionsWnd::Prepare() {
  // The saved fields are what OnCancel restores, and the boxes and bars start from the same
  // values.
  SetChecked(soundBox, g_Sound && g_Sound->enabled);
  SetChecked(fullScreenBox, owner && owner->fullScreen);
  savedFullScreen = owner && owner->fullScreen;
  savedMusicEnabled = g_MusicEnabled;
  savedSoundEnabled = g_Sound && g_Sound->enabled;
  savedMusicVolume = MusicVolumeLine();
  savedSoundVolume = SoundVolumeLine();
  soundBar->SetValue(SliderValue(savedSoundVolume));
  musicBar->SetValue(SliderValue(savedMusicVolume));
  SetChecked(musicBox, g_MusicEnabled);
}

// Toggles the owner between full screen and window, then copies the mode it ended in into the
// game's WindowMode.
void AOptionsWnd::SwitchScreenMode() {
  if (!owner) return;
  if (owner->fullScreen) owner->LeaveFullScreen();
  else owner->EnterFullScreen();
  if (g_ControlCenter) g_ControlCenter->WindowMode = owner->fullScreen;
  // The box shows the mode the window is in, also when a switch failed.
  SetChecked(fullScreenBox, owner->fullScreen);
}

// The boxes have toggled themselves by the time this runs.
OClipControl* AOptionsWnd::OnLButtonUp(int px, int py) {
  // Only a click that a control took is handled. The bars are asked first, and a taken control
  // that is not a check box reaches them as null.
  OClipControl* taken = AFramedWnd::OnLButtonUp(px, py);
  if (!taken) return nullptr;
  const auto* box = dynamic_cast<const OClipCheckBox*>(taken);
  if (soundBar->OnSegmentClick(box)) {
    // The bar's value after the click picks the volume, e.g. segment 3 gives 3 * 65535 / 4 =
    // 49151.
    if (g_Sound) g_Sound->SetVolume(SegmentVolume(soundBar->value));
  } else if (musicBar->OnSegmentClick(box)) {
    if (g_Music) g_Music->SetVolume(SegmentVolume(musicBar->value));
  } else if (taken == soundBox) {
    if (g_Sound) g_Sound->enabled = soundBox->checked;
  } else if (taken == musicBox) {
    g_MusicEnabled = musicBox->checked;
    PlayOrStopMusic();
  } else if (taken == fullScreenBox) {
    SwitchScreenMode();
  }
  return taken;
}

void AOptionsWnd::OnOk() { Close(DialogOk); }

void AOptionsWnd::OnCancel() {
  // A new track only when the switch is put back, so that the one playing
  // since the showing goes on.
  const bool musicChanged = g_MusicEnabled != savedMusicEnabled;
  // musicChanged has to be taken before this line puts the flag back.
  g_MusicEnabled = savedMusicEnabled;
  if (g_Sound) g_Sound->enabled = savedSoundEnabled;
  if (g_Music) g_Music->SetVolume(savedMusicVolume);
  if (g_Sound) g_Sound->SetVolume(savedSoundVolume);
  if (musicChanged) PlayOrStopMusic();
  // Switched only when the mode differs from the saved one, since SwitchScreenMode toggles rather
  // than sets.
  if (owner && owner->fullScreen != savedFullScreen) SwitchScreenMode();
  Close(DialogCancel);
}
