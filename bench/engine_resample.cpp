// Scaling at the sizes the game uses: the editor's 48 x 48 sprites to its
// 24-pixel palette icons (one zoom clip each, 41 when the editor opens), and
// the help dialog's 30 x 100 scroll track stretched to 340 high.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/resample.h"

namespace {

void Paint(OBitmap& p, int seed) {
  uint8_t* bottom = p.Pixels();
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width() * 3; ++x) bottom[y * p.Stride() + x] = uint8_t((x * 7 + y * 13 + seed) % 251);
}

// The same picture over black and over white, as the editor's sprite files hold it.
std::unique_ptr<OClip> EditorSprite() {
  auto clip = std::make_unique<OClip>();
  for (int seed : {0, 40}) {
    auto* p = new OBitmap(48, 48);
    Paint(*p, seed);
    clip->AddFrame(p);
  }
  return clip;
}

void BM_ScaledCopy(benchmark::State& state) {
  const int sw = int(state.range(0)), sh = int(state.range(1));
  const int tw = int(state.range(2)), th = int(state.range(3));
  OBitmap src(sw, sh);
  Paint(src, 0);
  for (auto _ : state) {
    std::unique_ptr<OBitmap> copy = src.ScaledCopy(tw, th);
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(tw) * th);
}
BENCHMARK(BM_ScaledCopy)
    ->ArgNames({"sw", "sh", "tw", "th"})
    ->Args({48, 48, 24, 24})     // an editor sprite to its icon
    ->Args({30, 100, 30, 340})   // the help dialog's scroll track
    ->Args({48, 48, 96, 96})     // enlarging both ways
    ->Args({800, 600, 400, 300});  // a whole screen, for scale

void BM_MakeZoomClip(benchmark::State& state) {
  const std::unique_ptr<OClip> sprite = EditorSprite();
  const int sprites = int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < sprites; ++i) {
      std::unique_ptr<OClip> zoom = MakeZoomClip(*sprite, 24, 24, 1);
      benchmark::DoNotOptimize(zoom.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * sprites);
}
BENCHMARK(BM_MakeZoomClip)->ArgName("sprites")->Arg(1)->Arg(41);

// An odd size takes the blur as well.
void BM_MakeZoomClipOdd(benchmark::State& state) {
  const std::unique_ptr<OClip> sprite = EditorSprite();
  for (auto _ : state) {
    std::unique_ptr<OClip> zoom = MakeZoomClip(*sprite, 23, 23, 1);
    benchmark::DoNotOptimize(zoom.get());
  }
}
BENCHMARK(BM_MakeZoomClipOdd);

}  // namespace
