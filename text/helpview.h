// How the help dialog shows the help file, so that the data tool's
// help-render lays the text out exactly as the dialog does.
#pragma once

#include <cstring>

#include "engine/textstyle.h"

namespace helpview {

inline constexpr int kX = 50, kY = 120, kDepth = -10;
inline constexpr int kWidth = 680;  // the dialog's width less 120
inline constexpr int kMargin = 5;   // on every side of the text
inline constexpr int kTrackHeight = 340;
// Shared buttons of the scroll bar; the track is button 25 stretched to
// kTrackHeight.
inline constexpr int kUpButton = 12, kDownButton = 13, kThumbButton = 19, kTrackButton = 25;
inline constexpr int kScrollStep = 15;  // pixels a tick while an arrow is held
inline constexpr int kShadowColour = 0;

// Green 16-point Courier on a very dark green.
inline TextStyle Style() {
  TextStyle s;
  s.textColour = 0x00FF00;
  s.backColour = 0x001400;
  s.flags = 0;
  s.charset = 1;
  s.points = 16;
  std::strcpy(s.face, "courier");
  return s;
}

// The stretched track keeps the one-pixel transparent border all round
// that a scaled copy gets, so it is two pixels wider and higher.
constexpr int TrackWidth(int buttonWidth) { return buttonWidth + 2; }
// The text view's width beside a stretched track of the given width.
constexpr int ViewWidth(int trackWidth) { return kWidth - trackWidth - 2 * kMargin; }
constexpr int ViewHeight() { return kTrackHeight + 2 - 2 * kMargin; }

}  // namespace helpview
