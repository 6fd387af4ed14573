// The demo tape: every kind of decision a recording keeps comes back in
// playback at its tick, without the live value being asked for; outside
// demos nothing is kept.
#include "game/demotape.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "store/oconfig.h"

namespace {

using D = OMapObject::direction;

// One tick of decisions, of every kind, with the live values to give.
struct Tick {
  PlayerKeys keys;
  std::optional<D> turn;         // robot 1's pick
  std::optional<Goodie> drop;    // a robot's part
  std::optional<Goodie> bonus;   // the spawner's
};

const Tick kTicks[] = {
    {{true, false, OMapObject::None, false}, D::Up, std::nullopt, std::nullopt},
    {{false, true, OMapObject::Left, true}, std::nullopt, Goodie{10, 3, 4}, Goodie{35, 6, 7}},
    {{}, D::Left, std::nullopt, std::nullopt},
    {{true, true, OMapObject::Down, false}, D::Right, Goodie{16, 2, 2}, std::nullopt},
    {{false, false, OMapObject::None, true}, std::nullopt, std::nullopt, Goodie{34, 9, 1}},
};

// The set-up decisions and then every tick, as the battle asks them; what
// the tape gives back is logged. `live` false: no live value may be asked for.
struct Decisions {
  std::vector<int> starts;  // Tower, turret and Trap values
  std::vector<PlayerKeys> keys;
  std::vector<std::optional<D>> turns;
  std::vector<Goodie> placed;
  std::vector<bool> ends;  // CountTick at each tick
};

Decisions Play(DemoTape& tape, bool live) {
  Decisions run;
  auto ask = [live](auto value) {
    EXPECT_TRUE(live) << "a live value was asked for in playback";
    return value;
  };
  run.starts.push_back(tape.TowerStart(0, 1234));
  run.starts.push_back(tape.TowerStart(1, 777));
  const auto [dir, timer] = tape.TurretStart([&] { return ask(std::pair{3, 456}); });
  const auto [trapTimer, trapState] = tape.TrapStart([&] { return ask(std::pair{321, 2}); });
  run.starts.insert(run.starts.end(), {dir, timer, trapTimer, trapState});
  for (const Tick& t : kTicks) {
    run.ends.push_back(tape.CountTick());
    run.keys.push_back(tape.Keys([&] { return ask(t.keys); }));
    run.turns.push_back(tape.Turn(1, 2, [&] { return ask(t.turn); }));
    tape.Drop([&] {
      EXPECT_NE(tape.Mode(), DemoMode::Playback) << "no drop of its own in playback";
      if (t.drop) run.placed.push_back(*t.drop);
      return t.drop;
    });
    tape.Bonuses([&] { return ask(t.bonus); }, [&](const Goodie& g) { run.placed.push_back(g); });
    if (live && t.bonus) run.placed.push_back(*t.bonus);
  }
  return run;
}

TEST(DemoTape, WhatARecordingKeepsPlaysBackAtItsTick) {
  DemoTape recording(DemoMode::Recording);
  const Decisions live = Play(recording, true);
  EXPECT_EQ(live.ends, std::vector<bool>(5, false)) << "a recording without a last tick runs on";
  OConfig level;
  recording.Write(level);
  EXPECT_EQ(level.GetInt("demo.last", 0), 5);
  EXPECT_EQ(level.GetInts("demo.guidetimers", ' '), (std::vector<int>{1234, 777}));
  EXPECT_EQ(level.GetInts("demo.gunmans", ' '), (std::vector<int>{3, 456}));
  EXPECT_EQ(level.GetInts("demo.traptimers", ' '), (std::vector<int>{321, 2}));
  EXPECT_EQ(level.GetInts("demo.keys", ' '),
            (std::vector<int>{1, key::Alt, 2, key::Space, 2, key::Left, 2, key::Ctrl, 4, key::Alt, 4, key::Space, 4,
                              key::Down, 5, key::Ctrl}));
  EXPECT_EQ(level.GetInts("demo.turns", ' '), (std::vector<int>{1, 1, D::Up, 2, 3, 1, D::Left, 2, 4, 1, D::Right, 2}));
  // Drops and bonuses in one array, in the order they landed.
  EXPECT_EQ(level.GetInts("demo.goodies", ' '),
            (std::vector<int>{2, 10, 3, 4, 2, 35, 6, 7, 4, 16, 2, 2, 5, 34, 9, 1}));

  DemoTape playback(DemoMode::Playback);
  playback.Read(level);
  const Decisions replayed = Play(playback, false);
  EXPECT_EQ(replayed.starts, live.starts);
  EXPECT_EQ(replayed.keys, live.keys);
  EXPECT_EQ(replayed.turns, live.turns);
  EXPECT_EQ(replayed.placed, live.placed);
  EXPECT_EQ(replayed.ends, (std::vector<bool>{false, false, false, false, true})) << "it ends at its last tick";
}

TEST(DemoTape, OutsideDemosTheLiveValuesPassAndNothingIsKept) {
  DemoTape off;
  const Decisions run = Play(off, true);
  EXPECT_EQ(run.starts, (std::vector<int>{1234, 777, 3, 456, 321, 2}));
  EXPECT_EQ(off.Tick(), 0);
  EXPECT_EQ(run.ends, std::vector<bool>(5, false));
  OConfig level;
  off.Write(level);
  for (const char* key : {"demo.keys", "demo.turns", "demo.goodies", "demo.guidetimers", "demo.gunmans",
                          "demo.traptimers"})
    EXPECT_EQ(level.GetInts(key, ' ').value_or(std::vector<int>{}), std::vector<int>{}) << key;
}

// A start value the recording lacks, or holds out of range, is drawn live;
// a Tower's recorded time is read by its place, and not used up.
TEST(DemoTape, PlaybackDrawsWhatTheRecordingLacks) {
  OConfig level;
  level.SetInts("demo.gunmans", std::vector<int>{7, 100, 2}, ' ');  // direction 7; then a lone value
  level.SetInts("demo.traptimers", std::vector<int>{250, 3}, ' ');
  level.SetInts("demo.guidetimers", std::vector<int>{40}, ' ');
  DemoTape tape(DemoMode::Playback);
  tape.Read(level);
  EXPECT_EQ(tape.TurretStart([] { return std::pair{1, 11}; }), (std::pair{1, 11}));
  EXPECT_EQ(tape.TurretStart([] { return std::pair{2, 22}; }), (std::pair{2, 22}));
  EXPECT_EQ(tape.TrapStart([] { return std::pair{0, 2}; }), (std::pair{250, 3}));
  EXPECT_EQ(tape.TrapStart([] { return std::pair{5, 2}; }), (std::pair{5, 2}));
  EXPECT_EQ(tape.TowerStart(0, 9), 40);
  EXPECT_EQ(tape.TowerStart(0, 9), 40);
  EXPECT_EQ(tape.TowerStart(1, 9), 9);
}

// A recorded timer counts only where the battle could have drawn it: a
// negative one froze its Tower, Trap or turret for the whole demo, 10^9
// kept a Tower from ever spawning. Each row: the array, a recorded pair (a
// Tower takes the first value alone) and whether playback takes it.
TEST(DemoTape, PlaybackTakesOnlyTimersTheBattleCouldHaveDrawn) {
  enum Kind { Tower, Turret, Trap };
  struct Case {
    Kind kind;
    int first, second;
    bool taken;
  };
  const Case cases[] = {
      {Tower, 0, 0, true},           {Tower, kTowerStartSpread - 1, 0, true},
      {Tower, -1, 0, false},         {Tower, kTowerStartSpread, 0, false},
      {Tower, 1000000000, 0, false}, {Turret, 1, 0, true},
      {Turret, 4, kTurretStartSpread - 1, true},
      {Turret, 2, -1, false},        {Turret, 2, kTurretStartSpread, false},
      {Trap, kTrapActiveSpread - 1, objstate::TrapActive, true},
      {Trap, kTrapActiveSpread, objstate::TrapActive, false},
      {Trap, kTrapIdleSpread - 1, objstate::TrapIdle, true},
      {Trap, kTrapIdleSpread, objstate::TrapIdle, false},
      {Trap, -5, objstate::TrapIdle, false},
  };
  const std::pair<int, int> live{7, 8};
  for (const Case& c : cases) {
    OConfig level;
    const char* key = c.kind == Tower ? "demo.guidetimers" : c.kind == Turret ? "demo.gunmans" : "demo.traptimers";
    level.SetInts(key, c.kind == Tower ? std::vector<int>{c.first} : std::vector<int>{c.first, c.second}, ' ');
    DemoTape tape(DemoMode::Playback);
    tape.Read(level);
    std::pair<int, int> got;
    if (c.kind == Tower) got = {tape.TowerStart(0, live.first), 0};
    else if (c.kind == Turret) got = tape.TurretStart([&] { return live; });
    else got = tape.TrapStart([&] { return live; });
    const std::pair<int, int> recorded{c.first, c.kind == Tower ? 0 : c.second};
    const std::pair<int, int> drawn{live.first, c.kind == Tower ? 0 : live.second};
    EXPECT_EQ(got, c.taken ? recorded : drawn) << key << " " << c.first << " " << c.second;
  }
}

}  // namespace
