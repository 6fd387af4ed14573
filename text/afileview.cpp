#include "text/afileview.h"

#include <algorithm>
#include <cstdio>

#include "engine/crypt.h"
#include "platform/files.h"

AFileView::AFileView(OEngine* owner_, int x_, int y_, int depth_, int width_, const OClip* upArrowClip,
                     const OClip* downArrowClip, const OClip* thumbClip, const OClip* trackClip,
                     const OClip* frameClip, const std::string& name, std::string_view key, const TextStyle& style,
                     TextAlign alignment, bool shadowFlag, int shadowColour, int marginTop_, int marginLeft_,
                     int marginBottom_, int marginRight_)
    : ATextBox(owner_, x_, y_, depth_, width_, upArrowClip, downArrowClip, thumbClip, trackClip, frameClip, "",
               style, alignment, shadowFlag, shadowColour, marginTop_, marginLeft_, marginBottom_, marginRight_,
               false),
      fileName(name),
      fileKey(key) {
  if (!fileKey.empty())
    LoadCipheredText(fileName, fileKey);
  else
    LoadPlainText(fileName);
  pixelScroll = true;
}

AFileView::~AFileView() = default;

void AFileView::LoadCipheredText(const std::string& name, std::string_view key) {
  fileName = name;
  fileKey = key;
  std::string text;
  if (LoadCryptFileStatus(fileName, text, fileKey, kMaxShownFile) != CryptOk) text = "Invalid file";
  // Line breaks in such a file come from its markup alone.
  std::replace(text.begin(), text.end(), '\n', ' ');
  view->Clear();
  SetText(text, AlignJustify, TextStyle(view->style), view->shadowFlag, view->shadowStyle.textColour);
}

namespace {

// At most kMaxShownFile bytes; false when the file does not open or read.
// Only a regular file is opened: a pipe would hold the open up.
bool ReadStart(const std::string& name, std::string& bytes) {
  std::FILE* file = plat::IsRegularFile(name) ? std::fopen(name.c_str(), "rb") : nullptr;
  if (!file) return false;
  bytes.assign(kMaxShownFile, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  const bool failed = std::ferror(file) != 0;  // a folder, for one
  std::fclose(file);
  return !failed;
}

}  // namespace

void AFileView::LoadPlainText(const std::string& name) {
  std::string text, bytes;
  if (!ReadStart(name, bytes)) {
    text = "Invalid file name";
  } else {
    // Word by word: the file's own line ends and runs of blanks go.
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t i = 0;
    while (i < bytes.size()) {
      while (i < bytes.size() && space(bytes[i])) ++i;
      const std::size_t start = i;
      while (i < bytes.size() && !space(bytes[i])) ++i;
      if (start == i) break;
      const std::string_view word(bytes.data() + start, i - start);
      text += word == "\\n" || word == "<br>" ? std::string_view(" \n") : word;
      text += ' ';
    }
    fileName = name;
    fileKey.clear();
  }
  SetText(text, AlignJustify, TextStyle(view->style), view->shadowFlag, view->shadowStyle.textColour);
}
