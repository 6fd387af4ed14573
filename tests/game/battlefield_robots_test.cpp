// Robots: the distance grids and their periods, steering (candidates, the
// chance of going anywhere, the centre and the cool-down), firing ranges,
// holding fire, the Tower spawner and its cap, turrets, the freeze, removal.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/battle_fixture.h"

namespace {

using battletest::BattleTest;
using battletest::Lcg;
using battletest::Level;
using namespace battletest::dirs;

using BattleRobots = BattleTest;

int At(const std::vector<int>& grid, const BattleField& b, int c, int r) {
  return grid[static_cast<size_t>(r * b.width + c)];
}

template <class T>
std::vector<T*> Pending(const BattleField& b) {
  std::vector<T*> out;
  for (OMapObject* o : b.pendingAdditions)
    if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
  return out;
}

// Deletes what a test queued by hand without a step to commit it.
void DropPending(BattleField& b) {
  for (OMapObject* o : b.pendingAdditions) b.DeleteObject(o);
  b.pendingAdditions.clear();
}

std::vector<OMapObject*> PendingOf(const BattleField& b, int code) {
  std::vector<OMapObject*> out;
  for (OMapObject* o : b.pendingAdditions)
    if (o->code == code) out.push_back(o);
  return out;
}

// Walls, Explosives, Hazards and turrets close cells to the search;
// breakable walls, Towers, bonuses and tanks do not.
TEST_F(BattleRobots, TheDistanceGridCountsStepsAroundObstacles) {
  Level level;
  level.rows = {"@.....T.....#.", "...........#.#", "....#.......#.", "...~..G", "..1", ".....*..b"};
  BattleField& b = Open(level);
  Place(5, 5, kNone);
  AddRobot(8, 5, kNone);
  b.BuildDistanceToPlayer();
  struct Case {
    const char* name;
    int col, row, value;
  } cases[] = {
      {"the target", 5, 5, 1},
      {"its neighbours", 4, 5, 2},
      {"", 6, 5, 2},
      {"", 5, 4, 2},
      {"", 5, 6, 2},
      {"a breakable wall", 3, 5, 3},
      {"a robot's cell", 8, 5, 4},
      {"behind the robot", 9, 5, 5},
      {"a Tower", 7, 1, 7},
      {"a bonus", 9, 6, 6},
      {"around a Wall and a Hazard", 5, 2, 6},
      {"a Wall", 5, 3, -2},
      {"a Hazard", 4, 4, -2},
      {"a turret", 7, 4, -2},
      {"an Explosive", 6, 6, -2},
      {"the border", 0, 0, -2},
      {"a walled-in cell", 13, 2, 0},
  };
  for (const Case& t : cases) EXPECT_EQ(At(b.PlayerDistance(), b, t.col, t.row), t.value) << t.name << t.col << t.row;
  b.BuildDistanceToBase();
  EXPECT_EQ(At(b.BaseDistance(), b, 1, 1), 1);
  EXPECT_EQ(At(b.BaseDistance(), b, 5, 5), 9);
}

// A tank that crosses Hazards may stand on one: the search starts there all the same.
TEST_F(BattleRobots, TheDistanceGridStartsFromATargetOnAnObstacle) {
  Level level;
  level.rows = {"@.....T", ".", ".", "...~"};
  BattleField& b = Open(level);
  Place(4, 4, kNone);
  b.BuildDistanceToPlayer();
  EXPECT_EQ(At(b.PlayerDistance(), b, 4, 4), 1);
  EXPECT_EQ(At(b.PlayerDistance(), b, 5, 4), 2);
  EXPECT_EQ(At(b.PlayerDistance(), b, 4, 6), 3);
}

TEST_F(BattleRobots, TheGridsAreRebuiltEvery500And5000Ms) {
  Level level;
  level.rows = {"@.....T"};
  BattleField& b = Open(level);
  Place(5, 5, kNone);
  Step();
  EXPECT_EQ(At(b.PlayerDistance(), b, 5, 5), 1);  // both at the first tick
  EXPECT_EQ(At(b.BaseDistance(), b, 1, 1), 1);
  Place(6, 5, kNone);  // the targets move: only a rebuild sees it
  b.BaseObject()->col = 9;
  int playerSeen = 0, baseSeen = 0;
  for (int tick = 2; tick <= 200; ++tick) {
    Step();
    if (!playerSeen && At(b.PlayerDistance(), b, 6, 5) == 1) playerSeen = tick;
    if (!baseSeen && At(b.BaseDistance(), b, 9, 1) == 1) baseSeen = tick;
  }
  b.BaseObject()->col = 1;
  EXPECT_EQ(playerSeen, 18);  // 500 ms: the 17th tick after the first
  EXPECT_EQ(baseSeen, 168);   // 5000 ms
}

// Candidates are the steps one nearer to the target, right, left, down, up;
// a roll below the chance swaps them for all four and blocks steering for
// 800 ms. The robot steers only when it reaches or crosses a cell centre.
TEST_F(BattleRobots, SteeringPicksACandidateOrGoesAnywhere) {
  Level level;
  level.rows = {"@.........#", "", "", "", "", "", "", "", "", ""};
  level.rows[6] = "........###";
  level.rows[7] = "........#.#";  // (10, 8) and (10, 9) are walled in
  level.rows[8] = "........#.#T";
  level.rows[9] = ".........#";
  struct Case {
    const char* name;
    int col, row;
    double speed, offset;
    D dir;
    uint32_t seed;
    std::vector<D> candidates;  // none: keeps its pending move
    bool anywhere, steers;
  } cases[] = {
      {"two ways to the Base, the first", 5, 5, 0, 0, kNone, 2, {kLeft, kUp}, false, true},
      {"two ways to the Base, the second", 5, 5, 0, 0, kNone, 8, {kLeft, kUp}, false, true},
      {"in the Base's row", 6, 1, 0, 0, kNone, 2, {kLeft}, false, true},
      {"a roll below 40", 5, 5, 0, 0, kNone, 6, {}, true, true},
      {"another roll below 40", 5, 5, 0, 0, kNone, 13, {}, true, true},
      {"a roll of 39 goes anywhere", 5, 5, 0, 0, kNone, 75, {}, true, true},
      {"a roll of 40 does not", 5, 5, 0, 0, kNone, 43, {kLeft, kUp}, false, true},
      {"walled in: no candidate", 10, 8, 0, 0, kNone, 2, {}, false, true},
      {"walled in, but a lucky roll", 10, 8, 0, 0, kNone, 13, {}, true, true},
      {"reaching the centre", 5, 5, 4, -4, kRight, 2, {kLeft, kUp}, false, true},
      {"crossing it", 5, 5, 4, 2, kLeft, 2, {kLeft, kUp}, false, true},
      {"short of it", 5, 5, 4, -8, kRight, 2, {}, false, false},
      {"past it", 5, 5, 4, 4, kDown, 2, {}, false, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = Open(level);
    Robot* r = AddRobot(t.col, t.row, t.dir, t.speed, t.offset);
    r->nextDir = kDown;
    r->nextSpeed = 1;
    b.BuildDistanceToBase();
    b.Reseed(t.seed);
    Lcg expect(t.seed);
    b.SteerRobotToBase(0);
    if (!t.steers) {
      EXPECT_EQ(b.Draws().Next(), expect.Next()) << "no draw";
      EXPECT_EQ(r->nextDir, kDown);
      continue;
    }
    const bool anywhere = expect.Next() % 100 < 40;
    ASSERT_EQ(anywhere, t.anywhere) << "the seed gives another roll";
    const std::vector<D> all{kUp, kDown, kRight, kLeft};
    const std::vector<D>& from = anywhere ? all : t.candidates;
    EXPECT_EQ(r->steerCooldown, anywhere ? 800 : 0);
    if (from.empty()) {
      EXPECT_EQ(r->nextDir, kDown);
      EXPECT_DOUBLE_EQ(r->nextSpeed, 1);
      continue;
    }
    const D chosen = from[static_cast<size_t>(expect.Next()) % from.size()];
    for (OMapObject* o : {static_cast<OMapObject*>(r), r->chassis, r->gun, r->machineGun}) {
      EXPECT_EQ(o->nextDir, chosen);
      EXPECT_DOUBLE_EQ(o->nextSpeed, 4);
    }
    EXPECT_EQ(b.Draws().Next(), expect.Next()) << "no further draw";
  }
}

// With every way one step nearer the candidates are all four, and the draw
// picks among them in the order right, left, down, up.
TEST_F(BattleRobots, CandidatesStandRightLeftDownUp) {
  struct Case {
    uint32_t seed;
    int pick;
    D chosen;
  } cases[] = {{14, 0, kRight}, {8, 1, kLeft}, {2, 2, kDown}, {21, 3, kUp}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.seed);
    BattleField& b = OpenRows({"@"});
    Robot* r = AddRobot(5, 5, kNone);
    std::vector<int> grid(static_cast<size_t>(b.width * b.height), 0);
    auto at = [&](int c, int row) -> int& { return grid[static_cast<size_t>(row * b.width + c)]; };
    at(5, 5) = 9;
    at(6, 5) = at(4, 5) = at(5, 6) = at(5, 4) = 8;
    Lcg expect(t.seed);
    ASSERT_GE(expect.Next() % 100, 40) << "the seed goes anywhere";
    ASSERT_EQ(expect.Next() % 4, t.pick) << "the seed picks another";
    b.Reseed(t.seed);
    b.SteerRobot(0, grid, 40, false);  // as toward the Base
    EXPECT_EQ(r->nextDir, t.chosen);
  }
}

TEST_F(BattleRobots, TheCoolDownHoldsSteeringBack) {
  BattleField& b = OpenRows({"@"});
  Robot* r = AddRobot(5, 5, kNone);
  r->steerCooldown = 60;
  b.BuildDistanceToBase();
  b.UpdateRobots(30);
  EXPECT_EQ(r->nextDir, kNone);
  EXPECT_EQ(r->steerCooldown, 30);
  b.UpdateRobots(30);
  EXPECT_EQ(r->steerCooldown, 0);
  EXPECT_NE(r->nextDir, kNone);  // steers once it is 0
}

// Even robots go for the Base while it stands, odd ones for the player; a
// fallen Base sends them all after the player.
TEST_F(BattleRobots, EvenRobotsAttackTheBaseOddOnesThePlayer) {
  for (bool fallen : {false, true}) {
    SCOPED_TRACE(fallen);
    BattleField& b = OpenRows({"@"});
    Place(10, 5, kNone);  // the Base lies left, the player right
    b.BaseObject()->sprite->visible = !fallen;
    for (int i = 0; i < 3; ++i) AddRobot(5, 5, kNone);
    b.BuildDistanceToBase();
    b.BuildDistanceToPlayer();
    b.Reseed(2);  // rolls of 82, 67 and 78 (no random turn), picks 0, 0 and 1
    b.UpdateRobots(30);
    const std::vector<D> expected = fallen ? std::vector<D>{kRight, kRight, kRight} : std::vector<D>{kLeft, kRight, kUp};
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(b.Robots()[k]->nextDir, expected[k]) << k;
  }
}

// Facing the target in line: the main gun up to 4 cells, the machine gun at
// 5 to 7, nothing beyond; a main gun still loading does not fall back on
// the machine gun.
TEST_F(BattleRobots, TheFiringRangeDecidesTheWeapon) {
  struct Case {
    int distance, gunReload;
    bool missile, spark;
    int machineGunReload = 0;
    D dir = kRight;
  } cases[] = {{1, 0, true, false},  {4, 0, true, false},  {4, 100, false, false}, {5, 0, false, true},
               {7, 0, false, true},  {8, 0, false, false}, {12, 0, false, false},
               {5, 0, false, false, 30} /* the machine gun still loading */,
               {3, 0, false, false, 0, kNone} /* no direction yet */, {6, 0, false, false, 0, kNone}};
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.distance << " " << t.machineGunReload << " " << t.dir);
    BattleField& b = OpenRows({"@"});
    Robot* r = AddRobot(2, 5, t.dir, 0, 3);
    r->gunReload = t.gunReload;
    r->machineGunReload = t.machineGunReload;
    Place(2 + t.distance, 5, kNone);
    b.RobotFireAt(r, b.Player()->col, b.Player()->row);
    const std::vector<Missile*> missiles = Pending<Missile>(b);
    ASSERT_EQ(missiles.size(), t.missile ? 1u : 0u);
    if (t.missile) {
      const Missile* m = missiles[0];
      EXPECT_EQ(m->code, Missile1);
      EXPECT_EQ(m->owner, 1);
      EXPECT_EQ(m->sideOffset, 15);
      EXPECT_EQ(m->col, 2);
      EXPECT_EQ(m->dir, kRight);
      EXPECT_DOUBLE_EQ(m->speed, 7);
      EXPECT_DOUBLE_EQ(m->offset, 3);
      EXPECT_EQ(r->gunReload, 2500);
    } else {
      EXPECT_EQ(r->gunReload, t.gunReload);
    }
    if (!t.spark) {
      EXPECT_EQ(r->machineGunReload, t.machineGunReload);
    }
    const std::vector<OMapObject*> sparks = PendingOf(b, Spark);
    ASSERT_EQ(sparks.size(), t.spark ? 1u : 0u);
    if (t.spark) {
      EXPECT_EQ(sparks[0]->col, b.Player()->col);  // the player is nearer than the wall
      EXPECT_EQ(sparks[0]->dir, kNone);
      EXPECT_EQ(sparks[0]->dx, -10);
      EXPECT_EQ(r->machineGunReload, 125);  // the full reload; the player's is halved
    }
    if (t.dir == kNone) continue;
    // Behind the robot, or across its line, nothing is in range.
    DropPending(b);
    r->gunReload = 0;
    r->machineGunReload = 0;
    b.RobotFireAt(r, 1, 5);
    b.RobotFireAt(r, 3, 6);
    EXPECT_TRUE(b.pendingAdditions.empty());
    battle.reset();
  }
}

TEST_F(BattleRobots, ARobotHoldsItsMachineGunRatherThanHitAnother) {
  Level level;
  level.rows = {"@", "", "", "", ".........#", "", "", "", "............T"};
  BattleField& b = Open(level);
  Robot* r = AddRobot(2, 5, kRight);
  Robot* other = AddRobot(4, 5, kUp);
  Place(8, 5, kNone);
  b.FireRobotMachineGun(r);
  EXPECT_TRUE(PendingOf(b, Spark).empty());
  EXPECT_EQ(r->machineGunReload, 0);  // tries again next step
  other->row = 6;
  b.FireRobotMachineGun(r);
  ASSERT_EQ(PendingOf(b, Spark).size(), 1u);
  EXPECT_EQ(PendingOf(b, Spark)[0]->col, 8);
  // A robot no nearer than the cell it would hit does not hold it back.
  DropPending(b);
  r->machineGunReload = 0;
  other->row = 5;
  other->col = 8;  // on the player's cell
  b.FireRobotMachineGun(r);
  ASSERT_EQ(PendingOf(b, Spark).size(), 1u);
  EXPECT_EQ(PendingOf(b, Spark)[0]->col, 8);
  // A robot behind the wall, or the player behind it, changes nothing.
  DropPending(b);
  r->machineGunReload = 0;
  other->row = 5;
  other->col = 11;  // behind the wall
  Place(12, 5, kNone);
  b.FireRobotMachineGun(r);
  ASSERT_EQ(PendingOf(b, Spark).size(), 1u);
  EXPECT_EQ(PendingOf(b, Spark)[0]->col, 10);  // the wall
}

TEST_F(BattleRobots, AHunterFiresAheadWhenItKeepsItsWay) {
  struct Case {
    uint32_t seed;  // the roll (below 20: anywhere), then the pick
    D dir;
    size_t missiles;
    int cooldown;
  } cases[] = {{5, kRight, 1, 0}, {8, kDown, 0, 0}, {6, kDown, 0, 0} /* 20 */, {38, kDown, 0, 800} /* 19 */};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.seed);
    BattleField& b = OpenRows({"@"});
    b.BaseObject()->sprite->visible = false;
    Place(12, 8, kNone);  // off the robot's lines: right or down lead nearer
    Robot* r = AddRobot(5, 5, kRight, 4, 0);
    b.BuildDistanceToPlayer();
    b.Reseed(t.seed);
    b.UpdateRobots(30);
    EXPECT_EQ(r->nextDir, t.dir);
    EXPECT_EQ(Pending<Missile>(b).size(), t.missiles);
    EXPECT_EQ(r->gunReload, t.missiles ? 2500 : 0);
    EXPECT_EQ(r->steerCooldown, t.cooldown);
  }
}

TEST_F(BattleRobots, TowersSpawnUntilSevenRobotsAreAlive) {
  Level level;
  level.rows = {"@", "", "", "", ".....T"};
  level.rparams[{6, 5}] = "11-16-21";
  BattleField& b = Open(level);
  OMapObject* tower = b.Towers()[0];
  tower->timer = 45;
  Step();
  EXPECT_EQ(tower->timer, 15);
  EXPECT_TRUE(b.Robots().empty());
  Step();
  ASSERT_EQ(b.Robots().size(), 1u);
  Robot* r = b.Robots()[0];
  EXPECT_EQ(tower->timer, 40000);
  EXPECT_EQ(r->code, RobotTank);
  EXPECT_EQ(r->col, 6);
  EXPECT_EQ(r->row, 5);
  EXPECT_EQ(r->hitPoints, 750);
  EXPECT_EQ(r->chassis->code, Chassis3);
  EXPECT_EQ(r->gun->code, Gun3);
  EXPECT_EQ(r->machineGun->code, MachineGun3);
  EXPECT_EQ(r->dir, kNone);
  const std::vector<OMapObject*> tank{r, r->chassis, r->gun, r->machineGun, r->damageLook};
  for (OMapObject* o : tank) EXPECT_NE(std::find(b.movers.begin(), b.movers.end(), o), b.movers.end());

  while (b.Robots().size() < 7) AddRobot(2, 8, kNone);
  tower->timer = 45;
  Step(5);
  EXPECT_EQ(tower->timer, 45);  // stands still
  b.RemoveRobot(b.Robots().back());
  Step();
  EXPECT_EQ(tower->timer, 15);  // resumes with what it had left
  Step();
  EXPECT_EQ(b.Robots().size(), 7u);
}

// A turret turns a quarter clockwise every 1000 ms, whatever stands in front
// of it, and fires its own missile each time.
TEST_F(BattleRobots, TurretsTurnAndFireEverySecond) {
  Level level;
  level.rows = {"@", "", "", "....G", "", "", "", "", "............T"};
  level.rparams[{5, 4}] = "09-18-19";
  BattleField& b = Open(level);
  b.Towers()[0]->timer = 1000000;  // no robots
  auto* g = dynamic_cast<GunMan*>(b.GridAt(5, 4));
  ASSERT_NE(g, nullptr);
  g->dir = g->nextDir = kLeft;
  g->timer = 30;
  std::vector<std::pair<int, D>> shots;
  for (int tick = 1; tick <= 140; ++tick) {
    Step();
    for (OMapObject* o : b.movers) {
      auto* m = dynamic_cast<Missile*>(o);
      if (!m || o->col != 5 || o->row != 4 || o->offset != 0) continue;
      shots.emplace_back(tick, m->dir);
      EXPECT_EQ(m->code, Missile5);
      EXPECT_EQ(m->owner, 1);
      EXPECT_EQ(m->sideOffset, 0);
      EXPECT_DOUBLE_EQ(m->speed, 13);
    }
  }
  const std::vector<std::pair<int, D>> expected{{1, kUp}, {35, kRight}, {69, kDown}, {103, kLeft}, {137, kUp}};
  EXPECT_EQ(shots, expected);
  EXPECT_EQ(g->dir, kUp);
  EXPECT_EQ(g->sprite->currentState, 2);
}

// Turret missiles pass through turrets and stop only at walls, so a field of
// turrets fires far more than it loses; play adds no more movers than the
// budget, and the turrets fire again as room is made.
TEST_F(BattleRobots, AFieldOfTurretsStaysWithinTheMoverBudget) {
  Level level;
  level.rows.assign(10, std::string(14, 'G'));
  level.rows[0][0] = '@';
  level.rows[0][1] = level.rows[1][0] = '.';  // the player stands clear
  level.rows[9][13] = 'T';
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 14; ++c)
      if (level.rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] == 'G') level.rparams[{c, r}] = "09-14-19";
  BattleField& b = Open(level);
  b.Towers()[0]->timer = 1000000;  // no robots
  b.moverBudget = 60;
  const size_t tank = b.movers.size();  // the player and its parts
  size_t most = 0, fresh = 0;
  for (int tick = 1; tick <= 300; ++tick) {
    b.Player()->state = 4;  // shielded for good
    b.Player()->timer = 1000000;
    Step();
    most = std::max(most, b.movers.size());
    if (tick > 100)
      for (OMapObject* o : b.movers) fresh += IsMissile(o->code) && o->offset == 0 && o->speed > 0;
  }
  EXPECT_EQ(most, b.moverBudget);  // filled, and no further
  EXPECT_GT(fresh, 100u);          // new missiles as the old ones end at the walls
  EXPECT_EQ(b.movers.size() - MoversOf(Missile1).size() - MoversOf(Blast).size(), tank);
}

TEST_F(BattleRobots, FrozenRobotsStopAndStandStill) {
  BattleField& b = OpenRows({"@"});
  Robot* r = AddRobot(5, 5, kRight, 4, -10);
  r->gunReload = 300;
  b.SyncTankParts(r);
  r->nextDir = kDown;
  b.Freeze(300);
  for (OMapObject* o : {static_cast<OMapObject*>(r), r->chassis, r->gun, r->machineGun}) {
    EXPECT_EQ(o->nextDir, kRight);
    EXPECT_DOUBLE_EQ(o->nextSpeed, 0);
  }
  Step(5);
  EXPECT_EQ(r->gunReload, 300);  // robots do nothing while frozen
  EXPECT_DOUBLE_EQ(r->speed, 0);  // stopped on the centre
  EXPECT_EQ(r->col, 5);
  EXPECT_DOUBLE_EQ(r->offset, 0);
  Step(6);
  EXPECT_LT(r->gunReload, 300);
}

TEST_F(BattleRobots, ARemovedRobotLeavesAHarmlessBlastAndItsIndex) {
  BattleField& b = OpenRows({"@"});
  Robot* first = AddRobot(5, 5, kNone);
  Robot* second = AddRobot(7, 7, kNone);
  b.RemoveRobot(first);
  EXPECT_EQ(b.Robots(), std::vector<Robot*>{second});
  const std::vector<OMapObject*> gone{first, first->damageLook, first->chassis, first->gun, first->machineGun};
  EXPECT_EQ(b.pendingRemovals, gone);
  const std::vector<Explosion*> blasts = Pending<Explosion>(b);
  ASSERT_EQ(blasts.size(), 1u);  // radius 0
  EXPECT_EQ(blasts[0]->col, 5);
  EXPECT_EQ(blasts[0]->damage, 0);
  EXPECT_EQ(blasts[0]->source, RobotTank);
  b.RemoveRobot(first);  // not in the list any more: nothing
  EXPECT_EQ(b.pendingRemovals.size(), 5u);
  Step();
  EXPECT_TRUE(MoversOf(RobotTank) == std::vector<OMapObject*>{second});
}

// In a demo the recorded turns steer, at their tick and robot index only.
TEST_F(BattleRobots, PlaybackSteersOnlyByTheRecordedTurns) {
  Level level;
  level.rows = {"@", "", "", "", "", "", "", "", "..........T"};
  OConfig cfg = level.Config();
  cfg.SetInts("demo.turns", std::vector<int>{3, 1, 2, 2, 4, 0, 3, 2, 5, 1, 7, 2}, ' ');  // no direction 7
  cfg.SetInt("demo.last", 100);
  battletest::WriteLevel(dir / "demo.cfg", cfg);
  BattleField& b = OpenFile((dir / "demo.cfg").string(), 1, "standard", 1, DemoMode::Playback);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  Robot* r0 = AddRobot(5, 5, kNone);
  Robot* r1 = AddRobot(9, 9, kNone);
  std::vector<D> seen;
  for (int tick = 1; tick <= 5; ++tick) {
    Step();
    seen.push_back(r0->nextDir);
    seen.push_back(r1->nextDir);
  }
  const std::vector<D> expected{kNone, kNone, kNone, kNone, kNone, kDown, kRight, kDown, kRight, kDown};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(Recorded("demo.turns").empty());
}

}  // namespace
