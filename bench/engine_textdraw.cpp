// Measuring and drawing one line of help text, as the text view does for
// every word it lays out and draws; fonts and glyphs come from the cache.
#include <benchmark/benchmark.h>

#include "engine/obitmap.h"
#include "engine/textstyle.h"

namespace {

constexpr const char* kLine = "Destroy every tower to win the level";

void Setup() {
  InitTextStyle();
  g_TextStyle.flags = StyleBold;
  g_TextStyle.points = 16;
}

void BM_MeasureText(benchmark::State& state) {
  Setup();
  OBitmap pic(400, 40);
  int w = 0, h = 0;
  for (auto _ : state) {
    pic.MeasureText(kLine, w, h);
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_MeasureText);

void BM_DrawText(benchmark::State& state) {
  Setup();
  OBitmap pic(400, 40);
  for (auto _ : state) {
    pic.DrawText(kLine, 2, 5);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawText);

}  // namespace
