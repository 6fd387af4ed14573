// The level editor with the built data's sprites: opening it (the half-size
// sprites, the palettes, the tiles), a grow and a shrink of a large map, and
// one scroll step across it. Each runs in a scratch folder of its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/oengine.h"
#include "game/battledata.h"
#include "game/editfield.h"
#include "game/spriteset.h"

namespace fs = std::filesystem;

namespace {

struct EditorData {
  BattleData data;
  SpriteSet edit;
  EditorData() {
    data.Load(VMQ_GAME_DIR);
    edit.Load(std::string(VMQ_GAME_DIR) + "/clp/set02", 41);
    const fs::path home = fs::temp_directory_path() / "bench_editor";
    fs::remove_all(home);
    fs::create_directories(home);
    fs::current_path(home);
  }
  std::unique_ptr<EditField> Open(OEngine& screen) {
    fs::remove_all("custom");
    return std::make_unique<EditField>(&screen, &data.config, edit.clips, data.icons.clips);
  }
};

EditorData& Data() {
  static EditorData data;
  return data;
}

void BM_OpenEditor(benchmark::State& state) {
  OEngine screen(nullptr, 0, 0, 800, 600);
  for (auto _ : state) {
    auto editor = Data().Open(screen);
    benchmark::DoNotOptimize(editor->grid.data());
  }
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

// 8 x 8 pages: one more column of pages and back.
void BM_GrowAndShrinkLargeMap(benchmark::State& state) {
  OEngine screen(nullptr, 0, 0, 800, 600);
  auto editor = Data().Open(screen);
  for (int i = 0; i < 7; ++i) {
    editor->GrowRight();
    editor->GrowDown();
  }
  for (auto _ : state) {
    editor->GrowRight();
    editor->ShrinkRight();
  }
}
BENCHMARK(BM_GrowAndShrinkLargeMap)->Unit(benchmark::kMillisecond);

// One column step of the view, right then left.
void BM_ScrollStep(benchmark::State& state) {
  OEngine screen(nullptr, 0, 0, 800, 600);
  auto editor = Data().Open(screen);
  for (int i = 0; i < 3; ++i) {
    editor->GrowRight();
    editor->GrowDown();
  }
  for (auto _ : state) {
    editor->ScrollRight();
    editor->ScrollLeft();
  }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace
