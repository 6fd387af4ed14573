/*
 * Loads the pictures that markup names by path, checking each path before any read. Picture looks
 * the path up as written; on a miss, Read resolves it with RealPathInside and looks it up again by
 * real path, so different spellings of one file share one read. While the pixel budget has room,
 * ReadPicture then reads the bytes under a size cap and decodes either a JPEG or the first frame
 * of a sprite file. Each outcome is cached with its reason, and every refusal returns the same red
 * square.
 */
#include "text/markuppicture.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/clipfile.h"
#include "engine/databudget.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// Relative, without "..", NUL or an empty name: refused before anything on
// disk is looked at.
bool RelativeInside(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The loop runs up to and including size(), so the last segment is tested too. For example,
  // "a/.." yields "a" and then "..", and is refused.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// The real path (every link resolved) when it stays inside the folder's
// real path; empty with a reason otherwise.
std::string RealPathInside(const std::string& folder, std::string_view path, std::string& why) {
  if (!RelativeInside(path)) {
    why = "the path leaves the data folder";
    return {};
  }
  std::error_code ec;
  // An empty folder means the current directory. canonical fails, setting ec, when the folder or
  // the file does not exist.
  const fs::path base = fs::canonical(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  fs::path real;
  if (!ec) real = fs::canonical(base / fs::path(path), ec);
  if (ec) {
    why = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory
              ? "no such file"
              : "cannot follow the path: " + ec.message();
    return {};
  }
  // The comparison works on whole path elements: base "/data" against "/database/x" differs at the
  // element "database". It also differs when real is shorter than base.
  if (std::mismatch(base.begin(), base.end(), real.begin(), real.end()).first != base.end()) {
    why = std::string("the path leads out of the data folder, to ") + plat::FileKindText(real.string());
    return {};
  }
  return real.string();
}

std::string TooMany(std::int64_t pixels) {
  return std::to_string(pixels) + " pixels, more than the pictures' budget leaves";
}

// The picture at a real path, holding at most maxPixels.
std::unique_ptr<OBitmap> ReadPicture(const std::string& real, bool jpeg, std::int64_t maxPixels, std::string& why) {
  std::string bytes;
  switch (plat::ReadRegularFile(real, kMaxMarkupPictureFile, bytes)) {
    case plat::FileRead::Ok:
      break;
    case plat::FileRead::Missing:
      why = "no such file";
      return nullptr;
    case plat::FileRead::NotRegular:
      why = std::string("it is ") + plat::FileKindText(real) + ", not a file";
      return nullptr;
    case plat::FileRead::TooLarge:
      why = "larger than " + std::to_string(kMaxMarkupPictureFile) + " bytes";
      return nullptr;
    case plat::FileRead::Unreadable:
      why = "cannot read it";
      return nullptr;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  auto picture = std::make_unique<OBitmap>();
  if (jpeg) {
    // The header tells the size before any pixels are made.
    int w = 0, h = 0;
    if (!jpeg::ReadSize(data, bytes.size(), w, h)) {
      why = "not a readable JPEG file";
      return nullptr;
    }
    // The product is taken in 64 bits so that large sides cannot overflow int. For example, 70000
    // by 70000 gives 4.9e9.
    if (std::int64_t{w} * h > maxPixels) {
      why = TooMany(std::int64_t{w} * h);
      return nullptr;
    }
    DataBudget& budget = FolderBudget();
    const std::int64_t held = SectionBytes(w, h);
    // The folder budget is checked before decoding but recorded only after a successful decode.
    if (!budget.Fits(real, held)) {
      why = budget.Refusal(real, held);
      return nullptr;
    }
    if (picture->LoadJpegMemory(data, bytes.size(), nullptr) && picture->HasPixels()) {
      budget.Record(real, held);
      return picture;
    }
    why = "not a readable JPEG file";
    return nullptr;
  }
  OClip clip(nullptr);
  std::string error;
  if (!LoadClipMemory(clip, data, bytes.size(), &error, &real)) {
    why = error.empty() ? "not a readable sprite file" : error;
    return nullptr;
  }
  // A clip with states uses its first state's frames; otherwise it uses its own.
  const OClip& first = clip.states.empty() ? clip : *clip.states[0];
  if (first.frames.empty() || !first.frames[0]->HasPixels()) {
    why = "the sprite file holds no picture";
    return nullptr;
  }
  picture->Share(first.frames[0].get());
  // Unlike a JPEG, a sprite is measured only after decoding, and by its whole shared section.
  if (HeldPixels(*picture) > maxPixels) {
    why = TooMany(HeldPixels(*picture));
    return nullptr;
  }
  return picture;
}

std::string Kind(bool jpeg) { return jpeg ? "jpeg:" : "clip:"; }

}  // namespace

std::int64_t HeldPixels(const OBitmap& picture) {
  const DibSection* section = picture.Section();
  return section ? std::int64_t{section->width} * section->height : 0;
}

OBitmap* MarkupPictureFiles::Picture(const std::string& folder, std::string_view path, bool jpeg,
                                     std::vector<std::unique_ptr<OBitmap>>& owned, std::string& why) {
  // Spelt as before: neither the path nor the file is looked at again.
  const std::string key = Kind(jpeg) + folder + '\0' + std::string(path);
  // Kind, folder, NUL and path make the key, so folder "ab" with path "c" never matches folder "a"
  // with path "bc".
  auto it = byPath_.find(key);
  // Read runs once per key, and refusals are cached as well, so a refused path is never looked at
  // again.
  if (it == byPath_.end()) it = byPath_.emplace(key, Read(folder, path, jpeg, owned)).first;
  if (it->second.picture) return it->second.picture;
  why = it->second.why;
  // The square is made once and reused until Clear, which drops only the pointer.
  if (!redSquare_) {
    auto red = std::make_unique<OBitmap>();
    red->Create(10, 10, 0xFF0000);
    redSquare_ = red.get();
    owned.push_back(std::move(red));
  }
  return redSquare_;
}

MarkupPictureFiles::Entry MarkupPictureFiles::Read(const std::string& folder, std::string_view path, bool jpeg,
                                                   std::vector<std::unique_ptr<OBitmap>>& owned) {
  Entry entry;
  const std::string real = RealPathInside(folder, path, entry.why);
  if (real.empty()) return entry;
  // The folder is left out of this key, so two folders that reach the same file share one read.
  const std::string key = Kind(jpeg) + real;
  if (auto it = byRealPath_.find(key); it != byRealPath_.end()) return it->second;
  // What is left of the budget caps the next picture. With 100 pixels left, a 20 by 10 JPEG is
  // refused.
  if (const std::int64_t room = kMaxMarkupPixels - pixels_; room <= 0) {
    entry.why = "the pictures' budget of " + std::to_string(kMaxMarkupPixels) + " pixels is spent";
  } else {
    // Counts every attempt, including those that fail.
    ++reads_;
    if (std::unique_ptr<OBitmap> picture = ReadPicture(real, jpeg, room, entry.why)) {
      pixels_ += HeldPixels(*picture);
      entry.picture = picture.get();
      owned.push_back(std::move(picture));
    }
  }
  // Failures are stored under the real path as well.
  byRealPath_.emplace(key, entry);
  return entry;
}

void MarkupPictureFiles::Clear() {
  byPath_.clear();
  byRealPath_.clear();
  pixels_ = 0;
  reads_ = 0;
  redSquare_ = nullptr;
}
