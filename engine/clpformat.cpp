/*
 * Parses sprite files from bytes in memory, either a file it reads into its own buffer or a
 * caller's block, through one cursor that every read checks against the bytes left, so a short or
 * malformed file ends in a false return with the reason kept by Fail. The clip loader calls it in
 * file order: header, then each image head with its pixels or JPEG, then for each sequence a frame
 * count and its frame records. The header stored on the reader bounds later checks, while held_
 * and pixels_ sum the memory the loaded clip will keep and its pixels, tested against any budget
 * CountAgainst set and against kMaxFilePixels.
 */
#include "engine/clpformat.h"

#include <algorithm>
#include <cstring>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/databudget.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "platform/files.h"

namespace clp {
namespace {

// Both sides are widened to 64 bits before the multiply, so the product of any two int32 sizes
// cannot overflow; callers refuse negative sides first.
std::uint64_t Area(std::int64_t width, std::int64_t height) {
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// What a loaded file keeps in memory, as the clip loader makes it: pixel
// sections (SectionBytes), masks of width x (height + 1) + 1 bytes, and for
// every picture, frame and state its object, the allocator's overhead and
// its place in a list.
constexpr std::int64_t kAllocatorOverhead = 16;
// A picture is two allocations, the bitmap and its pixel data, each with allocator overhead, plus
// its pointer in a list.
constexpr std::int64_t kPictureBytes =
    sizeof(OBitmap) + sizeof(OBitmapData) + 2 * kAllocatorOverhead + sizeof(void*);
constexpr std::int64_t kFrameBytes = sizeof(OBitmap) + kAllocatorOverhead + sizeof(void*);
constexpr std::int64_t kStateBytes = sizeof(OClip) + kAllocatorOverhead + sizeof(void*);

// For example, a 10 x 4 mask counts 10 * 5 + 1 = 51 bytes.
std::int64_t MaskBytes(std::int64_t width, std::int64_t height) { return width * (height + 1) + 1; }

}  // namespace

bool Reader::OpenFile(const std::string& path) {
  const plat::FileRead read = plat::ReadRegularFile(path, kMaxFileSize, file_);
  if (read != plat::FileRead::Ok) return Fail(path + " " + plat::FileReadText(read));
  // The cursor then points into file_, the reader's own copy.
  OpenMemory(reinterpret_cast<const std::uint8_t*>(file_.data()), file_.size());
  return true;
}

void Reader::OpenMemory(const std::uint8_t* data, std::size_t size) {
  data_ = data;
  // A null block reads as empty, so every read fails as a file that ends early.
  size_ = data == nullptr ? 0 : size;
}

void Reader::CountAgainst(DataBudget& budget, const std::string& file) {
  budget_ = &budget;
  budgetFile_ = file;
}

// held_ is a running total and Fits sees the total, not this increment; with no budget nothing is
// refused. overBudget_ marks a budget refusal apart from a format fault.
bool Reader::Hold(std::int64_t bytes) {
  held_ += bytes;
  if (!budget_ || budget_->Fits(budgetFile_, held_)) return true;
  overBudget_ = true;
  return Fail(budget_->Refusal(budgetFile_, held_));
}

// Returns false so callers can write return Fail(...); only the latest reason is kept.
bool Reader::Fail(const std::string& why) {
  error_ = why;
  return false;
}

std::uint64_t Reader::Remaining() const { return size_ - pos_; }

bool Reader::Read(void* out, std::size_t n, const char* what) {
  if (n > Remaining()) return Fail(std::string("file ends in ") + what);
  // Returning here before memcpy means a null block with n of zero never reaches the copy.
  if (n == 0) return true;
  std::memcpy(out, data_ + pos_, n);
  pos_ += n;
  return true;
}

bool Reader::ReadInt(std::int32_t& v, const char* what) {
  std::uint8_t b[4];
  if (!Read(b, 4, what)) return false;
  // Little-endian: the bytes 10 00 00 00 give 16.
  v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                static_cast<std::uint32_t>(b[2]) << 16 |
                                static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

bool Reader::ReadHeader(Header& header) {
  char signature[sizeof kSignature];
  std::int32_t shared = 0;
  // All five fields are read before any check, so a short file fails as ending in the header
  // before the signature is compared.
  if (!Read(signature, sizeof signature, "the header") ||
      !ReadInt(header.imageCount, "the header") || !ReadInt(header.sequenceCount, "the header") ||
      !ReadInt(shared, "the header") || !ReadInt(header.unused, "the header"))
    return false;
  header.sharedSize = static_cast<std::uint32_t>(shared);
  if (std::memcmp(signature, kSignature, sizeof kSignature) != 0)
    return Fail("not a sprite file (wrong signature)");
  if (header.imageCount < 0 || header.imageCount > kMaxImages)
    return Fail("image count " + std::to_string(header.imageCount) + " out of range");
  if (header.sequenceCount < 0 || header.sequenceCount > kMaxSequences)
    return Fail("sequence count " + std::to_string(header.sequenceCount) + " out of range");
  // Zero sides are refused; the height has its own limit, and the area is compared in 64 bits.
  if (header.sharedSize != 0 &&
      (header.SharedWidth() == 0 || header.SharedHeight() == 0 ||
       header.SharedHeight() > kMaxSide ||
       Area(header.SharedWidth(), header.SharedHeight()) >
           static_cast<std::uint64_t>(kMaxSharedArea)))
    return Fail("shared section " + std::to_string(header.SharedWidth()) + "x" +
                std::to_string(header.SharedHeight()) + " out of range");
  // Kept for the later checks: ReadImageHead uses sharedSize and ReadFrame uses imageCount, so
  // ReadHeader must come first.
  header_ = header;
  const std::int64_t section = header.sharedSize ? SectionBytes(header.SharedWidth(), header.SharedHeight()) : 0;
  // One clip state is charged for each sequence only when there are two or more, as the loader
  // fills the clip itself for a single sequence; three sequences charge 3 * kStateBytes.
  return Hold(section + (header.sequenceCount > 1 ? header.sequenceCount * kStateBytes : 0));
}

bool Reader::ReadImageHead(ImageHead& head) {
  if (!ReadInt(head.width, "an image header") || !ReadInt(head.height, "an image header") ||
      !ReadInt(head.kind, "an image header"))
    return false;
  // Only a refusal needs the size as text.
  auto size = [&head] { return std::to_string(head.width) + "x" + std::to_string(head.height); };
  if (head.width < 1 || head.height < 1 || head.width > kMaxSide || head.height > kMaxSide)
    return Fail("image size " + size() + " out of range");
  if (header_.sharedSize != 0) {
    // Images are laid side by side in the section: widths 20 and 30 take x 0 and 20, and the next
    // starts at 50.
    if (!DibSection::Fits(header_.SharedWidth(), header_.SharedHeight(), sharedNextX_, head.width, head.height))
      return Fail("image " + size() + " does not fit the shared section");
    sharedNextX_ += head.width;
  }
  const std::uint64_t area = Area(head.width, head.height);
  head.pictureWidth = head.width;
  head.pictureHeight = head.height;
  // A JPEG's pixels are counted in ReadJpeg, once its decoded size is known.
  if (IsJpegKind(head.kind)) {
    if (!ReadInt(head.plainLength, "a JPEG image header") ||
        !ReadInt(head.storedLength, "a JPEG image header"))
      return false;
    if (head.plainLength <= 0) return Fail("JPEG plain length " + std::to_string(head.plainLength));
    if (head.storedLength < 0 || static_cast<std::uint64_t>(head.storedLength) > Remaining())
      return Fail("JPEG stored length " + std::to_string(head.storedLength) +
                  " does not fit the file");
    return true;
  }
  // Three bytes a pixel, plus one alpha byte a pixel when the kind has alpha: 10 x 4 with alpha
  // needs 120 + 40 = 160 bytes, refused up front if the file is shorter.
  const std::uint64_t bytes = area * 3 + (HasAlpha(head.kind) ? area : 0);
  if (bytes > Remaining()) return Fail("file ends in the pixels of a " + size() + " image");
  return CountPixels(head);
}

// Counted once the picture's size is known: a raw image's from its record,
// a JPEG's from its own header.
bool Reader::CountPixels(const ImageHead& head) {
  pixels_ += std::int64_t{head.pictureWidth} * head.pictureHeight;
  if (pixels_ > kMaxFilePixels)
    return Fail("the pictures hold more than " + std::to_string(kMaxFilePixels) + " pixels");
  // In the shared section a picture of the record's size takes no memory
  // of its own; any other gets a section of its own.
  const bool placed = header_.sharedSize != 0 && head.pictureWidth == head.width && head.pictureHeight == head.height;
  // A picture placed in the shared section adds only its object and any mask; any other also adds
  // a section of its own.
  return Hold(kPictureBytes + (placed ? 0 : SectionBytes(head.pictureWidth, head.pictureHeight)) +
              (HasAlpha(head.kind) ? MaskBytes(head.pictureWidth, head.pictureHeight) : 0));
}

bool Reader::ReadPixelRow(std::uint8_t* row, int width) {
  return Read(row, static_cast<std::size_t>(width) * 3, "image pixels");
}

bool Reader::ReadJpeg(ImageHead& head, std::vector<std::uint8_t>& jpegFile) {
  // The stored bytes decipher into jpegFile, whose length must equal plainLength.
  std::vector<std::uint8_t> stored(static_cast<std::size_t>(head.storedLength));
  if (!Read(stored.data(), stored.size(), "a JPEG image")) return false;
  if (!DecipherBody(stored.data(), stored.size(), jpegFile, CryptKey(CryptKind::ClipImage)) ||
      jpegFile.size() != static_cast<std::size_t>(head.plainLength))
    return Fail("JPEG image does not decipher to its plain length");
  // The JPEG's own header replaces the record's size as the picture size.
  if (!jpeg::ReadSize(jpegFile.data(), jpegFile.size(), head.pictureWidth, head.pictureHeight))
    return Fail("JPEG image does not decode");
  return CountPixels(head);
}

bool Reader::ReadAlpha(std::uint8_t* out, int width, int height) {
  // The loader reads one row at a time, with height 1.
  return Read(out, static_cast<std::size_t>(Area(width, height)), "an alpha block");
}

bool Reader::ReadFrameCount(std::int32_t& count) {
  if (!ReadInt(count, "a sequence header")) return false;
  if (count < 0) return Fail("frame count " + std::to_string(count) + " out of range");
  // A file cut short still gives the frames it holds: counted by those.
  return Hold(static_cast<std::int64_t>(FramesHeld(count)) * kFrameBytes);
}

std::int32_t Reader::FramesHeld(std::int32_t count) const {
  // Negative counts become zero, and the min keeps the result no larger than count, so it fits
  // back in int32.
  return static_cast<std::int32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(count, 0)),
                                                           Remaining() / kFrameRecordSize));
}

bool Reader::ReadFrame(FrameRecord& f) {
  if (!ReadInt(f.x, "a frame record") || !ReadInt(f.y, "a frame record") ||
      !ReadInt(f.image, "a frame record") || !ReadInt(f.key, "a frame record") ||
      !ReadInt(f.action, "a frame record") || !ReadInt(f.argA, "a frame record") ||
      !ReadInt(f.argB, "a frame record"))
    return false;
  // The index must be below the header's image count, which keeps the loader's lookups into its
  // picture lists in range.
  if (f.image < 0 || f.image >= header_.imageCount)
    return Fail("frame image index " + std::to_string(f.image) + " out of range");
  return true;
}

}  // namespace clp
