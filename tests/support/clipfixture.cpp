/*
 * Builds solid-colour pictures and multi-state clips in memory, reads and writes pixels with the
 * top row as 0, and sets up a window on the headless backend.
 */
#include "tests/support/clipfixture.h"

#include "engine/obitmap.h"

namespace fixture {

OBitmap* Solid(int width, int height, int colour) {
  auto* picture = new OBitmap;
  picture->Create(width, height, colour);
  return picture;
}

void AddStates(OClip& clip, int width, int height, const std::vector<std::vector<int>>& states) {
  for (const std::vector<int>& colours : states) {
    OClip* state = clip.AddState();
    for (int colour : colours) state->AddFrame(Solid(width, height, colour));
  }
}

int PixelOf(const OBitmap& picture, int x, int y) {
  const uint8_t* bottom = picture.Pixels();
  if (!bottom || x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return -1;
  // Rows are stored bottom-up at three bytes a pixel, so with height 10, y 0 reads stored row 9;
  // byte 0 is the low byte of the colour.
  const uint8_t* p = bottom + (picture.Height() - 1 - y) * picture.Stride() + x * 3;
  return p[0] | p[1] << 8 | p[2] << 16;
}

void SetPixel(OBitmap& picture, int x, int y, int colour) {
  // No bounds check here, unlike PixelOf.
  uint8_t* p = picture.Pixels() + (picture.Height() - 1 - y) * picture.Stride() + x * 3;
  p[0] = uint8_t(colour);
  p[1] = uint8_t(colour >> 8);
  p[2] = uint8_t(colour >> 16);
}

Window::Window() {
  window.SetPlatform(&platform);
  window.SetTickInterval(30);
  // Records whether the backend managed to create the 200 x 120 window.
  window.hasWindow = platform.CreateWindow("test", 200, 120, 0);
}

}  // namespace fixture
