/*
 * Implements ImageList: the constructor keeps private copies of the pictures in `images`, puts the
 * two buttons and the hidden frame on the screen, and calls Layout. Layout throws away the visible
 * page and shows fresh copies of the pictures from `first` on. OnButton moves `first` by one row,
 * and SelectAt picks a cell under a point; both then lay the page out again. The destructor and
 * Layout take clips off the screen through Drop and DropControl.
 */
#include "game/imagelist.h"

#include <algorithm>

#include "engine/oclip.h"
#include "engine/oclipbutton.h"
#include "engine/oengine.h"

namespace {

// A larger depth is drawn first, so the buttons lie above the frame, and the frame lies above the
// pictures.
constexpr double kFrameDepth = -500;
constexpr double kButtonDepth = -10000;

OClip* CopyOf(const OClip* source) {
  auto* clip = new OClip;
  clip->CopyFrom(source);
  return clip;
}

OClipButton* ButtonOf(const OClip* source) {
  auto* button = new OClipButton;
  button->CopyFrom(source);
  return button;
}

bool Listed(const std::vector<OClip*>& clips, const OClip* clip) {
  return std::find(clips.begin(), clips.end(), clip) != clips.end();
}

}  // namespace

ImageList::ImageList(OEngine* screen_, std::span<const OClip* const> pictures, const OClip* prevButtonClip,
                     const OClip* nextButtonClip, const OClip* frameClip, int x_, int y_, int width_,
                     int height_, int cellWidth_, int cellHeight_)
    : screen(screen_),
      x(x_),
      y(y_),
      width(width_),
      height(height_),
      cellWidth(cellWidth_),
      cellHeight(cellHeight_) {
  for (const OClip* picture : pictures) images.emplace_back(CopyOf(picture));
  prevButton = ButtonOf(prevButtonClip);
  nextButton = ButtonOf(nextButtonClip);
  selectionFrame = CopyOf(frameClip);
  selectionFrame->visible = false;  // hidden until the first ShowSelection or hit
  screen->AddClip(selectionFrame);
  // Both buttons sit just right of the area, and the next button sits 30 pixels above the area's
  // bottom edge.
  prevButton->x = x + width;
  prevButton->y = y;
  nextButton->x = x + width;
  nextButton->y = y + height - 30;
  prevButton->depth = nextButton->depth = kButtonDepth;
  screen->AddControl(prevButton);
  screen->AddControl(nextButton);
  Layout();
}

ImageList::~ImageList() {
  for (OClip* clip : pageClips) Drop(clip);
  pageClips.clear();
  images.clear();
  DropControl(prevButton);
  DropControl(nextButton);
  Drop(selectionFrame);
}

// A cell smaller than zero pixels or larger than the area still makes one
// column or row, so no layout divides by zero.
int ImageList::Columns() const { return cellWidth > 0 ? std::max(width / cellWidth, 1) : 1; }
int ImageList::Rows() const { return cellHeight > 0 ? std::max(height / cellHeight, 1) : 1; }

void ImageList::CentreOn(OClip* clip, int k) const {
  const int pitchX = PitchX(), pitchY = PitchY();
  // Example: width 120 and cellWidth 30 give 4 columns and a pitch of 30; k = 5 is column 1, row
  // 1, so a 20-wide clip gets x = x + 5 + 30.
  clip->x = x + (pitchX - clip->width) / 2.0 + pitchX * (k % Columns());
  clip->y = y + (pitchY - clip->height) / 2.0 + pitchY * (k / Columns());
}

void ImageList::PlaceFrame(int k) {
  CentreOn(selectionFrame, k);
  selectionFrame->depth = kFrameDepth;
  screen->SetClipVisible(selectionFrame, selectionShown);
}

void ImageList::Layout() {
  for (OClip* clip : pageClips) Drop(clip);
  pageClips.clear();
  const int count = int(images.size()), page = PageSize();
  // The last page is always full when there are pictures enough.
  if (count < first + page) first = count - page;
  first = std::max(first, 0);
  // An empty list has no picture to frame either.
  if (selected < first || selected >= first + page || selected >= count)
    screen->SetClipVisible(selectionFrame, false);
  for (int j = first; j < count && j < first + page; ++j) {
    OClip* clip = CopyOf(images[size_t(j)].get());
    pageClips.push_back(clip);
    CentreOn(clip, j - first);
    screen->AddClip(clip);
    // PlaceFrame shows the frame only if selectionShown is set, so until ShowSelection the frame
    // is placed but stays hidden.
    if (j == selected) PlaceFrame(j - first);
  }
}

void ImageList::OnButton(OClipControl* control) {
  if (!control) return;
  if (control == prevButton) {
    // This may take `first` below 0 or past the end; Layout clamps it back.
    first -= Columns();
    Layout();
  } else if (control == nextButton) {
    first += Columns();
    Layout();
  }
}

bool ImageList::SelectAt(int px, int py) {
  const int count = int(images.size()), page = PageSize(), pitchX = PitchX(), pitchY = PitchY();
  for (int i = first; i < count && i < first + page; ++i) {
    const int k = i - first;
    const int left = x + (k % Columns()) * pitchX, top = y + (k / Columns()) * pitchY;
    // The edges are inclusive, so a point on an edge two cells share goes to the lower index.
    if (px < left || px > left + pitchX || py < top || py > top + pitchY) continue;
    // ShowSelection lays the page out with the old pick, then PlaceFrame moves the frame to cell
    // k.
    ShowSelection();
    selected = i;
    PlaceFrame(k);
    return true;
  }
  return false;
}

// This only moves the buttons; nothing is laid out again.
void ImageList::SetButtonPositions(int prevX, int prevY, int nextX, int nextY) {
  prevButton->x = prevX;
  prevButton->y = prevY;
  nextButton->x = nextX;
  nextButton->y = nextY;
}

void ImageList::HideButtons() {
  screen->SetClipVisible(prevButton, false);
  screen->SetClipVisible(nextButton, false);
}

void ImageList::ShowSelection() {
  selectionShown = true;
  Layout();
}

void ImageList::Drop(OClip* clip) {
  // A clip the screen lists is handed to the screen to delete; any other clip is deleted here.
  if (Listed(screen->clips, clip))
    screen->RemoveClip(clip, true);
  else
    delete clip;
}

void ImageList::DropControl(OClipButton* button) {
  if (Listed(screen->clips, button)) {
    // The check looks in the screen's clip list, so a button not found there is taken off as a
    // control without deletion and deleted here.
    screen->RemoveControl(button, true);
  } else {
    screen->RemoveControl(button, false);
    delete button;
  }
}
