#include "text/ascrolltext.h"

AScrollText::AScrollText(const TextStyle* s, int px, int py, int w, int h, std::string_view text,
                         TextAlign alignment, bool shadow, int shadowColour)
    : OClip(nullptr) {
  stopped = true;  // a text view never animates
  SetStyle(s ? *s : DefaultViewStyle(), shadowColour);
  shadowFlag = shadow;
  x = px;
  y = py;
  canvas = new OBitmap;
  canvas->Create(w, h, style.backColour);
  AddFrame(canvas);
  width = w;
  height = h;
  // The background is transparent where the view is drawn on its screen.
  canvas->SetColourKey(style.backColour);
  if (!text.empty()) {
    AddText(text, alignment, false);
    Render(0, false);
  }
}

AScrollText::~AScrollText() {
  ClearPictures();
  ClearLines();
}

void AScrollText::AddText(std::string_view text, TextAlign alignment, bool append) {
  Layout(std::string(text), alignment, append, true);
}

void AScrollText::AddPlainText(std::string_view text, TextAlign alignment, bool append) {
  Layout(std::string(text), alignment, append, false);
}

void AScrollText::AddPicture(const std::string& name, OBitmap* picture) {
  if (picture) pictures.emplace(name, picture);
}

void AScrollText::ClearLines() { lines.clear(); }

void AScrollText::ClearPictures() {
  pictures.clear();
  ownedPictures.clear();
  pictureFiles.Clear();
  pictureProblems.clear();
}

void AScrollText::FillBackground() {
  canvas->fillColour = style.backColour;
  canvas->Fill();
}

void AScrollText::Clear() {
  FillBackground();
  ClearPictures();
  ClearLines();
}

void AScrollText::SetStyle(const TextStyle& s, int shadowColour) {
  style = s;
  shadowStyle = WithTextColour(s, shadowColour);
}

namespace {

char LowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Without a copy: the pre-pass asks this at every byte.
bool StartsLower(std::string_view text, std::size_t at, std::string_view tag) {
  if (text.size() - at < tag.size()) return false;
  for (std::size_t k = 0; k < tag.size(); ++k)
    if (LowerByte(text[at + k]) != tag[k]) return false;
  return true;
}

}  // namespace

TextSize MeasureIn(OBitmap& canvas, const TextStyle& style, const std::string& text) {
  g_TextStyle = style;
  TextSize size;
  if (!canvas.MeasureText(text.c_str(), size.w, size.h)) size = {};
  return size;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerByte(c);
  return out;
}

// One pass that gives what inserting blanks in place would: a TAB gets a
// blank after it; "<br>" becomes " \n" and "<tab>" "\t "; a '<' gets a
// blank before it, and the byte after it passes unchecked (so of "<<" only
// the first is set off); every '>' checked gets a blank after it.
std::string SeparateTags(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\t') {
      out += "\t ";
      ++i;
    } else if (StartsLower(text, i, "<br>")) {
      out += " \n";
      i += 4;
    } else if (StartsLower(text, i, "<tab>")) {
      out += "\t ";
      i += 5;
    } else if (c == '<') {
      out += " <";
      ++i;
      if (i < text.size()) {
        out += text[i];
        if (text[i] == '>') out += ' ';
        ++i;
      }
    } else {
      out += c;
      if (c == '>') out += ' ';
      ++i;
    }
  }
  return out;
}
