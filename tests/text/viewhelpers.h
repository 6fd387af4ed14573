// Small helpers for the text view tests: a plain style, the laid-out words
// as text, and measurements in a style.
#pragma once

#include <string>
#include <vector>

#include "engine/obitmap.h"
#include "engine/textstyle.h"
#include "text/ascrolltext.h"

namespace textview {

// Black 16-point Arial on white, no flags.
inline TextStyle Plain(int points = 16) {
  TextStyle s;
  s.textColour = 0x000000;
  s.backColour = 0xFFFFFF;
  s.flags = 0;
  s.points = points;
  return s;
}

struct Extent {
  int w = 0, h = 0;
};

inline Extent Measure(const TextStyle& style, const std::string& text) {
  OBitmap probe(4, 4);
  g_TextStyle = style;
  Extent e;
  probe.MeasureText(text.c_str(), e.w, e.h);
  return e;
}

// The non-empty words of one line, pictures as "[name]".
inline std::vector<std::string> Words(const AScrollString& line) {
  std::vector<std::string> out;
  for (const AScrollWord& w : line.words)
    if (!w.text.empty()) out.push_back(w.isPicture ? "[" + w.text + "]" : w.text);
  return out;
}

// Every line's words, one string per line joined by blanks.
inline std::vector<std::string> Lines(const AScrollText& view) {
  std::vector<std::string> out;
  for (const AScrollString& line : view.lines) {
    std::string s;
    for (const std::string& w : Words(line)) s += (s.empty() ? "" : " ") + w;
    out.push_back(s);
  }
  return out;
}

// The first word with this text.
inline const AScrollWord* Find(const AScrollText& view, const std::string& text) {
  for (const AScrollString& line : view.lines)
    for (const AScrollWord& w : line.words)
      if (w.text == text) return &w;
  return nullptr;
}

}  // namespace textview
