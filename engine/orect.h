// A rectangle in pixels: left, top, right, bottom (right and bottom exclusive).
#pragma once

struct ORect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
