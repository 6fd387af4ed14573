// The sprite-file writer: what it refuses, and round trips through the
// game's reader for every image kind and sequence count.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>

#include "engine/clipfile.h"
#include "engine/oclip.h"
#include "tools/clpwriter.h"

namespace {

using tools::ClpFile;
using tools::ClpImage;

TEST(ClpWriter, RefusesWhatTheReaderWouldRefuse) {
  // Wraps a single image in an otherwise default file, so each case differs from a valid file in
  // one field.
  auto one = [](ClpImage image) {
    ClpFile f;
    f.images.push_back(std::move(image));
    return f;
  };
  ClpImage shortPixels = ClpImage::Solid(2, 2, 0);
  // Drops one byte, so the BGR buffer is one short of width*height*3.
  shortPixels.bgr.pop_back();
  ClpImage noAlpha = ClpImage::Solid(2, 2, 0, clp::kKindRawAlpha);
  noAlpha.alpha.clear();
  ClpImage strayAlpha = ClpImage::Solid(2, 2, 0);
  strayAlpha.alpha.assign(4, 0);
  ClpFile badIndex = one(ClpImage::Solid(1, 1, 0));
  // One sequence holding one frame that names image 1, while only image 0 exists.
  badIndex.sequences = {{{.image = 1}}};
  ClpFile negativeIndex = one(ClpImage::Solid(1, 1, 0));
  negativeIndex.sequences = {{{.image = -1}}};
  ClpFile tooMany;
  // One image over kMaxImages.
  tooMany.images.assign(clp::kMaxImages + 1, ClpImage::Solid(1, 1, 0));
  ClpFile tooWideShared;
  tooWideShared.shared = true;
  // Side by side, 17 images of width 4000 give 68000 columns, past 65535.
  tooWideShared.images.assign(17, ClpImage::Solid(4000, 1, 0));
  ClpFile smallSection = one(ClpImage::Solid(4, 2, 0));
  smallSection.shared = true;
  // Set by hand to 3 wide, less than the 4-wide image the section must hold.
  smallSection.sharedWidth = 3;
  smallSection.sharedHeight = 8;
  ClpImage badQuality = ClpImage::Solid(2, 2, 0, clp::kKindJpeg);
  badQuality.jpegQuality = 0;
  struct Case {
    const char* name;
    ClpFile file;
  } cases[] = {
      {"empty image", one(ClpImage())},
      {"side above the limit", one(ClpImage::Solid(clp::kMaxSide + 1, 1, 0))},
      {"pixels short", one(shortPixels)},
      {"alpha kind without alpha", one(noAlpha)},
      {"alpha on a raw kind", one(strayAlpha)},
      {"JPEG quality 0", one(badQuality)},
      {"frame of a missing image", badIndex},
      {"frame of a negative image", negativeIndex},
      {"1001 images", tooMany},
      {"shared section wider than 65535", tooWideShared},
      {"shared section narrower than its images", smallSection},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(tools::EncodeClp(c.file, out, error)) << c.name;
    EXPECT_NE(error, "") << c.name;
  }
}

// A picture with a different colour in every pixel and a graded alpha block.
ClpImage Pattern(int width, int height, int kind) {
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width * height * 3));
  // width*height*3 bytes. The uint8_t cast wraps i*29+kind modulo 256, so byte 0 is kind, byte 1
  // is 29+kind, and so on, and neighbouring bytes differ.
  for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>(i * 29 + kind);
  ClpImage image = ClpImage::FromBgr(width, height, std::move(bgr), kind);
  // alpha is non-empty only when FromBgr gave the kind an alpha plane. Values step by 3, so pixel
  // 14 of a 5x3 image gets 42.
  for (std::size_t i = 0; i < image.alpha.size(); ++i) image.alpha[i] = static_cast<std::uint8_t>(i * 3);
  return image;
}

// A smooth picture that survives JPEG coding: red grows to the right, blue
// downwards.
ClpImage Smooth(int width, int height, int kind) {
  ClpImage image = Pattern(width, height, kind);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.bgr[static_cast<std::size_t>((y * width + x) * 3)];
      // This divides by height-1 and width-1, so both sides must be at least 2. For width 24, x =
      // 23 gives 23*255/23 = 255. The alpha from Pattern is kept.
      p[0] = static_cast<std::uint8_t>(y * 255 / (height - 1));
      p[1] = 128;
      p[2] = static_cast<std::uint8_t>(x * 255 / (width - 1));
    }
  return image;
}

const std::uint8_t* PixelAt(const OBitmap& pic, int x, int y) {
  // Bitmap rows are stored bottom-up, so picture row y sits at row Height-1-y; for height 3, y = 0
  // is the last row. Stride is the bytes per row, and each pixel takes 3.
  return pic.Pixels() + (pic.Height() - 1 - y) * pic.Stride() + x * 3;
}

bool LoadWritten(const ClpFile& file, OClip& clip) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  // Uses EXPECT rather than ASSERT because this function returns a value; the caller asserts on
  // the returned flag.
  EXPECT_TRUE(tools::EncodeClp(file, bytes, error)) << error;
  std::string why;
  const bool ok = LoadClipMemory(clip, bytes.data(), bytes.size(), &why);
  EXPECT_TRUE(ok) << why;
  return ok;
}

// Compares every BGR channel and keeps the largest difference, so lossy kinds pass within a
// tolerance while the others must match exactly.
void ExpectSamePicture(const ClpImage& image, const OBitmap& pic, int tolerance) {
  ASSERT_EQ(pic.Width(), image.width);
  ASSERT_EQ(pic.Height(), image.height);
  int worst = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(PixelAt(pic, x, y)[c] -
                                         image.bgr[static_cast<std::size_t>((y * image.width + x) * 3 + c)]));
  EXPECT_LE(worst, tolerance) << "kind " << image.kind;
  if (!clp::HasAlpha(image.kind)) {
    EXPECT_EQ(pic.data->alphaMask, nullptr) << "kind " << image.kind;
    return;
  }
  ASSERT_NE(pic.data->alphaMask, nullptr) << "kind " << image.kind;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      ASSERT_EQ(pic.data->alphaMask[(image.height - 1 - y) * image.width + x],
                image.alpha[static_cast<std::size_t>(y * image.width + x)])
          << "kind " << image.kind << " at " << x << "," << y;
}

TEST(ClpWriter, EveryImageKindReadsBack) {
  ClpFile file;
  // Pattern images exercise the exact kinds. The JPEG kinds get smooth 24x16 pictures, which lossy
  // coding keeps within the tolerance of 12.
  for (int kind : {0, 1, 4, 5, 6, 7}) file.images.push_back(Pattern(5, 3, kind));
  for (int kind : {10, 26}) file.images.push_back(Smooth(24, 16, kind));
  for (bool shared : {false, true}) {
    file.shared = shared;
    OClip clip;
    ASSERT_TRUE(LoadWritten(file, clip));
    // With no sequences, the reader gives one frame per image, in file order.
    ASSERT_EQ(clip.frames.size(), file.images.size());
    for (std::size_t i = 0; i < file.images.size(); ++i) {
      const ClpImage& image = file.images[i];
      ExpectSamePicture(image, *clip.frames[i], clp::IsJpegKind(image.kind) ? 12 : 0);
      // A JPEG of the record's size keeps its place in the shared section.
      EXPECT_EQ(clip.frames[i]->Section() == clip.sharedDib, shared) << i;
    }
  }
}

TEST(ClpWriter, SequencesReadBackAsFramesOrStates) {
  const tools::ClpFrame a{.x = 3, .y = -4, .image = 1, .key = 0x00FF00, .action = 3, .argA = 1, .argB = -1};
  const tools::ClpFrame b{.x = -7, .y = 8, .image = 0, .key = -2, .action = 4, .argA = 0, .argB = 1000};
  const tools::ClpFrame c{.image = 1, .key = 0x1000000, .action = 5, .argA = 9, .argB = 10};
  struct Case {
    std::vector<tools::ClpSequence> sequences;
    int frames;
    int states;
  } cases[] = {
      {{}, 2, 0},
      {{{a, b, c}}, 3, 0},
      {{{a}, {b, c}}, 0, 2},
      {{{c}, {}, {a, b}}, 0, 3},
  };
  // No sequences gives one frame per image. A single sequence is loaded straight into clip.frames.
  // Two or more sequences become states, and an empty one still counts, so {c},{},{a,b} gives 3.
  for (const Case& k : cases) {
    ClpFile file;
    file.images = {ClpImage::Solid(2, 2, 0x0000FF), ClpImage::Solid(3, 1, 0xFF0000)};
    file.sequences = k.sequences;
    OClip clip;
    ASSERT_TRUE(LoadWritten(file, clip));
    EXPECT_EQ(static_cast<int>(clip.frames.size()), k.frames);
    ASSERT_EQ(clip.stateCount, k.states);
    for (std::size_t s = 0; s < k.sequences.size(); ++s) {
      // With no states, the single sequence's frames are in the clip itself; with no sequences,
      // this loop does not run at all.
      const OClip& target = k.states == 0 ? clip : *clip.states[s];
      ASSERT_EQ(target.frames.size(), k.sequences[s].size());
      for (std::size_t f = 0; f < target.frames.size(); ++f) {
        const tools::ClpFrame& want = k.sequences[s][f];
        const OBitmap& got = *target.frames[f];
        // Key 0x1000000 reads back as the frame's image colour, 0x0000FF for image 0 and 0xFF0000
        // for image 1; other keys read back unchanged. Width tells the images apart: 2 for image
        // 0, 3 for image 1.
        const int key = want.key == 0x1000000 ? (want.image == 0 ? 0x0000FF : 0xFF0000) : want.key;
        EXPECT_EQ(std::vector<int>({got.offsetX, got.offsetY, got.Width(), got.colourKey, got.action,
                                    got.argA, got.argB}),
                  std::vector<int>({want.x, want.y, want.image == 0 ? 2 : 3, key, want.action,
                                    want.argA, want.argB}));
      }
    }
  }
}

}  // namespace
