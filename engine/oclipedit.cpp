#include "engine/oclipedit.h"

#include <algorithm>

#include "platform/keys.h"

int OClipEdit::blinkClock = 0;

namespace {
constexpr int kCaretWidth = 2;
constexpr int kCaretDrop = 3;  // the caret starts this far below textY
constexpr int kBlinkMs = 300;
}  // namespace

OClipEdit::OClipEdit() : style(g_TextStyle), textPicture(1, 1), caretPicture(1, 1) {
  layers.push_back(&textPicture);
}

OClipEdit::~OClipEdit() {
  // The clip's own teardown only forgets the layers; the pictures are ours.
  RemoveLayer(&caretPicture);
  RemoveLayer(&textPicture);
}

void OClipEdit::RemoveLayer(const OBitmap* picture) {
  auto it = std::find(layers.begin(), layers.end(), picture);
  if (it != layers.end()) layers.erase(it);
}

void OClipEdit::RestoreLayers() {
  boxWidth = width;
  boxHeight = height;
  RemoveLayer(&caretPicture);
  RemoveLayer(&textPicture);
  layers.push_back(&textPicture);
  if (caretShown) layers.push_back(&caretPicture);
  MarkChanged();
}

bool OClipEdit::LoadFile(const char* path) {
  const bool ok = OClipButton::LoadFile(path);
  RestoreLayers();
  return ok;
}

void OClipEdit::CopyFrom(const OClip* source) {
  OClipButton::CopyFrom(source);
  RestoreLayers();
}

int OClipEdit::CaretX() {
  const int len = static_cast<int>(text.size());
  const int from = std::clamp(firstVisible, 0, len);
  const int to = std::clamp(caretIndex, from, len);
  if (to == from) return 0;
  g_TextStyle = style;
  int w = 0, h = 0;
  if (!textPicture.MeasureText(text.substr(from, to - from).c_str(), w, h)) return 0;
  return w;
}

void OClipEdit::KeepCaretInside() {
  caretIndex = std::clamp(caretIndex, 0, static_cast<int>(text.size()));
  firstVisible = std::clamp(firstVisible, 0, caretIndex);
  while (firstVisible < caretIndex && CaretX() + kCaretWidth > Available()) ++firstVisible;
}

// Both pictures stay inside the box: the screen redraws only the box's
// area, so anything beyond it would stay behind on the screen.
void OClipEdit::Render() {
  // The part of the box from the text's origin on, at least its last pixel;
  // the text is drawn at its own offset inside that part.
  const int bw = std::max(boxWidth, 1), bh = std::max(boxHeight, 1);
  const int left = std::clamp(textX, 0, bw - 1), top = std::clamp(textY, 0, bh - 1);
  textPicture.offsetX = left;
  textPicture.offsetY = top;
  // On the style's own background and keyed by it, so that anti-aliased
  // edges blend toward the box colour and a glyph in the corner stays.
  textPicture.fillColour = style.backColour;
  textPicture.Create(bw - left, bh - top, -1, nullptr);
  g_TextStyle = style;
  const size_t from = std::min(static_cast<size_t>(std::max(firstVisible, 0)), text.size());
  textPicture.DrawText(text.c_str() + from, textX - left, textY - top);
  textPicture.SetColourKey(style.backColour);
  MarkChanged();
}

void OClipEdit::UpdateCaret() {
  const int bw = std::max(boxWidth, 1), bh = std::max(boxHeight, 1);
  const int width = std::min(kCaretWidth, bw);
  const int top = std::clamp(textY + kCaretDrop, 0, bh - 1);
  const int height = std::clamp(style.points, 1, bh - top);
  caretPicture.fillColour = style.textColour;
  caretPicture.Create(width, height, -1, nullptr);
  caretPicture.colourKey = style.backColour;
  caretPicture.offsetX = std::clamp(textX + CaretX(), 0, bw - width);
  caretPicture.offsetY = top;
  MarkChanged();
}

void OClipEdit::SetText(const std::string& newText) {
  text = newText;
  firstVisible = 0;
  KeepCaretInside();
  Render();
  UpdateCaret();
}

void OClipEdit::SetFocus(bool on) {
  focused = on;
  if (!on) {
    if (caretShown) {
      RemoveLayer(&caretPicture);
      MarkChanged();
    }
    caretShown = false;
    return;
  }
  if (!caretShown) layers.push_back(&caretPicture);
  caretIndex = 0;
  firstVisible = 0;
  caretShown = true;
  // The view may have moved back to the start: text and caret must agree.
  Render();
  UpdateCaret();
}

bool OClipEdit::OnMouseMove(int px, int py, bool buttonHeld) {
  if (!buttonHeld && visible && InControlBox(px, py, false)) {
    if (stateCount > 2) Show(2);
    return true;
  }
  Show(0);
  return false;
}

bool OClipEdit::OnLButtonDown(int px, int py) {
  if (visible && InControlBox(px, py, false)) {
    SetFocus(true);
    SetFrame(0, stateCount >= 2 ? 1 : -1);
    return true;
  }
  SetFocus(false);
  SetFrame(0, -1);
  return false;
}

int OClipEdit::OnKeyDown(int virtualKey, int) {
  const int len = static_cast<int>(text.size());
  switch (virtualKey) {
    case key::Left:
      if (caretIndex <= 0) break;
      if (caretIndex == firstVisible) --firstVisible;
      --caretIndex;
      Render();
      UpdateCaret();
      break;
    case key::Right:
      if (caretIndex >= len) break;
      ++caretIndex;
      KeepCaretInside();
      Render();
      UpdateCaret();
      break;
    case key::Delete:
      if (caretIndex < 0 || caretIndex >= len) break;
      text.erase(static_cast<size_t>(caretIndex), 1);
      Render();
      break;
    case key::Home:
      caretIndex = 0;
      firstVisible = 0;
      Render();
      UpdateCaret();
      break;
    case key::End:
      caretIndex = len;
      firstVisible = 0;
      KeepCaretInside();
      Render();
      UpdateCaret();
      break;
    default:
      break;
  }
  return 0;
}

void OClipEdit::OnChar(int character, int) {
  caretIndex = std::clamp(caretIndex, 0, static_cast<int>(text.size()));
  if (character == key::Backspace) {
    if (!text.empty() && caretIndex > 0) {
      text.erase(static_cast<size_t>(caretIndex - 1), 1);
      --caretIndex;
      firstVisible = 0;
      KeepCaretInside();
    }
  } else if (character >= 32 && character < 127 && static_cast<int>(text.size()) < maxLength) {
    // 127 is DEL, a control code, and prints as nothing useful.
    text.insert(static_cast<size_t>(caretIndex), 1, static_cast<char>(character));
    ++caretIndex;
    KeepCaretInside();
  }
  Render();
  UpdateCaret();
}

void OClipEdit::Tick(int elapsedMs) {
  // Only the caret blinks; the box's frames stand still.
  if (caretPicture.Width() <= 0 || caretPicture.Height() <= 0) return;
  blinkClock += elapsedMs;
  if (blinkClock <= kBlinkMs) return;
  blinkClock = 0;
  caretPicture.fillColour =
      caretPicture.fillColour == style.backColour ? style.textColour : style.backColour;
  caretPicture.Fill(nullptr);
  caretPicture.colourKey = style.backColour;
  MarkChanged();
}
