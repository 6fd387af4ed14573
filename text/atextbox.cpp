/*
 * Builds a scrolling text box from copies of the given clips: a track at the right edge, up and
 * down arrows, a thumb and an optional frame around an AScrollText view, all handed to the owner
 * screen. Scrolling goes by line, or by pixel when pixelScroll is set. ScrollTo clamps a position,
 * moves the thumb in proportion and redraws. Tick runs each frame, following a dragged thumb and
 * repeating arrow or key scrolling while the mouse and key handlers keep autoScroll set.
 */
#include "text/atextbox.h"

#include <algorithm>
#include <initializer_list>

#include "engine/oclipbutton.h"
#include "engine/oengine.h"
#include "platform/keys.h"

namespace {

template <class T>
T* CopyOf(const OClip* source) {
  auto* clip = new T;
  clip->CopyFrom(source);
  return clip;
}

// A centred x on the track, as integers.
double Centred(const OClip* track, const OClip* clip) {
  return static_cast<int>(track->x) + (track->width - clip->width) / 2;
}

}  // namespace

ATextBox::ATextBox(OEngine* owner_, int x_, int y_, int depth_, int width_, const OClip* upArrowClip,
                   const OClip* downArrowClip, const OClip* thumbClip, const OClip* trackClip,
                   const OClip* frameClip, std::string_view text, const TextStyle& style, TextAlign alignment,
                   bool shadowFlag, int shadowColour, int marginTop_, int marginLeft_, int marginBottom_,
                   int marginRight_, bool arrowsOutside)
    : owner(owner_),
      x(x_),
      y(y_),
      depth(depth_),
      width(width_),
      marginTop(marginTop_),
      marginLeft(marginLeft_),
      marginBottom(marginBottom_),
      marginRight(marginRight_) {
  track = CopyOf<OClip>(trackClip);
  upArrow = CopyOf<OClipButton>(upArrowClip);
  downArrow = CopyOf<OClipButton>(downArrowClip);
  thumb = CopyOf<OClipButton>(thumbClip);
  if (frameClip) frame = CopyOf<OClip>(frameClip);

  // With arrowsOutside the up arrow sits above the track and the down arrow below it, and the box
  // grows by their heights; otherwise both arrows lie over the ends of the track.
  track->x = x + width - track->width - 1;
  track->y = arrowsOutside ? y + upArrow->height : y;
  track->depth = depth + 1;
  downArrow->x = Centred(track, downArrow);
  downArrow->y = arrowsOutside ? track->y + track->height : track->y + track->height - downArrow->height;
  downArrow->depth = depth - 1;
  height = arrowsOutside ? track->height + upArrow->height + downArrow->height : track->height;
  upArrow->x = Centred(track, upArrow);
  upArrow->y = y;
  upArrow->depth = depth - 1;
  thumb->x = Centred(track, thumb);
  thumb->y = upArrow->y + upArrow->height;
  thumb->depth = depth - 1;
  if (frame) {
    frame->x = x;
    frame->y = y;
    frame->depth = depth;
  }

  // The view gets the box's width less the track and the margins.
  view = new AScrollText(&style, x + marginLeft, y + marginTop, width - track->width - marginLeft - marginRight,
                         height - marginTop - marginBottom, "", AlignLeft, false, 0);
  view->depth = depth - 1;
  view->shadowFlag = shadowFlag;
  view->SetStyle(style, shadowColour);
  view->AddText(text, alignment, false);
  view->Render(0, false);

  if (owner) {
    // Each clip is first given to the owner to own, then listed as a clip or a control, and the
    // list is sorted by depth.
    for (OClip* clip : std::initializer_list<OClip*>{track, upArrow, downArrow, view, thumb, frame})
      if (clip) owner->Own(clip);
    owner->AddClip(track);
    owner->AddControl(upArrow);
    owner->AddControl(downArrow);
    owner->AddClip(view);
    owner->AddControl(thumb);
    if (frame) owner->AddClip(frame);
    owner->SortByDepth();
  }
}

// The owner deletes them, also those it refused (without frames).
void ATextBox::Drop(OClip* clip, bool control) {
  if (!clip) return;
  // Without an owner the box deletes the clip itself; with one, removal passes true so the owner
  // deletes it.
  if (!owner)
    delete clip;
  else if (control)
    owner->RemoveControl(static_cast<OClipControl*>(clip), true);
  else
    owner->RemoveClip(clip, true);
}

ATextBox::~ATextBox() {
  Drop(track, false);
  Drop(upArrow, true);
  Drop(downArrow, true);
  Drop(view, false);
  Drop(thumb, true);
  Drop(frame, false);
}

void ATextBox::SetText(std::string_view text, TextAlign alignment, const TextStyle& style, bool shadowFlag,
                       int shadowColour) {
  // Only the lines and style change; pictures the view already holds stay, and ScrollTo(0)
  // redraws.
  view->ClearLines();
  view->SetStyle(style, shadowColour);
  view->shadowFlag = shadowFlag;
  view->AddText(text, alignment, false);
  ScrollTo(0);
}

int ATextBox::ThumbTop() const { return static_cast<int>(upArrow->y + upArrow->height); }

int ATextBox::ThumbTravel() const {
  // The thumb's top can move from just under the up arrow to one thumb height above the down
  // arrow; the travel is zero when the thumb does not fit.
  return std::max(static_cast<int>(downArrow->y - ThumbTop() - thumb->height), 0);
}

int ATextBox::Range(int startLine) const {
  // In pixel mode the range is the text height beyond one view, which is negative when the text is
  // shorter than the view.
  if (pixelScroll) return view->TotalHeight() - view->height;
  return static_cast<int>(view->lines.size()) - view->CountFittingLines(startLine);
}

void ATextBox::PlaceThumb(int position, int range) {
  // A zero range would divide by zero. For example, a travel of 100 and position 30 of range 60
  // put the thumb 50 below ThumbTop, and a negative position over an equal negative range puts it
  // at the end of its travel.
  if (range == 0) range = 1;
  thumb->y = static_cast<int>(ThumbTravel() * (static_cast<double>(position) / range)) + ThumbTop();
  thumb->depth = depth - 2;
}

int ATextBox::PositionFromThumb(int range) const {
  // A track that leaves the thumb no travel has only the top.
  const int travel = ThumbTravel();
  if (travel == 0) return 0;
  const double p = range * ((thumb->y - ThumbTop()) / travel);
  // The clamp keeps the cast to int in range.
  return static_cast<int>(std::clamp(p, -1e9, 1e9));
}

int ATextBox::Page() const { return pixelScroll ? view->height : view->CountFittingLines(scrollPos); }

bool ATextBox::Cursor(int& cx, int& cy) const {
  if (!owner || !owner->owner) return false;
  owner->owner->GetCursorPos(cx, cy);
  cx -= owner->x;
  cy -= owner->y;
  return true;
}

void ATextBox::Redraw() {
  view->FillBackground();
  view->Render(scrollPos, pixelScroll);
}

void ATextBox::ScrollTo(int position) {
  // The low bound is applied first, because in pixel mode the high bound below can be less than 0,
  // and then it wins.
  position = std::max(position, 0);
  if (pixelScroll) {
    // Negative when the text is shorter than the view: it shows from its
    // top and the thumb stands at the end of its travel.
    position = std::min(position, view->TotalHeight() - view->height);
  } else {
    position = std::min(position, static_cast<int>(view->lines.size()) - view->CountFittingLines(0));
  }
  scrollPos = position;
  PlaceThumb(scrollPos, Range(0));
  Redraw();
}

void ATextBox::Tick() {
  if (!dragging) {
    // When not dragging, the thumb follows scrollPos on every tick.
    PlaceThumb(scrollPos, Range(scrollPos));
  } else if (int cx = 0, cy = 0; Cursor(cx, cy)) {
    // The drag is followed only while the cursor stays in a band from half the box width left of
    // the thumb to two thumb widths right of it.
    if (cx >= thumb->x - width / 2 && cx <= thumb->x + 2 * thumb->width) {
      const int bottom = std::max(static_cast<int>(downArrow->y - thumb->height), ThumbTop());
      // The thumb's top is held between ThumbTop and one thumb height above the down arrow.
      thumb->y = std::clamp(cy, ThumbTop(), bottom);
      thumb->depth = depth - 2;
      const int position = PositionFromThumb(Range(scrollPos));
      // ScrollTo places the thumb again from the new position, so the thumb lands where that
      // position maps rather than exactly under the cursor.
      if (position != scrollPos) ScrollTo(position);
    }
  }
  // Arrows and the Up/Down keys scroll by scrollStep every tick until OnKeyUp or OnMouseUp clears
  // autoScroll.
  if (autoScroll == 1) ScrollTo(scrollPos - scrollStep);
  else if (autoScroll == 2) ScrollTo(scrollPos + scrollStep);
}

void ATextBox::OnKeyDown(int virtualKey) {
  switch (virtualKey) {
    case key::Up: autoScroll = 1; break;
    case key::Down: autoScroll = 2; break;
    case key::PageDown: ScrollTo(scrollPos + Page()); break;
    case key::PageUp: ScrollTo(scrollPos - Page()); break;
    default: break;
  }
}

void ATextBox::OnKeyUp() { autoScroll = 0; }

void ATextBox::OnMouseDown(const OClipControl* control) {
  if (control && control == thumb) {
    dragging = true;
    return;
  }
  if (control && control == downArrow) {
    autoScroll = 2;
    return;
  }
  if (control && control == upArrow) {
    autoScroll = 1;
    return;
  }
  int cx = 0, cy = 0;
  if (!Cursor(cx, cy)) return;
  // A click in the track area, which reaches 20 pixels right of the thumb, pages toward the click:
  // below the thumb's top pages down, at or above it pages up.
  const bool onTrack = cx >= thumb->x && cx <= thumb->x + thumb->width + 20 && cy >= ThumbTop() && cy < downArrow->y;
  if (!onTrack) return;
  if (cy > thumb->y)
    ScrollTo(scrollPos + Page());
  else
    ScrollTo(scrollPos - Page());
}

void ATextBox::OnMouseUp() {
  if (dragging) {
    // The position comes from where the thumb was dropped, without ScrollTo's clamp, so the thumb
    // stays there; the whole screen is then redrawn.
    scrollPos = PositionFromThumb(Range(scrollPos));
    dragging = false;
    Redraw();
    if (owner) owner->RedrawAll();
  }
  autoScroll = 0;
}

void ATextBox::ExtraHook() {}
