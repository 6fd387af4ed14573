// The battle sprites (clp/set01) and editor sprites (clp/set02) against what
// the battle and the editor select from them: direction states, damage
// states, animation frames, sizes that line up on a cell, and the two-frame
// black and white pictures the editor's zoom needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/oclip.h"
#include "game/elementcode.h"
#include "tools/artbuild.h"

namespace {

namespace fs = std::filesystem;

constexpr int kElements = kElementCount;

class BattleArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new fs::path(fs::path(::testing::TempDir()) / ("battleart." + std::to_string(getpid())));
    fs::remove_all(*out_);
    const std::string art = std::string(VMQ_SOURCE_DIR) + "/data/art";
    for (const char* set : {"set01", "set02"}) {
      fs::create_directories(*out_ / set);
      for (int code = 0; code < kElements; ++code) {
        const std::string name = Name(code);
        std::string error;
        if (!art::BuildArtFile(art, art + "/clp/" + set + "/" + name + ".art",
                               (*out_ / set / (name + ".clp")).string(), error)) {
          std::fprintf(stderr, "%s/%s: %s\n", set, name.c_str(), error.c_str());
          built_ = false;
        }
      }
    }
  }
  static void TearDownTestSuite() {
    fs::remove_all(*out_);
    delete out_;
  }
  void SetUp() override { ASSERT_TRUE(built_); }

  static std::string Name(int code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "clp%03d", code);
    return buf;
  }
  static std::unique_ptr<OClip> Load(const char* set, int code) {
    auto clip = std::make_unique<OClip>();
    EXPECT_TRUE(clip->LoadFile((*out_ / set / (Name(code) + ".clp")).string().c_str())) << set << " " << code;
    return clip;
  }
  // The frames of each state (a clip without states counts as one state).
  static std::vector<std::vector<const OBitmap*>> States(const OClip& c) {
    std::vector<std::vector<const OBitmap*>> all;
    if (c.states.empty()) {
      all.emplace_back();
      for (const auto& f : c.frames) all.back().push_back(f.get());
    }
    for (const auto& s : c.states) {
      all.emplace_back();
      for (const auto& f : s->frames) all.back().push_back(f.get());
    }
    return all;
  }
  static std::uint32_t Pixel(const OBitmap& b, int x, int y) {
    const std::uint8_t* p = b.Pixels() + static_cast<std::ptrdiff_t>(b.Height() - 1 - y) * b.Stride() + x * 3;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
  static bool SamePixels(const OBitmap& a, const OBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (Pixel(a, x, y) != Pixel(b, x, y)) return false;
    return true;
  }

  static inline fs::path* out_ = nullptr;
  static inline bool built_ = true;
};

bool Turns(int code) { return (code >= 9 && code <= 25) || (code >= 28 && code <= 32) || code == 39; }

TEST_F(BattleArt, StatesTheBattleSelects) {
  struct Want {
    int code, minStates, maxStates, minFrames;
  };
  // Codes with a fixed set of states; the turning ones are checked below.
  const Want table[] = {
      {0, 1, 1, 1},  {3, 1, 1, 1},  {1, 2, 99, 1},  {4, 2, 99, 1},  {37, 2, 99, 1}, {38, 2, 99, 1},
      {5, 1, 1, 3},  {6, 2, 2, 1},  {7, 1, 1, 1},   {8, 1, 1, 1},   {26, 2, 99, 1}, {27, 2, 99, 1},
      {33, 2, 2, 1}, {34, 1, 1, 1}, {35, 1, 1, 1},  {36, 1, 1, 1},  {40, 2, 99, 1}, {2, 1, 1, 1},
  };
  for (const Want& w : table) {
    auto c = Load("set01", w.code);
    const auto states = States(*c);
    EXPECT_GE(static_cast<int>(states.size()), w.minStates) << w.code;
    EXPECT_LE(static_cast<int>(states.size()), w.maxStates) << w.code;
    for (const auto& s : states) EXPECT_GE(static_cast<int>(s.size()), w.minFrames) << w.code;
  }
  // The hazard bubbles while it waits.
  EXPECT_GE(States(*Load("set01", 33))[0].size(), 2u);
  for (int code = 0; code < kElements; ++code) {
    if (!Turns(code)) continue;
    auto c = Load("set01", code);
    const auto states = States(*c);
    ASSERT_EQ(states.size(), 4u) << code;
    // Four different looks: no direction copied from another.
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) EXPECT_FALSE(SamePixels(*states[i][0], *states[j][0])) << code << " " << i << j;
    // Chassis tracks roll: two or more frames, and they differ.
    if (code >= 9 && code <= 13)
      for (const auto& s : states) {
        ASSERT_GE(s.size(), 2u) << code;
        EXPECT_FALSE(SamePixels(*s[0], *s[1])) << code;
      }
  }
}

TEST_F(BattleArt, NoFrameEndsOrMovesItsSprite) {
  for (int code = 0; code < kElements; ++code) {
    auto c = Load("set01", code);
    for (const auto& s : States(*c))
      for (const OBitmap* f : s) {
        EXPECT_NE(f->action, 2) << code;  // the battle removes its sprites itself
        EXPECT_NE(f->action, 3) << code;  // it picks the states itself
        EXPECT_NE(f->action, 4) << code;
      }
  }
}

// The battle picks the damage state (full - hit points) / (full / states):
// every living hit point must land on a state that exists.
TEST_F(BattleArt, DamageStatesCoverEveryHitPoint) {
  struct Case {
    int code;
    std::vector<int> fulls;
  };
  const Case cases[] = {
      {40, {250, 500, 750, 1000}},  // the chassis' hit points
      {4, {500}},
      {37, {1000}},
      {38, {1500}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(States(*Load("set01", c.code)).size());
    for (int full : c.fulls)
      for (int hp = 1; hp <= full; ++hp) ASSERT_LT((full - hp) / (full / n), n) << c.code << " full " << full << " hp " << hp;
  }
}

TEST_F(BattleArt, PiecesLineUpOnTheCell) {
  for (int code : {0, 3}) {
    auto c = Load("set01", code);
    EXPECT_EQ(c->width, 48) << code;
    EXPECT_EQ(c->height, 48) << code;
    for (const auto& s : States(*c))
      for (const OBitmap* f : s) EXPECT_LT(f->colourKey, 0) << code;  // ground is opaque
  }
  // A tank is chassis, body, gun and machine gun drawn centred on one spot:
  // same size for all, and every frame fills the clip's box.
  for (int code : {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 28, 29, 40}) {
    auto c = Load("set01", code);
    EXPECT_EQ(c->width, 48) << code;
    EXPECT_EQ(c->height, 48) << code;
    for (const auto& s : States(*c))
      for (const OBitmap* f : s) {
        EXPECT_EQ(f->Width(), 48) << code;
        EXPECT_EQ(f->Height(), 48) << code;
        EXPECT_EQ(f->offsetX, 0) << code;
        EXPECT_EQ(f->offsetY, 0) << code;
      }
  }
}

TEST_F(BattleArt, PlayerAndRobotBodiesDiffer) {
  // Mean colour of the drawn pixels: the player's hull is green, a robot's red-brown.
  auto mean = [&](int code, long& r, long& g) {
    auto c = Load("set01", code);
    const OBitmap& f = *States(*c)[1][0];
    r = g = 0;
    for (int y = 0; y < f.Height(); ++y)
      for (int x = 0; x < f.Width(); ++x) {
        const std::uint32_t p = Pixel(f, x, y);
        if (static_cast<int>(p) == f.colourKey) continue;
        r += p >> 16;
        g += (p >> 8) & 0xFF;
      }
  };
  long r = 0, g = 0;
  mean(28, r, g);
  EXPECT_GT(g, r * 5 / 4);
  mean(29, r, g);
  EXPECT_GT(r, g * 5 / 4);
}

TEST_F(BattleArt, EditorSpritesOverBlackAndWhite) {
  for (int code = 0; code < kElements; ++code) {
    auto c = Load("set02", code);
    ASSERT_TRUE(c->states.empty()) << code;
    ASSERT_EQ(c->frames.size(), 2u) << code;
    const OBitmap& black = *c->frames[0];
    const OBitmap& white = *c->frames[1];
    EXPECT_EQ(black.Width(), black.Height()) << code;
    ASSERT_EQ(black.Width(), white.Width()) << code;
    ASSERT_EQ(black.Height(), white.Height()) << code;
    EXPECT_LT(black.colourKey, 0) << code;
    EXPECT_LT(white.colourKey, 0) << code;
    // One picture composed on two grounds: never brighter over black, and
    // where nothing is drawn the grounds show.
    bool bare = false;
    for (int y = 0; y < black.Height(); ++y)
      for (int x = 0; x < black.Width(); ++x) {
        const std::uint32_t b = Pixel(black, x, y), w = Pixel(white, x, y);
        for (int shift : {0, 8, 16}) ASSERT_LE((b >> shift) & 0xFF, (w >> shift) & 0xFF) << code << " at " << x << "," << y;
        bare = bare || (b == 0 && w == 0xFFFFFF);
      }
    // Ground and walls are drawn edge to edge; everything else stands on its cell.
    const bool fills = code == 0 || code == 1 || code == 3 || code == 4 || code == 37 || code == 38;
    EXPECT_EQ(bare, !fills) << code;
  }
  // The editor halves its sprites onto 24-pixel cells.
  for (int code : {0, 1, 4, 9, 14, 19, 33, 39}) EXPECT_EQ(Load("set02", code)->width, 48) << code;
}

}  // namespace
