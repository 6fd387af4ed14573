// OClip::LoadFile: sprite files (format in engine/clpformat.h) into clips.
#include "engine/clipfile.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/clpformat.h"
#include "engine/databudget.h"
#include "engine/oclip.h"
#include "engine/services.h"

namespace {

// Fills one picture from an image record (for JPEG kinds, from the JPEG
// file read already). Raw rows and alpha rows come top row first; both are
// stored bottom-up.
bool ReadImage(clp::Reader& reader, const clp::ImageHead& head, OBitmap& picture,
               const std::vector<std::uint8_t>& jpegFile) {
  if (clp::IsJpegKind(head.kind)) {
    if (!picture.LoadJpegMemory(jpegFile.data(), jpegFile.size(), nullptr))
      return reader.Fail("JPEG image does not decode");
  } else {
    std::uint8_t* bottom = picture.Pixels();
    for (int r = 0; r < head.height; ++r)
      if (!reader.ReadPixelRow(bottom + static_cast<std::ptrdiff_t>(head.height - 1 - r) * picture.Stride(),
                               head.width))
        return false;
  }
  if (clp::HasAlpha(head.kind)) {
    // Kind 26 carries the mask of the decoded picture's size.
    const int width = picture.Width();
    const int height = picture.Height();
    std::uint8_t* mask = picture.NewAlpha();
    if (mask == nullptr) return reader.Fail("cannot make an alpha mask");
    for (int r = 0; r < height; ++r)
      if (!reader.ReadAlpha(mask + static_cast<std::ptrdiff_t>(height - 1 - r) * width, width, 1))
        return false;
  }
  return true;
}

bool Load(OClip& clip, clp::Reader& reader) {
  // The file decides the section; a refused file leaves none.
  clip.SetSharedDib(nullptr);
  clp::Header header;
  if (!reader.ReadHeader(header)) return false;
  if (header.sharedSize != 0) {
    auto* section = new DibSection;
    if (!section->Create(header.SharedWidth(), header.SharedHeight())) {
      delete section;
      return reader.Fail("cannot make the shared section");
    }
    clip.SetSharedDib(section);
  }

  // Until a frame takes it, each picture is ours and goes when we return.
  std::vector<std::unique_ptr<OBitmap>> unused(static_cast<std::size_t>(header.imageCount));
  std::vector<OBitmap*> firstUse(unused.size(), nullptr);
  std::vector<std::uint8_t> jpegFile;
  bool ok = true;
  for (std::size_t i = 0; ok && i < unused.size(); ++i) {
    clp::ImageHead head;
    if (!(ok = reader.ReadImageHead(head))) break;
    if (clp::IsJpegKind(head.kind) && !(ok = reader.ReadJpeg(head, jpegFile))) break;
    // In a shared section the record's size takes its columns; a JPEG of
    // another size then gets a section of its own when it is decoded.
    const int w = clip.sharedDib ? head.width : head.pictureWidth;
    const int h = clip.sharedDib ? head.height : head.pictureHeight;
    unused[i] = std::make_unique<OBitmap>(w, h, clip.sharedDib);
    ok = unused[i]->HasPixels() ? ReadImage(reader, head, *unused[i], jpegFile)
                                : reader.Fail("cannot make a " + std::to_string(w) + "x" +
                                              std::to_string(h) + " picture");
  }
  if (!ok) {
    clip.SetSharedDib(nullptr);  // nothing was attached: the clip stays empty
    return false;
  }

  if (header.sequenceCount == 0) {
    for (std::unique_ptr<OBitmap>& picture : unused) {
      picture->SetColourKey(-1);
      clip.AddFrame(picture.release());
    }
    return true;
  }
  for (int s = 0; s < header.sequenceCount; ++s) {
    std::int32_t frames = 0;
    if (!reader.ReadFrameCount(frames)) return false;
    OClip* target = header.sequenceCount == 1 ? &clip : clip.AddState();
    // One list of the right length: growing it doubles what it holds.
    target->frames.reserve(static_cast<std::size_t>(reader.FramesHeld(frames)));
    for (int f = 0; f < frames; ++f) {
      clp::FrameRecord r;
      if (!reader.ReadFrame(r)) return false;
      const auto i = static_cast<std::size_t>(r.image);
      // The first use is the picture itself; later ones share its pixels.
      OBitmap* frame = firstUse[i] != nullptr ? new OBitmap(*firstUse[i]) : unused[i].release();
      if (firstUse[i] == nullptr) firstUse[i] = frame;
      frame->offsetX = r.x;
      frame->offsetY = r.y;
      frame->SetColourKey(clp::FrameKey(r.key));
      target->AddFrame(frame);
      target->SetFrameAction(r.action, r.argA, r.argB, f, -1);
    }
  }
  return true;
}

// Loads under the folder's budget, the file counted by its real path. A
// file that would pass it keeps nothing, is named on stderr, and the player
// is told once why files are missing; what a file cut short keeps is counted
// like a whole one.
bool LoadCounted(OClip& clip, clp::Reader& reader, const std::string& file) {
  DataBudget& budget = FolderBudget();
  const std::string name = BudgetName(file);
  reader.CountAgainst(budget, name);
  const bool ok = Load(clip, reader);
  if (!reader.OverBudget()) {
    budget.Record(name, reader.Held());
    return ok;
  }
  clip.Clear();
  clip.Reset();
  clip.SetSharedDib(nullptr);
  std::fprintf(stderr, "velmoquin: %s not loaded: %s\n", file.c_str(), reader.error().c_str());
  ShowMessageOnce("The game's pictures need more memory than it allows (" + std::to_string(budget.Limit() >> 20) +
                  " MiB).\nPictures that would pass it are not loaded.");
  return false;
}

}  // namespace

bool OClip::LoadFile(const char* path) {
  Clear();
  Reset();
  clp::Reader reader;
  if (path == nullptr || !reader.OpenFile(path)) {
    SetSharedDib(nullptr);
    return false;
  }
  return LoadCounted(*this, reader, path);
}

bool LoadClipMemory(OClip& clip, const std::uint8_t* data, std::size_t size, std::string* why,
                    const std::string* budgetFile) {
  clip.Clear();
  clip.Reset();
  clp::Reader reader;
  reader.OpenMemory(data, size);
  const bool ok = budgetFile ? LoadCounted(clip, reader, *budgetFile) : Load(clip, reader);
  if (!ok && why != nullptr) *why = reader.error();
  return ok;
}
