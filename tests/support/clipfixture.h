// Small clips built in memory for control and widget tests, and a screen on
// the headless backend to put them on.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/oclip.h"
#include "engine/oengine.h"
#include "engine/owindow.h"
#include "platform/headless/headless.h"

namespace fixture {

// A picture of one colour.
OBitmap* Solid(int width, int height, int colour);

// Gives the clip one state per list, each state one frame per colour.
void AddStates(OClip& clip, int width, int height, const std::vector<std::vector<int>>& states);

// The colour of client pixel (x, y) of a picture, top row 0.
int PixelOf(const OBitmap& picture, int x, int y);
// Sets pixel (x, y), top row 0, which must lie inside the picture.
void SetPixel(OBitmap& picture, int x, int y, int colour);

// A 200 x 120 window on the headless backend with a 30 ms tick.
struct Window {
  headless::Headless platform;
  OWindow window;
  Window();
};

}  // namespace fixture
