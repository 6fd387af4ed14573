#include "engine/random.h"

namespace rng {
namespace {
thread_local std::uint32_t t_seed = 1;
}  // namespace

void srand(std::uint32_t seed) {
  t_seed = seed;
  rand();
}

int rand() {
  t_seed = t_seed * 22695477u + 1u;  // wraps modulo 2^32
  return static_cast<int>((t_seed >> 16) & 0x7FFF);
}

}  // namespace rng
