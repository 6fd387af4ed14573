// Battle ticks on the largest shipped level (46 x 34 cells, nine pages)
// with the built data set's sprites on a headless 800 x 600 screen, and the
// distance-grid rebuild on the largest map a level may have. Reported time
// is per tick (against a budget of 30 ms) or per rebuild:
// - BM_BattleTick: the player drives round the map (flipping pages as it
//   goes) and fires its machine gun every tenth tick;
// - BM_BattleTickSevenRobots: seven robots hunt the player, who stands
//   shielded for ever by the fallen Base;
// each as the game screen's tick (clips moved, animated and redrawn by
// dirty rectangles) and the field's step, and the same with nothing drawn.
// - BM_BattleTickTurretField: 61 x 45 cells of gun turrets, whose missiles
//   pass through each other and through turrets: thousands of movers, as
//   many as play may add;
// - BM_DistanceGridRebuild: one breadth-first rebuild of a 241 x 177 map.
// - BM_WorstLevel and BM_CrowdedLevel: the editor's worst and most crowded
//   levels, as battle-run plays them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/oengine.h"
#include "engine/owindow.h"
#include "game/battledata.h"
#include "game/battlefield.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "tests/support/worstlevels.h"
#include "tools/headlessbattle.h"

namespace {

struct Host {
  headless::Headless platform;
  OWindow window;
  std::unique_ptr<OEngine> screen;
  BattleData data;
  std::unique_ptr<BattleField> battle;
  double openMs = 0;  // the battle's making, as the game screen makes it
  int tick = 0;

  bool Open(const std::string& path = std::string(VMQ_GAME_DIR) + "/maps/map012.cfg", int number = 12,
            bool withData = true) {
    window.SetPlatform(&platform);
    window.SetTickInterval(30);
    window.hasWindow = platform.CreateWindow("bench", 800, 600, 0);
    screen = std::make_unique<OEngine>(&window, 0, 0, 800, 600);
    screen->redrawMode = RedrawMode::Dirty;
    OEngine* current = nullptr;
    screen->Activate(&current);
    if (withData && (!data.Load(VMQ_GAME_DIR) || !data.missing.empty())) return false;
    BattleSetup setup;
    setup.screen = screen.get();
    setup.gameConfig = &data.config;
    setup.levelPath = path;
    setup.playClips = data.play.clips;
    setup.iconClips = data.icons.clips;
    setup.levelNumber = number;
    setup.setName = "standard";
    setup.keys = &platform;
    setup.seed = 99;
    const auto start = std::chrono::steady_clock::now();
    battle = std::make_unique<BattleField>(setup);
    openMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return battle->Loaded();
  }

  // Every 40 ticks the next of right, down, left, up; Alt every tenth tick.
  void Keys() {
    const int turn[] = {key::Right, key::Down, key::Left, key::Up};
    for (int k : turn) platform.SetKeyHeld(k, k == turn[(tick / 40) % 4]);
    platform.SetKeyHeld(key::Alt, tick % 10 == 0);
  }

  void Step(bool keys = true) {
    ++tick;
    if (keys) Keys();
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
  host.screen->redrawMode = static_cast<RedrawMode>(state.range(0));
  for (int i = 0; i < 200; ++i) host.Step();  // out of the Base first
  for (auto _ : state) host.Step();
  state.counters["movers"] = static_cast<double>(host.battle->movers.size());
  state.counters["clips"] = static_cast<double>(host.screen->clips.size());
}
BENCHMARK(BM_BattleTick)->Arg(3)->Arg(0)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Arg: the redraw mode, as above.
void BM_BattleTickSevenRobots(benchmark::State& state) {
  Host host;
  if (!host.Open()) {
    state.SkipWithError("the built data set is not in " VMQ_GAME_DIR);
    return;
  }
  BattleField& b = *host.battle;
  host.screen->redrawMode = static_cast<RedrawMode>(state.range(0));
  b.BaseObject()->sprite->visible = false;  // every robot hunts the player
  auto shield = [&b] {
    b.Player()->state = 4;
    b.Player()->timer = 1 << 30;
  };
  for (OMapObject* t : b.Towers()) t->timer = 0;
  for (int i = 0; i < 300; ++i) {  // out of the Towers and on their way
    shield();
    host.Step(false);
  }
  for (auto _ : state) {
    shield();
    for (OMapObject* t : b.Towers()) t->timer = std::min(t->timer, 0);  // the dead are replaced at once
    host.Step(false);
  }
  state.counters["robots"] = static_cast<double>(b.Robots().size());
  state.counters["movers"] = static_cast<double>(b.movers.size());
  if (b.Robots().size() != 7) state.SkipWithError("not seven robots");
}
BENCHMARK(BM_BattleTickSevenRobots)->Arg(3)->Arg(0)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// A level file in the temporary folder; "" when it cannot be written.
std::string WriteLevel(const char* name, const OConfig& level) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  return worstlevels::Write(level, path) ? path : std::string();
}

// Arg: the redraw mode, as above.
void BM_BattleTickTurretField(benchmark::State& state) {
  Host host;
  const std::string path = WriteLevel("vmq_bench_turrets.cfg", worstlevels::MakeLevel(worstlevels::kSmallTurrets));
  if (path.empty() || !host.Open(path, 1)) {
    state.SkipWithError("cannot open the turret field");
    return;
  }
  BattleField& b = *host.battle;
  host.screen->redrawMode = static_cast<RedrawMode>(state.range(0));
  b.Towers()[0]->timer = 1 << 30;  // turrets only
  auto step = [&] {
    b.Player()->state = 4;  // shielded for ever
    b.Player()->timer = 1 << 30;
    host.Step(false);
  };
  for (int i = 0; i < 300; ++i) step();  // until play has added all it may
  const uint64_t scanned = b.moversScanned;
  for (auto _ : state) step();
  state.counters["movers"] = static_cast<double>(b.movers.size());
  state.counters["scanned/tick"] =
      benchmark::Counter(static_cast<double>(b.moversScanned - scanned), benchmark::Counter::kAvgIterations);
  std::filesystem::remove(path);
}
BENCHMARK(BM_BattleTickTurretField)->Arg(3)->Arg(0)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The largest map a level may have, walled in, with rows of pillars and
// walls with gaps across it, so the search winds its way over most cells.
std::string WriteLargestLevel() {
  return WriteLevel("vmq_bench_largest.cfg", worstlevels::MakeLevel(kMaxLevelWidth, kMaxLevelHeight, [](int c, int r) {
                      int code = Floor;
                      if ((c % 4 == 0 && r % 4 == 0) || (c % 16 == 8 && r % 24 != 3)) code = Wall;
                      if (c % 7 == 3 && r % 9 == 4) code = Hazard;
                      return code;
                    }));
}

void BM_DistanceGridRebuild(benchmark::State& state) {
  Host host;
  const std::string path = WriteLargestLevel();
  if (path.empty() || !host.Open(path, 1, false)) {
    state.SkipWithError("cannot open the largest level");
    return;
  }
  BattleField& b = *host.battle;
  b.Player()->col = b.width - 3;  // far from the Base, across the map
  b.Player()->row = b.height - 3;
  for (auto _ : state) {
    b.BuildDistanceToPlayer();
    benchmark::DoNotOptimize(b.PlayerDistance().data());
  }
  int reached = 0;
  for (int v : b.PlayerDistance()) reached += v > 0;
  state.counters["cells"] = static_cast<double>(b.PlayerDistance().size());
  state.counters["reached"] = reached;
  state.counters["farthest"] = b.PlayerDistance()[static_cast<size_t>(b.width + 1)];
  std::filesystem::remove(path);
}
BENCHMARK(BM_DistanceGridRebuild)->Unit(benchmark::kMicrosecond);

// The editor's worst levels (tests/support/worstlevels.h) as battle-run
// plays them: 300 ticks from the start with the level's keys. The reported
// time is the mean tick; counters give the longest tick and how long the
// level took to open as the game opens it (the battle made on the screen).
// Arg: the level's index in kAll.
void BM_WorstLevel(benchmark::State& state) {
  const worstlevels::Level& level = worstlevels::kAll[state.range(0)];
  state.SetLabel(level.name);
  const std::string path = WriteLevel("vmq_bench_worst.cfg", worstlevels::MakeLevel(level));
  std::vector<tools::KeyChange> script;
  std::string error;
  if (path.empty() || !tools::ParseKeyScript(level.keys, script, error)) {
    state.SkipWithError("cannot write the level");
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  constexpr int kTicks = 300;
  double open = 0, longest = 0;
  for (auto _ : state) {
    {
      Host host;
      if (!host.Open(path, 1)) {
        state.SkipWithError("the level does not open, or the built data set is not in " VMQ_GAME_DIR);
        break;
      }
      open = host.openMs;
    }
    tools::HeadlessBattle run;
    if (!run.LoadData(VMQ_GAME_DIR, error) || !run.Open(path, DemoMode::Off, 1, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    Clock::time_point last = Clock::now();
    const Clock::time_point start = last;
    run.Play(script, kTicks, [&](int) {
      const Clock::time_point now = Clock::now();
      longest = std::max(longest, ms(now - last));
      last = now;
    });
    state.SetIterationTime(std::chrono::duration<double>(last - start).count() / kTicks);
  }
  state.counters["max_tick_ms"] = longest;
  state.counters["open_ms"] = open;
  std::filesystem::remove(path);
}
BENCHMARK(BM_WorstLevel)->DenseRange(0, std::size(worstlevels::kAll) - 1)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The crowded levels (worstlevels::kCrowded) as battle-run plays them, each
// tick from the first timed in the thread's CPU time (the screen's tick and
// the field's). The reported time is the median tick; counters give the
// 99th percentile, the longest, the first, the ticks played and the movers
// at the end. Each level file is left in the temporary folder as
// vmq_bench_<name>.cfg.
// Args: the level's index in kCrowded, the ticks to play.
void BM_CrowdedLevel(benchmark::State& state) {
  const worstlevels::Level& level = worstlevels::kCrowded[state.range(0)];
  const int ticks = static_cast<int>(state.range(1));
  state.SetLabel(level.name);
  // Left in the temporary folder, for bench/cpu_share.sh (VMQ_LEVEL).
  const std::string path = WriteLevel((std::string("vmq_bench_") + level.name + ".cfg").c_str(), worstlevels::MakeLevel(level));
  std::vector<tools::KeyChange> script;
  std::string error;
  if (path.empty() || !tools::ParseKeyScript(level.keys, script, error)) {
    state.SkipWithError("cannot write the level");
    return;
  }
  std::vector<double> times;
  size_t movers = 0;
  for (auto _ : state) {
    tools::HeadlessBattle run;
    if (!run.LoadData(VMQ_GAME_DIR, error) || !run.Open(path, DemoMode::Off, 1, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    times.clear();
    times.reserve(static_cast<size_t>(ticks));
    double last = ThreadCpuMs();
    run.Play(script, ticks, [&](int) {
      const double now = ThreadCpuMs();
      times.push_back(now - last);
      last = now;
    });
    movers = run.Battle().movers.size();
    std::vector<double> sorted(times);
    std::sort(sorted.begin(), sorted.end());
    state.SetIterationTime(sorted.empty() ? 0 : sorted[sorted.size() / 2] / 1e3);
  }
  if (times.empty()) return;
  std::vector<double> sorted(times);
  std::sort(sorted.begin(), sorted.end());
  state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  state.counters["max_ms"] = sorted.back();
  state.counters["first_ms"] = times.front();
  state.counters["ticks"] = static_cast<double>(times.size());
  state.counters["movers"] = static_cast<double>(movers);
}
BENCHMARK(BM_CrowdedLevel)
    ->Args({0, 600})
    ->Args({1, 600})
    ->Args({2, 600})
    ->Args({3, 600})
    ->Args({4, 150})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
