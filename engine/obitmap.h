// 24-bit pictures. Pixels are bytes blue, green, red; a colour is an int
// 0xRRGGBB. A picture's pixels live in a DibSection, plain memory laid out
// bottom-up with one spare row on top, which may hold several pictures side
// by side. Copies of a picture share a counted OBitmapData record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/orect.h"
#include "platform/platform.h"

class OBitmap;

// Rows are stored bottom-up: memory row 0 is the bottom row.
inline constexpr int g_BottomUp = 1;

// (height + 1) rows of `stride` bytes; the extra row lies above the top row
// so that a 4-byte read at any pixel stays inside the memory.
//
// `users` counts everything that points into the section: every pixel record
// placed in it and every clip that keeps it for its pictures. The last one to
// let go (Unref) deletes it, so a section must come from `new`. A section
// nobody ever took stays with its creator.
class DibSection {
 public:
  DibSection() = default;
  ~DibSection();
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;

  // Allocates zeroed memory for width x height pixels; false when the size
  // is not positive, too large, or memory is short. A section is created once.
  bool Create(int width, int height);
  bool CreateFor(const OBitmap& picture);
  // Gives the picture's record the columns from nextX on and takes a
  // reference; false (nothing placed) when the section has no memory or the
  // picture does not fit.
  bool Place(OBitmap& picture);
  // Drops the reference of a placed record (the record forgets the section).
  void Release(OBitmap& picture);
  // Whether a width x height picture placed at column nextX fits a section
  // of that size; the sprite reader checks files by the same rule.
  static constexpr bool Fits(int sectionWidth, int sectionHeight, int nextX, int width, int height) {
    return int64_t(nextX) + width <= sectionWidth && height <= sectionHeight;
  }

  void Ref() { ++users; }
  // Drops one reference; the last one deletes the section. Null is allowed.
  static void Unref(DibSection* section);

  bool HasPixels() const { return bits != nullptr; }

  int nextX = 0;
  int width = 0, height = 0;
  int users = 0;
  int stride = 0;
  uint8_t* bits = nullptr;
};

// One per set of sharing pictures.
struct OBitmapData {
  OBitmapData() = default;
  ~OBitmapData();  // frees the mask and lets go of the section
  OBitmapData(const OBitmapData&) = delete;
  OBitmapData& operator=(const OBitmapData&) = delete;

  int sharers = 0;               // pictures sharing the record besides the first
  uint8_t* alphaMask = nullptr;  // width x (height + 1) + 1 bytes, bottom-up; 0 opaque, 255 transparent
  int width = 0, height = 0;
  int placeX = 0, placeY = 0;  // placeY is always 0
  DibSection* dib = nullptr;   // null unless the record is placed in a section with memory
};

class OBitmap {
 public:
  OBitmap();
  OBitmap(int width, int height, DibSection* shared = nullptr);
  OBitmap(const OBitmap& source);  // shares the source's pixels
  OBitmap& operator=(const OBitmap&) = delete;
  virtual ~OBitmap();

  // Gives up the pixels and returns every field to its default.
  void Reset();
  // A new picture of the given size in `shared` (or a section of its own),
  // filled with `fill` (or with fillColour when fill is -1, which keeps it).
  // False when there is no pixel memory for it; the picture keeps its size
  // but draws and fills nothing.
  bool Create(int width, int height, int fill = -1, DibSection* shared = nullptr);
  // Paints fillColour into the rectangle clipped to the picture, or everywhere.
  void Fill(const ORect* rect = nullptr);
  // -1 takes the top-left pixel's colour; any other value is stored as given.
  void SetColourKey(int colour);
  // Shares the source's pixels and takes its key, translucency and offsets.
  bool Share(const OBitmap* source);
  // The first byte of the bottom row, or null when the picture has no pixels.
  uint8_t* Pixels() const;
  // Draws `source` with its pixel (0, 0) at (x, y), limited to `rect` in the
  // source's coordinates, by the source's mask, key and translucency.
  void Draw(const OBitmap* source, int x, int y, const ORect* rect = nullptr);
  // True when Draw of the whole source at (x, y) paints every pixel of this
  // picture with the source's own: no key in range, mask or translucency,
  // and the source covers it.
  bool CoveredBy(const OBitmap* source, int x, int y) const;
  // This picture rendered over black, `second` the same over white: builds
  // the alpha mask and un-darkens the colours. `second` stays the caller's.
  bool MakeAlpha(const OBitmap* second);
  // A fresh mask preset to 255 (fully transparent), replacing any old one;
  // null when the picture has no pixels.
  uint8_t* NewAlpha();
  void FreeAlpha();

  // Decodes a JPEG file or memory block into this picture (engine/jpeg.cpp),
  // re-created at the JPEG's size in `shared` (or a section of its own)
  // unless it has that size already. False on any decoding failure.
  bool LoadJpeg(const char* path, DibSection* shared = nullptr);
  bool LoadJpegMemory(const uint8_t* data, size_t size, DibSection* shared = nullptr);

  // Scaling (engine/resample.cpp). A new picture of (width + 2) x (height + 2)
  // in `shared` (or a section of its own): this one scaled to width x height
  // inside a one-pixel border of fillColour, which becomes its colour key.
  // Null for a side of 0 or beyond 4096 (kMaxResampleSide, also for this
  // picture's sides), a picture without pixels, or no room in `shared`.
  std::unique_ptr<OBitmap> ScaledCopy(int width, int height, DibSection* shared = nullptr) const;
  // Re-creates this picture one pixel larger each way in a section of its
  // own, filled with the source's fillColour, holding a 2 x 2 box blur of
  // the source (stored row i + 1, column j + 1 averages source rows i, i + 1
  // and columns j, j + 1). The source may be this picture.
  bool SmoothFrom(const OBitmap& source);

  // Text in the current text style (engine/textdraw.cpp).
  void DrawText(const char* text, int x, int y);
  bool MeasureText(const char* text, int& width, int& height);

  int Width() const { return data->width; }
  int Height() const { return data->height; }
  bool HasPixels() const { return data->dib != nullptr; }
  // Section geometry, for code that addresses the section as a whole.
  const DibSection* Section() const { return data->dib; }
  int PlaceX() const { return data->placeX; }
  int Stride() const { return data->dib ? data->dib->stride : 0; }
  // The pixels for copying to the screen; empty when there are none.
  plat::PixelView View() const;

  int offsetX = 0, offsetY = 0;  // place inside the clip that shows the picture
  int fillColour = 0xFFFFFF;
  int translucency = 0;
  OBitmapData* data = nullptr;  // never null after construction
  int action = 0, argA = 0, argB = 0;  // frame action when the picture is a clip frame
  void* savedObject = nullptr;          // kept by text drawing
  int colourKey = -1;                   // -1 matches no pixel

 private:
  void GiveUp();  // lets go of the record as the destructor does
};
