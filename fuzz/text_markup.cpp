// Feeds arbitrary markup to the text view's layout and renderer, in a view
// whose size, alignment and mode come from the first bytes. Every layout
// must end (the target sets a per-input time limit unless one is given),
// with no more lines than the text has words and tags, and drawing must
// stay inside the canvas.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/textstyle.h"
#include "text/ascrolltext.h"

namespace {

// Blank-separated pieces after the pre-pass: a bound on the lines.
std::size_t Pieces(const std::string& text) {
  std::size_t n = 1;
  for (char c : text) n += c == ' ' || c == '\n';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-timeout=", 9) == 0) return 0;
  // A layout that stops making progress shows as a timeout.
  static char limit[] = "-timeout=5";
  static char** args = nullptr;
  args = static_cast<char**>(std::malloc(sizeof(char*) * (*argc + 2)));
  for (int i = 0; i < *argc; ++i) args[i] = (*argv)[i];
  args[*argc] = limit;
  args[*argc + 1] = nullptr;
  ++*argc;
  *argv = args;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  InitTextStyle();
  const int width = data[0] % 160;  // 0: a canvas without pixels
  const int height = data[1] % 80 + 1;
  const auto align = static_cast<TextAlign>(data[2] % 6);
  const bool plain = (data[3] & 1) != 0;
  const bool pixel = (data[3] & 2) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  TextStyle style;
  style.points = 6 + data[3] % 20;
  AScrollText view(&style, 0, 0, width, height, "", AlignLeft, (data[3] & 4) != 0, 0x808080);
  // Picture paths lead nowhere; two pictures are there to be shown.
  view.pictureFolder = "/nonexistent-fuzz-folder";
  OBitmap narrow(7, 30), wide(width + 1, 5);
  view.AddPicture("n", &narrow);
  view.AddPicture("w", &wide);
  if (plain)
    view.AddPlainText(text, align, false);
  else
    view.AddText(text, align, data[3] & 8);

  if (view.lines.size() > Pieces(SeparateTags(std::string(text))) + 2) std::abort();
  const int total = view.TotalHeight();
  if (total < 0) std::abort();
  const int fitting = view.CountFittingLines(0);
  if (fitting < 0 || (!view.lines.empty() && fitting >= static_cast<int>(view.lines.size()))) std::abort();
  view.Render(0, false);
  view.Render(pixel ? total / 2 : static_cast<int>(view.lines.size()) / 2, pixel);
  view.Render(-7, pixel);
  return 0;
}
