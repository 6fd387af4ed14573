// AScrollText's layout: marked-up text into lines of styled words and inline
// pictures, wrapped to the canvas width.
#include <algorithm>

#include "text/ascrolltext.h"

namespace {

struct Extent {
  int w = 0, h = 0;
  int pictureHeight = 0;  // what a picture standing alone raises its line to
};

Extent Measure(OBitmap& canvas, const TextStyle& style, const std::string& text) {
  const TextSize size = MeasureIn(canvas, style, text);
  return {size.w, size.h};
}

// Sums stay far from overflow whatever the text holds.
int Add(int a, long long b) { return static_cast<int>(std::clamp<long long>(a + b, -(1 << 30), 1 << 30)); }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Leading digits with an optional sign, 0 without any; saturating.
long long LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = std::min(n * 10 + (s[i] - '0'), 1LL << 40);
  return negative ? -n : n;
}

void DropLast(std::string_view& s) {
  if (!s.empty()) s.remove_suffix(1);
}

struct InlineTag {
  std::string_view tag;
  PictureAlign placement;
};
constexpr InlineTag kInlineTags[] = {
    {"<pic_up_", PicUp},
    {"<pic_down_", PicDown},
    {"<pic_center_", PicCenter},
};

// The state of one AddText call; it lays out one paragraph at a time.
class Layouter {
 public:
  Layouter(AScrollText& view, TextAlign alignment, bool markup)
      : v_(view), saved_(view.style), align_(alignment), markup_(markup), canvasWidth_(view.canvas->Width()) {}

  void Paragraph(std::string_view text);

 private:
  bool Clipped() const { return align_ == AlignLeftClip || align_ == AlignRightClip; }
  int Blank(const TextStyle& s) { return Measure(*v_.canvas, s, " ").w; }
  void OpenLine();
  // Spreads the line's gaps and stores it.
  void CloseLine();
  // Stores the line as measured and starts the next one's height from
  // `nextHeightOf` in the view's style.
  void StoreLine(int lineWidth, int height, int gap, const char* nextHeightOf);
  std::string_view TakeWord();
  bool Tag(std::string_view word);
  void LoadPicture(std::string_view word, bool jpeg);
  // Each true when it closed the line: the word was put back for the next
  // line, or stood alone on one.
  bool Word(std::string_view word, std::string_view before);
  bool Place(AScrollWord word, Extent e, std::string_view before);
  void StandAlone(AScrollWord word, Extent e);

  AScrollText& v_;
  const TextStyle saved_;
  TextAlign align_;
  const bool markup_;
  const int canvasWidth_;

  // Paragraph state.
  std::string_view rest_;
  int lineHeight_ = 0;
  PictureAlign placement_ = PicCenter;
  bool placePictures_ = false;
  int indent_ = 0;

  // Line state.
  AScrollString line_;
  int x_ = 0;
  int wordCount_ = 0;
  bool openedWithPicture_ = false;

  // Where the last unknown picture's word started, so that it is reported
  // once even when it is put back.
  const char* lastUnknown_ = nullptr;
};

}  // namespace

void Layouter::OpenLine() {
  line_ = AScrollString();
  x_ = indent_;
  wordCount_ = 0;
  openedWithPicture_ = false;
}

void Layouter::CloseLine() {
  if (lineHeight_ == 0) lineHeight_ = Measure(*v_.canvas, saved_, "W").h;
  const int blank = Blank(saved_);
  // Left and justified lines are spread to the right edge; right-aligned
  // and centred ones keep natural gaps, or their words would run past the
  // edge and off the centre, and so do clipped ones, which may run past it.
  int gap = blank;
  if (align_ == AlignLeft || align_ == AlignJustify)
    gap = Add((canvasWidth_ - x_) / std::max(wordCount_ - 1, 1), blank);
  StoreLine(x_, lineHeight_, gap, " ");
}

void Layouter::StoreLine(int lineWidth, int height, int gap, const char* nextHeightOf) {
  line_.SetMetrics(lineWidth, height, align_, placement_, placePictures_, openedWithPicture_ ? 0 : indent_, gap);
  v_.lines.push_back(std::move(line_));
  line_ = AScrollString();
  lineHeight_ = Measure(*v_.canvas, v_.style, nextHeightOf).h;
}

std::string_view Layouter::TakeWord() {
  std::size_t end = rest_.find(' ');
  if (end == std::string_view::npos) end = rest_.size();
  std::string_view word = rest_.substr(0, end);
  const std::size_t next = rest_.find_first_not_of(' ', end);
  rest_ = next == std::string_view::npos ? std::string_view() : rest_.substr(next);
  return word;
}

void Layouter::Paragraph(std::string_view text) {
  rest_ = text;
  lineHeight_ = 0;
  placement_ = PicCenter;
  placePictures_ = false;
  indent_ = 0;
  const bool any = !rest_.empty();
  while (!rest_.empty()) {
    OpenLine();
    // The first word of a line is always taken, so a line that starts at or
    // past the right edge still moves the text on.
    bool taken = false;
    bool closed = false;
    while (!closed && !rest_.empty() && (Clipped() || x_ < canvasWidth_ || !taken)) {
      const std::string_view before = rest_;
      const std::string_view word = TakeWord();
      taken = true;
      if (markup_ && Tag(word)) continue;
      closed = Word(word, before);
    }
    if (!closed) CloseLine();
  }
  if (any && !v_.lines.empty()) v_.lines.back().wordGap = Blank(v_.style);
}

bool Layouter::Tag(std::string_view word) {
  const std::string low = LowerCase(word);
  TextStyle& s = v_.style;
  TextStyle& sh = v_.shadowStyle;
  auto flag = [&](int bit, bool on) {
    s.flags = on ? (s.flags | bit) : (s.flags & ~bit);
    sh.flags = on ? (sh.flags | bit) : (sh.flags & ~bit);
  };
  if (low == "<b>") flag(StyleBold, true);
  else if (low == "</b>") flag(StyleBold, false);
  else if (low == "<sh>") v_.shadowFlag = true;
  else if (low == "</sh>") v_.shadowFlag = false;
  else if (low == "<i>") flag(StyleItalic, true);
  else if (low == "</i>") flag(StyleItalic, false);
  else if (low == "<u>") flag(StyleUnderline, true);
  else if (low == "</u>") flag(StyleUnderline, false);
  else if (low == "<normal>") s.flags = sh.flags = 0;
  else if (StartsWith(low, "<font_size_")) {
    // The byte after the number goes whatever it is: without its '>' the
    // tag loses the number's last digit.
    std::string_view n = word.substr(11);
    DropLast(n);
    if (const long long points = LeadingNumber(n); points != 0)
      s.points = sh.points = static_cast<int>(std::clamp<long long>(points, kMinMarkupPoints, kMaxMarkupPoints));
  } else if (low == "</font_size>") s.points = sh.points = saved_.points;
  else if (low == "<inverse>") {
    std::swap(s.textColour, s.backColour);
    v_.shadowFlag = false;
  } else if (low == "<left>") align_ = AlignLeft;
  else if (low == "<right>") align_ = AlignRight;
  else if (low == "<center>") align_ = AlignCenter;
  else if (low == "<justify>") align_ = AlignJustify;
  else if (low == "<left_clip>") align_ = AlignLeftClip;
  else if (low == "<right_clip>") align_ = AlignRightClip;
  else if (StartsWith(low, "<add_jpeg_")) LoadPicture(word, true);
  else if (StartsWith(low, "<add_clip_")) LoadPicture(word, false);
  else return false;
  return true;
}

void Layouter::LoadPicture(std::string_view word, bool jpeg) {
  std::string_view rest = word.substr(10);
  const std::size_t cut = rest.find('_');
  if (cut == std::string_view::npos) return;
  const std::string name(rest.substr(0, cut));
  if (v_.pictures.count(name) != 0) return;
  rest.remove_prefix(cut + 1);
  DropLast(rest);
  std::string why;
  OBitmap* picture = v_.pictureFiles.Picture(v_.pictureFolder, rest, jpeg, v_.ownedPictures, why);
  if (!why.empty()) v_.pictureProblems.push_back("picture " + name + " from \"" + std::string(rest) + "\": " + why);
  v_.AddPicture(name, picture);
}

bool Layouter::Word(std::string_view text, std::string_view before) {
  AScrollWord word;
  word.text = std::string(text);
  Extent e;
  const std::string low = markup_ ? LowerCase(text) : std::string();
  for (const InlineTag& tag : kInlineTags) {
    if (!markup_ || low.find(tag.tag) == std::string::npos) continue;
    std::string_view name = text.substr(std::min(tag.tag.size(), text.size()));
    DropLast(name);
    auto it = v_.pictures.find(std::string(name));
    if (it == v_.pictures.end() || !it->second) {
      // A word put back for the next line comes here again.
      if (before.data() != lastUnknown_) v_.pictureProblems.push_back("no picture named " + std::string(name));
      lastUnknown_ = before.data();
      word.text = "NO_SUCH_PICTURE";
      break;
    }
    const OBitmap& picture = *it->second;
    e = {picture.Width(), picture.Height(), picture.Height()};
    // Does not fit here but fits a line: on the next one.
    if (x_ + e.w > canvasWidth_ && e.w < canvasWidth_ && !line_.words.empty()) {
      rest_ = before;
      CloseLine();
      return true;
    }
    if (e.h < lineHeight_) placePictures_ = true;
    if (x_ == 0) {
      // A picture that opens a line stands at its left and the following
      // lines of the paragraph flow beside it, unless that leaves no room.
      openedWithPicture_ = true;
      indent_ = e.w + 5 < canvasWidth_ ? e.w + 5 : 0;
      e.h = lineHeight_;
      x_ = 5;
    }
    placement_ = tag.placement;
    word.isPicture = true;
    word.text = std::string(name);
    if (e.w >= canvasWidth_) e.h = lineHeight_;
    return Place(std::move(word), e, before);
  }
  if (word.text == "\t") {
    e = Measure(*v_.canvas, v_.style, " ");
    e.w *= 5;
  } else {
    e = Measure(*v_.canvas, v_.style, word.text);
  }
  return Place(std::move(word), e, before);
}

bool Layouter::Place(AScrollWord word, Extent e, std::string_view before) {
  lineHeight_ = std::max(lineHeight_, e.h);
  ++wordCount_;
  if (!Clipped() && Add(x_, e.w) > canvasWidth_) {
    // Wider than any line, or wider than the room every line of the
    // paragraph leaves: alone on a line, cut at the edge.
    const bool tooWide = word.isPicture ? e.w >= canvasWidth_ : e.w > canvasWidth_;
    if (tooWide || line_.words.empty()) {
      StandAlone(std::move(word), e);
      return true;
    }
    rest_ = before;
    --wordCount_;
    CloseLine();
    return true;
  }
  word.style = v_.style;
  word.shadowStyle = v_.shadowStyle;
  word.shadow = v_.shadowFlag;
  word.width = e.w;
  line_.words.push_back(std::move(word));
  x_ = Add(Add(x_, e.w), Blank(v_.style));
  return false;
}

void Layouter::StandAlone(AScrollWord word, Extent e) {
  if (!line_.words.empty()) {
    --wordCount_;
    CloseLine();
    OpenLine();
  }
  word.style = v_.style;
  word.shadowStyle = v_.shadowStyle;
  word.shadow = v_.shadowFlag;
  word.width = e.w;
  line_.words.push_back(std::move(word));
  StoreLine(e.w, std::max(lineHeight_, e.pictureHeight), Blank(saved_), "W");
}

void AScrollText::Layout(std::string text, TextAlign alignment, bool append, bool markup) {
  if (!append) ClearLines();
  if (text.empty() || text == " ") return;
  text += " \n";
  Layouter layout(*this, alignment, markup);
  const TextStyle saved = style;
  if (markup) text = SeparateTags(text);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    layout.Paragraph(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  style = saved;
}
