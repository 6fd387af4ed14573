// Pictures that markup loads by path ("<add_jpeg_NAME_PATH>",
// "<add_clip_NAME_PATH>"). The markup comes from files, so a path is only
// followed when its real path (links resolved) stays inside the data folder
// and names a regular file of a bounded size, and the pictures one view's
// markup loads share a pixel budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/jpeg.h"

class OBitmap;

// Picture files named by markup are read only up to this size.
inline constexpr std::size_t kMaxMarkupPictureFile = 16u << 20;
// Pixels that the pictures of one view's markup hold together: as many as
// the largest single picture the readers take.
inline constexpr std::int64_t kMaxMarkupPixels = std::int64_t{jpeg::kMaxSide} * jpeg::kMaxSide;

// The pixels a picture keeps alive: its whole section, which a sprite
// file's frame may share with the file's other pictures.
std::int64_t HeldPixels(const OBitmap& picture);

// What one view's markup has loaded: each file is read once (however many
// names and spellings of its path the markup uses), and once the pictures
// hold kMaxMarkupPixels no further file is read.
class MarkupPictureFiles {
 public:
  // The picture for a tag's path; a picture read now is appended to owned.
  // A refused path gives the red square (one per view, appended to owned
  // when first made) with why set; the same path refused again repeats why.
  OBitmap* Picture(const std::string& folder, std::string_view path, bool jpeg,
                   std::vector<std::unique_ptr<OBitmap>>& owned, std::string& why);
  // Forgets every file; the pictures in owned must go with it.
  void Clear();
  // Held by the pictures read so far, the red square not counted.
  std::int64_t Pixels() const { return pixels_; }
  // Files read so far (opened and decoded, whatever came of it).
  int Reads() const { return reads_; }

 private:
  struct Entry {
    OBitmap* picture = nullptr;  // null: refused
    std::string why;
  };
  Entry Read(const std::string& folder, std::string_view path, bool jpeg,
                    std::vector<std::unique_ptr<OBitmap>>& owned);

  std::map<std::string, Entry> byPath_;      // kind, folder and path as written
  std::map<std::string, Entry> byRealPath_;  // kind and real path
  std::int64_t pixels_ = 0;
  int reads_ = 0;
  OBitmap* redSquare_ = nullptr;
};
