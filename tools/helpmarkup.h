// The help text's markup, read the way the help view lays it out: which tags
// it holds, which pictures it loads and where it shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A picture loaded by "<add_clip_NAME_PATH>" or "<add_jpeg_NAME_PATH>".
struct HelpPicture {
  std::string name;
  std::string path;  // relative to the game folder
  bool jpeg = false;
};

struct HelpScan {
  std::vector<std::string> problems;   // one line each; empty for a good text
  std::vector<HelpPicture> pictures;   // in the order they are registered
  std::vector<std::string> shown;      // names of the inline pictures, in text order
  int breaks = 0;                      // "<br>" tags
};

// Checks a help text: LF line ends, printable ASCII, every tag one the view
// knows (anything else would show as text), every picture registered once,
// before it is shown, under a name without '_'.
HelpScan ScanHelpText(std::string_view text);

}  // namespace tools
