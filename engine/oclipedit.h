// A one-line text entry on a push button's looks: the rendered text and a
// blinking two-pixel caret are extra pictures in the clip's layers.
#pragma once

#include <string>

#include "engine/obitmap.h"
#include "engine/oclipbutton.h"
#include "engine/textstyle.h"

class OClipEdit : public OClipButton {
 public:
  OClipEdit();
  ~OClipEdit() override;

  bool LoadFile(const char* path) override;
  void CopyFrom(const OClip* source) override;
  void Tick(int elapsedMs) override;
  bool OnMouseMove(int px, int py, bool buttonHeld) override;
  bool OnLButtonDown(int px, int py) override;
  int OnKeyDown(int virtualKey, int modifiers) override;
  void OnChar(int character, int modifiers) override;
  void SetFocus(bool on) override;

  // The owner's way to set the text: the caret stays where it was as far as
  // the text reaches, and the view shows as much before it as fits.
  void SetText(const std::string& newText);
  // Redraws the visible text into textPicture.
  void Render();
  // Rebuilds and places the caret.
  void UpdateCaret();
  // Width in pixels of the visible characters before the caret.
  int CaretX();

  // The owner may set maxLength, textX, textY and style, then Render; the
  // text through SetText.
  std::string text;
  int caretIndex = 0;
  int maxLength = 255;
  int textX = 0, textY = 0;
  int boxWidth = 1, boxHeight = 1;
  TextStyle style;
  OBitmap textPicture;
  OBitmap caretPicture;
  bool caretShown = false;
  int firstVisible = 0;

  // Shared by every edit field: fields ticking together blink together.
  static int blinkClock;

 private:
  int Available() const { return boxWidth - textX; }
  // Scrolls right until the caret fits in the box.
  void KeepCaretInside();
  // Puts the text (and a shown caret) back on top of freshly loaded frames.
  void RestoreLayers();
  void RemoveLayer(const OBitmap* picture);
};
