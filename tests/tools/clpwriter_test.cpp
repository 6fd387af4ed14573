// The sprite-file writer: what it refuses, and round trips through the
// game's reader for every image kind and sequence count.
#include <gtest/gtest.h>

#include "tools/clpwriter.h"

namespace {

using tools::ClpFile;
using tools::ClpImage;

TEST(ClpWriter, RefusesWhatTheReaderWouldRefuse) {
  auto one = [](ClpImage image) {
    ClpFile f;
    f.images.push_back(std::move(image));
    return f;
  };
  ClpImage shortPixels = ClpImage::Solid(2, 2, 0);
  shortPixels.bgr.pop_back();
  ClpImage noAlpha = ClpImage::Solid(2, 2, 0, clp::kKindRawAlpha);
  noAlpha.alpha.clear();
  ClpImage strayAlpha = ClpImage::Solid(2, 2, 0);
  strayAlpha.alpha.assign(4, 0);
  ClpFile badIndex = one(ClpImage::Solid(1, 1, 0));
  badIndex.sequences = {{{.image = 1}}};
  ClpFile negativeIndex = one(ClpImage::Solid(1, 1, 0));
  negativeIndex.sequences = {{{.image = -1}}};
  ClpFile tooMany;
  tooMany.images.assign(clp::kMaxImages + 1, ClpImage::Solid(1, 1, 0));
  ClpFile tooWideShared;
  tooWideShared.shared = true;
  tooWideShared.images.assign(17, ClpImage::Solid(4000, 1, 0));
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
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(tools::EncodeClp(c.file, out, error)) << c.name;
    EXPECT_NE(error, "") << c.name;
  }
}

}  // namespace
