// Drawing a full 800 x 600 picture onto another in each mode, through
// OBitmap::Draw at the widest level this processor runs, and through each
// level of the rows below it (pixelrows). The time is the drawing's alone,
// in the thread's processor time; "x_memcpy" is that time over a memcpy of
// the same bytes, the two timed in turns in the same iterations so that a
// busy machine slows both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/pixelrows.h"

namespace {

constexpr int kW = 800, kH = 600;

enum Mode { Copy, Key, Blend, Silhouette, Mask };

// The source of a mode: like a sprite sheet, about a third of each row is
// key (or transparent in the mask) in stretches of 4 to 40 pixels, with a
// blended pixel at each edge of the mask.
std::unique_ptr<OBitmap> Source(Mode mode) {
  auto src = std::make_unique<OBitmap>(kW, kH);
  uint8_t* p = src->Pixels();
  const int stride = src->Stride();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW * 3; ++x) p[y * stride + x] = uint8_t(1 + (x * 7 + y * 13) % 250);
  uint8_t* m = mode == Mask ? src->NewAlpha() : nullptr;
  uint32_t seed = 1;
  auto next = [&seed](int n) {
    seed = seed * 22695477 + 1;
    return int((seed >> 16) % unsigned(n));
  };
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW;) {
      const int opaque = 8 + next(40), hole = 4 + next(20);
      for (int i = x + opaque; i < std::min(kW, x + opaque + hole); ++i) {
        std::memset(p + y * stride + i * 3, 0, 3);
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
  if (mode != Copy) src->colourKey = 0;
  if (mode == Blend) src->translucency = 128;
  if (mode == Silhouette) src->translucency = 256;
  return src;
}

// The thread's own processor time: a busy machine that takes the processor
// away in the middle of a draw does not count.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each iteration copies 800 x 600 x 3 bytes with memcpy, then draws; only
// the drawing counts as the iteration's time.
template <class Draw>
void Timed(benchmark::State& state, Draw draw) {
  std::vector<uint8_t> a(size_t(kW) * 3 * kH, 1), b(a.size());
  double drawing = 0, copying = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    const double t1 = ThreadSeconds();
    draw();
    benchmark::ClobberMemory();
    const double t2 = ThreadSeconds();
    copying += t1 - t0;
    drawing += t2 - t1;
    state.SetIterationTime(t2 - t1);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 3);
  state.counters["x_memcpy"] = copying > 0 ? drawing / copying : 0;
}

void BM_Draw(benchmark::State& state) {
  const std::unique_ptr<OBitmap> src = Source(Mode(state.range(0)));
  OBitmap dst(kW, kH);
  Timed(state, [&] { dst.Draw(src.get(), 0, 0); });
}

// The rows of a mode at one level (0 plain, 1 SSE2, 2 AVX2), as Draw gives
// them the whole picture.
void BM_Rows(benchmark::State& state) {
  const Mode mode = Mode(state.range(0));
  const auto level = pixelrows::Level(state.range(1));
  if (!pixelrows::Runs(level)) {
    state.SkipWithError("this processor does not run that level");
    return;
  }
  const std::unique_ptr<OBitmap> src = Source(mode);
  OBitmap dst(kW, kH);
  pixelrows::Area area;
  area.dst = dst.Pixels() + (kH - 1) * dst.Stride();
  area.src = src->Pixels() + (kH - 1) * src->Stride();
  area.dstStep = -dst.Stride();
  area.srcStep = -src->Stride();
  area.cols = kW;
  area.rows = kH;
  const uint8_t* mask = src->data->alphaMask;
  Timed(state, [&] {
    switch (mode) {
      case Copy:
      case Key: pixelrows::Copy(level, area, src->colourKey); break;
      case Blend: pixelrows::Blend(level, area, src->colourKey, src->translucency); break;
      case Silhouette: pixelrows::Paint(level, area, src->colourKey, dst.fillColour); break;
      case Mask: pixelrows::Masked(level, area, mask + (kH - 1) * kW, -kW, src->translucency); break;
    }
  });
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
BENCHMARK(BM_Draw)->ArgName("copy")->Arg(Copy)->UseManualTime();
BENCHMARK(BM_Draw)->ArgName("key")->Arg(Key)->UseManualTime();
BENCHMARK(BM_Draw)->ArgName("blend")->Arg(Blend)->UseManualTime();
BENCHMARK(BM_Draw)->ArgName("silhouette")->Arg(Silhouette)->UseManualTime();
BENCHMARK(BM_Draw)->ArgName("mask")->Arg(Mask)->UseManualTime();
// Modes 1 key, 2 blend, 3 silhouette, 4 mask; levels 0 plain, 1 SSE2, 2 AVX2.
BENCHMARK(BM_Rows)->ArgNames({"mode", "level"})->ArgsProduct({{Key, Blend, Silhouette, Mask}, {0, 1, 2}})->UseManualTime();
BENCHMARK(BM_DrawFrame)->ArgName("uncached")->Arg(0)->Arg(1);
