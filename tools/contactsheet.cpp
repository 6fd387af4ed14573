/*
 * Renders every sprite file under a folder onto paged PNG contact sheets with cairo.
 * DrawContactSheets collects .clp files recursively, sorts them with NaturalLess, and flattens
 * each through LoadReviewFrames into top-down ReviewFrames. Each frame becomes a cell of two label
 * lines above its scaled picture. Sheets packs the cells left to right in rows and starts a new
 * page when one is full; on Close it crops the page to its used height and writes it. The context
 * that Cr returns belongs to the page opened by the latest Place.
 */
#include "tools/contactsheet.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/oclip.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSheetWidth = 1640;
constexpr int kSheetHeight = 1240;
constexpr int kLabel = 14;      // label line height
constexpr int kPad = 8;

// Destroys the held surface at scope end, so each frame's temporary surface is released after
// painting.
struct Surface {
  cairo_surface_t* s = nullptr;
  ~Surface() { if (s) cairo_surface_destroy(s); }
};

// The frame's pixels, keyed ones as a grey checkerboard.
cairo_surface_t* FrameSurface(const ReviewFrame& img, std::int32_t key) {
  // RGB24 keeps each pixel in a 32-bit word with red in bits 16-23, so each BGR triplet is
  // reassembled as 0x00RRGGBB; the flush before and the mark_dirty after the direct writes keep
  // cairo in step.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.width, img.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Only keys 0 to 0xFFFFFF match; with -2 or any other value every pixel is drawn.
  const bool keyed = key >= 0 && key <= 0xFFFFFF;
  for (int y = 0; y < img.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = &img.bgr[(static_cast<std::size_t>(y) * img.width + x) * 3];
      std::uint32_t c = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
      // Keyed pixels alternate two greys in 4x4 tiles: (0,0) to (3,3) get 0xB0B0B0, (4,0) gets
      // 0x808080.
      if (keyed && c == static_cast<std::uint32_t>(key)) c = ((x / 4 + y / 4) % 2) ? 0x808080 : 0xB0B0B0;
      row[x] = c;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Owns the current page; written is the caller's list and receives each page's file name in order.
class Sheets {
 public:
  Sheets(const std::string& out, std::vector<std::string>& written) : out_(out), written_(written) {}
  ~Sheets() { Close(); }

  // Places a cell of w x h pixels (label included) and returns its corner.
  void Place(int w, int h, int& x, int& y) {
    // Pages open lazily, so a run with no frames writes no page.
    if (!cr_) Open();
    // The usable area ends kPad short of each edge.
    if (cx_ + w > kSheetWidth - kPad) NewRow();
    // At a row start, a cell that overflows the bottom goes to a new page unless it would already
    // be at the top. For example, at y 1000 a 300-high cell needs 1300 > 1232, so a new page
    // starts and the cell lands at (8, 8).
    if (cy_ + h > kSheetHeight - kPad && cx_ == kPad && cy_ > kPad) {
      Close();
      Open();
    } else if (cy_ + h > kSheetHeight - kPad && cx_ > kPad) {
      NewRow();
      if (cy_ + h > kSheetHeight - kPad) {
        Close();
        Open();
      }
    }
    x = cx_;
    y = cy_;
    cx_ += w + kPad;
    rowH_ = std::max(rowH_, h);
  }
  // Does nothing at a row start, so an empty row never adds its padding.
  void NewRow() {
    if (cx_ == kPad) return;
    cx_ = kPad;
    cy_ += rowH_ + kPad;
    rowH_ = 0;
  }
  cairo_t* Cr() { return cr_; }
  bool ok = true;

  // Returns at once when no page is open, so the destructor's call after an explicit Close does
  // nothing.
  void Close() {
    if (!cr_) return;
    std::string name = out_;
    // The first page takes the given name and later ones are numbered from 2: sheet.png,
    // sheet-2.png, sheet-3.png.
    if (!written_.empty()) {
      fs::path p(out_);
      name = (p.parent_path() / (p.stem().string() + "-" + std::to_string(written_.size() + 1) +
                                 p.extension().string())).string();
    }
    // The sheet is cut below its last row.
    const int used = std::min(kSheetHeight, cy_ + rowH_ + kPad);
    cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, used);
    cairo_t* c = cairo_create(cut);
    cairo_set_source_surface(c, surface_, 0, 0);
    cairo_paint(c);
    cairo_destroy(c);
    // A failed write only clears ok; the name is still recorded and the page is still freed.
    if (cairo_surface_write_to_png(cut, name.c_str()) != CAIRO_STATUS_SUCCESS) ok = false;
    cairo_surface_destroy(cut);
    written_.push_back(name);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
  }

 private:
  void Open() {
    // Each page starts dark blue-grey with an 11-point font, and the cursor returns to the
    // top-left padding.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, kSheetHeight);
    cr_ = cairo_create(surface_);
    cairo_set_source_rgb(cr_, 0.16, 0.16, 0.2);
    cairo_paint(cr_);
    cairo_select_font_face(cr_, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, 11);
    cx_ = cy_ = kPad;
    rowH_ = 0;
  }
  std::string out_;
  std::vector<std::string>& written_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int cx_ = kPad, cy_ = kPad, rowH_ = 0;
};

void Label(cairo_t* cr, int x, int y, const std::string& text, bool bright) {
  // Pale yellow for the file name, grey for the frame details; the baseline sits 3 pixels above
  // the bottom of the label line.
  cairo_set_source_rgb(cr, bright ? 1.0 : 0.75, bright ? 1.0 : 0.85, bright ? 0.6 : 0.75);
  cairo_move_to(cr, x, y + kLabel - 3);
  cairo_show_text(cr, text.c_str());
}

// "bg2" before "bg10": runs of digits compare by value.
bool NaturalLess(const fs::path& pa, const fs::path& pb) {
  // Compares whole path strings. Digit runs on both sides compare by value: leading zeros are
  // stripped down to one digit, a shorter run is smaller, and equal lengths compare as text. So
  // bg2 < bg10, and bg007 ties with bg7 and comparison continues.
  const std::string a = pa.string(), b = pb.string();
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      std::string x = a.substr(i, ie - i), y = b.substr(j, je - j);
      x.erase(0, std::min(x.find_first_not_of('0'), x.size() - 1));
      y.erase(0, std::min(y.find_first_not_of('0'), y.size() - 1));
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = ie;
      j = je;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // Once one side runs out, the side with less left is smaller; equal remainders give false.
  return a.size() - i < b.size() - j;
}

}  // namespace

bool LoadReviewFrames(const std::string& path, std::vector<ReviewFrame>& frames, std::string& error) {
  frames.clear();
  OClip clip;
  if (!clip.LoadFile(path.c_str())) {
    error = path + ": the game's sprite reader refuses it";
    return false;
  }
  // Copies one clip's frames under the given state number, with offset, size, key, action and
  // arguments.
  auto add = [&](int state, const OClip& owner) {
    for (std::size_t i = 0; i < owner.frames.size(); ++i) {
      const OBitmap& pic = *owner.frames[i];
      ReviewFrame f;
      f.state = state;
      f.frame = static_cast<int>(i);
      f.x = pic.offsetX;
      f.y = pic.offsetY;
      f.width = pic.Width();
      f.height = pic.Height();
      // A negative colourKey means no key and is stored as -2.
      f.key = pic.colourKey >= 0 ? pic.colourKey : -2;
      f.action = pic.action;
      f.a = pic.argA;
      f.b = pic.argB;
      // Picture rows are stored bottom-up.
      const std::uint8_t* bottom = pic.Pixels();
      // Rows are copied in reverse order, width*3 bytes each; Stride may be larger, so any row
      // padding is skipped.
      if (bottom) {
        f.bgr.resize(static_cast<std::size_t>(f.width) * f.height * 3);
        for (int y = 0; y < f.height; ++y)
          std::memcpy(&f.bgr[static_cast<std::size_t>(y) * f.width * 3],
                      bottom + static_cast<std::ptrdiff_t>(f.height - 1 - y) * pic.Stride(),
                      static_cast<std::size_t>(f.width) * 3);
      }
      frames.push_back(std::move(f));
    }
  };
  // A clip without states contributes its own frames as state 0; a clip with states contributes
  // only each state's frames.
  if (clip.states.empty()) add(0, clip);
  for (std::size_t s = 0; s < clip.states.size(); ++s) add(static_cast<int>(s), *clip.states[s]);
  return true;
}

bool DrawContactSheets(const std::string& dir, const std::string& outPng, bool fullSize,
                       std::vector<std::string>& written, std::string& error) {
  // Frames larger than this are scaled down.
  const int kCellMax = fullSize ? 800 : 300;
  std::vector<fs::path> files;
  std::error_code ec;
  // Iteration stops at the first filesystem error, which fails the run just as finding no files
  // does.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".clp") files.push_back(it->path());
  if (ec || files.empty()) {
    error = "no sprite files below " + dir;
    return false;
  }
  std::sort(files.begin(), files.end(), NaturalLess);
  Sheets sheets(outPng, written);
  for (const fs::path& file : files) {
    std::vector<ReviewFrame> frames;
    // A file the reader refuses ends the run, but the Sheets destructor still writes the page in
    // progress.
    if (!LoadReviewFrames(file.string(), frames, error)) return false;
    const std::string name = fs::relative(file, dir).replace_extension("").string();
    for (const ReviewFrame& img : frames) {
      double scale = 1.0;
      // Large frames shrink to fit kCellMax and keep their aspect: 600x400 at 300 gives scale 0.5
      // and 300x200.
      if (img.width > kCellMax || img.height > kCellMax)
        scale = std::min(double(kCellMax) / img.width, double(kCellMax) / img.height);
      else if (!fullSize && img.width <= 24 && img.height <= 24)
        scale = 2.0;
      char info[96];
      std::snprintf(info, sizeof info, "s%d f%d %dx%d a%d(%d,%d)", img.state, img.frame, img.width,
                    img.height, img.action, img.a, img.b);
      // Cells are at least 120 wide so the labels have room.
      const int w = std::max({static_cast<int>(img.width * scale), 120});
      const int h = static_cast<int>(img.height * scale) + 2 * kLabel;
      int x = 0, y = 0;
      sheets.Place(w, h, x, y);
      cairo_t* cr = sheets.Cr();
      Label(cr, x, y, name, true);
      Label(cr, x, y + kLabel, info, false);
      Surface pic{FrameSurface(img, img.key)};
      // save and restore keep this cell's translate and scale from carrying into the next cell.
      cairo_save(cr);
      cairo_translate(cr, x, y + 2 * kLabel);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, pic.s, 0, 0);
      // Nearest-neighbour keeps pixels sharp at 1:1 and when enlarged; the smoothing filter is
      // used only when shrinking.
      cairo_pattern_set_filter(cairo_get_source(cr), scale >= 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  }
  // Writes the last page; ok is false if any page failed to write.
  sheets.Close();
  if (!sheets.ok) error = "cannot write " + outPng;
  return sheets.ok;
}
