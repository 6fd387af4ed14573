// datatool clp-pack: sprite descriptions turned into sprite files.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/clpinfo.h"
#include "tools/clppack.h"

namespace {

// Fixtures are written here, and ParseClpDescription is given this directory, so a bare name such
// as clppack_two.png in a description is found in it.
std::string Dir() { return testing::TempDir(); }

void WriteText(const std::string& path, const std::string& text) {
  // The ofstream is a temporary, so it is flushed and closed at the end of this statement, before
  // any reader opens the file.
  std::ofstream(path, std::ios::binary) << text;
}

// Kind names map to numbers: raw 0, alpha 4, jpeg 10. A bare number such as 26 or 7 is taken as
// the kind itself. Colours are written as RGB, with or without 0x, and stored as BGR: 0x112233
// fills each pixel with 33 22 11.
TEST(ClpPack, ParsesImagesSequencesAndFrames) {
  tools::ClpFile file;
  std::string error;
  ASSERT_TRUE(tools::ParseClpDescription(
      "# a comment line\n"
      "shared\n"
      "image a raw fill 3 2 0x112233   # trailing comment\n"
      "image b alpha fill 1 1 FF0000\n"
      "image c jpeg fill 4 4 00ff00 quality 40\n"
      "image d 26 fill 2 2 000000\n"
      "image e 7 fill 1 1 000000\n"
      "sequence\n"
      "frame a x=-3 y=4 key=0xFF00FF action=3 a=1 b=-1\n"
      "frame 1 key=none\n"
      "sequence\n"
      "sequence\n"
      "frame c key=top-left action=5 a=7 b=8\n",
      Dir(), file, error))
      << error;
  EXPECT_TRUE(file.shared);
  ASSERT_EQ(file.images.size(), 5u);
  const int kinds[] = {0, 4, 10, 26, 7};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(file.images[static_cast<std::size_t>(i)].kind, kinds[i]);
  EXPECT_EQ(file.images[0].width, 3);
  EXPECT_EQ(file.images[0].height, 2);
  EXPECT_EQ(file.images[0].bgr, (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22,
                                                           0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33,
                                                           0x22, 0x11}));
  EXPECT_EQ(file.images[1].alpha, std::vector<std::uint8_t>{0});  // fills are opaque
  EXPECT_TRUE(file.images[0].alpha.empty());
  EXPECT_EQ(file.images[2].jpegQuality, 40);
  ASSERT_EQ(file.sequences.size(), 3u);
  ASSERT_EQ(file.sequences[0].size(), 2u);
  const tools::ClpFrame& f = file.sequences[0][0];
  // Frame a resolves to image index 0. "frame 1" refers to an image by its index, "key=none" gives
  // -2 and "key=top-left" gives -1.
  EXPECT_EQ(std::vector<int>({f.x, f.y, f.image, f.key, f.action, f.argA, f.argB}),
            std::vector<int>({-3, 4, 0, 0xFF00FF, 3, 1, -1}));
  EXPECT_EQ(file.sequences[0][1].image, 1);
  EXPECT_EQ(file.sequences[0][1].key, -2);
  // A sequence line with no frames after it still makes an empty sequence, so three sequence lines
  // give three sequences.
  EXPECT_TRUE(file.sequences[1].empty());
  const tools::ClpFrame& g = file.sequences[2][0];
  EXPECT_EQ(std::vector<int>({g.image, g.key, g.action, g.argA, g.argB}),
            std::vector<int>({2, -1, 5, 7, 8}));
}

TEST(ClpPack, ReadsPpmAndPngWithItsAlphaChannel) {
  // 2 x 1 PPM: red, blue.
  WriteText(Dir() + "/clppack_two.ppm", std::string("P6\n# made by hand\n2 1\n255\n") +
                                            std::string("\xFF\x00\x00\x00\x00\xFF", 6));
  // 2 x 1 PNG: opaque green, fully transparent white.
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = 2;
  png.height = 1;
  png.format = PNG_FORMAT_RGBA;
  const std::uint8_t rgba[] = {0, 255, 0, 255, 255, 255, 255, 0};
  ASSERT_TRUE(png_image_write_to_file(&png, (Dir() + "/clppack_two.png").c_str(), 0, rgba, 0,
                                      nullptr));
  tools::ClpFile file;
  std::string error;
  ASSERT_TRUE(tools::ParseClpDescription("image p alpha file clppack_two.ppm\n"
                                         "image q alpha file clppack_two.png\n"
                                         "image r raw file clppack_two.png\n",
                                         Dir(), file, error))
      << error;
  // PPM red FF 00 00 and blue 00 00 FF come back in BGR order. A PPM has no alpha, so an alpha
  // kind gets 0, opaque, for each pixel.
  EXPECT_EQ(file.images[0].bgr, (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0}));
  EXPECT_EQ(file.images[0].alpha, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(file.images[1].bgr, (std::vector<std::uint8_t>{0, 255, 0, 255, 255, 255}));
  // Stored alpha is 255 minus the PNG alpha: opaque green (255) becomes 0 and transparent white
  // (0) becomes 255. This matches the 0 used for opaque fills.
  EXPECT_EQ(file.images[1].alpha, (std::vector<std::uint8_t>{0, 255}));
  // A raw kind drops the PNG's alpha channel instead of keeping it.
  EXPECT_TRUE(file.images[2].alpha.empty());
}

TEST(ClpPack, ReportsTheLineOfAnError) {
  // The header promises 2x2 pixels, which is 12 bytes, but only 3 follow, so only the "1: " prefix
  // of the message is pinned.
  WriteText(Dir() + "/clppack_bad.ppm", "P6\n2 2\n255\nabc");  // pixels cut short
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"image a raw fill 1 1 000000\nimage a raw fill 1 1 000000\n", "2: image \"a\" defined twice"},
      {"image a sprite fill 1 1 000000\n", "1: bad image kind \"sprite\""},
      {"image a raw fill 0 1 000000\n", "1: fill size out of range"},
      {"image a raw fill 4097 1 000000\n", "1: fill size out of range"},
      {"image a raw fill 1 1 12345\n", "1: bad colour \"12345\""},
      {"image a raw fill 1 1 000000 quality 0\n", "1: unexpected \"quality\""},
      {"image a raw file missing.png\n", "1: cannot read"},
      {"image a raw file clppack_bad.ppm\n", "1: "},
      {"\n\nframe a\n", "3: frame before any sequence"},
      {"image a raw fill 1 1 000000\nsequence\nframe b\n", "3: no image \"b\""},
      {"image a raw fill 1 1 000000\nsequence\nframe 1\n", "3: no image \"1\""},
      {"image a raw fill 1 1 000000\nsequence\nframe a key=red\n", "3: bad frame field \"key=red\""},
      {"image a raw fill 1 1 000000\nsequence\nframe a z=1\n", "3: bad frame field \"z=1\""},
      {"image a raw fill 1 1 000000\nsequence\nframe a x=99999999999\n", "3: bad frame field"},
      {"shared now\n", "1: unknown line \"shared\""},
  };
  // In these cases, both 0 and 4097 fall outside the fill size range, and a colour needs six hex
  // digits. Quality is refused on a raw kind though it is accepted on jpeg above. "frame 1" fails
  // because index 1 does not exist when there is a single image, 99999999999 does not fit an int,
  // and shared takes no argument.
  for (const Case& c : cases) {
    tools::ClpFile file;
    std::string error;
    EXPECT_FALSE(tools::ParseClpDescription(c.text, Dir(), file, error)) << c.text;
    // rfind at position 0 checks that the error starts with the expected text, which begins with
    // the 1-based line number and a colon; more detail may follow.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
}

TEST(ClpPack, CommandWritesAFileTheReaderAccepts) {
  WriteText(Dir() + "/clppack_cmd.desc",
            "image a raw fill 2 2 0xFF00FF\nimage b jpeg-alpha fill 8 8 0x808080\n"
            "sequence\nframe a x=1\nframe b action=1\n");
  std::string desc = Dir() + "/clppack_cmd.desc", out = Dir() + "/clppack_cmd.clp";
  char name[] = "clp-pack";
  // argv points into desc and out, which must outlive both calls; the second call reuses them
  // after the description file is rewritten.
  char* argv[] = {name, desc.data(), out.data()};
  ASSERT_EQ(tools::ClpPackCommand(3, argv), 0);
  std::string text, error;
  // DescribeClp reads the packed file back from disk. The jpeg-alpha kind shows as 26, and frame
  // b, given no x, y or key, reads back at 0,0 with key -1.
  ASSERT_TRUE(tools::DescribeClp(out, text, error)) << error;
  EXPECT_NE(text.find("image 1: 8x8 kind 26 jpeg+alpha"), std::string::npos) << text;
  EXPECT_NE(text.find("  frame 1: image 1 at 0,0 key top-left (-1) action 1 args 0 0\n"),
            std::string::npos)
      << text;

  WriteText(desc, "frame a\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(tools::ClpPackCommand(3, argv), 1);
  // Errors from the command are prefixed with the description's path and line.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("clppack_cmd.desc:1: frame before"),
            std::string::npos);
}

}  // namespace
