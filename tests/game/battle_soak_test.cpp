// Every shipped level, opened with the built data set and stepped 20,000
// ticks (10 minutes of play) with no keys, on past its end: the robots come,
// the Base falls, the player dies again and again, bonuses come and go.
// After every step the battle's lists must agree with the map. One level per
// test case, so they run side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/oengine.h"
#include "engine/owindow.h"
#include "game/battledata.h"
#include "game/battlefield.h"
#include "platform/headless/headless.h"

namespace {

namespace fs = std::filesystem;

fs::path Play() {
  const char* build = std::getenv("VMQ_BUILD_DIR");
  return fs::path(build ? build : ".") / "play";
}

bool OnMovers(const BattleField& b, const OMapObject* o) {
  return std::find(b.movers.begin(), b.movers.end(), o) != b.movers.end();
}

class ShippedLevelInPlay : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelInPlay, TwentyThousandTicksKeepTheBattleWhole) {
  static BattleData data;
  if (data.play.clips.empty()) {
    ASSERT_TRUE(data.Load(Play().string())) << data.configFault;
  }
  char name[32];
  std::snprintf(name, sizeof name, "maps/map%03d.cfg", GetParam());

  headless::Headless host;
  OWindow window;
  window.SetPlatform(&host);
  window.SetTickInterval(30);
  window.hasWindow = host.CreateWindow("soak", 800, 600, 0);
  OEngine screen(&window, 0, 0, 800, 600);
  screen.redrawMode = RedrawMode::None;  // clips tick and die, nothing is drawn: the battle is what soaks
  OEngine* current = nullptr;
  screen.Activate(&current);

  BattleSetup setup;
  setup.screen = &screen;
  setup.gameConfig = &data.config;
  setup.levelPath = (Play() / name).string();
  setup.playClips = data.play.clips;
  setup.iconClips = data.icons.clips;
  setup.levelNumber = GetParam();
  setup.setName = "standard";
  setup.keys = &host;
  setup.seed = 1000u + static_cast<uint32_t>(GetParam());
  auto battle = std::make_unique<BattleField>(setup);
  ASSERT_TRUE(battle->Loaded()) << battle->LoadFault();
  const BattleField& b = *battle;

  size_t mostMovers = 0, mostRobots = 0;
  int deaths = 0, lastLives = b.Lives();
  for (int tick = 1; tick <= 20000; ++tick) {
    screen.SortByDepth();
    screen.OnTick(30);
    battle->Tick(30);
    ASSERT_TRUE(b.pendingAdditions.empty() && b.pendingRemovals.empty()) << tick;
    ASSERT_LE(b.Robots().size(), 7u) << tick;
    ASSERT_TRUE(b.Player() && OnMovers(b, b.Player())) << tick;
    ASSERT_GE(b.Lives(), 0) << tick;
    for (const Robot* r : b.Robots()) ASSERT_TRUE(OnMovers(b, r) && OnMovers(b, r->chassis)) << tick;
    for (const OMapObject* t : b.Towers()) ASSERT_EQ(b.GridAt(t->col, t->row), t) << tick;
    for (const OMapObject* o : b.Bonuses()) ASSERT_EQ(b.GridAt(o->col, o->row), o) << tick;
    for (const OMapObject* o : b.movers) ASSERT_TRUE(b.IsOnMap(o->col, o->row)) << tick << " " << o->code;
    mostMovers = std::max(mostMovers, b.movers.size());
    mostRobots = std::max(mostRobots, b.Robots().size());
    if (b.Lives() != lastLives) ++deaths;
    lastLives = b.Lives();
  }
  EXPECT_GT(mostRobots, 0u);
  EXPECT_GT(deaths, 0);
  EXPECT_LT(mostMovers, 2000u) << "nothing piles up";
  EXPECT_LT(screen.clips.size(), 5000u);
  battle.reset();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelInPlay, ::testing::Range(1, 13));

}  // namespace
