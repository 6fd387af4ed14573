// The sprite-file reader on hand-made files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "engine/clipfile.h"
#include "engine/clpformat.h"
#include "engine/oclip.h"
#include "tests/support/clpfixtures.h"

namespace {

using fixtures::ClpBytes;

bool Load(OClip& clip, const std::vector<std::uint8_t>& bytes) {
  return LoadClipMemory(clip, bytes.data(), bytes.size());
}

// Colour of picture pixel (x, y), y counted from the top.
int PixelAt(const OBitmap& pic, int x, int y) {
  const std::uint8_t* p = pic.Pixels() + (pic.Height() - 1 - y) * pic.Stride() + x * 3;
  return p[0] | p[1] << 8 | p[2] << 16;
}

int FramesAttached(const OClip& clip) {
  int n = static_cast<int>(clip.frames.size());
  for (const auto& state : clip.states) n += static_cast<int>(state->frames.size());
  return n;
}

TEST(ClipFile, WithoutSequencesEveryImageIsAKeyedFrame) {
  OClip clip;
  ASSERT_TRUE(Load(clip, ClpBytes()
                             .Header(3, 0)
                             .Raw(2, 2, 0, 0x0000FF)
                             .Raw(3, 1, 0, 0x00FF00)
                             .Raw(1, 4, 7, 0xFF0000)
                             .bytes));
  ASSERT_EQ(clip.frameCount, 3);
  EXPECT_EQ(clip.stateCount, 0);
  EXPECT_EQ(clip.width, 3);
  EXPECT_EQ(clip.height, 4);
  const int keys[] = {0x0000FF, 0x00FF00, 0xFF0000};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(clip.frames[static_cast<std::size_t>(i)]->colourKey, keys[i]);
    EXPECT_EQ(clip.frames[static_cast<std::size_t>(i)]->action, 0);
  }
  EXPECT_EQ(clip.layers[0], clip.frames[0].get());
  clip.Tick(99);
  EXPECT_EQ(clip.currentFrame, 0);
  clip.Tick(1);
  EXPECT_EQ(clip.currentFrame, 1);
  clip.Tick(100);
  clip.Tick(100);
  EXPECT_EQ(clip.currentFrame, 0);  // cycles
}

TEST(ClipFile, RawRowsAndAlphaRowsComeTopRowFirst) {
  // 2 x 2 of kind 5: top row 0x112233 0x445566, bottom row 0x778899 0xAABBCC;
  // alpha rows 1 2 / 3 4.
  ClpBytes b;
  b.Header(1, 0).Int(2).Int(2).Int(5);
  for (int c : {0x112233, 0x445566, 0x778899, 0xAABBCC})
    b.bytes.insert(b.bytes.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
  b.bytes.insert(b.bytes.end(), {1, 2, 3, 4});
  OClip clip;
  ASSERT_TRUE(Load(clip, b.bytes));
  const OBitmap& pic = *clip.frames[0];
  EXPECT_EQ(PixelAt(pic, 0, 0), 0x112233);
  EXPECT_EQ(PixelAt(pic, 1, 0), 0x445566);
  EXPECT_EQ(PixelAt(pic, 0, 1), 0x778899);
  EXPECT_EQ(PixelAt(pic, 1, 1), 0xAABBCC);
  // The mask is stored bottom-up like the pixels, with its spare row at 255.
  const std::uint8_t* mask = pic.data->alphaMask;
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(std::vector<int>(mask, mask + 7), (std::vector<int>{3, 4, 1, 2, 255, 255, 255}));
}

TEST(ClipFile, AlphaImageDrawsThroughItsMaskNotItsKey) {
  OClip clip;
  // Opaque mask: every pixel is drawn, also those of the top-left key colour.
  ASSERT_TRUE(Load(clip, ClpBytes().Header(1, 0).Raw(2, 2, 5, 0x336699, 0).bytes));
  OBitmap dest(2, 2);
  dest.fillColour = 0;
  dest.Fill();
  EXPECT_EQ(clip.frames[0]->colourKey, 0x336699);
  dest.Draw(clip.frames[0].get(), 0, 0);
  EXPECT_EQ(PixelAt(dest, 1, 1), 0x336699);
}

// Kinds 4, 5 and 6 are raw pictures followed by an alpha block; every other
// kind but the JPEG ones (10 and 26) is a raw picture without one.
TEST(ClipFile, OnlyTheAlphaKindsCarryAnAlphaBlock) {
  for (int kind : {0, 1, 3, 4, 5, 6, 7, 9, 11, 25, 27, -1, 1000}) {
    SCOPED_TRACE(kind);
    const bool alpha = kind == 4 || kind == 5 || kind == 6;
    // Two images, so a block read or skipped where it should not be shifts
    // the second.
    OClip clip;
    ASSERT_TRUE(Load(clip, ClpBytes().Header(2, 0).Raw(1, 2, kind, 0x0A0B0C, 7).Raw(1, 1, 0, 0x123456).bytes));
    ASSERT_EQ(clip.frameCount, 2);
    EXPECT_EQ(clip.frames[0]->data->alphaMask != nullptr, alpha);
    EXPECT_EQ(PixelAt(*clip.frames[1], 0, 0), 0x123456);
  }
}

// The named limits at their edge: 1000 images are read, the last image index
// is a frame's; one more of either is refused.
TEST(ClipFile, ImageCountAndIndexAtTheirLimits) {
  auto file = [](int images, int index) {
    ClpBytes b;
    b.Header(images, 1);
    for (int i = 0; i < images; ++i) b.Raw(1, 1, 0, i);
    return b.Int(1).Frame(0, 0, index, -2).bytes;
  };
  struct Case {
    const char* name;
    int images, index;
    bool loads;
  } cases[] = {
      {"1000 images, the last one used", 1000, 999, true},
      {"1000 images, an index past them", 1000, 1000, false},
      {"1001 images", 1001, 0, false},
      {"one image, index 0", 1, 0, true},
      {"one image, index 1", 1, 1, false},
      {"one image, index -1", 1, -1, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    OClip clip;
    ASSERT_EQ(Load(clip, file(t.images, t.index)), t.loads);
    if (!t.loads) continue;
    ASSERT_EQ(clip.frameCount, 1);
    EXPECT_EQ(PixelAt(*clip.frames[0], 0, 0), t.index);  // image i is of colour i
  }
}

TEST(ClipFile, OneSequenceFillsTheClipItself) {
  OClip clip;
  ASSERT_TRUE(Load(clip, ClpBytes()
                             .Header(1, 1)
                             .Raw(2, 2, 0, 0x123456)
                             .Int(2)
                             .Frame(5, -6, 0, 0x123456, 3, 1, -1)
                             .Frame(0, 0, 0, -2, 5, 7, 8)
                             .bytes));
  EXPECT_EQ(clip.stateCount, 0);
  ASSERT_EQ(clip.frameCount, 2);
  const OBitmap& a = *clip.frames[0];
  const OBitmap& b = *clip.frames[1];
  EXPECT_EQ(std::vector<int>({a.offsetX, a.offsetY, a.colourKey, a.action, a.argA, a.argB}),
            std::vector<int>({5, -6, 0x123456, 3, 1, -1}));
  EXPECT_EQ(std::vector<int>({b.offsetX, b.offsetY, b.colourKey, b.action, b.argA, b.argB}),
            std::vector<int>({0, 0, -2, 5, 7, 8}));
  EXPECT_EQ(a.data, b.data);  // one image used twice shares its pixels
}

TEST(ClipFile, SeveralSequencesBecomeStates) {
  OClip clip;
  ASSERT_TRUE(Load(clip, ClpBytes()
                             .Header(3, 3)
                             .Raw(2, 2, 0, 0x010101)
                             .Raw(4, 1, 0, 0x020202)
                             .Raw(1, 1, 0, 0x030303)
                             .Int(1)
                             .Frame(0, 0, 0, -1)
                             .Int(0)
                             .Int(2)
                             .Frame(0, 0, 1, -1, 1)
                             .Frame(0, 0, 0, -1)
                             .bytes));
  EXPECT_TRUE(clip.frames.empty());
  ASSERT_EQ(clip.stateCount, 3);
  EXPECT_EQ(clip.states[0]->frameCount, 1);
  EXPECT_EQ(clip.states[1]->frameCount, 0);
  EXPECT_EQ(clip.states[2]->frameCount, 2);
  EXPECT_EQ(clip.states[2]->frames[0]->action, 1);
  EXPECT_EQ(clip.states[2]->parent, &clip);
  EXPECT_EQ(clip.width, 4);
  // Until SetFrame the clip shows the first frame of the last state read.
  EXPECT_EQ(clip.layers[0], clip.states[2]->frames[0].get());
}

TEST(ClipFile, FrameKeysAboveTheColoursTakeTheTopLeftPixel) {
  OClip clip;
  ASSERT_TRUE(Load(clip, ClpBytes()
                             .Header(1, 1)
                             .Raw(1, 1, 0, 0xABCDEF)
                             .Int(5)
                             .Frame(0, 0, 0, 0x1000000)
                             .Frame(0, 0, 0, -1)
                             .Frame(0, 0, 0, -2)
                             .Frame(0, 0, 0, 0)
                             .Frame(0, 0, 0, 0xFFFFFF)
                             .bytes));
  const int expected[] = {0xABCDEF, 0xABCDEF, -2, 0, 0xFFFFFF};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(clip.frames[static_cast<std::size_t>(i)]->colourKey, expected[i]) << i;
}

TEST(ClipFile, SharedSectionHoldsTheUsedPicturesOnly) {
  OClip clip;
  ASSERT_TRUE(Load(clip, ClpBytes()
                             .Header(3, 1, 6 << 16 | 2)
                             .Raw(2, 2, 0, 0x0000FF)
                             .Raw(2, 1, 0, 0x00FF00)
                             .Raw(2, 2, 0, 0xFF0000)
                             .Int(2)
                             .Frame(0, 0, 2, -1)
                             .Frame(0, 0, 2, -1)
                             .bytes));
  ASSERT_NE(clip.sharedDib, nullptr);
  EXPECT_EQ(clip.sharedDib->width, 6);
  EXPECT_EQ(clip.frames[0]->Section(), clip.sharedDib);
  EXPECT_EQ(clip.frames[0]->PlaceX(), 4);
  EXPECT_EQ(PixelAt(*clip.frames[0], 1, 1), 0xFF0000);
  // The clip and the one record left: the two unused pictures are gone.
  EXPECT_EQ(clip.sharedDib->users, 2);
}

// The shared width is the whole high half of its field: 65535 is a width.
TEST(ClipFile, TheSharedWidthTakesAllSixteenHighBits) {
  OClip clip;
  ASSERT_TRUE(Load(clip, ClpBytes().Header(1, 0, 0xFFFFu << 16 | 1).Raw(2, 1, 0, 0x123456).bytes));
  ASSERT_NE(clip.sharedDib, nullptr);
  EXPECT_EQ(clip.sharedDib->width, 0xFFFF);
  EXPECT_EQ(clip.sharedDib->height, 1);
  EXPECT_EQ(PixelAt(*clip.frames[0], 1, 0), 0x123456);
}

TEST(ClipFile, RefusesHostileFiles) {
  for (const fixtures::HostileClp& f : fixtures::HostileClpFiles()) {
    OClip clip;
    std::string why;
    EXPECT_FALSE(LoadClipMemory(clip, f.bytes.data(), f.bytes.size(), &why)) << f.name;
    EXPECT_NE(why, "") << f.name;
    EXPECT_EQ(FramesAttached(clip), f.framesKept) << f.name;
  }
}

TEST(ClipFile, CutShortKeepsTheFramesReadSoFar) {
  const std::vector<std::uint8_t> file = fixtures::AllFieldsClp();
  OClip whole;
  ASSERT_TRUE(Load(whole, file));
  ASSERT_EQ(FramesAttached(whole), 4);
  // The file ends with two sequences of a 4-byte count and two 28-byte records.
  const std::size_t framesStart = file.size() - 2 * (4 + 2 * 28);
  for (std::size_t n = 0; n < file.size(); ++n) {
    OClip clip;
    std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_FALSE(Load(clip, cut)) << "cut at " << n;
    int complete = 0;
    for (std::size_t at = framesStart, s = 0; s < 2; ++s) {
      at += 4;
      for (int f = 0; f < 2; ++f, at += 28)
        if (at + 28 <= n) ++complete;
    }
    EXPECT_EQ(FramesAttached(clip), complete) << "cut at " << n;
    if (n < framesStart) {
      EXPECT_EQ(clip.stateCount, 0) << "cut at " << n;
    }
  }
}

TEST(ClipFile, LoadFileReadsFromDiskAndClearsFirst) {
  const std::string path = testing::TempDir() + "/clipfile_test.clp";
  const std::vector<std::uint8_t> file = fixtures::AllFieldsClp();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  OClip clip;
  clip.x = 40;
  ASSERT_TRUE(clip.LoadFile(path.c_str()));
  EXPECT_EQ(clip.stateCount, 2);
  EXPECT_EQ(clip.x, 0);
  ASSERT_NE(clip.sharedDib, nullptr);
  EXPECT_FALSE(clip.LoadFile((path + ".missing").c_str()));
  EXPECT_EQ(clip.stateCount, 0);
  EXPECT_EQ(clip.sharedDib, nullptr);
  EXPECT_FALSE(clip.LoadFile(nullptr));
  // A named pipe in its place is refused without waiting for a writer, and
  // an oversize file before anything of it is read.
  const std::string pipe = path + ".pipe", huge = path + ".huge";
  std::remove(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::copy_file(path, huge, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::resize_file(huge, clp::kMaxFileSize + 1);
  for (const std::string& refused : {pipe, huge}) {
    ASSERT_TRUE(clip.LoadFile(path.c_str()));
    EXPECT_FALSE(clip.LoadFile(refused.c_str())) << refused;
    EXPECT_EQ(clip.stateCount, 0) << refused;
  }
  std::remove(pipe.c_str());
  std::remove(huge.c_str());
}

}  // namespace
