/*
 * Stores pictures in reference-counted pixel sections. A DibSection owns one calloc'd block and
 * gives out column ranges left to right through Place, counting each placed record and each Ref.
 * OBitmapData is shared by copies of a picture and lets go of its section and mask when its last
 * holder goes. OBitmap fills, keys and draws pixels through the pixelrows routines, turning
 * top-down picture coordinates into bottom-up storage, and builds alpha masks from two renderings.
 */
#include "engine/obitmap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "engine/pixelrows.h"

// Colour loads four bytes as one word and keeps the low 24 bits, which are blue, green, red only
// on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

namespace {

// Far above any picture the game makes; refuses sizes read from damaged files.
constexpr int64_t kMaxSectionBytes = int64_t(1) << 28;

// One 4-byte read masked to 24 bits: the byte after a pixel is always
// readable (the next pixel, row padding or the spare row).
inline uint32_t Colour(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v & 0xFFFFFF;
}

}  // namespace

// ---- DibSection ----

DibSection::~DibSection() { std::free(bits); }

// Width and height are stored even on failure. Each row is 24-bit pixels rounded up to 32 bits:
// width 5 gives 120 bits, padded to 128, which is 16 bytes, and height 10 then needs 16 * 11 = 176
// bytes.
bool DibSection::Create(int w, int h) {
  if (bits) return false;
  width = w;
  height = h;
  if (w <= 0 || h <= 0) return false;
  const int64_t rowBytes = ((int64_t(w) * 24 + 31) & ~int64_t(31)) / 8;
  const int64_t bytes = rowBytes * (int64_t(h) + 1);
  if (bytes > kMaxSectionBytes) return false;
  stride = int(rowBytes);
  bits = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
  return bits != nullptr;
}

bool DibSection::CreateFor(const OBitmap& picture) { return Create(picture.Width(), picture.Height()); }

// Pictures go side by side in one strip starting at nextX, with placeY always 0. Release does not
// move nextX back, so the columns it frees are not reused.
bool DibSection::Place(OBitmap& picture) {
  OBitmapData& rec = *picture.data;
  if (!bits || rec.dib || rec.width <= 0 || rec.height <= 0) return false;
  if (!Fits(width, height, nextX, rec.width, rec.height)) return false;
  rec.placeX = nextX;
  rec.placeY = 0;
  rec.dib = this;
  nextX += rec.width;
  ++users;
  return true;
}

// Only a record placed in this section lets go of it. placeX and placeY stay as they were.
void DibSection::Release(OBitmap& picture) {
  if (picture.data->dib != this) return;
  picture.data->dib = nullptr;
  Unref(this);
}

// A section with users at 0 is also deleted, because the count drops to -1.
void DibSection::Unref(DibSection* section) {
  if (section && --section->users <= 0) delete section;
}

// ---- OBitmapData ----

OBitmapData::~OBitmapData() {
  delete[] alphaMask;
  DibSection* section = dib;
  dib = nullptr;
  DibSection::Unref(section);
}

// ---- OBitmap ----

OBitmap::OBitmap() { Reset(); }

OBitmap::OBitmap(int width, int height, DibSection* shared) {
  Reset();
  Create(width, height, -1, shared);
}

OBitmap::OBitmap(const OBitmap& source) {
  Reset();
  Share(&source);
}

OBitmap::~OBitmap() { GiveUp(); }

// sharers counts the other holders, so the last holder finds 0 and deletes the record. With three
// pictures sharing, sharers is 2, and the first two to give up only decrement it.
void OBitmap::GiveUp() {
  if (!data) return;
  if (data->sharers > 0)
    --data->sharers;
  else
    delete data;
  data = nullptr;
}

// Always ends with a fresh, empty record, so data is non-null afterwards.
void OBitmap::Reset() {
  GiveUp();
  data = new OBitmapData;
  offsetX = offsetY = 0;
  action = argA = argB = 0;
  fillColour = 0xFFFFFF;
  colourKey = -1;
  translucency = 0;
  savedObject = nullptr;
}

bool OBitmap::Create(int width, int height, int fill, DibSection* shared) {
  // This picture may be the last user of the section it is re-created in:
  // hold it while the old record lets go.
  const bool hold = shared && shared->users > 0;
  if (hold) shared->Ref();
  GiveUp();
  data = new OBitmapData;
  // Negative sizes clamp to 0. Place refuses such a record, so the picture has no pixels.
  data->width = std::max(width, 0);
  data->height = std::max(height, 0);
  DibSection* section = shared;
  if (!section) {
    section = new DibSection;
    // CreateFor reads the new record's size, so the record must exist first. If CreateFor fails,
    // bits stays null and Place then fails.
    section->CreateFor(*this);
  }
  const bool placed = section->Place(*this);
  if (!placed && !shared) delete section;  // nobody took it
  if (hold) DibSection::Unref(shared);
  if (!placed) return false;
  if (fill != -1) fillColour = fill;
  // Runs only after a successful Place, so every new picture starts painted in fillColour.
  Fill(nullptr);
  return true;
}

// placeX counts pixels of 3 bytes each: placeX 10 gives bits + 30.
uint8_t* OBitmap::Pixels() const {
  const DibSection* s = data->dib;
  if (!s) return nullptr;
  return s->bits + data->placeX * 3 + data->placeY * s->stride;
}

plat::PixelView OBitmap::View() const {
  if (!HasPixels()) return {};
  return {Pixels(), Width(), Height(), Stride()};
}

void OBitmap::Fill(const ORect* rect) {
  if (!HasPixels()) return;
  int l = 0, t = 0, r = Width(), b = Height();
  if (rect) {
    l = std::max(rect->left, 0);
    t = std::max(rect->top, 0);
    r = std::min(rect->right, r);
    b = std::min(rect->bottom, b);
  }
  if (l >= r || t >= b) return;
  const int stride = Stride();
  // Picture row t is memory row Height() - 1 - t: with height 10 and t = 2, that is memory row 7.
  // Only this row is painted; each row below, at a lower address, is a memcpy of it.
  uint8_t* first = Pixels() + (Height() - 1 - t) * stride + l * 3;
  pixelrows::Area top;
  top.dst = first;
  top.src = first;  // not read
  top.cols = r - l;
  top.rows = 1;
  pixelrows::Paint(pixelrows::Fastest(), top, -1, fillColour);
  uint8_t* row = first;
  for (int y = t + 1; y < b; ++y) {
    row -= stride;
    std::memcpy(row, first, size_t(r - l) * 3);
  }
}

void OBitmap::SetColourKey(int colour) {
  if (colour != -1) {
    colourKey = colour;
    return;
  }
  colourKey = -1;
  // The top-left pixel is the first column of the last memory row.
  if (HasPixels()) colourKey = int(Colour(Pixels() + (Height() - 1) * Stride()));
}

bool OBitmap::Share(const OBitmap* source) {
  if (!source) return false;
  // Sharing one's own record skips GiveUp, which could otherwise delete the record before it is
  // taken again.
  if (source->data != data) {
    GiveUp();
    data = source->data;
    ++data->sharers;
  }
  translucency = source->translucency;
  colourKey = source->colourKey;
  offsetX = source->offsetX;
  offsetY = source->offsetY;
  return true;
}

void OBitmap::Draw(const OBitmap* source, int x, int y, const ORect* rect) {
  if (!source || !HasPixels() || !source->HasPixels()) return;
  const int dw = Width(), dh = Height(), sw = source->Width(), sh = source->Height();
  if (x >= dw || y >= dh) return;

  // Source area (right and bottom exclusive), then cut to the destination.
  int64_t l = 0, t = 0, r = sw, b = sh;
  if (rect) {
    l = std::max(rect->left, 0);
    t = std::max(rect->top, 0);
    r = std::min(rect->right, sw);
    b = std::min(rect->bottom, sh);
  }
  if (l >= r || t >= b) return;
  // The area is cut so it starts at the destination's left and top edges or later: x = -3 moves l
  // to at least 3.
  l = std::max<int64_t>(l, -int64_t(x));
  t = std::max<int64_t>(t, -int64_t(y));
  // Right and bottom stop at the destination's edge: with dw 100 and x 90, at most 10 columns are
  // kept.
  r = std::min<int64_t>(r, int64_t(dw) - x);
  b = std::min<int64_t>(b, int64_t(dh) - y);
  if (l >= r || t >= b) return;

  // Row pointers step upward in memory: picture rows run top-down, storage
  // bottom-up.
  pixelrows::Area area;
  area.dstStep = -ptrdiff_t(Stride());
  area.srcStep = -ptrdiff_t(source->Stride());
  area.cols = int(r - l);
  area.rows = int(b - t);
  // Both pointers start at the top row of the area, the highest address, and step down by their
  // strides.
  area.dst = Pixels() + (dh - 1 - (t + y)) * Stride() + (l + x) * 3;
  area.src = source->Pixels() + (sh - 1 - t) * source->Stride() + l * 3;
  const pixelrows::Level level = pixelrows::Fastest();
  const int tr = source->translucency;
  // A mask comes first and carries translucency with it. Without a mask, 0 copies by key, 1 to 255
  // blends, and any other value goes to Paint with this picture's fillColour. The mask's rows are
  // sw bytes apart, bottom-up like the pixels.
  if (const uint8_t* mask = source->data->alphaMask) {
    pixelrows::Masked(level, area, mask + (sh - 1 - t) * sw + l, -ptrdiff_t(sw), tr);
  } else if (tr == 0) {
    pixelrows::Copy(level, area, source->colourKey);
  } else if (tr > 0 && tr < 256) {
    pixelrows::Blend(level, area, source->colourKey, tr);
  } else {
    pixelrows::Paint(level, area, source->colourKey, fillColour);
  }
}

bool OBitmap::CoveredBy(const OBitmap* source, int x, int y) const {
  if (!source || !HasPixels() || !source->HasPixels() || source->data->alphaMask) return false;
  // A key inside 0 to 0xFFFFFF could skip pixels, so only keys outside that range, such as -1,
  // count as covering.
  if (source->translucency != 0 || (source->colourKey >= 0 && source->colourKey <= 0xFFFFFF)) return false;
  return x <= 0 && y <= 0 && int64_t(x) + source->Width() >= Width() && int64_t(y) + source->Height() >= Height();
}

uint8_t* OBitmap::NewAlpha() {
  if (!HasPixels()) return nullptr;
  // Width * (height + 1) + 1 bytes, with a spare row and byte like the pixel section's.
  const size_t size = size_t(Width()) * (size_t(Height()) + 1) + 1;
  delete[] data->alphaMask;
  data->alphaMask = new uint8_t[size];
  std::memset(data->alphaMask, 255, size);
  return data->alphaMask;
}

void OBitmap::FreeAlpha() {
  delete[] data->alphaMask;
  data->alphaMask = nullptr;
}

// For each pixel, d is the smallest channel difference between the black and white renderings. It
// is stored as the mask value, where 0 means the same on both, so opaque. Colours are then scaled
// by 255 / (255 - d): with d 128, a channel of 100 becomes 100 * 255 / 127 = 200.
bool OBitmap::MakeAlpha(const OBitmap* second) {
  if (!second || !HasPixels() || !second->HasPixels()) return false;
  if (second->Width() != Width() || second->Height() != Height()) return false;
  const int w = Width(), h = Height();
  const int aStride = Stride(), bStride = second->Stride();
  uint8_t* a = Pixels();
  const uint8_t* b = second->Pixels();
  // Replaces any old mask. Mask rows advance by the width, bottom-up, matching how Draw addresses
  // the mask.
  uint8_t* mask = NewAlpha();
  for (int row = 0; row < h; ++row, a += aStride, b += bStride, mask += w) {
    for (int c = 0; c < w; ++c) {
      uint8_t* pa = a + c * 3;
      const uint8_t* pb = b + c * 3;
      const int d = std::min({std::abs(pa[0] - pb[0]), std::abs(pa[1] - pb[1]), std::abs(pa[2] - pb[2])});
      mask[c] = uint8_t(d);
      if (d > 0 && d < 255) {
        // Noise between the two renderings can push a byte past 255.
        for (int k = 0; k < 3; ++k) pa[k] = uint8_t(std::min(255, pa[k] * 255 / (255 - d)));
      }
    }
  }
  return true;
}
