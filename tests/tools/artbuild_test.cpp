// Rasterizing SVG to exact pixels, colour keys, and sprite files built from a
// manifest and read back.
#include "tools/artbuild.h"

#include "engine/oclip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/contactsheet.h"
#include "tools/svgraster.h"

namespace {

namespace fs = std::filesystem;

// Four pixel-aligned squares: red, green, blue and a half-transparent white;
// one 2 x 2 quarter is left empty.
const char kTiny[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">
  <rect x="0" y="0" width="2" height="2" fill="#ff0000"/>
  <g id="right"><rect x="2" y="0" width="2" height="2" fill="#00ff00"/></g>
  <rect x="0" y="2" width="2" height="2" fill="#0000ff"/>
  <rect id="faint" x="2" y="2" width="1" height="2" fill="#ffffff" fill-opacity="0.25"/>
</svg>)";

TEST(SvgRaster, TinyPictureToExactPixels) {
  art::RgbaImage rgba;
  std::string error;
  // With layer "" and a size of 0 x 0, the whole picture comes out at its declared 4 x 4 size. The
  // call at 141 shows a nonzero size stretching it instead.
  ASSERT_TRUE(art::RasterizeSvg(kTiny, ".", "", 0, 0, rgba, error)) << error;
  ASSERT_EQ(rgba.width, 4);
  ASSERT_EQ(rgba.height, 4);
  art::BgrImage on = art::Flatten(rgba, 0x102030);
  // Drawn over the matte 0x102030, each channel of a quarter-opaque white pixel lands a quarter of
  // the way to 0xFF: 0x10 + 239/4 rounds to 0x4C, 0x20 + 223/4 to 0x58, 0x30 + 207/4 to 0x64. The
  // uncovered column keeps the matte as it is.
  const std::uint32_t want[4][4] = {
      {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00},
      {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00},
      {0x0000FF, 0x0000FF, 0x4C5864, 0x102030},  // a quarter of white over the matte
      {0x0000FF, 0x0000FF, 0x4C5864, 0x102030},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(on.Pixel(x, y), want[y][x]) << x << "," << y;
  // Stored blue, green, red.
  EXPECT_EQ(on.bgr[0], 0x00);
  // Pixel (0, 0) is pure red, so its first stored byte (blue) is 0 and its third (red) is 0xFF.
  EXPECT_EQ(on.bgr[2], 0xFF);
}

TEST(SvgRaster, KeyedPicturesKeepTheKeyForTheBackgroundOnly) {
  // A red square on nothing, and a pixel that is the key colour itself.
  const char svg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="3" height="1">
    <rect x="0" y="0" width="1" height="1" fill="#ff0000"/>
    <rect x="1" y="0" width="1" height="1" fill="#ff00ff"/>
    <rect x="2" y="0" width="1" height="1" fill="#00ff00" fill-opacity="0.4"/></svg>)";
  art::RgbaImage rgba;
  std::string error;
  ASSERT_TRUE(art::RasterizeSvg(svg, ".", "", 0, 0, rgba, error)) << error;
  // The matte is black and the key is magenta. A drawn pixel may not match the key, and a mostly
  // empty pixel must become the key.
  art::BgrImage k = art::FlattenKeyed(rgba, 0x000000, 0xFF00FF);
  EXPECT_EQ(k.Pixel(0, 0), 0xFF0000u);
  // The second square is painted in exactly the key colour, so it is moved one step in blue to
  // keep it visible.
  EXPECT_EQ(k.Pixel(1, 0), 0xFF00FEu);  // drawn, so nudged off the key
  // 0.4 coverage is under half, so the pixel counts as background and takes the key rather than a
  // blend with the matte.
  EXPECT_EQ(k.Pixel(2, 0), 0xFF00FFu);  // less than half covered: transparent
}

TEST(SvgRaster, LayersAndStretching) {
  art::RgbaImage rgba;
  std::string error;
  // Only the element with id "right" is drawn. The red, blue and faint squares stay at the black
  // matte, even though they share the same canvas.
  ASSERT_TRUE(art::RasterizeSvg(kTiny, ".", "right", 0, 0, rgba, error)) << error;
  art::BgrImage right = art::Flatten(rgba, 0x000000);
  EXPECT_EQ(right.Pixel(0, 0), 0x000000u);  // only the layer, where it stands
  EXPECT_EQ(right.Pixel(3, 1), 0x00FF00u);
  EXPECT_EQ(right.Pixel(3, 3), 0x000000u);

  // Stretching the 4 x 4 picture to 8 x 2 halves the rows, so each quarter becomes 4 x 1. Pixel
  // (7, 0) falls in the green top-right quarter, and (0, 1) in the blue bottom-left one.
  ASSERT_TRUE(art::RasterizeSvg(kTiny, ".", "", 8, 2, rgba, error)) << error;
  art::BgrImage wide = art::Flatten(rgba, 0x000000);
  ASSERT_EQ(wide.width, 8);
  ASSERT_EQ(wide.height, 2);
  EXPECT_EQ(wide.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(wide.Pixel(7, 0), 0x00FF00u);
  EXPECT_EQ(wide.Pixel(0, 1), 0x0000FFu);

  // An unknown layer id fails, and its message names the id. Truncated markup also fails, and so
  // does an svg element with no width or height.
  EXPECT_FALSE(art::RasterizeSvg(kTiny, ".", "nosuch", 0, 0, rgba, error));
  EXPECT_NE(error.find("no element with id \"nosuch\""), std::string::npos) << error;
  EXPECT_FALSE(art::RasterizeSvg("<svg", ".", "", 0, 0, rgba, error));
  EXPECT_FALSE(art::RasterizeSvg(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", ".", "", 0, 0, rgba, error));
}

class ArtBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes running at once out of each other's
    // files. The remove_all clears what an earlier crashed run left behind.
    dir_ = fs::path(::testing::TempDir()) / ("artbuild." + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "art" / "svg");
    fs::create_directories(dir_ / "art" / "clp");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& rel, const std::string& text) {
    // Binary mode writes the text byte for byte. A test may call this again for the same path,
    // which replaces the file.
    std::ofstream(dir_ / "art" / rel, std::ios::binary) << text;
  }
  fs::path dir_;
};

TEST_F(ArtBuild, ManifestToSpriteFileAndBack) {
  // A template: a square of a given colour in a keyed 3 x 2 picture.
  Write("svg/sq.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="3" height="2">
    <rect id="a" x="0" y="0" width="2" height="2" fill="${c}"/>
    <rect id="b" x="2" y="0" width="1" height="1" fill="#ffffff"/></svg>)");
  // The first state holds layer "a" shifted by 1,2. The second shows "a" again with a goto action,
  // then the whole picture after c turns blue. The first two frames therefore render the same
  // layer with the same parameters.
  Write("clp/lamp.art", R"(source svg/sq.svg
param c #00ff00
key 0xFF00FF
state
frame a offset=1,2 action=stop
state
frame a action=goto,0,0
param c #0000ff
frame -
)");
  std::string error;
  ASSERT_TRUE(BuildArt((dir_ / "art").string(), (dir_ / "out").string(), error)) << error;
  const fs::path file = dir_ / "out" / "clp" / "lamp.clp";
  std::vector<ReviewFrame> frames;
  ASSERT_TRUE(LoadReviewFrames(file.string(), frames, error)) << error;
  // The frames come back flat, three across two states, each tagged with its state and its index
  // within that state.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].state, 0);
  EXPECT_EQ(frames[1].state, 1);
  EXPECT_EQ(frames[2].state, 1);
  EXPECT_EQ(frames[2].frame, 1);
  EXPECT_EQ(frames[0].x, 1);
  EXPECT_EQ(frames[0].y, 2);
  EXPECT_EQ(frames[0].key, 0xFF00FF);
  // In the file, "stop" is stored as 1 and goto as 3.
  EXPECT_EQ(frames[0].action, 1);
  EXPECT_EQ(frames[1].action, 3);
  // Layer "a" alone leaves the white pixel keyed: green, green, key.
  const std::vector<std::uint8_t> green = {0, 255, 0, 0, 255, 0, 255, 0, 255,
                                           0, 255, 0, 0, 255, 0, 255, 0, 255};
  // Both frames that show layer "a" in green get identical pixels, which is what lets the builder
  // store them once.
  EXPECT_EQ(frames[0].bgr, green);
  EXPECT_EQ(frames[1].bgr, green);
  // Row 0: blue, blue, white; row 1: blue, blue, key. Stored B, G, R.
  const std::vector<std::uint8_t> blue = {255, 0, 0, 255, 0, 0, 255, 255, 255,
                                          255, 0, 0, 255, 0, 0, 255, 0,   255};
  ASSERT_EQ(frames[2].width, 3);
  ASSERT_EQ(frames[2].height, 2);
  EXPECT_EQ(frames[2].bgr, blue);
  // The green square is stored once: two images of 3 x 2 pixels in the file,
  // and the game's reader shares its pixels between the two frames.
  EXPECT_EQ(fs::file_size(file), 28u + 2 * (12 + 18) + 2 * 4 + 3 * 28);
  OClip clip;
  ASSERT_TRUE(clip.LoadFile(file.string().c_str()));
  ASSERT_EQ(clip.stateCount, 2);
  EXPECT_EQ(clip.width, 3);
  EXPECT_EQ(clip.height, 2);
  ASSERT_EQ(clip.states[1]->frames.size(), 2u);
  // Pointer equality shows that the loader hands both frames the same pixel buffer. The blue frame
  // gets a buffer of its own.
  EXPECT_EQ(clip.states[1]->frames[0]->data, clip.states[0]->frames[0]->data);
  EXPECT_NE(clip.states[1]->frames[1]->data, clip.states[0]->frames[0]->data);
}

// One clip with two frames is drawn into exactly one sheet file, and that file must not be empty.
TEST_F(ArtBuild, ContactSheetsShowEveryFrameAndRefuseBrokenFiles) {
  Write("svg/sq.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30" fill="#00ff00"/></svg>)");
  Write("clp/a.art", "source svg/sq.svg\nframe -\nframe -\n");
  std::string error;
  ASSERT_TRUE(BuildArt((dir_ / "art").string(), (dir_ / "out").string(), error)) << error;
  std::vector<std::string> written;
  ASSERT_TRUE(DrawContactSheets((dir_ / "out").string(), (dir_ / "sheet.png").string(), false, written, error))
      << error;
  ASSERT_EQ(written.size(), 1u);
  EXPECT_GT(fs::file_size(written[0]), 0u);

  // A clip file that cannot be parsed makes the whole run fail, and the message names that file. A
  // folder with no built art also fails.
  std::ofstream(dir_ / "out" / "clp" / "broken.clp", std::ios::binary) << "quorbant clp";
  written.clear();
  EXPECT_FALSE(DrawContactSheets((dir_ / "out").string(), (dir_ / "sheet.png").string(), false, written, error));
  EXPECT_NE(error.find("broken.clp"), std::string::npos) << error;
  EXPECT_FALSE(DrawContactSheets((dir_ / "nothing").string(), (dir_ / "sheet.png").string(), false, written, error));
}

// This builds a two-colour picture as JPEG at quality 95. It then reads the raw file to check the
// header and the stored body, and decodes the file to check the colours.
TEST_F(ArtBuild, JpegPicturesAreEncipheredAndDecodeCloseToTheirSource) {
  Write("svg/flat.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16">
    <rect width="16" height="16" fill="#204080"/><rect x="16" width="16" height="16" fill="#e5c60f"/></svg>)");
  Write("clp/bg.art", "source svg/flat.svg\njpeg 95\nframe -\n");
  std::string error;
  ASSERT_TRUE(BuildArt((dir_ / "art").string(), (dir_ / "out").string(), error)) << error;
  const fs::path file = dir_ / "out" / "clp" / "bg.clp";
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reads a little-endian 32-bit word at a byte offset, so bytes 01 00 00 00 give 1.
  auto word = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return v;
  };
  ASSERT_GE(bytes.size(), 48u);
  EXPECT_EQ(word(28), 32u);  // width, height, kind 10
  EXPECT_EQ(word(32), 16u);
  EXPECT_EQ(word(36), 10u);
  const std::uint32_t plain = word(40), stored = word(44);
  // The stored body is padded up to the next multiple of 8, always by at least one byte. A plain
  // size of 1000 is stored as 1008, and 1008 as 1016.
  EXPECT_EQ(stored, (plain / 8 + 1) * 8);  // the body of an enciphered file, no trailer
  // Not stored in the clear: no JPEG start-of-image marker at the body's start.
  EXPECT_FALSE(static_cast<unsigned char>(bytes[48]) == 0xFF && static_cast<unsigned char>(bytes[49]) == 0xD8);
  // The file holds the 48 bytes up to the body, the padded body, 4 bytes for the one sequence and
  // 28 for its one frame.
  EXPECT_EQ(bytes.size(), 48u + stored + 4 + 28);  // one sequence of one frame

  std::vector<ReviewFrame> frames;
  ASSERT_TRUE(LoadReviewFrames(file.string(), frames, error)) << error;
  ASSERT_EQ(frames.size(), 1u);
  const ReviewFrame& f = frames[0];
  ASSERT_EQ(f.width, 32);
  ASSERT_EQ(f.height, 16);
  auto near = [&](int x, int y, int r, int g, int b) {
    const std::uint8_t* p = &f.bgr[(static_cast<std::size_t>(y) * f.width + x) * 3];
    // Each channel may drift by up to 6 after lossy coding. The pixel is read as blue, green, red
    // from row-major rows of width * 3 bytes.
    return std::abs(p[2] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[0] - b) <= 6;
  };
  // The sample points sit well inside each 16-pixel half, away from the edge where the two colours
  // blur into each other.
  EXPECT_TRUE(near(4, 8, 0x20, 0x40, 0x80));
  EXPECT_TRUE(near(27, 8, 0xE5, 0xC6, 0x0F));
  EXPECT_EQ(f.key, -2);  // nothing transparent
}

// Each manifest in turn is written to the same clp/x.art. A failed build must name that file and
// give the expected reason, and paths that leave the art folder are refused.
TEST_F(ArtBuild, FaultsNameTheManifest) {
  struct Case {
    const char* manifest;
    const char* error;
  } cases[] = {
      {"source svg/none.svg\nframe -\n", "cannot read svg/none.svg"},
      {"source ../outside.svg\nframe -\n", "must stay inside the art folder"},
      {"source svg/t.svg\nframe -\n", "\"c\" has no value"},
      {"source svg/t.svg\nparam c red\nframe x\n", "no element with id \"x\""},
      {"include /etc/passwd\n", "cannot read /etc/passwd"},
  };
  // The single placeholder ${c} makes a manifest without "param c" fail, and lets the fourth case
  // get past parameters and fail on the layer id.
  Write("svg/t.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"><rect width="2" height="2" fill="${c}"/></svg>)");
  for (const Case& c : cases) {
    Write("clp/x.art", c.manifest);
    std::string error;
    EXPECT_FALSE(BuildArt((dir_ / "art").string(), (dir_ / "out").string(), error)) << c.manifest;
    EXPECT_NE(error.find("x.art"), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.manifest << "\ngot: " << error;
  }
}

}  // namespace
