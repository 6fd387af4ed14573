// The art of the default data set against what the screens need: every
// shared clip present, the states and sizes the screens rely on, and the
// frame actions that end sparkles and tracers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/oclip.h"
#include "tools/artbuild.h"

namespace {

namespace fs = std::filesystem;

// The shipped art is built once for the whole suite into a per-process temporary folder, and every
// test reads the built clips from there.
class ArtData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The path is kept on the heap behind a static pointer. It is created in SetUpTestSuite and
    // deleted in TearDownTestSuite.
    out_ = new fs::path(fs::path(::testing::TempDir()) / ("artdata." + std::to_string(getpid())));
    fs::remove_all(*out_);
    std::string error;
    built_ = BuildArt(std::string(VMQ_SOURCE_DIR) + "/data/art", out_->string(), error);
    // SetUpTestSuite cannot fail a test, so it prints the build error here, and SetUp then fails
    // each test on built_.
    if (!built_) std::fprintf(stderr, "%s\n", error.c_str());
  }
  static void TearDownTestSuite() {
    fs::remove_all(*out_);
    delete out_;
  }
  void SetUp() override { ASSERT_TRUE(built_); }

  // EXPECT rather than ASSERT lets a loop report every missing clip. A clip that failed to load is
  // still returned, and later checks see its defaults.
  static std::unique_ptr<OClip> Load(const std::string& rel) {
    auto clip = std::make_unique<OClip>();
    EXPECT_TRUE(clip->LoadFile((*out_ / rel).string().c_str())) << rel;
    return clip;
  }
  static std::string Name(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
  }
  // Every frame of a clip, its own or its states'.
  static std::vector<const OBitmap*> Frames(const OClip& c) {
    std::vector<const OBitmap*> all;
    for (const auto& f : c.frames) all.push_back(f.get());
    for (const auto& s : c.states)
      for (const auto& f : s->frames) all.push_back(f.get());
    return all;
  }
  static std::uint32_t Pixel(const OBitmap& b, int x, int y) {
    // Rows are stored bottom-up, so row y sits at Height - 1 - y; on a 30-row bitmap, y 0 reads
    // stored row 29. The pixel is three bytes B, G, R and is returned as 0xRRGGBB.
    const std::uint8_t* p = b.Pixels() + static_cast<std::ptrdiff_t>(b.Height() - 1 - y) * b.Stride() + x * 3;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }

  static inline fs::path* out_ = nullptr;
  static inline bool built_ = false;
};

TEST_F(ArtData, SharedButtonsHaveTheirLooks) {
  for (int n = 0; n <= 28; ++n) {
    auto c = Load(Name("clp/but%d.clp", n));
    // but25 has no states, but9 to but11 have six and every other button has three.
    const int want = n == 25 ? 0 : (n >= 9 && n <= 11) ? 6 : 3;
    EXPECT_EQ(c->stateCount, want) << "but" << n;
    // Action 2 is the one the sparkles and tracers below must end on, so no button frame may use
    // it.
    for (const OBitmap* f : Frames(*c)) EXPECT_NE(f->action, 2) << "but" << n;  // a button never dies
  }
  auto panel = Load("clp/but7.clp");
  EXPECT_NEAR(panel->width, 360, 20);
  EXPECT_NEAR(panel->height, 36, 6);
  auto lamp = Load("clp/but10.clp");
  EXPECT_NEAR(lamp->width, 30, 4);
  EXPECT_NEAR(lamp->height, 30, 4);
  EXPECT_LE(Load("clp/but12.clp")->width, 40);
  EXPECT_LE(Load("clp/but13.clp")->width, 40);
  auto track = Load("clp/but25.clp");
  ASSERT_EQ(track->frames.size(), 1u);
  // A negative key means no colour is transparent, which a picture that is stretched needs.
  EXPECT_LT(track->frames[0]->colourKey, 0);  // opaque: it is stretched
}

TEST_F(ArtData, SharedBackgroundsFitTheirPlaces) {
  for (int n = 0; n <= 27; ++n) Load(Name("clp/bg%d.clp", n));
  auto backdrop = Load("clp/bg21.clp");
  EXPECT_EQ(backdrop->width, 800);
  EXPECT_EQ(backdrop->height, 600);
  ASSERT_EQ(backdrop->frames.size(), 1u);
  EXPECT_LT(backdrop->frames[0]->colourKey, 0);
  struct Frame {
    int n, w, h;
  } frames[] = {{22, 760, 520}, {23, 760, 520}, {24, 420, 320}};
  for (const Frame& f : frames) {
    auto c = Load(Name("clp/bg%d.clp", f.n));
    EXPECT_EQ(c->width, f.w) << f.n;
    EXPECT_EQ(c->height, f.h) << f.n;
    // The window in the middle is keyed: the backdrop shows through.
    ASSERT_EQ(c->frames.size(), 1u);
    // The centre pixel of the one frame must equal that frame's key colour.
    EXPECT_EQ(Pixel(*c->frames[0], f.w / 2, f.h / 2), static_cast<std::uint32_t>(c->frames[0]->colourKey));
  }
  for (int n : {3, 15}) {
    auto c = Load(Name("clp/bg%d.clp", n));
    ASSERT_EQ(c->frames.size(), 2u) << n;
    // The dialogs pick the frame; the picture must not flip by itself.
    for (const auto& f : c->frames) EXPECT_EQ(f->action, 1) << n;
  }
  for (int n : {4, 5, 7, 19}) EXPECT_LE(Load(Name("clp/bg%d.clp", n))->width, 24) << n;
  // Titles sit above the frames, which start at y 80; the questions inside
  // the small frame from y 100.
  for (int n : {0, 6, 8, 9, 11, 20}) EXPECT_LE(Load(Name("clp/bg%d.clp", n))->height, 70) << n;
  for (int n : {12, 13, 14, 27}) EXPECT_LE(Load(Name("clp/bg%d.clp", n))->width, 400) << n;
}

TEST_F(ArtData, ScreenPictures) {
  auto intro = Load("clp/i1.clp");
  EXPECT_EQ(intro->width, 400);
  EXPECT_EQ(intro->height, 400);
  ASSERT_EQ(intro->frames.size(), 1u);
  const OBitmap& pic = *intro->frames[0];
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_NE(Pixel(pic, x, y), 0x004129u) << x << "," << y;
  for (int x = 0; x < 400; x += 7) EXPECT_EQ(Pixel(pic, x, 380), 0xE5C60Fu) << x;

  auto digits = Load("clp/num.clp");
  ASSERT_EQ(digits->stateCount, 10);
  for (const auto& s : digits->states) {
    ASSERT_EQ(s->frames.size(), 1u);
    // All ten digits share the width of digit 0, so numbers keep their spacing whatever the
    // digits.
    EXPECT_EQ(s->frames[0]->Width(), digits->states[0]->frames[0]->Width());
    EXPECT_GE(s->frames[0]->colourKey, 0);
  }
  EXPECT_NEAR(digits->width, 20, 4);
  EXPECT_NEAR(digits->height, 30, 4);

  auto ad = Load("clp/bck.clp");
  EXPECT_EQ(ad->width, 800);
  EXPECT_EQ(ad->height, 600);
  struct Limit {
    const char* file;
    int w, h;
  } limits[] = {{"clp/bd.clp", 163, 36}, {"clp/ba.clp", 237, 36}, {"clp/bc.clp", 70, 36}, {"clp/be.clp", 70, 36}};
  for (const Limit& l : limits) {
    auto c = Load(l.file);
    EXPECT_EQ(c->stateCount, 3) << l.file;
    EXPECT_LE(c->width, l.w) << l.file;
    EXPECT_LE(c->height, l.h) << l.file;
  }
  // The right column's picture button must end left of the close button.
  EXPECT_LE(Load("clp/ba.clp")->width + 430 + Load("clp/bd.clp")->width, 730);
}

TEST_F(ArtData, Icons) {
  // Every icon from 0 to 41 must load. The lists that follow then check only the state counts and
  // sizes that screens depend on.
  for (int n = 0; n <= 41; ++n) Load(Name("clp/set03/clp%03d.clp", n));
  for (int n : {0, 1, 5, 6, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                29, 30, 31, 32, 33, 41})
    EXPECT_EQ(Load(Name("clp/set03/clp%03d.clp", n))->stateCount, 3) << n;
  for (int n : {3, 4}) EXPECT_EQ(Load(Name("clp/set03/clp%03d.clp", n))->stateCount, 6) << n;
  for (int n : {5, 6}) EXPECT_LE(Load(Name("clp/set03/clp%03d.clp", n))->width, 26) << n;

  auto sel = Load("clp/set03/clp002.clp");
  EXPECT_NEAR(sel->width, 30, 2);
  // The selection frame's centre (15, 15) must be keyed in every frame, so whatever it surrounds
  // stays visible.
  for (const OBitmap* f : Frames(*sel)) EXPECT_EQ(Pixel(*f, 15, 15), static_cast<std::uint32_t>(f->colourKey));

  auto digits = Load("clp/set03/clp007.clp");
  ASSERT_EQ(digits->stateCount, 10);
  EXPECT_LE(digits->height, 16);

  // Sparkles and tracers are added for ever: their frames must end them.
  for (int n : {15, 39, 40}) {
    auto c = Load(Name("clp/set03/clp%03d.clp", n));
    // Clip 15 has no states, so max(0, 1) gives 1 and its own frames form the single sequence.
    // Clips 39 and 40 need three states.
    const int states = n == 15 ? 1 : 3;
    EXPECT_EQ(std::max(c->stateCount, 1), states) << n;
    std::vector<const OClip*> seqs;
    if (c->states.empty()) seqs.push_back(c.get());
    for (const auto& s : c->states) seqs.push_back(s.get());
    for (const OClip* s : seqs) {
      ASSERT_FALSE(s->frames.empty());
      // Every frame before the last must carry action 0, and only the last carries 2, so each
      // sequence plays through once and then ends.
      for (std::size_t i = 0; i + 1 < s->frames.size(); ++i) EXPECT_EQ(s->frames[i]->action, 0) << n;
      EXPECT_EQ(s->frames.back()->action, 2) << n;
    }
  }

  auto top = Load("clp/set03/clp034.clp"), bottom = Load("clp/set03/clp035.clp");
  auto left = Load("clp/set03/clp036.clp"), right = Load("clp/set03/clp037.clp");
  // The four bars frame an 800 x 600 screen. The side bars together take 32 columns and the top
  // bar spans the 768 between them.
  EXPECT_EQ(left->width + right->width, 32);
  EXPECT_EQ(top->height + bottom->height, 24);
  EXPECT_EQ(top->width, 800 - 32);
  EXPECT_EQ(left->height, 600);
  EXPECT_EQ(right->height, 600);
  // The counters' digits stand at y 3 on the top bar.
  EXPECT_GE(top->height, 3 + digits->height);

  auto panel = Load("clp/set03/clp038.clp");
  EXPECT_EQ(panel->width, 800);
  EXPECT_EQ(panel->height, 600);
  auto help = Load("clp/set03/clp033.clp");
  EXPECT_LE(help->width, 20);
  EXPECT_LE(help->height, 20);
}

}  // namespace
