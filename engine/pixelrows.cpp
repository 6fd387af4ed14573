#include "engine/pixelrows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VMQ_SSE2_ROWS 1
#endif
// AVX2 is picked at run time, so its functions are built for it one by one.
#if defined(__x86_64__) && defined(__GNUC__) && defined(VMQ_SSE2_ROWS)
#include <immintrin.h>
#define VMQ_AVX2_ROWS 1
#define VMQ_AVX2 __attribute__((target("avx2")))
#endif

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

namespace pixelrows {

namespace {

// One 4-byte read masked to 24 bits: the byte after a pixel is always
// readable (the next pixel, row padding or the spare row).
inline uint32_t Colour(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v & 0xFFFFFF;
}

// s + floor((d - s) * t / 256) for t 0..256, written as
// floor((s * (256 - t) + d * t) / 256): the same value, never negative.
inline uint8_t Mix(unsigned s, unsigned d, unsigned t) { return uint8_t((s * (256 - t) + d * t) >> 8); }

enum class Op { Copy, Blend, Paint };

// What one draw does. The vector rows see the key and the colour as 96
// bytes in which byte i is byte i % 3 of the pixel value: 32 pixels, so a
// run of vectors that starts on a pixel meets them in step.
struct Job {
  uint32_t key = 0;
  unsigned t = 0;
  uint8_t colour[3] = {};
  alignas(32) uint8_t keyBytes[96];
  alignas(32) uint8_t colourBytes[96];
};

void Repeat(uint8_t out[96], uint32_t value) {
  const uint8_t pixel[3] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16)};
  for (int i = 0; i < 96; i += 3) std::memcpy(out + i, pixel, 3);
}

using RowFn = void (*)(uint8_t* d, const uint8_t* s, int c, int cols, const Job& job);

// Pixels c to cols of one row, one at a time.
template <Op K, bool Keyed>
void PlainRow(uint8_t* d, const uint8_t* s, int c, int cols, const Job& job) {
  for (; c < cols; ++c) {
    const uint8_t* p = s + 3 * c;
    uint8_t* o = d + 3 * c;
    if (Keyed && Colour(p) == job.key) continue;
    if constexpr (K == Op::Copy) {
      std::memcpy(o, p, 3);
    } else if constexpr (K == Op::Paint) {
      std::memcpy(o, job.colour, 3);
    } else {
      for (int b = 0; b < 3; ++b) o[b] = Mix(p[b], o[b], job.t);
    }
  }
}

void PlainMaskRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int c, int cols, int translucency) {
  const unsigned extra = unsigned(translucency);
  for (; c < cols; ++c) {
    const unsigned v = m[c] + extra;
    const uint8_t* p = s + 3 * c;
    uint8_t* o = d + 3 * c;
    if (v == 0) {
      std::memcpy(o, p, 3);
    } else if (v < 255) {
      for (int b = 0; b < 3; ++b) o[b] = Mix(p[b], o[b], v);
    }
  }
}

#if VMQ_SSE2_ROWS

// Vector rows: 16 pixels (three vectors) at a time. Sixteen pixels all of
// the key are passed over; otherwise every byte is computed and the
// destination's own bytes are put back where the source is the key, so a
// sprite's ragged edges cost no more than its inside.

inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Bit b set for every byte b of the 16 pixels at q whose pixel is the key.
inline uint64_t KeyBytes16(const uint8_t* q, const __m128i key[3]) {
  uint64_t m = 0;
  for (int v = 0; v < 3; ++v)
    m |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(q + 16 * v), key[v])))) << (16 * v);
  const uint64_t first = m & (m >> 1) & (m >> 2) & 0x249249249249ull;  // each pixel's first byte
  return first * 7;                                                     // and its two others
}

// 0xFF in byte i where bit i of the 16 is set.
inline __m128i ByteMask16(uint32_t bits) {
  __m128i v = _mm_cvtsi32_si128(int(bits));
  v = _mm_unpacklo_epi8(v, v);
  v = _mm_unpacklo_epi16(v, v);
  v = _mm_shuffle_epi32(v, 0x50);  // the low byte of the bits in bytes 0-7, the high one in 8-15
  const __m128i bit = _mm_set1_epi64x(0x8040201008040201ll);
  return _mm_cmpeq_epi8(_mm_and_si128(v, bit), bit);
}

// Mix in 16-bit lanes, t 0..256: (s * 256 + (d - s) * t) / 256, exact in
// wrapping 16-bit arithmetic as the true sum lies in 0..65280.
inline __m128i Mix8(__m128i s, __m128i d, __m128i t) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(s, 8), _mm_mullo_epi16(_mm_sub_epi16(d, s), t)), 8);
}

// Mix of 16 bytes by one t in every 16-bit lane.
inline __m128i Mix16(__m128i s, __m128i d, __m128i t) {
  const __m128i z = _mm_setzero_si128();
  return _mm_packus_epi16(Mix8(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z), t),
                          Mix8(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z), t));
}

template <Op K, bool Keyed>
void Sse2Row(uint8_t* d, const uint8_t* s, int c, int cols, const Job& job) {
  __m128i key[3] = {}, colour[3] = {};
  for (int v = 0; v < 3; ++v) {
    if constexpr (Keyed) key[v] = Load16(job.keyBytes + 16 * v);
    if constexpr (K == Op::Paint) colour[v] = Load16(job.colourBytes + 16 * v);
  }
  const __m128i t = _mm_set1_epi16(short(job.t));
  for (; c + 16 <= cols; c += 16) {
    uint8_t* o = d + 3 * c;
    const uint8_t* q = s + 3 * c;
    uint64_t keep = 0;
    if constexpr (Keyed) {
      keep = KeyBytes16(q, key);
      if (keep == 0xFFFFFFFFFFFFull) continue;  // all key: nothing to write
    }
    for (int v = 0; v < 3; ++v) {
      __m128i w;
      if constexpr (K == Op::Copy) w = Load16(q + 16 * v);
      else if constexpr (K == Op::Paint) w = colour[v];
      else w = Mix16(Load16(q + 16 * v), Load16(o + 16 * v), t);
      if (Keyed && keep) {
        const __m128i m = ByteMask16(uint32_t(keep >> (16 * v)) & 0xFFFF);
        w = _mm_or_si128(_mm_and_si128(m, Load16(o + 16 * v)), _mm_andnot_si128(m, w));
      }
      Store16(o + 16 * v, w);
    }
  }
  PlainRow<K, Keyed>(d, s, c, cols, job);
}

// The per-pixel t of the masked rows, as bytes: 0..254 blend (0 copies),
// 255 keeps the destination. add and sub are translucency split by sign.
inline __m128i MaskT16(__m128i mask, __m128i add, __m128i sub) {
  const __m128i t = _mm_adds_epu8(mask, add);
  const __m128i reaches = _mm_cmpeq_epi8(_mm_max_epu8(t, sub), t);  // t >= sub
  return _mm_or_si128(_mm_sub_epi8(t, sub), _mm_andnot_si128(reaches, _mm_set1_epi8(-1)));
}

void Sse2MaskRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int c, int cols, int translucency) {
  const __m128i add = _mm_set1_epi8(char(std::max(translucency, 0)));
  const __m128i sub = _mm_set1_epi8(char(std::max(-translucency, 0)));
  const __m128i z = _mm_setzero_si128(), keepT = _mm_set1_epi16(255);
  for (; c + 16 <= cols; c += 16) {
    const __m128i t8 = MaskT16(Load16(m + c), add, sub);
    for (int h = 0; h < 2; ++h) {
      __m128i t = h ? _mm_unpackhi_epi8(t8, z) : _mm_unpacklo_epi8(t8, z);  // pixels 8h..8h+7
      t = _mm_sub_epi16(t, _mm_cmpeq_epi16(t, keepT));                      // keep: 256
      // Each pixel's t over its three bytes: 24 bytes in three vectors of 8.
      const __m128i spread[3] = {
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(t, 0x40), 0x40), 0xA5),
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(t, 0xA5), 0x54), 0x40),
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(t, 0xFE), 0xA5), 0x54)};
      for (int v = 0; v < 3; ++v) {
        uint8_t* o = d + 3 * c + 24 * h + 8 * v;
        const uint8_t* q = s + 3 * c + 24 * h + 8 * v;
        const __m128i sv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), z);
        const __m128i dv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(o)), z);
        const __m128i r = Mix8(sv, dv, spread[v]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(r, r));
      }
    }
  }
  PlainMaskRow(d, s, m, c, cols, translucency);
}

#endif  // VMQ_SSE2_ROWS

#if VMQ_AVX2_ROWS

// The same, 32 pixels at a time; what is left of a row goes to the rows
// above.

using u128 = unsigned __int128;

VMQ_AVX2 inline __m256i Load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VMQ_AVX2 inline void Store32(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

VMQ_AVX2 inline u128 KeyBytes32(const uint8_t* q, const __m256i key[3]) {
  u128 m = 0;
  for (int v = 0; v < 3; ++v)
    m |= u128(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load32(q + 32 * v), key[v])))) << (32 * v);
  constexpr u128 kFirst = (u128(0x24924924u) << 64) | 0x9249249249249249ull;  // bytes 0, 3, ..., 93
  const u128 first = m & (m >> 1) & (m >> 2) & kFirst;
  return first | (first << 1) | (first << 2);
}

VMQ_AVX2 inline __m256i ByteMask32(uint32_t bits) {
  const __m256i each = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3,
                                        3, 3, 3, 3, 3, 3);
  const __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(int(bits)), each);
  const __m256i bit = _mm256_set1_epi64x(0x8040201008040201ll);
  return _mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit);
}

VMQ_AVX2 inline __m256i Mix16x16(__m256i s, __m256i d, __m256i t) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(s, 8), _mm256_mullo_epi16(_mm256_sub_epi16(d, s), t)), 8);
}

// Mix of 32 bytes, t in 16-bit lanes; the halves pair up within each
// 128-bit lane, as the unpacks and the pack work.
VMQ_AVX2 inline __m256i Mix32(__m256i s, __m256i d, __m256i tLo, __m256i tHi) {
  const __m256i z = _mm256_setzero_si256();
  return _mm256_packus_epi16(Mix16x16(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z), tLo),
                             Mix16x16(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z), tHi));
}

template <Op K, bool Keyed>
VMQ_AVX2 void Avx2Row(uint8_t* d, const uint8_t* s, int c, int cols, const Job& job) {
  __m256i key[3] = {}, colour[3] = {};
  for (int v = 0; v < 3; ++v) {
    if constexpr (Keyed) key[v] = Load32(job.keyBytes + 32 * v);
    if constexpr (K == Op::Paint) colour[v] = Load32(job.colourBytes + 32 * v);
  }
  const __m256i t = _mm256_set1_epi16(short(job.t));
  constexpr u128 kAllKey = (u128(0xFFFFFFFFu) << 64) | ~0ull;
  for (; c + 32 <= cols; c += 32) {
    uint8_t* o = d + 3 * c;
    const uint8_t* q = s + 3 * c;
    u128 keep = 0;
    if constexpr (Keyed) {
      keep = KeyBytes32(q, key);
      if (keep == kAllKey) continue;  // all key: nothing to write
    }
    for (int v = 0; v < 3; ++v) {
      __m256i w;
      if constexpr (K == Op::Copy) w = Load32(q + 32 * v);
      else if constexpr (K == Op::Paint) w = colour[v];
      else w = Mix32(Load32(q + 32 * v), Load32(o + 32 * v), t, t);
      if (Keyed && keep) w = _mm256_blendv_epi8(w, Load32(o + 32 * v), ByteMask32(uint32_t(keep >> (32 * v))));
      Store32(o + 32 * v, w);
    }
  }
  Sse2Row<K, Keyed>(d, s, c, cols, job);
}

// For byte i of 32 pixels, where its pixel's t lies in the 128-bit lane
// that the shuffle of its vector reads (pixels 0-15 or 16-31).
constexpr std::array<uint8_t, 96> kSpread = [] {
  std::array<uint8_t, 96> a{};
  for (int i = 0; i < 96; ++i) a[i] = uint8_t(i / 3 - (i / 16 >= 3 ? 16 : 0));
  return a;
}();

VMQ_AVX2 void Avx2MaskRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int c, int cols, int translucency) {
  const __m256i add = _mm256_set1_epi8(char(std::max(translucency, 0)));
  const __m256i sub = _mm256_set1_epi8(char(std::max(-translucency, 0)));
  const __m256i ones = _mm256_set1_epi8(-1), z = _mm256_setzero_si256();
  __m256i spread[3];
  for (int v = 0; v < 3; ++v) spread[v] = Load32(kSpread.data() + 32 * v);
  for (; c + 32 <= cols; c += 32) {
    __m256i t = _mm256_adds_epu8(Load32(m + c), add);
    const __m256i reaches = _mm256_cmpeq_epi8(_mm256_max_epu8(t, sub), t);
    t = _mm256_or_si256(_mm256_sub_epi8(t, sub), _mm256_andnot_si256(reaches, ones));  // 255: keep
    // Vector v covers bytes 32v..32v+31; its lanes need the t of pixels
    // 0-15 and 0-15, 0-15 and 16-31, 16-31 and 16-31.
    const __m256i lanes[3] = {_mm256_permute2x128_si256(t, t, 0x00), t, _mm256_permute2x128_si256(t, t, 0x11)};
    uint8_t* o = d + 3 * c;
    const uint8_t* q = s + 3 * c;
    for (int v = 0; v < 3; ++v) {
      const __m256i tb = _mm256_shuffle_epi8(lanes[v], spread[v]);
      const __m256i dv = Load32(o + 32 * v);
      const __m256i mixed = Mix32(Load32(q + 32 * v), dv, _mm256_unpacklo_epi8(tb, z), _mm256_unpackhi_epi8(tb, z));
      Store32(o + 32 * v, _mm256_blendv_epi8(mixed, dv, _mm256_cmpeq_epi8(tb, ones)));
    }
  }
  Sse2MaskRow(d, s, m, c, cols, translucency);
}

#endif  // VMQ_AVX2_ROWS

template <Op K, bool Keyed>
RowFn PickRow(Level level) {
#if VMQ_AVX2_ROWS
  if (level == Level::Avx2) return Avx2Row<K, Keyed>;
#endif
#if VMQ_SSE2_ROWS
  if (level >= Level::Sse2) return Sse2Row<K, Keyed>;
#endif
  (void)level;
  return PlainRow<K, Keyed>;
}

template <Op K>
void Run(Level level, const Area& area, int key, Job& job) {
  level = std::min(level, Fastest());
  const bool keyed = key >= 0 && key <= 0xFFFFFF;
  if (keyed) {
    job.key = uint32_t(key);
    if (level != Level::Plain) Repeat(job.keyBytes, job.key);
  }
  const RowFn row = keyed ? PickRow<K, true>(level) : PickRow<K, false>(level);
  uint8_t* d = area.dst;
  const uint8_t* s = area.src;
  for (int r = 0; r < area.rows; ++r, d += area.dstStep, s += area.srcStep) row(d, s, 0, area.cols, job);
}

}  // namespace

Level Fastest() {
#if VMQ_AVX2_ROWS
  static const Level level = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? Level::Avx2 : Level::Sse2;
  }();
  return level;
#elif VMQ_SSE2_ROWS
  return Level::Sse2;
#else
  return Level::Plain;
#endif
}

bool Runs(Level level) { return level <= Fastest(); }

void Copy(Level level, const Area& area, int key) {
  if (area.cols <= 0 || area.rows <= 0) return;
  if (key < 0 || key > 0xFFFFFF) {
    uint8_t* d = area.dst;
    const uint8_t* s = area.src;
    for (int r = 0; r < area.rows; ++r, d += area.dstStep, s += area.srcStep) std::memmove(d, s, size_t(area.cols) * 3);
    return;
  }
  Job job;
  Run<Op::Copy>(level, area, key, job);
}

void Blend(Level level, const Area& area, int key, int t) {
  if (area.cols <= 0 || area.rows <= 0) return;
  Job job;
  job.t = unsigned(std::clamp(t, 0, 256));
  Run<Op::Blend>(level, area, key, job);
}

void Paint(Level level, const Area& area, int key, int colour) {
  if (area.cols <= 0 || area.rows <= 0) return;
  Job job;
  job.colour[0] = uint8_t(colour);
  job.colour[1] = uint8_t(colour >> 8);
  job.colour[2] = uint8_t(colour >> 16);
  Repeat(job.colourBytes, uint32_t(colour));
  Run<Op::Paint>(level, area, key, job);
}

void Masked(Level level, const Area& area, const uint8_t* mask, ptrdiff_t maskStep, int translucency) {
  if (area.cols <= 0 || area.rows <= 0) return;
  // mask + translucency reaches 255 (or wraps past 2^31) at every byte:
  // the destination stays as it is.
  if (translucency < -255 || translucency > 254) return;
  level = std::min(level, Fastest());
  using MaskRowFn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, int, int);
  MaskRowFn row = PlainMaskRow;
#if VMQ_SSE2_ROWS
  if (level >= Level::Sse2) row = Sse2MaskRow;
#endif
#if VMQ_AVX2_ROWS
  if (level == Level::Avx2) row = Avx2MaskRow;
#endif
  uint8_t* d = area.dst;
  const uint8_t* s = area.src;
  for (int r = 0; r < area.rows; ++r, d += area.dstStep, s += area.srcStep, mask += maskStep)
    row(d, s, mask, 0, area.cols, translucency);
}

}  // namespace pixelrows
