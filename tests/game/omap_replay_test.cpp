// A long wandering run against a recorded checksum: any change to the order
// of the step's tests and hook calls shows here, as it would in a demo.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "tests/game/recording_field.h"

namespace {

// A 64-bit FNV-1a hash; the start value is the standard offset basis and the multiplier the
// standard prime.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Add(const std::string& s) {
    for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ull;
    // Hashes a 0xFF separator after each string, so "ab" then "c" hashes differently from "a" then
    // "bc".
    h = (h ^ 0xFF) * 1099511628211ull;
  }
};

TEST(MapReplay, AWanderingCrowdStepsExactlyAsRecorded) {
  RecordingField f;
  // A fixed seed makes every run draw the same numbers.
  uint32_t seed = 7;
  auto rnd = [&seed] {
    // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
    seed = seed * 22695477u + 1u;
    // Takes bits 16 to 30 of the state, giving 0 to 32767.
    return static_cast<int>((seed >> 16) & 0x7FFF);
  };
  // One of the direction values 1 to 4.
  auto dir = [&] { return static_cast<OMapObject::direction>(rnd() % 4 + 1); };

  const int w = 31, h = 23;
  std::vector<int> codes(w * h, Floor);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // Drawn for every cell, even those the seam test decides, so the draws that follow never
      // shift with the branch taken.
      const int k = rnd() % 20;
      // Columns 0, 15, 30 and rows 0, 11, 22 are walls, plus one cell in 20 at random. The inner
      // seams get gaps where column 7 or 22, or row 5 or 16, crosses them, while the outer ring
      // stays closed.
      if (c % 15 == 0 || r % 11 == 0 || k == 0)
        codes[r * w + c] = (c % 15 == 7 || r % 11 == 5) && c && r && c < w - 1 && r < h - 1 ? Floor
                                                                                          : Wall;
      else if (k == 1)
        codes[r * w + c] = NoTurnFloor;
      else if (k == 2)
        codes[r * w + c] = Gun1;
    }
  ASSERT_TRUE(f.LoadCodes(w, codes));
  // i advances only when a mover is placed, so the draws spent on rejected wall cells still count
  // toward the sequence.
  for (int i = 0; i < 40;) {
    const int c = 1 + rnd() % (w - 2), r = 1 + rnd() % (h - 2);
    if (f.GridAt(c, r) && f.GridAt(c, r)->code == Wall) continue;
    // Even i makes a Missile1, odd i a RobotTank; speeds run from 2 to 5.
    f.Mover("m" + std::to_string(i), c, r, dir(), 2 + rnd() % 4, 0, i % 2 ? RobotTank : Missile1);
    ++i;
  }
  f.onBlocked = [&](OMapObject* m) {
    m->dir = dir();
    if (rnd() % 3 == 0) m->speed = 0;
  };
  f.onTick = [&](OMapObject* m, int) {
    // Returns before any draw, so ticks of Gun1 objects consume no random numbers.
    if (m->code == Gun1) return;
    if (rnd() % 25 == 0) m->nextDir = dir();
    if (rnd() % 40 == 0) m->nextSpeed = rnd() % 6;
  };

  for (int t = 0; t < 600; ++t) f.Tick(30);

  Fnv sum;
  for (const std::string& e : f.log) sum.Add(e);
  char line[96];
  for (const OMapObject* m : f.movers) {
    // Each mover's cell, direction, speed and offset are hashed as text, with the doubles rounded
    // to three decimals.
    std::snprintf(line, sizeof line, "%d %d %d %.3f %.3f", m->col, m->row, m->dir, m->speed,
                  m->offset);
    sum.Add(line);
  }
  for (const char* k : {"dir", "blocked", "centre", "begin", "end", "overlap"})
    EXPECT_GT(f.Events(k).size(), 20u) << k;  // every kind of report takes part
  // These are recorded totals: any change to which events fire, or in what order, changes the
  // count or the hash.
  EXPECT_EQ(f.log.size(), 31696u);
  EXPECT_EQ(sum.h, 8931424785948364842ull);
}

}  // namespace
