// AScrollText's drawing: the laid-out lines into the canvas, from a line or
// from a pixel offset, and the two measures a scrolling box needs.
#include <algorithm>
#include <climits>

#include "text/ascrolltext.h"

namespace {

int Clamp(long long v) { return static_cast<int>(std::clamp<long long>(v, -(1 << 30), 1 << 30)); }

// Where an item of height h stands in a line of height lineHeight.
int Offset(PictureAlign placement, int lineHeight, int h) {
  switch (placement) {
    case PicUp: return 0;
    case PicDown: return lineHeight - h;
    case PicCenter: return static_cast<int>((lineHeight - h) * 0.5);
  }
  return 0;
}

class LineDrawer {
 public:
  explicit LineDrawer(AScrollText& view) : v_(view), canvas_(*view.canvas) {}

  void Draw(const AScrollString& line, int y) {
    const int canvasWidth = canvas_.Width();
    long long x = 0;
    if (line.alignment == AlignRight || line.alignment == AlignRightClip)
      x = std::max(canvasWidth - line.width, 0);
    else if (line.alignment == AlignCenter)
      x = (canvasWidth - line.width) / 2;
    x += line.indent;
    for (const AScrollWord& word : line.words) {
      if (x > canvasWidth) break;  // nothing more lands on the canvas
      if (!word.isPicture && word.text == "\t") {
        x += 5LL * MeasureIn(canvas_, word.style, " ").w;
        continue;
      }
      if (word.isPicture)
        Picture(line, word, Clamp(x), y);
      else
        Text(line, word, Clamp(x), y);
      x += word.width + (word.width != 0 ? line.wordGap : 0);
    }
  }

 private:
  void Text(const AScrollString& line, const AScrollWord& word, int x, int y) {
    const TextSize e = MeasureIn(canvas_, word.style, word.text);
    const int dy = line.placePictures ? 0 : Offset(line.placement, line.height, e.h);
    if (!word.shadow) {
      canvas_.DrawText(word.text.c_str(), x, y + dy);
      return;
    }
    g_TextStyle = word.shadowStyle;
    canvas_.DrawText(word.text.c_str(), x + v_.shadowOffsetX, y + dy + v_.shadowOffsetY);
    // The glyphs again over the shadow, through a picture keyed on their
    // cells' colour so that only they cover it. Only the part of the word
    // that lands on the canvas is drawn.
    const long long left = x, right = left + v_.shadowOffsetX + e.w + 2;
    const long long from = std::max(left, 0LL), to = std::min<long long>(right, canvas_.Width());
    if (from >= to) return;
    OBitmap scratch;
    scratch.Create(static_cast<int>(to - from), v_.shadowOffsetY + e.h + 2, v_.style.backColour);
    g_TextStyle = word.style;
    scratch.DrawText(word.text.c_str(), static_cast<int>(left - from), 0);
    scratch.SetColourKey(word.style.backColour);
    canvas_.Draw(&scratch, static_cast<int>(from), y + dy);
  }

  void Picture(const AScrollString& line, const AScrollWord& word, int x, int y) {
    auto it = v_.pictures.find(word.text);
    if (it == v_.pictures.end() || !it->second) return;
    const OBitmap* picture = it->second;
    const int dy = line.placePictures ? Offset(line.placement, line.height, picture->Height()) : 0;
    canvas_.Draw(picture, x, y + dy);
  }

  AScrollText& v_;
  OBitmap& canvas_;
};

}  // namespace

void AScrollText::Render(int offset, bool pixelMode) {
  canvas->SetColourKey(style.backColour);
  FillBackground();
  // The screen draws the view again at its next redraw.
  drawnVisible = false;
  if (lines.empty()) return;
  const int count = static_cast<int>(lines.size());
  int start = 0;
  long long y = 0;
  if (pixelMode && offset != 0) {
    if (offset >= 1) {
      long long sum = 0;
      int k = 0;
      while (sum < offset && k < count) sum += lines[k++].height + lineGap;
      start = k - 1;
      sum -= lines[start].height + lineGap;
      y = sum - offset;
    }
  } else {
    if (offset > count - 1) return;
    start = std::max(offset, 0);
  }
  LineDrawer drawer(*this);
  for (int i = start; i < count; ++i) {
    const AScrollString& line = lines[i];
    // A line without words (only tags stood on it) still takes its place.
    if (!line.words.empty()) drawer.Draw(line, Clamp(y));
    y += lineGap + line.height;
    if (y > canvas->Height()) break;
  }
}

int AScrollText::CountFittingLines(int start) const {
  start = std::max(start, 0);
  const long long last = static_cast<long long>(lines.size()) - 1;
  const int canvasHeight = canvas->Height();
  int k = 0;
  long long sum = 0;
  while (start + k < last && lines[start + k].height + sum < canvasHeight) {
    ++k;
    sum += lines[start + k].height;
  }
  return k;
}

int AScrollText::TotalHeight() const {
  long long sum = 0;
  for (const AScrollString& line : lines) sum += line.height + lineGap;
  return static_cast<int>(std::min<long long>(sum, INT_MAX));
}
