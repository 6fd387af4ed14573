// One battle tick on the largest shipped level (46 x 34 cells, nine pages)
// with the built data set's sprites on a headless 800 x 600 screen: the
// player drives round the map (flipping pages as it goes) and fires its
// machine gun every tenth tick. Sparks are taken off after a few ticks, as
// their animation does in play. Reported time is per tick, against a budget
// of 30 ms: the game screen's tick (clips moved, animated and redrawn by
// dirty rectangles) and the field's step, and the same with nothing drawn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "engine/oengine.h"
#include "engine/owindow.h"
#include "game/battledata.h"
#include "game/battlefield.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace {

struct Host {
  headless::Headless platform;
  OWindow window;
  std::unique_ptr<OEngine> screen;
  BattleData data;
  std::unique_ptr<BattleField> battle;
  int tick = 0;

  bool Open() {
    window.SetPlatform(&platform);
    window.SetTickInterval(30);
    window.hasWindow = platform.CreateWindow("bench", 800, 600, 0);
    screen = std::make_unique<OEngine>(&window, 0, 0, 800, 600);
    screen->redrawMode = 3;
    OEngine* current = nullptr;
    screen->Activate(&current);
    if (!data.Load(VMQ_GAME_DIR) || !data.missing.empty()) return false;
    BattleSetup setup;
    setup.screen = screen.get();
    setup.gameConfig = &data.config;
    setup.levelPath = std::string(VMQ_GAME_DIR) + "/maps/map012.cfg";
    setup.playClips = data.play.clips;
    setup.iconClips = data.icons.clips;
    setup.levelNumber = 12;
    setup.setName = "standard";
    setup.keys = &platform;
    setup.seed = 99;
    battle = std::make_unique<BattleField>(setup);
    return battle->Loaded();
  }

  // Every 40 ticks the next of right, down, left, up; Alt every tenth tick.
  void Keys() {
    const int turn[] = {key::Right, key::Down, key::Left, key::Up};
    for (int k : turn) platform.SetKeyHeld(k, k == turn[(tick / 40) % 4]);
    platform.SetKeyHeld(key::Alt, tick % 10 == 0);
    if (tick % 8 == 0)
      for (OMapObject* o : battle->movers)
        if (o->code == Spark) battle->pendingRemovals.push_back(o);
  }

  void Step() {
    ++tick;
    Keys();
    screen->SortByDepth();
    screen->OnTick(30);
    battle->Tick(30);
  }
};

// Arg: the screen's redraw mode, 3 as on the game screen, 0 for none.
void BM_BattleTick(benchmark::State& state) {
  Host host;
  if (!host.Open()) {
    state.SkipWithError("the built data set is not in " VMQ_GAME_DIR);
    return;
  }
  host.screen->redrawMode = static_cast<int>(state.range(0));
  for (int i = 0; i < 200; ++i) host.Step();  // out of the Base first
  for (auto _ : state) host.Step();
  state.counters["movers"] = static_cast<double>(host.battle->movers.size());
  state.counters["clips"] = static_cast<double>(host.screen->clips.size());
}
BENCHMARK(BM_BattleTick)->Arg(3)->Arg(0)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
