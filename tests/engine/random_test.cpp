#include "engine/random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> Draws(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(rng::rand());
  return v;
}

TEST(Random, SeedingDiscardsOneDrawThenFollowsTheGenerator) {
  struct Case {
    std::uint32_t seed;
    std::vector<int> draws;
  };
  // seed = seed * 22695477 + 1, draw = (seed >> 16) & 0x7FFF; the first
  // draw after seeding is thrown away.
  const Case cases[] = {
      {0, {346, 130, 10982, 1090}},
      {1, {130, 10982, 1090, 11656}},
      {12345, {24996, 10921, 23577, 19316}},
      {0xFFFFFFFFu, {561, 22046, 20874, 23292}},  // the product wraps modulo 2^32
  };
  for (const Case& c : cases) {
    rng::srand(c.seed);
    EXPECT_EQ(Draws(4), c.draws) << "seed " << c.seed;
  }
}

TEST(Random, EachThreadHasItsOwnGenerator) {
  // A fresh thread starts from the default seed (1), whatever this one did.
  std::vector<int> other;
  rng::srand(777);
  const std::vector<int> mine_expected = [] {
    rng::srand(777);
    return Draws(3);
  }();
  rng::srand(777);
  std::thread t([&] { other = Draws(3); });
  t.join();
  EXPECT_EQ(other, (std::vector<int>{346, 130, 10982}));
  EXPECT_EQ(Draws(3), mine_expected);
}

}  // namespace
