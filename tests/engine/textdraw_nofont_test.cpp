// Text with no font face at all (fontconfig finds none): drawing paints the
// empty cell and measuring gives 0 x 0 instead of failing. Its own program,
// so the fonts are looked up here first.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/obitmap.h"
#include "engine/textstyle.h"
#include "platform/fonts.h"

namespace {

TEST(TextWithoutFonts, DrawsNothingAndMeasuresZero) {
  const std::string config = testing::TempDir() + "/no-fonts.conf";
  std::FILE* f = std::fopen(config.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
  std::fclose(f);
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  ASSERT_FALSE(plat::Font::For(plat::FontStyle{}));

  InitTextStyle();
  OBitmap pic(20, 10, nullptr);
  pic.fillColour = 0xFF0000;
  pic.Fill(nullptr);
  pic.DrawText("abc", 2, 2);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 20; ++c) {
      const std::uint8_t* p = pic.Pixels() + r * pic.Stride() + c * 3;
      ASSERT_EQ(p[0] | p[1] << 8 | p[2] << 16, 0xFF0000) << c << "," << r;
    }
  int w = -1, h = -1;
  EXPECT_TRUE(pic.MeasureText("abc", w, h));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

}  // namespace
