// The game's random numbers: a linear congruential generator, so demos and
// battles replay the same draws for the same seed. Each thread has one (the
// rng functions); a battle owns its own, so that nothing else that draws
// (a file's filler bytes, a digit's roll) changes what the battle does next.
#pragma once

#include <cstdint>

namespace rng {

inline constexpr int RandMax = 0x7FFF;

class Generator {
 public:
  explicit Generator(std::uint32_t seed = 1) : seed_(seed) {}
  // Sets the seed and discards one draw.
  void Seed(std::uint32_t seed) {
    seed_ = seed;
    Next();
  }
  // The next draw, 0..RandMax.
  int Next() {
    seed_ = seed_ * 22695477u + 1u;  // wraps modulo 2^32
    return static_cast<int>((seed_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t seed_;
};

// Sets the calling thread's seed and discards one draw.
void srand(std::uint32_t seed);

// Next draw of the calling thread's generator, 0..RandMax.
int rand();

}  // namespace rng
