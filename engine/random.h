// The game's random numbers: one linear congruential generator per thread,
// so demos and battles replay the same draws for the same seed.
#pragma once

#include <cstdint>

namespace rng {

inline constexpr int RandMax = 0x7FFF;

// Sets the calling thread's seed and discards one draw.
void srand(std::uint32_t seed);

// Next draw of the calling thread's generator, 0..RandMax.
int rand();

}  // namespace rng
