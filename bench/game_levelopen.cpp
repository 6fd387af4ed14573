// Opening a crowded level as the game screen opens it: the battle made on a
// headless 800 x 600 screen with the built data set's sprites, from the
// level file (deciphered and read) to the first page shown, and the battle
// closed again. Reported time is the opening in thread CPU time (steadier
// than the wall on a busy machine); counters give it on the wall clock
// (wall_ms), the closing's CPU time (close_ms), the objects the level made
// and the heap the battle took for each.
// Arg: the level's index in kLevels.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/oengine.h"
#include "engine/owindow.h"
#include "game/battledata.h"
#include "game/battlefield.h"
#include "platform/headless/headless.h"
#include "tests/support/worstlevels.h"

namespace {

// The crowded levels of the battle's trail, and the largest turret field,
// whose robot parameters (one for each of 41,800 turrets) the level file
// holds and the opening reads.
constexpr const worstlevels::Level* kLevels[] = {
    &worstlevels::kCrowdTurrets, &worstlevels::kCrowdOverlays, &worstlevels::kCrowdFull,
    &worstlevels::kCrowdPillars, &worstlevels::kCrowdExplosives, &worstlevels::kTurrets,
};

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Bytes the heap has handed out, in its arena and in blocks of their own.
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_LevelOpen(benchmark::State& state) {
  const worstlevels::Level& level = *kLevels[state.range(0)];
  state.SetLabel(level.name);
  const std::string path = (std::filesystem::temp_directory_path() / "vmq_bench_open.cfg").string();
  if (!worstlevels::Write(worstlevels::MakeLevel(level), path)) {
    state.SkipWithError("cannot write the level");
    return;
  }
  headless::Headless platform;
  OWindow window;
  window.SetPlatform(&platform);
  window.SetTickInterval(30);
  window.hasWindow = platform.CreateWindow("bench", 800, 600, 0);
  OEngine screen(&window, 0, 0, 800, 600);
  screen.redrawMode = RedrawMode::Dirty;
  OEngine* current = nullptr;
  screen.Activate(&current);
  BattleData data;
  if (!data.Load(VMQ_GAME_DIR) || !data.missing.empty()) {
    state.SkipWithError("the built data set is not in " VMQ_GAME_DIR);
    return;
  }
  BattleSetup setup;
  setup.screen = &screen;
  setup.gameConfig = &data.config;
  setup.levelPath = path;
  setup.playClips = data.play.clips;
  setup.iconClips = data.icons.clips;
  setup.levelNumber = 1;
  setup.setName = "standard";
  setup.keys = &platform;
  setup.seed = 99;

  using Clock = std::chrono::steady_clock;
  double wallMs = 0, closeMs = 0, bytes = 0, objects = 0;
  for (auto _ : state) {
    const size_t heapBefore = HeapInUse();
    const Clock::time_point start = Clock::now();
    const double cpuStart = ThreadCpuMs();
    auto battle = std::make_unique<BattleField>(setup);
    const double cpuOpened = ThreadCpuMs();
    wallMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!battle->Loaded()) {
      state.SkipWithError(battle->LoadFault().c_str());
      break;
    }
    objects = static_cast<double>(battle->movers.size());
    for (const OMapObject* o : battle->grid) objects += o != nullptr;
    bytes = static_cast<double>(HeapInUse() - heapBefore);
    const double cpuClose = ThreadCpuMs();
    battle.reset();
    closeMs += ThreadCpuMs() - cpuClose;
    state.SetIterationTime((cpuOpened - cpuStart) / 1e3);
  }
  state.counters["wall_ms"] = benchmark::Counter(wallMs, benchmark::Counter::kAvgIterations);
  state.counters["close_ms"] = benchmark::Counter(closeMs, benchmark::Counter::kAvgIterations);
  state.counters["objects"] = objects;
  state.counters["bytes/object"] = objects > 0 ? bytes / objects : 0;
  std::filesystem::remove(path);
}
BENCHMARK(BM_LevelOpen)->DenseRange(0, std::size(kLevels) - 1)->Iterations(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
