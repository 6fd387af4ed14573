// Feeds arbitrary markup to the text view's layout and renderer, in a view
// whose size, alignment and mode come from the first bytes. Every layout
// must end (the target sets a per-input time limit unless one is given),
// with no more lines than the text has words and tags, and drawing must
// stay inside the canvas. Picture tags read from a folder made at start-up
// (see PictureFolder): the pictures stay within their pixel budget, each
// file gives at most one picture, and no tag reports more than one problem.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/textstyle.h"
#include "text/ascrolltext.h"
#include "tools/clpwriter.h"
#include "tools/jpegenc.h"

namespace {

namespace fs = std::filesystem;

// Blank-separated pieces after the pre-pass: a bound on the lines.
std::size_t Pieces(const std::string& text) {
  std::size_t n = 1;
  for (char c : text) n += c == ' ' || c == '\n';
  return n;
}

constexpr int kBigPictures = 20;  // 1024 x 1000 pixels each: more than the budget holds
constexpr int kPictureFiles = kBigPictures + 3;

void WriteClip(const fs::path& path, int sectionWidth, int sectionHeight) {
  tools::ClpFile clip;
  clip.images.push_back(tools::ClpImage::Solid(3, 2, 0x00FF00));
  clip.shared = sectionWidth != 0;
  clip.sharedWidth = sectionWidth;
  clip.sharedHeight = sectionHeight;
  std::string error;
  if (!tools::WriteClp(clip, path, error)) std::abort();
}

void WriteJpeg(const fs::path& path, int side) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(side) * side * 3, 0x60), out;
  if (!tools::EncodeJpeg(rgb.data(), rgb.size(), side, side, tools::JpegColour::Rgb, 50, out)) std::abort();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

// "a.clp" and "j.jpg" small, "b.jpg" 512 x 512, "s0.clp" to "s19.clp" in
// large shared sections, then what must be refused: a named pipe, links to
// a device, out of the folder, back into it and to themselves.
const std::string& PictureFolder() {
  static const std::string folder = [] {
    std::string dir = (fs::temp_directory_path() / "vmq-fuzz-markup.XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    WriteClip(dir + "/a.clp", 0, 0);
    WriteJpeg(dir + "/j.jpg", 4);
    WriteJpeg(dir + "/b.jpg", 512);
    for (int i = 0; i < kBigPictures; ++i) WriteClip(dir + "/s" + std::to_string(i) + ".clp", 1024, 1000);
    if (mkfifo((dir + "/pipe").c_str(), 0600) != 0) std::abort();
    fs::create_symlink("/dev/zero", dir + "/dev");
    fs::create_symlink("/", dir + "/out");
    fs::create_symlink("..", dir + "/up");
    fs::create_symlink(".", dir + "/self");
    fs::create_symlink("loop", dir + "/loop");
    return dir;
  }();
  return folder;
}

// Made before the first input, removed at exit (before the name goes).
void MakePictureFolder() {
  PictureFolder();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(PictureFolder(), ec);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-timeout=", 9) == 0) {
      MakePictureFolder();
      return 0;
    }
  // A layout that stops making progress shows as a timeout.
  static char limit[] = "-timeout=5";
  static char** args = nullptr;
  args = static_cast<char**>(std::malloc(sizeof(char*) * (*argc + 2)));
  for (int i = 0; i < *argc; ++i) args[i] = (*argv)[i];
  args[*argc] = limit;
  args[*argc + 1] = nullptr;
  ++*argc;
  *argv = args;
  MakePictureFolder();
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
  view.pictureFolder = PictureFolder();
  // Two pictures are there to be shown without a file.
  OBitmap narrow(7, 30), wide(width + 1, 5);
  view.AddPicture("n", &narrow);
  view.AddPicture("w", &wide);
  if (plain)
    view.AddPlainText(text, align, false);
  else
    view.AddText(text, align, data[3] & 8);

  if (view.lines.size() > Pieces(SeparateTags(std::string(text))) + 2) std::abort();
  std::int64_t held = 0;
  for (const auto& picture : view.ownedPictures) held += HeldPixels(*picture);
  if (held > kMaxMarkupPixels + 100) std::abort();  // the red square besides
  // A file gives one picture (as a JPEG or as a sprite file), refusals the red square.
  if (view.ownedPictures.size() > 2 * kPictureFiles + 1) std::abort();
  const std::size_t tags = static_cast<std::size_t>(std::count(text.begin(), text.end(), '<'));
  if (view.pictureProblems.size() > tags) std::abort();
  const int total = view.TotalHeight();
  if (total < 0) std::abort();
  const int fitting = view.CountFittingLines(0);
  if (fitting < 0 || (!view.lines.empty() && fitting >= static_cast<int>(view.lines.size()))) std::abort();
  view.Render(0, false);
  view.Render(pixel ? total / 2 : static_cast<int>(view.lines.size()) / 2, pixel);
  view.Render(-7, pixel);
  return 0;
}
