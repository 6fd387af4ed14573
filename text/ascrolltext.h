// The text view: a clip whose one frame is a canvas that marked-up text is
// laid out for (lines of styled words and inline pictures, wrapped to the
// canvas width) and drawn into. The markup: blank-separated words and
// case-insensitive tags such as "<br>", "<b>", "<font_size_20>",
// "<center>", "<add_clip_NAME_PATH>" and "<pic_up_NAME>".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/oclip.h"
#include "text/ascrollstring.h"
#include "text/markuppicture.h"

// Markup font sizes are kept to this range of points.
inline constexpr int kMinMarkupPoints = 1;
inline constexpr int kMaxMarkupPoints = 144;

class AScrollText : public OClip {
 public:
  // Null style: the default view style. A non-empty text is laid out and
  // drawn at once.
  AScrollText(const TextStyle* style, int x, int y, int width, int height, std::string_view text,
              TextAlign alignment, bool shadowFlag, int shadowColour);
  ~AScrollText() override;

  // Lays out marked-up text; append false deletes the lines first. Draws
  // nothing.
  void AddText(std::string_view text, TextAlign alignment, bool append);
  // The same for text that must show as it stands (names typed by players,
  // text read from files): no tag, picture or "<br>" is acted on.
  void AddPlainText(std::string_view text, TextAlign alignment, bool append);
  // A name already registered keeps its first picture, and a null picture
  // is refused. The map does not own it.
  void AddPicture(const std::string& name, OBitmap* picture);
  void ClearLines();
  void ClearPictures();
  void FillBackground();
  void Clear();  // background, pictures, lines
  void SetStyle(const TextStyle& style, int shadowColour);

  // Fills the canvas and draws the lines from line `offset`, or with
  // pixelMode from `offset` pixels below the top of the text (text/render.cpp).
  void Render(int offset, bool pixelMode);
  // How many lines after `start` still fit the canvas (line gaps not counted).
  int CountFittingLines(int start) const;
  // Every line's height plus the line gap.
  int TotalHeight() const;

  OBitmap* canvas = nullptr;  // the clip's only frame
  TextStyle style;
  TextStyle shadowStyle;
  std::map<std::string, OBitmap*> pictures;  // what inline picture tags can show
  std::vector<std::unique_ptr<OBitmap>> ownedPictures;  // loaded by the markup
  std::vector<AScrollString> lines;
  bool shadowFlag = false;
  int shadowOffsetX = 1, shadowOffsetY = 1;
  int lineGap = 2;

  // Folder the markup's picture paths are relative to; empty for the current
  // directory, where the game's data lives.
  std::string pictureFolder;
  // One line for every picture the markup could not load or show (the red
  // square or "NO_SUCH_PICTURE" stands in for it); kept until ClearPictures.
  std::vector<std::string> pictureProblems;
  // The files behind ownedPictures, so that each is read once; kept until
  // ClearPictures.
  MarkupPictureFiles pictureFiles;

 private:
  void Layout(std::string text, TextAlign alignment, bool append, bool markup);  // text/layout.cpp
};

// A copy with ASCII letters lower-cased; other bytes stay as they are.
std::string LowerCase(std::string_view text);
// The markup pre-pass: every tag a blank-separated word followed by a blank,
// "<br>" a paragraph end, "<tab>" and TAB a tab word.
std::string SeparateTags(std::string_view text);

struct TextSize {
  int w = 0, h = 0;
};
// Text measured on a canvas in a style, which it leaves in g_TextStyle for
// the drawing that follows; a failed measurement counts as 0 x 0.
TextSize MeasureIn(OBitmap& canvas, const TextStyle& style, const std::string& text);
