// A whole frame of the game screen on the largest shipped level (46 x 34
// cells, nine pages) with the built data set: the game screen's tick (the
// clips sorted, moved, animated and redrawn by dirty rectangles, the
// changed rectangles copied to the window's frame buffer), the field's step
// and the present. The player drives round the map, flipping pages, and
// fires both guns; whatever robots the build has come out of the Towers.
// Sparks, and missiles that have come to rest, are taken off after a few
// ticks, as their contacts do in play.
// "share" is the frame's time as a part of the 30 ms tick.
//
// The program start is measured too: from nothing to the first frame shown
// (shared clips, configuration, three sprite sets, sounds, playlist, options
// and the first level), and back down.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/winmain.h"
#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/services.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "screens/sharedaudio.h"

namespace fs = std::filesystem;

namespace {

// The built data linked into a scratch folder, made current, with an options
// file that starts the given level in a window.
bool EnterData(int level) {
  const fs::path dir = fs::temp_directory_path() / ("vmq-bench-screen." + std::to_string(getpid()));
  std::error_code e;
  fs::remove_all(dir, e);
  fs::create_directories(dir);
  for (const fs::directory_entry& entry : fs::directory_iterator(VMQ_GAME_DIR, e))
    if (entry.path().filename() != "velmoquin.dat") fs::create_symlink(entry.path(), dir / entry.path().filename(), e);
  if (chdir(dir.c_str()) != 0) return false;
  OConfig options;
  options.SetInt("Game.Options.StandardLevelNum", level);
  options.SetInt("Game.Options.WindowMode", 0);
  options.SetString("Game.Scores.Table", "");
  return SaveCryptFile("velmoquin.dat", options.SaveText(), CryptKey(CryptKind::Options));
}

void BM_GameScreenFrame(benchmark::State& state) {
  if (!EnterData(12)) {
    state.SkipWithError("the built data set is not in " VMQ_GAME_DIR);
    return;
  }
  headless::Headless hp;
  SetHostPlatform(&hp);
  OWindow window;
  window.SetPlatform(&hp);
  window.SetTickInterval(30);
  window.hasWindow = hp.CreateWindow("bench", 800, 600, 0);
  window.width = 800;
  window.height = 600;
  LoadSharedBackgrounds();
  auto screen = std::make_unique<ControlCenter>(&window, 0, 0, 800, 600);
  g_ControlCenter = screen.get();
  screen->Layout();
  screen->redrawMode = RedrawMode::Dirty;
  OEngine* current = nullptr;
  screen->Activate(&current);
  auto* battle = dynamic_cast<BattleField*>(screen->field);
  if (!battle || battle->LevelPath() != "maps/map012.cfg") {
    state.SkipWithError("level 12 did not open");
    return;
  }
  int tick = 0;
  auto frame = [&] {
    ++tick;
    const int turn[] = {key::Right, key::Down, key::Left, key::Up};
    for (int k : turn) hp.SetKeyHeld(k, k == turn[(tick / 40) % 4]);
    hp.SetKeyHeld(key::Alt, tick % 10 == 0);
    hp.SetKeyHeld(key::Space, tick % 25 == 0);
    if (auto* b = tick % 8 == 0 ? dynamic_cast<BattleField*>(screen->field) : nullptr)
      for (OMapObject* o : b->movers)
        if ((o->code == Spark || (IsMissile(o->code) && o->speed == 0)) && !b->IsRemoving(o))
          b->pendingRemovals.push_back(o);
    screen->OnTick(30);
    hp.Present();
  };
  for (int i = 0; i < 200; ++i) frame();  // out of the Base first
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["share"] = spent.count() / static_cast<double>(state.iterations()) / 0.030;
  state.counters["clips"] = static_cast<double>(screen->clips.size());
  if (auto* b = dynamic_cast<BattleField*>(screen->field)) {
    state.counters["movers"] = static_cast<double>(b->movers.size());
    state.counters["robots"] = static_cast<double>(b->Robots().size());
  }
  g_ControlCenter = nullptr;
  screen.reset();
  FreeSharedBackgrounds();
  SetHostPlatform(nullptr);
}
BENCHMARK(BM_GameScreenFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// WinMain from nothing to the first frame presented, then Alt+F4 and the
// shutdown.
void BM_StartToFirstFrame(benchmark::State& state) {
  if (!EnterData(1)) {
    state.SkipWithError("the built data set is not in " VMQ_GAME_DIR);
    return;
  }
  double firstFrame = 0;
  for (auto _ : state) {
    headless::Headless hp;
    const auto start = std::chrono::steady_clock::now();
    bool seen = false;
    hp.onTimeAdvanced = [&](uint32_t) {
      if (seen || hp.Presents() == 0) return;
      seen = true;
      firstFrame += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    hp.KeyDownAt(40, key::Alt);
    hp.KeyDownAt(40, key::F4);
    SharedAudio audio(hp);
    benchmark::DoNotOptimize(WinMain(hp));
  }
  state.counters["first_frame_ms"] = firstFrame / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
