// A text box filled from a plain or enciphered file and scrolled by pixel.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/atextbox.h"

class AFileView : public ATextBox {
 public:
  // A non-empty key reads an enciphered file, an empty one a plain text
  // file; either is laid out justified and scrolled by pixel.
  AFileView(OEngine* owner, int x, int y, int depth, int width, const OClip* upArrowClip,
            const OClip* downArrowClip, const OClip* thumbClip, const OClip* trackClip, const OClip* frameClip,
            const std::string& fileName, std::string_view fileKey, const TextStyle& style, TextAlign alignment,
            bool shadowFlag, int shadowColour, int marginTop, int marginLeft, int marginBottom, int marginRight);
  ~AFileView() override;

  // Markup whose line feeds count as blanks; "Invalid file" when the file
  // is missing, too large or fails its check. The view's pictures go.
  void LoadCipheredText(const std::string& name, std::string_view key);
  // Words of a plain file, where "<br>" and a backslash-n word break the
  // line; "Invalid file name" when it cannot be opened. Pictures stay.
  void LoadPlainText(const std::string& name);

  std::string fileName;
  std::string fileKey;
};

// Files larger than this are not shown (a plain file shows its start).
inline constexpr std::size_t kMaxShownFile = 1u << 20;
