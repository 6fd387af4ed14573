// Drawing a full 800 x 600 picture onto another in each mode. Each result
// carries "x_memcpy": its time over a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/obitmap.h"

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
    for (int x = 0; x < kW * 3; ++x) p[y * src.Stride() + x] = uint8_t(x * 7 + y * 13);
  // A key pixel every few pixels, as in a sprite with holes.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; x += 3) std::memset(p + y * src.Stride() + x * 3, 0, 3);
  if (mode != Copy) src.colourKey = 0;
  if (mode == Blend) src.translucency = 128;
  if (mode == Silhouette) src.translucency = 256;
  if (mode == Mask) {
    uint8_t* m = src.NewAlpha();
    for (int i = 0; i < kW * kH; ++i) m[i] = uint8_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 100);
  }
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
