/*
 * Checks the golden-image helpers: a PNG written and read back keeps every pixel, a bottom-up
 * blue-green-red bitmap converts to a top-down RGB image, and matching against a stored golden
 * fails with messages naming the pixel, the size or the missing file.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/obitmap.h"

namespace {

// Five set pixels differ, and (1, 1) keeps the black fill, so a misplaced pixel shows.
golden::Image Tiny() {
  golden::Image image(3, 2, 0x000000);
  image.At(0, 0) = 0xFF0000;
  image.At(1, 0) = 0x00FF00;
  image.At(2, 0) = 0x0000FF;
  image.At(0, 1) = 0x123456;
  image.At(2, 1) = 0xFFFFFF;
  return image;
}

TEST(Golden, PngRoundTripKeepsEveryPixel) {
  // The process id keeps concurrent runs off one temporary file.
  const std::string path = (std::filesystem::temp_directory_path() / ("vmq_golden_roundtrip_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(golden::WritePng(Tiny(), path));
  golden::Image back;
  ASSERT_TRUE(golden::ReadPng(path, back));
  EXPECT_EQ(back, Tiny());
  std::filesystem::remove(path);
  std::string error;
  // Once the file is removed, reading must fail and fill in the error text.
  EXPECT_FALSE(golden::ReadPng(path, back, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Golden, FromBitmapIsTopDownRgb) {
  OBitmap p(2, 2);
  uint8_t* top = p.Pixels() + p.Stride();  // memory row 1 is the top row
  // Bytes are blue, green, red for pixel x = 1, so the RGB value is 0x102030.
  top[3] = 0x30, top[4] = 0x20, top[5] = 0x10;
  const golden::Image image = golden::FromBitmap(p);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.At(1, 0), 0x102030u);
  EXPECT_EQ(image.At(1, 1), 0xFFFFFFu);
  EXPECT_EQ(golden::FromBitmap(OBitmap()).width, 0);
}

TEST(Golden, Matches) { EXPECT_TRUE(golden::MatchesGolden(Tiny(), "support/tiny")); }

TEST(Golden, MismatchAndMissing) {
  unsetenv("VMQ_UPDATE_GOLDEN");
  // A per-process build folder, which receives the actual image of a failed match.
  const std::filesystem::path build = std::filesystem::temp_directory_path() / ("vmq_golden_build_" + std::to_string(getpid()));
  setenv("VMQ_BUILD_DIR", build.c_str(), 1);

  golden::Image changed = Tiny();
  // One step in the blue byte is enough to fail, and the message names (2, 1).
  changed.At(2, 1) = 0xFFFFFE;
  const ::testing::AssertionResult r = golden::MatchesGolden(changed, "support/tiny");
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("(2, 1): 0xFFFFFE, expected 0xFFFFFF"), std::string::npos) << r.message();
  golden::Image saved;
  EXPECT_TRUE(golden::ReadPng((build / "golden-actual/support/tiny.png").string(), saved));
  EXPECT_EQ(saved, changed);

  const ::testing::AssertionResult sized = golden::MatchesGolden(golden::Image(2, 2), "support/tiny");
  EXPECT_FALSE(sized);
  EXPECT_NE(std::string(sized.message()).find("size 2 x 2, expected 3 x 2"), std::string::npos) << sized.message();

  const ::testing::AssertionResult missing = golden::MatchesGolden(Tiny(), "support/no_such_golden");
  EXPECT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("VMQ_UPDATE_GOLDEN=1"), std::string::npos);
  // Removes the saved actual images with the folder.
  std::filesystem::remove_all(build);
}

}  // namespace
