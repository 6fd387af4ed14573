// Drawing a full 800 x 600 picture onto another in each mode. Each result
// carries "x_memcpy": its time over a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/obitmap.h"
#include "engine/oclip.h"

namespace {

constexpr int kW = 800, kH = 600;

double MemcpySeconds() {
  static const double seconds = [] {
    std::vector<uint8_t> a(size_t(kW) * 3 * kH, 1), b(a.size());
    std::vector<double> runs;
    for (int i = 0; i < 200; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      std::memcpy(b.data(), a.data(), a.size());
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
      runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  }();
  return seconds;
}

enum Mode { Copy, Key, Blend, Silhouette, Mask };

void BM_Draw(benchmark::State& state) {
  const Mode mode = Mode(state.range(0));
  OBitmap src(kW, kH), dst(kW, kH);
  uint8_t* p = src.Pixels();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW * 3; ++x) p[y * src.Stride() + x] = uint8_t(1 + (x * 7 + y * 13) % 250);
  // Like a sprite sheet: about a third of each row is key (or transparent in
  // the mask) in stretches of 4 to 40 pixels, with a blended pixel at each
  // edge of the mask.
  uint8_t* m = mode == Mask ? src.NewAlpha() : nullptr;
  uint32_t seed = 1;
  auto next = [&seed](int n) {
    seed = seed * 22695477 + 1;
    return int((seed >> 16) % unsigned(n));
  };
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW;) {
      const int opaque = 8 + next(40), hole = 4 + next(20);
      for (int i = x + opaque; i < std::min(kW, x + opaque + hole); ++i) {
        std::memset(p + y * src.Stride() + i * 3, 0, 3);
        if (m) m[y * kW + i] = 255;
      }
      if (m) {
        for (int i = x; i < std::min(kW, x + opaque); ++i) m[y * kW + i] = 0;
        m[y * kW + x] = 100;
        if (x + opaque - 1 < kW) m[y * kW + x + opaque - 1] = 160;
      }
      x += opaque + hole;
    }
  }
  if (mode != Copy) src.colourKey = 0;
  if (mode == Blend) src.translucency = 128;
  if (mode == Silhouette) src.translucency = 256;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    dst.Draw(&src, 0, 0);
    benchmark::ClobberMemory();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 3);
  state.counters["x_memcpy"] = total / double(state.iterations()) / MemcpySeconds();
}

// The dialogs' frame as the menu draws it at every tick (the built data's
// clp/bg22.clp, 760 x 520, keyed, with thin lines over its middle). With a
// non-zero argument 8 MiB are read between draws, as the rest of a frame
// does, so the picture comes from memory rather than from the cache.
void BM_DrawFrame(benchmark::State& state) {
  OClip clip;
  if (!clip.LoadFile(VMQ_GAME_DIR "/clp/bg22.clp") || clip.frames.empty()) {
    state.SkipWithError("no " VMQ_GAME_DIR "/clp/bg22.clp");
    return;
  }
  const OBitmap* frame = clip.frames[0].get();
  OBitmap dst(kW, kH);
  std::vector<uint8_t> other(size_t(8) << 20, 1);
  uint64_t sum = 0;
  for (auto _ : state) {
    if (state.range(0)) {
      state.PauseTiming();
      for (size_t i = 0; i < other.size(); i += 64) sum += other[i];
      state.ResumeTiming();
    }
    dst.Draw(frame, 20, 80);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(int64_t(state.iterations()) * frame->Width() * frame->Height() * 3);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> a(size_t(kW) * 3 * kH, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Draw)->ArgName("copy")->Arg(Copy);
BENCHMARK(BM_Draw)->ArgName("key")->Arg(Key);
BENCHMARK(BM_Draw)->ArgName("blend")->Arg(Blend);
BENCHMARK(BM_Draw)->ArgName("silhouette")->Arg(Silhouette);
BENCHMARK(BM_Draw)->ArgName("mask")->Arg(Mask);
BENCHMARK(BM_DrawFrame)->ArgName("uncached")->Arg(0)->Arg(1);
