// A scrollable text panel on an owner screen: a text view inside margins,
// a scroll bar at its right (track, up and down arrows, thumb) and an
// optional frame behind. Its clips and controls belong to the owner, which
// forwards its tick, keys and mouse presses here. AFileView fills one from
// a plain or enciphered file and scrolls it by pixel.
#pragma once

#include <cstddef>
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

class AFileView : public ATextBox {
 public:
  // A non-empty key reads an enciphered file, an empty one a plain text
  // file; either is laid out justified and scrolled by pixel.
  AFileView(OEngine* owner, int x, int y, int depth, int width, const OClip* upArrowClip,
            const OClip* downArrowClip, const OClip* thumbClip, const OClip* trackClip, const OClip* frameClip,
            const std::string& fileName, std::string_view fileKey, const TextStyle& style, TextAlign alignment,
            bool shadowFlag, int shadowColour, int marginTop, int marginLeft, int marginBottom, int marginRight);
  ~AFileView() override;

  // Markup whose line feeds count as blanks; "Invalid file" when the file
  // is missing, too large or fails its check. The view's pictures go.
  void LoadCipheredText(const std::string& name, std::string_view key);
  // Words of a plain file, where "<br>" and a backslash-n word break the
  // line; "Invalid file name" when it cannot be opened. Pictures stay.
  void LoadPlainText(const std::string& name);

  std::string fileName;
  std::string fileKey;
};

// Files larger than this are not shown (a plain file shows its start).
inline constexpr std::size_t kMaxShownFile = 1u << 20;
