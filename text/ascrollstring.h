// The records a text view lays its text out into: a line (AScrollString) of
// styled words and inline pictures (AScrollWord). The layout fills them, the
// renderer reads them.
#pragma once

#include <string>
#include <vector>

#include "engine/textstyle.h"

// Alignment codes of text views and markup tags.
enum TextAlign {
  AlignLeft = 0,
  AlignJustify = 1,
  AlignCenter = 2,
  AlignLeftClip = 3,  // no wrapping: a paragraph stays on one line
  AlignRight = 4,
  AlignRightClip = 5,
};

// Where a line places the item that is lower than the line.
enum PictureAlign {
  PicUp = 0,
  PicDown = 1,    // line height - item height
  PicCenter = 2,  // (line height - item height) / 2, truncated
};

// Bold dark green 16-point Arial on white: every word starts with it, and a
// view given no style of its own uses it.
inline TextStyle DefaultViewStyle() {
  TextStyle s;
  s.textColour = 0x004129;
  s.backColour = 0xFFFFFF;
  s.flags = StyleBold;
  s.charset = 1;
  s.points = 16;
  return s;
}

inline TextStyle WithTextColour(TextStyle s, int colour) {
  s.textColour = colour;
  return s;
}

// One run of text in one style, or one inline picture. A picture word holds
// only the name: the picture belongs to its view.
struct AScrollWord {
  bool isPicture = false;
  std::string text;  // the characters, or the picture's name
  TextStyle style = DefaultViewStyle();
  TextStyle shadowStyle = WithTextColour(DefaultViewStyle(), 0xFFFFFF);
  int width = 0;  // measured: text extent, five blanks for a tab, picture width
  bool shadow = false;
};

class AScrollString {
 public:
  AScrollString() = default;
  virtual ~AScrollString() = default;

  void SetMetrics(int width, int height, TextAlign alignment, PictureAlign placement, bool placePictures,
                  int indent, int wordGap);

  std::vector<AScrollWord> words;  // left to right
  int width = 0;                   // as laid out: indent + every word and one blank each
  int height = 0;
  TextAlign alignment = AlignJustify;
  PictureAlign placement = PicUp;
  // An inline picture lower than the line was met in its paragraph: then
  // pictures are placed by `placement` and text at the top, else the other
  // way round.
  bool placePictures = false;
  int indent = 0;
  int wordGap = 5;  // left after every word of non-zero width
};

inline void AScrollString::SetMetrics(int w, int h, TextAlign a, PictureAlign p, bool place, int in, int gap) {
  width = w;
  height = h;
  alignment = a;
  placement = p;
  placePictures = place;
  indent = in;
  wordGap = gap;
}
