// The sprite file (".clp") format: a 28-byte header, the images (raw 24-bit
// or enciphered JPEG, optionally with an alpha block), then the sequences of
// 28-byte frame records. All numbers are 32-bit little-endian.
//
// clp::Reader walks a file field by field and checks every field against the
// data that is really there before anyone allocates for it, so the clip
// loader and the data tool refuse the same files with the same reasons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/jpeg.h"

class DataBudget;

namespace clp {

inline constexpr char kSignature[12] = {'q', 'u', 'o', 'r', 'b', 'a', 'n', 't', ' ', 'c', 'l', 'p'};
inline constexpr int kHeaderSize = 28;
inline constexpr int kFrameRecordSize = 28;
inline constexpr int kMaxImages = 1000;
// Sequences become states, each a clip of its own: bounded like images.
inline constexpr int kMaxSequences = 1000;
// Limits on what outside data may make us allocate: per image side (raw and
// JPEG alike), the area of the shared pixel section, and the pixels of all
// of a file's pictures together.
inline constexpr int kMaxSide = jpeg::kMaxSide;
inline constexpr std::int64_t kMaxSharedArea = std::int64_t{kMaxSide} * kMaxSide;
inline constexpr std::int64_t kMaxFilePixels = kMaxSharedArea;
// Largest sprite file read: every pixel of the budget stored raw with its
// alpha, and room for the records.
inline constexpr std::size_t kMaxFileSize = 4 * static_cast<std::size_t>(kMaxFilePixels) + (8u << 20);

// Image kinds: 10 and 26 are enciphered JPEG, 4, 5, 6 and 26 carry an alpha
// block; every other kind is a raw picture without alpha.
inline constexpr int kKindRaw = 0;
inline constexpr int kKindRawAlpha = 4;
inline constexpr int kKindJpeg = 10;
inline constexpr int kKindJpegAlpha = 26;
constexpr bool IsJpegKind(int kind) { return kind == 10 || kind == 26; }
constexpr bool HasAlpha(int kind) { return kind == 4 || kind == 5 || kind == 6 || kind == 26; }

// Colour keys above 0xFFFFFF, like -1, take the picture's top-left pixel.
constexpr int FrameKey(int stored) { return stored > 0xFFFFFF ? -1 : stored; }

struct Header {
  std::int32_t imageCount = 0;
  std::int32_t sequenceCount = 0;
  std::uint32_t sharedSize = 0;  // width << 16 | height; 0 for none
  std::int32_t unused = 0;
  int SharedWidth() const { return static_cast<int>(sharedSize >> 16); }
  int SharedHeight() const { return static_cast<int>(sharedSize & 0xFFFF); }
};

struct ImageHead {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t kind = 0;
  std::int32_t plainLength = 0;   // JPEG kinds: the JPEG file's size
  std::int32_t storedLength = 0;  // JPEG kinds: the enciphered bytes that follow
  // The picture the image makes: the record's size, for JPEG kinds the size
  // the JPEG's own header gives (known once ReadJpeg has read it).
  int pictureWidth = 0, pictureHeight = 0;
};

struct FrameRecord {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t image = 0;
  std::int32_t key = 0;
  std::int32_t action = 0;
  std::int32_t argA = 0;
  std::int32_t argB = 0;
};

class Reader {
 public:
  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads the whole file (a regular file of at most kMaxFileSize, never
  // waiting on a pipe) and walks it from memory.
  bool OpenFile(const std::string& path);
  void OpenMemory(const std::uint8_t* data, std::size_t size);
  // From here on, what the fields read will hold in memory (pixels, masks,
  // frame and state records) counts against the budget under the file's
  // name, and the field that would pass it is refused (OverBudget). The
  // caller records Held() once the file has loaded.
  void CountAgainst(DataBudget& budget, const std::string& file);

  // The fields in file order. Each returns false with error() set when the
  // field is missing or out of bounds; the reader is then of no further use.
  bool ReadHeader(Header& header);
  // Checks the size against the limits and the shared section, and that the
  // file holds the pixels (and a raw image's alpha block) or stored bytes.
  // A raw image's pixels count toward the file's budget here.
  bool ReadImageHead(ImageHead& head);
  // Raw kinds: the next height rows of width * 3 bytes, top row first.
  bool ReadPixelRow(std::uint8_t* row, int width);
  // JPEG kinds: the stored bytes deciphered with the clip-image key; they
  // must come to exactly the plain length, and the JPEG's header must give
  // a size within the limits and the file's pixel budget (the picture size).
  bool ReadJpeg(ImageHead& head, std::vector<std::uint8_t>& jpegFile);
  // Alpha kinds: width * height bytes, top row first (for kind 26 the size
  // of the decoded picture).
  bool ReadAlpha(std::uint8_t* out, int width, int height);
  bool ReadFrameCount(std::int32_t& count);
  // Of a sequence's count, the frame records the rest of the file holds.
  std::int32_t FramesHeld(std::int32_t count) const;
  // Refuses an image index outside the header's images.
  bool ReadFrame(FrameRecord& frame);

  // Why the last read failed, for messages.
  const std::string& error() const { return error_; }
  // What the file read so far holds in memory once loaded, and whether the
  // last failure was the budget's.
  std::int64_t Held() const { return held_; }
  bool OverBudget() const { return overBudget_; }
  // Callers record their own failures (say, a picture that could not be made).
  bool Fail(const std::string& why);

 private:
  std::uint64_t Remaining() const;
  bool Read(void* out, std::size_t n, const char* what);
  bool ReadInt(std::int32_t& v, const char* what);
  bool CountPixels(const ImageHead& head);
  bool Hold(std::int64_t bytes);

  std::string file_;  // what OpenFile read
  const std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
  Header header_;
  int sharedNextX_ = 0;
  std::int64_t pixels_ = 0;  // of the pictures so far
  std::string error_;
  DataBudget* budget_ = nullptr;
  std::string budgetFile_;
  std::int64_t held_ = 0;
  bool overBudget_ = false;
};

}  // namespace clp
