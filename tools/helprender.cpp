// help-render: a markup file laid out as the help dialog's file view lays
// out the help text, drawn whole into one picture for review and tests.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/oclip.h"
#include "engine/textstyle.h"
#include "game/datafolder.h"
#include "platform/files.h"
#include "text/ascrolltext.h"
#include "text/afileview.h"
#include "text/helpview.h"
#include "tools/commands.h"
#include "tools/pngwrite.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "help-render FILE OUT.png [--width N] [--data DIR]";
constexpr int kFallbackTrackWidth = 30;
constexpr int kMaxWidth = 4096;
constexpr int kMaxPictureHeight = 32000;  // a longer text is drawn as far as this

// The view's width beside the data set's scroll track.
int DefaultWidth(const std::string& dataDir) {
  const fs::path path =
      fs::path(dataDir.empty() ? "." : dataDir) / datafolder::kSharedButtons.Path(helpview::kTrackButton);
  OClip track;
  if (track.LoadFile(path.c_str()) && track.width > 0) return helpview::ViewWidth(helpview::TrackWidth(track.width));
  std::fprintf(stderr, "datatool: cannot read %s; taking a %d-pixel track\n", path.c_str(), kFallbackTrackWidth);
  return helpview::ViewWidth(helpview::TrackWidth(kFallbackTrackWidth));
}

// The text view of the help dialog, height rows high, with the text laid out.
std::unique_ptr<AScrollText> LaidOut(const std::string& text, int width, int height, const std::string& dataDir) {
  const TextStyle style = helpview::Style();
  auto view = std::make_unique<AScrollText>(&style, 0, 0, width, height, "", AlignLeft, false, 0);
  view->pictureFolder = dataDir;
  view->shadowFlag = true;
  view->SetStyle(style, helpview::kShadowColour);
  view->AddText(text, AlignJustify, false);
  return view;
}

bool ParseWidth(const char* s, int& width) {
  const char* end = s + std::char_traits<char>::length(s);
  auto [p, ec] = std::from_chars(s, end, width);
  return ec == std::errc() && p == end && width >= 1 && width <= kMaxWidth;
}

}  // namespace

int tools::HelpRender(int argc, char** argv) {
  std::string in, out, dataDir;
  int width = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--width" && i + 1 < argc) {
      if (!ParseWidth(argv[++i], width)) return Usage(kUsage);
    } else if (arg == "--data" && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(kUsage);
    } else if (in.empty()) {
      in = arg;
    } else if (out.empty()) {
      out = arg;
    } else {
      return Usage(kUsage);
    }
  }
  if (in.empty() || out.empty()) return Usage(kUsage);

  std::string text;
  const plat::FileRead read = plat::ReadRegularFile(in, kMaxShownFile, text);
  if (read == plat::FileRead::TooLarge) {
    std::fprintf(stderr, "datatool: %s is larger than the %zu bytes the help view shows\n", in.c_str(),
                 kMaxShownFile);
    return 2;
  }
  if (read != plat::FileRead::Ok) {
    std::fprintf(stderr, "datatool: cannot read %s\n", in.c_str());
    return 2;
  }
  // As the view reads the help file: line breaks come from the markup alone.
  std::replace(text.begin(), text.end(), '\n', ' ');
  if (width == 0) width = DefaultWidth(dataDir);

  InitTextStyle();
  const int total = LaidOut(text, width, 1, dataDir)->TotalHeight();
  const int height = std::clamp(total, 1, kMaxPictureHeight);
  std::unique_ptr<AScrollText> view = LaidOut(text, width, height, dataDir);
  view->Render(0, false);
  for (const std::string& p : view->pictureProblems) std::printf("problem %s\n", p.c_str());
  std::printf("lines %zu\nheight %d\n", view->lines.size(), total);
  if (total > height) std::fprintf(stderr, "datatool: only the first %d rows are drawn\n", height);
  if (!tools::WritePng(*view->canvas, out)) {
    std::fprintf(stderr, "datatool: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
