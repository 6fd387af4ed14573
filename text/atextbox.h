// A scrollable text panel on an owner screen: a text view inside margins,
// a scroll bar at its right (track, up and down arrows, thumb) and an
// optional frame behind. Its clips and controls belong to the owner, which
// forwards its tick, keys and mouse presses here.
#pragma once

#include <string>
#include <string_view>

#include "text/ascrolltext.h"

class OClipButton;
class OClipControl;
class OEngine;

class ATextBox {
 public:
  // The clips are copied. The box's height follows from the track (and,
  // with arrowsOutside, the arrows above and below it).
  ATextBox(OEngine* owner, int x, int y, int depth, int width, const OClip* upArrowClip,
           const OClip* downArrowClip, const OClip* thumbClip, const OClip* trackClip, const OClip* frameClip,
           std::string_view text, const TextStyle& style, TextAlign alignment, bool shadowFlag, int shadowColour,
           int marginTop, int marginLeft, int marginBottom, int marginRight, bool arrowsOutside);

  // Virtual operations in slot order.
  // Once per owner tick: follows a dragged thumb, auto-scrolls.
  virtual void Tick();
  // Up and Down scroll while held; Page Up and Page Down scroll a page.
  virtual void OnKeyDown(int virtualKey);
  virtual void OnKeyUp();
  // The control the owner's button press hit, or null.
  virtual void OnMouseDown(const OClipControl* control);
  virtual void OnMouseUp();
  virtual void ExtraHook();
  virtual ~ATextBox();
  ATextBox(const ATextBox&) = delete;
  ATextBox& operator=(const ATextBox&) = delete;

  // New text from the top; the view's pictures stay.
  void SetText(std::string_view text, TextAlign alignment, const TextStyle& style, bool shadowFlag,
               int shadowColour);
  // Clamps the position to the text and shows it.
  void ScrollTo(int position);

  bool dragging = false;
  int scrollPos = 0;  // first line shown, or with pixelScroll pixels from the top
  OEngine* owner = nullptr;
  int autoScroll = 0;  // 0 none, 1 up, 2 down: one step a tick
  int x = 0, y = 0, depth = 0;
  int width = 0;
  int height = 0;
  int marginTop = 0, marginLeft = 0, marginBottom = 0, marginRight = 0;
  bool pixelScroll = false;
  int scrollStep = 5;  // lines or pixels a tick of auto-scrolling
  OClipButton* upArrow = nullptr;
  OClipButton* downArrow = nullptr;
  OClipButton* thumb = nullptr;
  OClip* frame = nullptr;
  OClip* track = nullptr;
  AScrollText* view = nullptr;

 private:
  int ThumbTop() const;
  int ThumbTravel() const;  // never negative
  // How far the position can go: by line counted from startLine.
  int Range(int startLine) const;
  void PlaceThumb(int position, int range);
  int PositionFromThumb(int range) const;
  int Page() const;
  bool Cursor(int& cx, int& cy) const;  // in the owner screen's coordinates
  void Redraw();
  void Drop(OClip* clip, bool control);
};
