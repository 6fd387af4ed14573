// Every battle comes out as recorded, tick by tick: the shipped levels left
// to the robots and played by battle-run's key scripts, the shipped demos
// played back, and the editor's worst and most crowded levels
// (tests/support/worstlevels.h).
// After each tick the battle's checksum, its next random draw and its mover
// count are folded into one trail, so a change that moves anything anywhere,
// at any tick, or draws once more or once less, shows here even when the end
// comes out the same. One case per test, so they run side by side.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/support/datatool.h"
#include "tests/support/worstlevels.h"
#include "tools/headlessbattle.h"

namespace fs = std::filesystem;

namespace {

// The built game folder comes from VMQ_BUILD_DIR, or from the current folder when that is not set.
// Levels, demos and data are looked up under it.
fs::path Play() {
  const char* build = std::getenv("VMQ_BUILD_DIR");
  return fs::path(build ? build : ".") / "play";
}

struct Case {
  const char* name;
  // Exactly one of level and worst is used. When worst is set, level is left empty.
  const char* level;  // in the data folder; empty for a worst level
  const worstlevels::Level* worst;
  const char* keys;  // a script of tests/tools/battlerun, or empty
  DemoMode mode;
  uint32_t seed;
  int ticks;  // at most; a demo ends by itself
  // The expected trail value. Its hex form is printed on failure so a deliberate change can be
  // recorded.
  uint64_t trail;
  const char* lines;  // battle-run's summary at the end
};

using worstlevels::kCrowdExplosives;
using worstlevels::kCrowdFull;
using worstlevels::kCrowdOverlays;
using worstlevels::kCrowdPillars;
using worstlevels::kCrowdTurrets;
using worstlevels::kExplosives;
using worstlevels::kOverlays;
using worstlevels::kSmallTurrets;
using worstlevels::kTurrets;
// Short names keep the rows of the table below on as few lines as possible.
constexpr DemoMode kOff = DemoMode::Off, kDemo = DemoMode::Playback;

// name, level, worst level, keys, mode, seed, ticks, trail, lines
const Case kCases[] = {
    {"level01", "maps/map001.cfg", nullptr, "", kOff, 1, 600, 0x7eb5bb3021c46f92,
     "ticks 600\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 2 2\n"
     "checksum dc7abb9917d381c3\nrobots-alive 1\nbonuses 1\n"},
    {"level02", "maps/map002.cfg", nullptr, "", kOff, 1, 600, 0x33de8d6ec6a27d21,
     "ticks 600\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 2\nplayer 2 2\n"
     "checksum 91c81f2effb66786\nrobots-alive 2\nbonuses 1\n"},
    {"level03", "maps/map003.cfg", nullptr, "", kOff, 1, 600, 0xa5f9b31f5d2bc3ed,
     "ticks 600\nstate running\nscore 20\nlives 5\nrobots 2\ntowers 0\ntowers-left 2\nplayer 2 2\n"
     "checksum 73862949ecea38aa\nrobots-alive 0\nbonuses 1\n"},
    {"level04", "maps/map004.cfg", nullptr, "", kOff, 1, 600, 0x84a2f48cc6f25243,
     "ticks 551\nstate lost\nscore 0\nlives 4\nrobots 0\ntowers 0\ntowers-left 3\nplayer 2 2\n"
     "checksum 92d879cd8a0fc099\nrobots-alive 3\nbonuses 1\n"},
    {"level05", "maps/map005.cfg", nullptr, "", kOff, 1, 600, 0xb1923bfc15f03010,
     "ticks 596\nstate lost\nscore 0\nlives 4\nrobots 0\ntowers 0\ntowers-left 2\nplayer 2 2\n"
     "checksum 2908118e76bd4005\nrobots-alive 2\nbonuses 1\n"},
    {"level06", "maps/map006.cfg", nullptr, "", kOff, 1, 600, 0xe5a451d9fbc6ba67,
     "ticks 594\nstate lost\nscore 0\nlives 4\nrobots 0\ntowers 0\ntowers-left 3\nplayer 2 2\n"
     "checksum 54e2694a25029864\nrobots-alive 3\nbonuses 1\n"},
    {"level07", "maps/map007.cfg", nullptr, "", kOff, 1, 600, 0xd05a0ba201e71a58,
     "ticks 600\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 4\nplayer 2 2\n"
     "checksum f3473aa5254ddf42\nrobots-alive 4\nbonuses 1\n"},
    {"level08", "maps/map008.cfg", nullptr, "", kOff, 1, 600, 0xd028737e462d985e,
     "ticks 440\nstate lost\nscore 0\nlives 4\nrobots 0\ntowers 0\ntowers-left 6\nplayer 2 2\n"
     "checksum f7e38f64c6d897e1\nrobots-alive 6\nbonuses 1\n"},
    {"level09", "maps/map009.cfg", nullptr, "", kOff, 1, 600, 0x8d6bbbb38f2be728,
     "ticks 382\nstate lost\nscore 0\nlives 4\nrobots 0\ntowers 0\ntowers-left 8\nplayer 2 2\n"
     "checksum 3abb0805fcec76c9\nrobots-alive 7\nbonuses 1\n"},
    {"level10", "maps/map010.cfg", nullptr, "", kOff, 1, 600, 0xcee58e114fdfb283,
     "ticks 600\nstate running\nscore 10\nlives 5\nrobots 1\ntowers 0\ntowers-left 12\nplayer 2 2\n"
     "checksum 29d870641801e82b\nrobots-alive 7\nbonuses 2\n"},
    {"level11", "maps/map011.cfg", nullptr, "", kOff, 1, 600, 0xfd05d0cf9a6032d7,
     "ticks 536\nstate lost\nscore 0\nlives 4\nrobots 0\ntowers 0\ntowers-left 14\nplayer 2 2\n"
     "checksum 230b1bd425f2d676\nrobots-alive 7\nbonuses 1\n"},
    {"level12", "maps/map012.cfg", nullptr, "", kOff, 1, 600, 0x2adeb0c94cceba19,
     "ticks 600\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 17\nplayer 2 2\n"
     "checksum 8e603a66696aabb0\nrobots-alive 7\nbonuses 2\n"},
    {"level01_keys", "maps/map001.cfg", nullptr, "map001.keys", kOff, 7, 320, 0x52c5f9fcb3662416,
     "ticks 320\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 6 5\n"
     "checksum 75de25d0d221fbc7\nrobots-alive 1\nbonuses 0\n"},
    {"level01_lost", "maps/map001.cfg", nullptr, "map001-lost.keys", kOff, 7, 20000, 0x0842e77744d37deb,
     "ticks 2056\nstate lost\nscore 0\nlives 3\nrobots 0\ntowers 0\ntowers-left 1\nplayer 2 2\n"
     "checksum 994c0647f4ddd3ff\nrobots-alive 2\nbonuses 1\n"},
    {"level02_won", "maps/map002.cfg", nullptr, "map002-won.keys", kOff, 7, 20000, 0xc22e5d7e0d77f154,
     "ticks 303\nstate won\nscore 70\nlives 5\nrobots 1\ntowers 2\ntowers-left 0\nplayer 13 8\n"
     "checksum 8ccb4e3c1d7e0722\nrobots-alive 0\nbonuses 0\n"},
    {"demo1", "demo/map001.cfg", nullptr, "", kDemo, 1, tools::kMaxTicks, 0x972eedb383149443,
     "ticks 1677\nstate won\nscore 320\nlives 5\nrobots 8\ntowers 8\ntowers-left 0\nplayer 22 3\n"
     "checksum b01a2c18c9f532c1\nrobots-alive 1\nbonuses 1\ndemo-tick 1677\n"},
    {"demo2", "demo/map002.cfg", nullptr, "", kDemo, 1, tools::kMaxTicks, 0x056473fdf47e4a2f,
     "ticks 1848\nstate won\nscore 470\nlives 5\nrobots 11\ntowers 12\ntowers-left 0\nplayer 37 17\n"
     "checksum 9348fd1bb53a73a7\nrobots-alive 0\nbonuses 1\ndemo-tick 1848\n"},
    {"demo3", "demo/map003.cfg", nullptr, "", kDemo, 1, tools::kMaxTicks, 0x8b311f0881474eac,
     "ticks 1573\nstate won\nscore 165\nlives 5\nrobots 4\ntowers 4\ntowers-left 0\nplayer 21 17\n"
     "checksum bcfd35beacf06dd3\nrobots-alive 0\nbonuses 0\ndemo-tick 1573\n"},
    {"turrets", "", &kTurrets, "", kOff, 1, 300, 0xea7f4ed16efb5cb2,
     "ticks 300\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 1 1\n"
     "checksum 906454c9c97c2550\nrobots-alive 1\nbonuses 0\n"},
    {"small_turrets", "", &kSmallTurrets, "", kOff, 1, 300, 0x88a806c4fe1b85dc,
     "ticks 300\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 1 1\n"
     "checksum 52637512f6e5ee9e\nrobots-alive 1\nbonuses 0\n"},
    {"explosives", "", &kExplosives, "", kOff, 1, 300, 0xe26edebbb82bf245,
     "ticks 300\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 1 1\n"
     "checksum f7d27240d0394d28\nrobots-alive 0\nbonuses 0\n"},
    {"overlays", "", &kOverlays, "", kOff, 1, 300, 0xfd03e33dc1577c08,
     "ticks 300\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 1 1\n"
     "checksum 5ec790be63c78ac9\nrobots-alive 1\nbonuses 0\n"},
    {"crowd_turrets", "", &kCrowdTurrets, "", kOff, 1, 150, 0x1ec4b19e5fffe1b7,
     "ticks 150\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 1 1\n"
     "checksum 6d1ccf2d550eff3b\nrobots-alive 1\nbonuses 0\n"},
    {"crowd_overlays", "", &kCrowdOverlays, "", kOff, 1, 100, 0xb25f77cb6487aa00,
     "ticks 100\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 1 1\n"
     "checksum b884c1e95b0c4ab8\nrobots-alive 1\nbonuses 0\n"},
    {"crowd_full", "", &kCrowdFull, "", kOff, 1, 100, 0x57edfc8f9c0fb9a9,
     "ticks 100\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 1 1\n"
     "checksum 8839cbcf59e8bb47\nrobots-alive 1\nbonuses 0\n"},
    {"crowd_pillars", "", &kCrowdPillars, "", kOff, 1, 150, 0x4ae6fa43c4174995,
     "ticks 150\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 37\nplayer 1 1\n"
     "checksum 3dd4d0eae2add503\nrobots-alive 7\nbonuses 0\n"},
    {"crowd_explosives", "", &kCrowdExplosives, "", kOff, 1, 120, 0x83ea2a8366e42cda,
     "ticks 120\nstate running\nscore 0\nlives 5\nrobots 0\ntowers 0\ntowers-left 1\nplayer 1 1\n"
     "checksum 44e0fd8712e76513\nrobots-alive 0\nbonuses 0\n"},
};

class BattleTrail : public ::testing::TestWithParam<Case> {};

TEST_P(BattleTrail, EveryTickAsRecorded) {
  const Case& t = GetParam();
  tools::HeadlessBattle run;
  std::string error;
  // Every data file the battle needs must load; with any missing, the run would not match the
  // recording.
  ASSERT_TRUE(run.LoadData(Play().string(), error)) << error;
  ASSERT_TRUE(run.Missing().empty());
  std::string path = (Play() / t.level).string();
  std::vector<tools::KeyChange> script;
  // A worst level is generated and written to a scratch folder under the name map001.cfg. Its own
  // key script is parsed from the level's description.
  if (t.worst) {
    path = (testsupport::ScratchDir("trail") / "map001.cfg").string();
    ASSERT_TRUE(worstlevels::Write(worstlevels::MakeLevel(*t.worst), path));
    ASSERT_TRUE(tools::ParseKeyScript(t.worst->keys, script, error)) << error;
  }
  // A named key file is read from the battlerun test folder into the same script. No case in the
  // table sets both a worst level and a key file.
  if (*t.keys) {
    const std::string keys = std::string(VMQ_TEST_DIR) + "/tools/battlerun/" + t.keys;
    ASSERT_TRUE(tools::ReadKeyScript(keys, script, error)) << error;
  }
  ASSERT_TRUE(run.Open(path, t.mode, t.seed, error)) << error;

  // This is the FNV-1a 64-bit fold. Each value is added byte by byte, low byte first, with an xor
  // and then a multiply by the prime. A change in any value at any tick therefore changes the
  // final trail.
  uint64_t trail = 1469598103934665603ull;
  auto add = [&trail](uint64_t v) {
    for (int i = 0; i < 8; ++i) trail = (trail ^ static_cast<uint8_t>(v >> (8 * i))) * 1099511628211ull;
  };
  // The callback runs after each tick, up to t.ticks ticks. A lost or won battle, or a demo that
  // ends, stops sooner, as the "ticks" lines of the summaries show.
  run.Play(script, t.ticks, [&](int) {
    BattleField& b = run.Battle();
    add(b.Checksum());
    add(static_cast<uint64_t>(b.Draws().Next()));
    // The mover count is folded too, so an extra or missing mover shows even when the checksum
    // does not change.
    add(b.movers.size());
  });
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%016" PRIx64, trail);
  EXPECT_EQ(trail, t.trail) << "trail " << hex;
  EXPECT_EQ(run.Lines(), t.lines);
}

// Each case is named after its name field, so a failure names the level, and the cases can run
// side by side.
INSTANTIATE_TEST_SUITE_P(Battles, BattleTrail, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Each tick of a shipped demo the dirty redraw leaves the screen as a full
// redraw would draw it: map sprites that share their pictures and change
// state or frame are drawn again, never left as they were.
TEST(BattleScreen, EveryFrameOfADemoIsWhatAFullRedrawDraws) {
  tools::HeadlessBattle run;
  std::string error;
  ASSERT_TRUE(run.LoadData(Play().string(), error)) << error;
  ASSERT_TRUE(run.Open((Play() / "demo/map002.cfg").string(), DemoMode::Playback, 1, error)) << error;
  OEngine& screen = run.Screen();
  // The comparison tests only something if the screen really redraws just its dirty parts.
  ASSERT_EQ(screen.redrawMode, RedrawMode::Dirty);
  OBitmap full(screen.width, screen.height, nullptr);
  // Both buffers share the screen's stride, so the whole back buffer can be compared as one block
  // of stride * height bytes.
  const size_t bytes = static_cast<size_t>(screen.backBuffer->Stride()) * static_cast<size_t>(screen.height);
  for (int tick = 1; run.Battle().State() == Running; ++tick) {
    // Sorting before the dirty redraw gives the same drawing order that the full redraw below
    // walks through screen.clips.
    screen.SortByDepth();
    screen.OnTick(tools::HeadlessBattle::kTickMs);
    // The reference is rebuilt from nothing each tick. It is filled with the background, then
    // every layer of every visible clip is drawn at its offset.
    full.fillColour = screen.backgroundColour;
    full.Fill(nullptr);
    for (const OClip* c : screen.clips)
      if (c->visible)
        for (const OBitmap* p : c->layers)
          if (p) full.Draw(p, PixelPos(c->x, p->offsetX), PixelPos(c->y, p->offsetY), nullptr);
    ASSERT_EQ(std::memcmp(full.Pixels(), screen.backBuffer->Pixels(), bytes), 0) << "tick " << tick;
    // The battle advances only after the comparison, so each frame is checked against the state it
    // was drawn from.
    run.Battle().Tick(tools::HeadlessBattle::kTickMs);
  }
}

}  // namespace
