// JPEG decoding from files and memory, fed by our own encoder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/jpeg.h"
#include "tools/jpegenc.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Top half red, bottom half blue, as red, green, blue samples.
Bytes RedOverBlue(int w, int h) {
  Bytes rgb(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
      p[0] = y < h / 2 ? 255 : 0;
      p[2] = y < h / 2 ? 0 : 255;
    }
  return rgb;
}

Bytes Encode(const Bytes& samples, int w, int h, tools::JpegColour colour = tools::JpegColour::Rgb) {
  Bytes out;
  EXPECT_TRUE(tools::EncodeJpeg(samples.data(), samples.size(), w, h, colour, 95, out));
  return out;
}

void ExpectNear(const std::uint8_t* px, int b, int g, int r) {
  EXPECT_NEAR(px[0], b, 6);
  EXPECT_NEAR(px[1], g, 6);
  EXPECT_NEAR(px[2], r, 6);
}

// Rows arrive top first, stored blue, green, red: row 0 of a red-over-blue
// picture reads 0, 0, 255.
void ExpectRedOverBlue(const jpeg::Buffer& pic, int w, int h) {
  ASSERT_EQ(pic.width, w);
  ASSERT_EQ(pic.height, h);
  ExpectNear(&pic.bgr[0], 0, 0, 255);
  ExpectNear(&pic.bgr[static_cast<std::size_t>(((h - 1) * w + w - 1) * 3)], 255, 0, 0);
}

TEST(Jpeg, DecodesMemoryTopRowFirstInBlueGreenRed) {
  const Bytes file = Encode(RedOverBlue(16, 16), 16, 16);
  jpeg::Buffer pic;
  ASSERT_TRUE(jpeg::DecodeMemory(file.data(), file.size(), pic));
  ExpectRedOverBlue(pic, 16, 16);
}

TEST(Jpeg, DecodesFileLargerThanOneSourceBuffer) {
  // Noise does not compress, so the file spans several 4096-byte refills.
  Bytes rgb = RedOverBlue(96, 96);
  for (std::size_t i = 1; i < rgb.size(); i += 3) rgb[i] = static_cast<std::uint8_t>(std::rand());
  const Bytes file = Encode(rgb, 96, 96);
  ASSERT_GT(file.size(), 2 * 4096u);
  const std::string path = testing::TempDir() + "/jpeg_file_test.jpg";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  f = std::fopen(path.c_str(), "rb");
  jpeg::Buffer fromFile;
  ASSERT_TRUE(jpeg::DecodeFile(f, fromFile));
  std::fclose(f);
  jpeg::Buffer fromMemory;
  ASSERT_TRUE(jpeg::DecodeMemory(file.data(), file.size(), fromMemory));
  EXPECT_EQ(fromFile.bgr, fromMemory.bgr);
  EXPECT_EQ(fromFile.width, 96);
}

TEST(Jpeg, GreyscaleBecomesEqualBlueGreenRed) {
  Bytes grey(8 * 4, 200);
  for (int x = 0; x < 8; ++x) grey[static_cast<std::size_t>(24 + x)] = 40;  // bottom row darker
  const Bytes file = Encode(grey, 8, 4, tools::JpegColour::Grey);
  jpeg::Buffer pic;
  ASSERT_TRUE(jpeg::DecodeMemory(file.data(), file.size(), pic));
  ASSERT_EQ(pic.bgr.size(), 8u * 4 * 3);
  ExpectNear(&pic.bgr[0], 200, 200, 200);
  ExpectNear(&pic.bgr[3 * 3 * 8], 40, 40, 40);
  for (std::size_t i = 0; i < pic.bgr.size(); i += 3) {
    EXPECT_EQ(pic.bgr[i], pic.bgr[i + 1]);
    EXPECT_EQ(pic.bgr[i], pic.bgr[i + 2]);
  }
}

TEST(Jpeg, RefusesWhatItCannotShow) {
  const Bytes cmyk = Encode(Bytes(8 * 8 * 4, 100), 8, 8, tools::JpegColour::Cmyk);
  const Bytes wide = Encode(Bytes(static_cast<std::size_t>(jpeg::kMaxSide + 1) * 8 * 3, 50),
                            jpeg::kMaxSide + 1, 8);
  const Bytes good = Encode(RedOverBlue(8, 8), 8, 8);
  Bytes noStart = good;
  noStart[1] = 0x00;  // no start-of-image marker
  const std::uint8_t one[1] = {0xFF};
  struct Case {
    const char* name;
    const std::uint8_t* data;
    std::size_t size;
  } cases[] = {
      {"cmyk", cmyk.data(), cmyk.size()},
      {"wider than the limit", wide.data(), wide.size()},
      {"one byte", one, 1},
      {"zero bytes", good.data(), 0},
      {"null", nullptr, 10},
      {"header only", good.data(), 20},
      {"damaged marker", noStart.data(), noStart.size()},
  };
  for (const Case& c : cases) {
    jpeg::Buffer pic;
    EXPECT_FALSE(jpeg::DecodeMemory(c.data, c.size, pic)) << c.name;
  }
}

TEST(Jpeg, EmptyOrMissingFileFails) {
  const std::string path = testing::TempDir() + "/jpeg_empty_test.jpg";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  jpeg::Buffer pic;
  EXPECT_FALSE(jpeg::DecodeFile(f, pic));
  std::fclose(f);
  EXPECT_FALSE(jpeg::DecodeFile(nullptr, pic));
}

TEST(Jpeg, DataCutShortIsCompletedAndLoads) {
  Bytes rgb = RedOverBlue(32, 32);
  for (std::size_t i = 1; i < rgb.size(); i += 3) rgb[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes file = Encode(rgb, 32, 32);
  std::size_t scan = 0;  // start of the entropy-coded data
  for (std::size_t i = 0; i + 1 < file.size() && scan == 0; ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i;
  ASSERT_GT(scan, 0u);
  ASSERT_GT(file.size(), scan + 200);
  jpeg::Buffer pic;
  // Cut in the middle of the entropy-coded data: the supplied end-of-image
  // marker lets the library finish the picture.
  ASSERT_TRUE(jpeg::DecodeMemory(file.data(), scan + (file.size() - scan) / 2, pic));
  ASSERT_EQ(pic.width, 32);
  EXPECT_LT(pic.bgr[0], 60);  // the decoded top row is still red, not grey filler
  EXPECT_GT(pic.bgr[2], 150);
}

TEST(Jpeg, TargetThatRefusesTheSizeFailsTheLoad) {
  struct Refuse : jpeg::Target {
    bool Begin(int, int) override { return false; }
    std::uint8_t* Row(int) override { return nullptr; }
  } target;
  const Bytes file = Encode(RedOverBlue(8, 8), 8, 8);
  EXPECT_FALSE(jpeg::DecodeMemory(file.data(), file.size(), target));
}

}  // namespace

#include "engine/clipfile.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "tests/support/clpfixtures.h"

namespace {

const std::uint8_t* PictureRow(const OBitmap& pic, int row) {
  return pic.Pixels() + (pic.Height() - 1 - row) * pic.Stride();
}

TEST(JpegPicture, SameSizeDecodesInPlaceInsideASharedSection) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(24, 8));
  OBitmap left(8, 8, section);
  OBitmap middle(8, 8, section);
  const Bytes file = Encode(RedOverBlue(8, 8), 8, 8);
  ASSERT_TRUE(middle.LoadJpegMemory(file.data(), file.size()));
  EXPECT_EQ(middle.Section(), section);
  EXPECT_EQ(middle.PlaceX(), 8);
  ExpectNear(PictureRow(middle, 0), 0, 0, 255);
  ExpectNear(PictureRow(middle, 7), 255, 0, 0);
  ExpectNear(PictureRow(left, 0), 255, 255, 255);  // the neighbour keeps its white
}

TEST(JpegPicture, OtherSizeRecreatesThePictureInItsOwnSection) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(32, 16));
  OBitmap neighbour(16, 16, section);
  OBitmap pic(16, 16, section);
  const Bytes file = Encode(RedOverBlue(6, 4), 6, 4);
  ASSERT_TRUE(pic.LoadJpegMemory(file.data(), file.size()));
  EXPECT_EQ(pic.Width(), 6);
  EXPECT_EQ(pic.Height(), 4);
  // A section of its own: just its size, nobody else in it.
  ASSERT_NE(pic.Section(), nullptr);
  EXPECT_EQ(pic.Section()->width, 6);
  EXPECT_EQ(pic.Section()->height, 4);
  EXPECT_EQ(pic.Section()->users, 1);
  EXPECT_EQ(pic.PlaceX(), 0);
  EXPECT_EQ(section->users, 1);  // the neighbour alone
  ExpectNear(PictureRow(pic, 0), 0, 0, 255);
  ExpectNear(PictureRow(pic, 3) + 5 * 3, 255, 0, 0);
  ExpectNear(PictureRow(neighbour, 0), 255, 255, 255);
}

// Decoding another size into the shared section the picture is the last
// user of: the section stays for the new picture.
TEST(JpegPicture, OtherSizeIntoTheSectionItIsTheLastUserOf) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(24, 8));
  OBitmap pic(8, 8, section);
  const Bytes file = Encode(RedOverBlue(6, 4), 6, 4);
  ASSERT_TRUE(pic.LoadJpegMemory(file.data(), file.size(), section));
  EXPECT_EQ(pic.Section(), section);
  EXPECT_EQ(pic.PlaceX(), 8);
  EXPECT_EQ(section->users, 1);
  ExpectNear(PictureRow(pic, 0), 0, 0, 255);
}

TEST(JpegPicture, LoadsFromAFileAndFailsWithoutOne) {
  const Bytes file = Encode(RedOverBlue(10, 6), 10, 6);
  const std::string path = testing::TempDir() + "/jpeg_picture_test.jpg";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  OBitmap pic;
  ASSERT_TRUE(pic.LoadJpeg(path.c_str()));
  EXPECT_EQ(pic.Width(), 10);
  ExpectNear(PictureRow(pic, 0), 0, 0, 255);
  OBitmap other;
  EXPECT_FALSE(other.LoadJpeg((path + ".missing").c_str()));
  // A named pipe is refused without waiting for a writer.
  const std::string pipe = path + ".pipe";
  std::remove(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(other.LoadJpeg(pipe.c_str()));
  std::remove(pipe.c_str());
  const std::uint8_t one = 0xFF;
  EXPECT_FALSE(other.LoadJpegMemory(&one, 1));
}

// A small JPEG whose header claims another size; its data ends long before
// that, and the library completes the picture.
Bytes Claiming(int width, int height) {
  Bytes file = Encode(RedOverBlue(8, 8), 8, 8);
  for (std::size_t i = 0; i + 8 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
      file[i + 5] = static_cast<std::uint8_t>(height >> 8);
      file[i + 6] = static_cast<std::uint8_t>(height);
      file[i + 7] = static_cast<std::uint8_t>(width >> 8);
      file[i + 8] = static_cast<std::uint8_t>(width);
      return file;
    }
  ADD_FAILURE() << "no start of frame";
  return file;
}

// A sprite file's pictures together are held to 4096 x 4096 pixels, counted
// from each JPEG's own header before any picture is made for it.
TEST(JpegSprite, PixelBudgetPerFile) {
  fixtures::ClpBytes twelve;
  twelve.Header(12, 0);
  for (int i = 0; i < 12; ++i) twelve.Jpeg(8, 8, 10, Claiming(4096, 4096));
  ASSERT_LT(twelve.bytes.size(), 10000u);
  OClip clip;
  std::string why;
  EXPECT_FALSE(LoadClipMemory(clip, twelve.bytes.data(), twelve.bytes.size(), &why));
  EXPECT_NE(why.find("pixel"), std::string::npos) << why;
  EXPECT_EQ(clip.frameCount, 0);

  // Too large a JPEG is refused by its header, whatever its record says.
  fixtures::ClpBytes huge;
  huge.Header(1, 0).Jpeg(8, 8, 10, Claiming(5000, 8));
  EXPECT_FALSE(LoadClipMemory(clip, huge.bytes.data(), huge.bytes.size()));

  // Within the budget the pictures take the JPEGs' own sizes.
  fixtures::ClpBytes fine;
  fine.Header(2, 0).Jpeg(4096, 4096, 10, Encode(RedOverBlue(8, 8), 8, 8)).Jpeg(16, 16, 10, Claiming(2048, 1024));
  ASSERT_TRUE(LoadClipMemory(clip, fine.bytes.data(), fine.bytes.size(), &why)) << why;
  ASSERT_EQ(clip.frameCount, 2);
  EXPECT_EQ(clip.frames[0]->Width(), 8);
  EXPECT_EQ(clip.frames[1]->Width(), 2048);
  EXPECT_EQ(clip.frames[1]->Height(), 1024);
}

}  // namespace
