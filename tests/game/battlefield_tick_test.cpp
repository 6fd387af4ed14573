// The battle's step and the player: the controls, the two weapons, the
// tracer and the effects, the page flip, turning on no-turn floor, blocking,
// sprite facing, the end of a level without Towers, and replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/battle_fixture.h"

namespace {

using battletest::BattleTest;
using battletest::kFreezeSparkle;
using battletest::kShieldSparkle;
using battletest::Lcg;
using battletest::Level;
using namespace battletest::dirs;

using BattleStep = BattleTest;

Level Open16() {
  Level level;
  level.rows = {"@.............", "", "", "", "", "", "", "", "...........T"};
  return level;
}

TEST_F(BattleStep, TheControls) {
  struct Case {
    const char* name;
    std::initializer_list<int> keys;
    D dir;
    double speed;
  } cases[] = {
      {"Left and Up go left", {key::Left, key::Up}, kLeft, 4},
      {"Right and Up go right", {key::Right, key::Up}, kRight, 4},
      {"Up turns up at the centre", {key::Up}, kUp, 4},
      {"Down turns down", {key::Down}, kDown, 4},
      {"Ctrl and Down turn down and stop", {key::Ctrl, key::Down}, kDown, 0},
      {"Ctrl and Left turn round on the spot", {key::Ctrl, key::Left}, kLeft, 0},
      {"Ctrl alone stops", {key::Ctrl}, kRight, 0},
      {"no key keeps the move", {}, kRight, 4},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = Open(Open16());
    Place(5, 5, kRight, 4, 0);
    Hold(t.keys);
    Step();
    EXPECT_EQ(b.Player()->dir, t.dir);
    EXPECT_DOUBLE_EQ(b.Player()->speed, t.speed);
  }
}

// Ctrl+Right tapped between two steps turns on the spot, whichever way the
// presses and releases fall around the steps: the keys arrive as events
// before each step, as the window's loop hands them on.
TEST_F(BattleStep, ACtrlArrowTapBetweenTwoStepsTurns) {
  enum { CtrlDown, CtrlUp, RightDown, RightUp, StepNow };
  struct Case {
    const char* name;
    std::initializer_list<int> script;
  } cases[] = {
      {"all of it between two steps", {CtrlDown, RightDown, RightUp, CtrlUp, StepNow}},
      {"Ctrl already down at the step before", {CtrlDown, StepNow, RightDown, RightUp, CtrlUp, StepNow}},
      {"Ctrl let go first", {CtrlDown, StepNow, RightDown, CtrlUp, RightUp, StepNow}},
      {"Right down at the step before", {RightDown, StepNow, CtrlDown, RightUp, CtrlUp, StepNow}},
      {"both down at the step before", {CtrlDown, RightDown, StepNow, RightUp, CtrlUp, StepNow}},
  };
  headless::Headless& hp = window.platform;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = Open(Open16());
    Place(5, 5, kUp);
    for (int s : t.script) {
      const uint32_t now = hp.Milliseconds();
      switch (s) {
        case CtrlDown: hp.KeyDownAt(now, key::Ctrl); break;
        case CtrlUp: hp.KeyUpAt(now, key::Ctrl); break;
        case RightDown: hp.KeyDownAt(now, key::Right); break;
        case RightUp: hp.KeyUpAt(now, key::Right); break;
        case StepNow: {
          plat::Event e;
          while (hp.PollEvent(e)) {
          }
          Step();
          break;
        }
      }
    }
    EXPECT_EQ(b.Player()->nextDir, kRight);
    EXPECT_DOUBLE_EQ(b.Player()->nextSpeed, 0);
  }
}

TEST_F(BattleStep, AltAndSpaceInOneTickFireBothWeapons) {
  BattleField& b = Open(Open16());
  Place(5, 5, kRight);
  b.Player()->machineGunReload = 0;
  Hold({key::Alt, key::Space});
  Step();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_GE(sounds[0].first, 8);  // the machine gun first, one of its three sounds
  EXPECT_LE(sounds[0].first, 10);
  EXPECT_EQ(sounds[1], (std::pair<int, bool>(SoundGunShot, true)));
  ASSERT_EQ(MoversOf(Spark).size(), 1u);
  ASSERT_EQ(MoversOf(Missile1).size(), 1u);
  auto* m = dynamic_cast<Missile*>(MoversOf(Missile1)[0]);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->owner, 0);
  EXPECT_EQ(m->sideOffset, 15);
  EXPECT_EQ(m->col, 5);
  EXPECT_EQ(m->dir, kRight);
  EXPECT_DOUBLE_EQ(m->speed, 7);
  EXPECT_DOUBLE_EQ(m->offset, 0);  // queued: it takes its first step next tick
  EXPECT_EQ(m->dy, 15);
  EXPECT_EQ(b.Player()->gunReload, 833);
  EXPECT_EQ(b.Player()->machineGunReload, 62);
  Step();
  EXPECT_DOUBLE_EQ(m->offset, 7);
}

TEST_F(BattleStep, TheFirstShotIsImmediateThenTheGunReloads) {
  BattleField& b = Open(Open16());
  Place(5, 5, kRight);
  Hold({key::Space});
  std::vector<int> shots;
  size_t seen = 0;
  for (int tick = 1; tick <= 60; ++tick) {
    Step();
    if (MoversOf(Missile1).size() > seen) shots.push_back(tick);
    seen = MoversOf(Missile1).size();
  }
  EXPECT_EQ(shots, (std::vector<int>{1, 29, 57}));  // 833 ms: the 28th tick after
  EXPECT_EQ(b.Player()->gunReload, 833 - 3 * 30);
}

TEST_F(BattleStep, BeforeItsFirstMoveThePlayerOnlyReloadsTheMachineGun) {
  BattleField& b = Open(Open16());
  ASSERT_EQ(b.Player()->dir, kNone);
  Hold({key::Alt, key::Space});
  Step(4);
  EXPECT_TRUE(sounds.empty());  // 125 ms of reload at the start
  Step();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_GE(sounds[0].first, 8);
  EXPECT_EQ(b.Player()->machineGunReload, 62);
  EXPECT_TRUE(MoversOf(Spark).empty());
  EXPECT_TRUE(MoversOf(Missile1).empty());
}

TEST_F(BattleStep, TheMachineGunHitsTheFirstWallOrANearerRobot) {
  struct Robo {
    int col, row;
    D dir;
    double offset;
  };
  struct Case {
    const char* name;
    bool vertical;
    std::vector<Robo> robots;
    int col, row;
    double offset;
  } cases[] = {
      {"the wall", false, {}, 8, 5, 0},
      {"a robot moving along the row", false, {{5, 5, kLeft, -8}}, 5, 5, -8},
      {"a robot moving across it", false, {{5, 5, kUp, -8}}, 5, 5, 0},
      {"a robot on the wall's own cell: the wall", false, {{8, 5, kRight, -8}}, 8, 5, 0},
      {"a robot behind the wall", false, {{10, 5, kLeft, 3}}, 8, 5, 0},
      {"a robot behind the player", false, {{1, 5, kRight, 3}}, 8, 5, 0},
      {"a robot in another row", false, {{5, 6, kRight, 3}}, 8, 5, 0},
      {"the nearest of two", false, {{6, 5, kRight, 2}, {4, 5, kRight, 5}}, 4, 5, 5},
      {"up a column: the wall", true, {}, 3, 3, 0},
      {"up a column: a robot moving down it", true, {{3, 6, kDown, 5}}, 3, 6, 5},
  };
  Level level = Open16();
  level.rows[2] = "..#";      // (3, 3)
  level.rows[4] = ".......#";  // (8, 5)
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    sounds.clear();
    BattleField& b = Open(level);
    for (const Robo& r : t.robots) AddRobot(r.col, r.row, r.dir, 0, r.offset);
    if (t.vertical)
      Place(3, 9, kUp);
    else
      Place(2, 5, kRight);
    b.Player()->machineGunReload = 0;
    Hold({key::Alt});
    Step();
    ASSERT_EQ(MoversOf(Spark).size(), 1u);
    const OMapObject* s = MoversOf(Spark)[0];
    EXPECT_EQ(s->col, t.col);
    EXPECT_EQ(s->row, t.row);
    EXPECT_DOUBLE_EQ(s->offset, t.offset);
    EXPECT_DOUBLE_EQ(s->speed, 0);
    EXPECT_EQ(s->width, 10);
    EXPECT_EQ(s->dir, t.vertical ? kUp : kRight);
    const int back = t.vertical ? s->dy : s->dx, across = t.vertical ? s->dx : s->dy;
    EXPECT_EQ(back, t.vertical ? 10 : -10);  // back toward the shooter
    EXPECT_GE(across, -10);
    EXPECT_LE(across, 9);
  }
}

TEST_F(BattleStep, TheMachineGunStopsAtTheMapEdge) {
  BattleField& b = Open(Open16());
  OMapObject*& border = b.grid[static_cast<size_t>(5 * b.width + 15)];
  b.DeleteObject(border);  // an open edge, as no level may have
  border = nullptr;
  Place(2, 5, kRight);
  int col = 0, row = 0;
  EXPECT_EQ(b.ScanLine(b.Player(), col, row), 13);
  EXPECT_EQ(col, 15);
  b.Player()->machineGunReload = 0;
  Hold({key::Alt});
  Step();
  ASSERT_EQ(MoversOf(Spark).size(), 1u);
  EXPECT_EQ(MoversOf(Spark)[0]->col, 15);  // on the map, on its last cell
}

// Tracer dots every 30 pixels from the muzzle (20 ahead, 20 to the left) to
// the Spark; they are the screen's and end by themselves.
TEST_F(BattleStep, TheTracerRunsFromTheMuzzleToTheSpark) {
  Level level = Open16();
  level.rows[4] = ".........#";  // (10, 5)
  level.rows[6] = "...#";        // (4, 7)
  sets.endlessEffects = true;     // sprite files that never end their effects
  sets.Build();
  struct Case {
    int col, row;
    double offset;
  } cases[] = {{2, 5, 0}, {3, 7, 10}};  // far; next to the wall
  for (const Case& t : cases) {
    SCOPED_TRACE(t.col);
    BattleField& b = Open(level, 77);
    Place(t.col, t.row, kRight, 0, t.offset);
    b.Player()->machineGunReload = 0;
    b.Player()->state = 0;  // no shield sparkles
    const size_t before = screen.clips.size();
    Hold({key::Alt});
    b.Tick(30);
    const OMapObject* s = MoversOf(Spark)[0];
    const double cx = 8 + 24, cy = 20 + 24;  // the centre of cell (0, 0) on the screen
    const double x0 = cx + t.col * 48 + t.offset + 20, y0 = cy + t.row * 48 - 20;
    const double x1 = cx + s->col * 48 + s->dx, y1 = cy + s->row * 48 + s->dy;
    const int n = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) / 30;
    if (t.col == 3) {
      EXPECT_EQ(n, 0) << "a tracer shorter than 30 pixels";
    }
    ASSERT_EQ(screen.clips.size(), before + static_cast<size_t>(n) + 1);  // the dots, then the Spark
    for (int i = 0; i < n; ++i) {
      const OClip* dot = screen.clips[before + static_cast<size_t>(i)];
      EXPECT_DOUBLE_EQ(dot->x, x0 + i * (x1 - x0) / n);
      EXPECT_DOUBLE_EQ(dot->y, y0 + i * (y1 - y0) / n);
      EXPECT_EQ(dot->translucency, 150);
      EXPECT_DOUBLE_EQ(dot->depth, -45);
    }
    Hold({});
    for (int i = 0; i < 34; ++i) screen.OnTick(30);
    EXPECT_EQ(EffectsOnScreen(), 0);
  }
}

TEST_F(BattleStep, SparklesEndEvenWhenTheirSpriteNeverEndsThem) {
  sets.endlessEffects = true;
  sets.Build();
  BattleField& b = Open(Open16());
  Step(10);  // shielded: one sparkle a tick
  EXPECT_GE(EffectsOnScreen(), 10);
  b.Player()->state = 0;
  Step(34);
  EXPECT_EQ(EffectsOnScreen(), 0);
}

// Each tick a frozen battle (the Freeze bonus, or the second after the end)
// adds a freeze sparkle and a shielded player a shield sparkle, in that
// order; the fixture's icons tell them apart by colour.
TEST_F(BattleStep, FrozenAndShieldedEachShowTheirOwnSparkle) {
  struct Case {
    const char* name;
    bool frozen, ended, shielded;
    std::vector<int> icons;  // the sparkles one tick adds, in order
  } cases[] = {
      {"shielded", false, false, true, {kShieldSparkle}},
      {"frozen", true, false, false, {kFreezeSparkle}},
      {"the end delay", false, true, false, {kFreezeSparkle}},
      {"frozen and shielded", true, false, true, {kFreezeSparkle, kShieldSparkle}},
      {"neither", false, false, false, {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = Open(Open16());
    if (!t.shielded) b.Player()->state = 0;
    if (t.frozen) b.Freeze(300);
    if (t.ended) b.DestroyTower(b.Towers()[0]);
    const std::vector<OClip*> before = screen.clips;
    b.Tick(30);
    std::vector<int> icons;
    for (const OClip* c : screen.clips) {
      if (std::count(before.begin(), before.end(), c) || c->width != 6 || c->height != 6) continue;  // not a new effect
      ASSERT_NE(c->layers[0], nullptr);
      icons.push_back(fixture::PixelOf(*c->layers[0], 0, 0) >> 16);
    }
    EXPECT_EQ(icons, t.icons);
  }
}

TEST_F(BattleStep, ThePageFlipsBeforeTheKeysAreRead) {
  Level level;
  level.width = 31;
  level.height = 23;
  level.rows.assign(21, "");
  level.rows[4] = "............@";  // Base on (13, 5)
  level.rows[18] = "...T";
  BattleField& b = Open(level);
  Hold({key::Right});
  int ticks = 0;
  while (!(b.PageOf(b.Player()) == 1 && b.page == 0) && ticks < 100) {
    Step();
    ++ticks;
  }
  ASSERT_LT(ticks, 100);
  EXPECT_EQ(b.Player()->col, 15);
  b.Player()->machineGunReload = 0;
  b.Player()->state = 0;
  Hold({key::Right, key::Alt});
  b.Tick(30);
  EXPECT_EQ(b.page, 1);
  EXPECT_EQ(b.viewCol, 15);
  // The tracer was drawn on the new page, where the player stands at the left.
  std::vector<double> dots;
  for (const OClip* c : screen.clips)
    if (c->translucency == 150) dots.push_back(c->x);
  ASSERT_FALSE(dots.empty());
  EXPECT_LT(*std::min_element(dots.begin(), dots.end()), 8 + 2 * 48);
  EXPECT_LT(*std::max_element(dots.begin(), dots.end()), 800);
}

// The keys are read before the bonus spawner runs: in a tick that has both,
// the machine gun's sound takes the first draw and the bonus the next ones.
TEST_F(BattleStep, TheKeysAreReadBeforeTheBonusesArePlaced) {
  BattleField& b = OpenRows({"@"});
  b.Towers()[0]->timer = 1000000;  // no robots
  b.SetBonusTimer(30);           // due in this tick
  b.Player()->machineGunReload = 0;
  Hold({key::Alt});  // before its first move: a sound and the reload only
  const uint32_t seed = 2;
  Lcg expect(seed);
  const int sound = SoundMachineGun + expect.Next() % kMachineGunSounds;
  const int col = expect.Next() % b.width, row = expect.Next() % b.height;
  const int code = BattleField::kBonusCodes[static_cast<size_t>(expect.Next()) % std::size(BattleField::kBonusCodes)];
  ASSERT_EQ(b.GridAt(col, row), nullptr) << "the seed tries a taken cell";
  b.Reseed(seed);
  Step();
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back(), std::make_pair(sound, true));
  ASSERT_EQ(b.Bonuses().size(), 1u);
  EXPECT_EQ(b.Bonuses()[0]->col, col);
  EXPECT_EQ(b.Bonuses()[0]->row, row);
  EXPECT_EQ(b.Bonuses()[0]->code, code);
}

TEST_F(BattleStep, ALevelWithoutTowersIsWonAtItsFirstTick) {
  Level level;
  level.rows = {"@"};
  BattleField& b = Open(level);
  EXPECT_EQ(b.State(), Running);
  Step();
  EXPECT_EQ(b.State(), Won);

  BattleField& t = Open(Open16());
  Step(100);
  EXPECT_EQ(t.State(), Running);
  EXPECT_EQ(t.Elapsed(), 3000);
}

// On no-turn floor a moving tank keeps its move unless its chassis is a
// Chassis4 or Chassis5; standing, any tank turns.
TEST_F(BattleStep, NoTurnFloorHoldsTheWeakerChassisWhileTheyMove) {
  Level level = Open16();
  level.rows[4] = "==========";
  for (int chassis = Chassis1; chassis <= Chassis5; ++chassis)
    for (double speed : {4.0, 0.0}) {
      SCOPED_TRACE(testing::Message() << chassis << " at speed " << speed);
      BattleField& b = Open(level);
      b.Player()->chassis->code = chassis;
      Place(5, 5, kRight, speed, 0);
      Hold({key::Up});
      Step();
      const bool turns = speed == 0 || chassis >= Chassis4;
      EXPECT_EQ(b.Player()->dir, turns ? kUp : kRight);
    }
}

TEST_F(BattleStep, ABlockedTankStopsOnNoTurnFloorAndPushesElsewhere) {
  Level level = Open16();
  level.rows[4] = "....#";  // wall on (5, 5); the player drives at it from (4, 5)
  level.rows[6] = "...=#";  // no-turn floor on (4, 7) before a wall
  for (int row : {5, 7}) {
    SCOPED_TRACE(row);
    BattleField& b = Open(level);
    Place(4, row, kRight, 4, -8);
    Hold({key::Right});
    Step(3);
    Robot* p = b.Player();
    EXPECT_EQ(p->col, 4);
    EXPECT_DOUBLE_EQ(p->offset, 0);
    if (row == 7) {
      EXPECT_DOUBLE_EQ(p->speed, 0);
      Hold({});
      Step();
      EXPECT_DOUBLE_EQ(p->chassis->speed, 0);
    } else {
      EXPECT_DOUBLE_EQ(p->speed, 4);  // still pushing: blocked again every step
      EXPECT_TRUE(p->chassis->sprite->stopped);
    }
  }
}

TEST_F(BattleStep, SpritesFaceTheirMove) {
  BattleField& b = Open(Open16());
  struct Case {
    std::initializer_list<int> keys;
    D dir;
    int state;
  } cases[] = {{{key::Right}, kRight, 1}, {{key::Down}, kDown, 3}, {{key::Left}, kLeft, 0}, {{key::Up}, kUp, 2}};
  Place(5, 5, kNone);
  for (const Case& t : cases) {
    Hold(t.keys);
    Step(12);  // at least one cell centre on the way
    Robot* p = b.Player();
    ASSERT_EQ(p->dir, t.dir);
    for (OMapObject* o : {static_cast<OMapObject*>(p), p->chassis, p->gun, p->machineGun})
      EXPECT_EQ(o->sprite->currentState, t.state) << o->code;
    EXPECT_FALSE(p->chassis->sprite->stopped);
  }
  Hold({key::Ctrl});
  Step(12);
  EXPECT_TRUE(b.Player()->chassis->sprite->stopped);

  struct Shot {
    D dir;
    int state, dx, dy;
  } shots[] = {{kRight, 1, 0, 15}, {kLeft, 0, 0, -15}, {kUp, 2, 15, 0}, {kDown, 3, -15, 0}};
  for (const Shot& t : shots) {
    Missile* m = b.CreateMissile(Missile3, 0, 15);
    m->dir = t.dir;
    b.OnDirectionChanged(m);
    EXPECT_EQ(m->sprite->currentState, t.state);
    EXPECT_EQ(m->dx, t.dx);
    EXPECT_EQ(m->dy, t.dy);
    b.DeleteObject(m);  // made in the map's storage
  }
}

TEST_F(BattleStep, TanksPassAFallenBase) {
  Level level;
  level.rows = {"@.....", "", "", "", "...........T"};
  for (bool fallen : {false, true}) {
    SCOPED_TRACE(fallen);
    BattleField& b = Open(level);
    b.BaseObject()->sprite->visible = !fallen;
    Place(4, 1, kLeft, 4, 0);
    Hold({key::Left});
    Step(40);
    EXPECT_EQ(b.Player()->col, fallen ? 1 : 2);
  }
}

TEST_F(BattleStep, PartsFollowTheirTank) {
  BattleField& b = Open(Open16());
  Robot* r = AddRobot(6, 6, kDown, 4, 12);
  r->gun->dy = 20;  // as it lay on the map
  r->machineGun->dy = -20;
  b.SyncTankParts(r);
  for (OMapObject* part : {r->chassis, r->gun, r->machineGun, r->damageLook}) {
    EXPECT_EQ(part->col, 6);
    EXPECT_EQ(part->dir, kDown);
    EXPECT_EQ(part->nextDir, kDown);
    EXPECT_DOUBLE_EQ(part->speed, 4);
    EXPECT_DOUBLE_EQ(part->nextOffset, 12);
  }
  EXPECT_EQ(r->gun->dy, 0);
  EXPECT_EQ(r->machineGun->dy, 0);
  Step(5);  // robots' parts are synced after the step
  EXPECT_EQ(r->chassis->row, r->row);
  EXPECT_DOUBLE_EQ(r->chassis->offset, r->offset);
}

TEST_F(BattleStep, ATankQueuedForRemovalTakesNoMoreContacts) {
  BattleField& b = Open(Open16());
  Robot* r = AddRobot(6, 6, kDown);
  Missile* m = b.CreateMissile(Missile1, 0, 15);
  b.pendingAdditions.push_back(m);
  EXPECT_TRUE(b.TakesContacts(r));
  b.RemoveRobot(r);  // it and its parts are queued for removal
  b.pendingRemovals.push_back(m);
  EXPECT_FALSE(b.TakesContacts(r));
  EXPECT_TRUE(b.TakesContacts(m));  // only tanks are held back
  Robot* old = b.Player();
  EXPECT_TRUE(b.IsPlayer(old));
  b.pendingRemovals.push_back(old);
  b.SpawnPlayer();  // the old tank stays on the map until the commit
  EXPECT_FALSE(b.IsPlayer(old));
  EXPECT_FALSE(b.TakesContacts(old));
  EXPECT_TRUE(b.IsPlayer(b.Player()));
  Step();
  EXPECT_EQ(MoversOf(PlayerTank), std::vector<OMapObject*>{b.Player()});
}

// The same shots with and without a sound hook: heard with one, and without
// it the battle plays on the same (the machine gun's sound is drawn either way).
TEST_F(BattleStep, WithoutASoundHookTheBattlePlaysTheSame) {
  auto run = [&](bool hook) {
    withSound = hook;
    sounds.clear();
    BattleField& b = Open(Open16());
    Place(5, 5, kRight);
    b.Player()->machineGunReload = 0;
    Hold({key::Alt, key::Space});
    Step(3);
    EXPECT_EQ(MoversOf(Missile1).size(), 1u);
    return std::make_pair(b.Checksum(), b.Draws().Next());
  };
  const auto heard = run(true);
  EXPECT_FALSE(sounds.empty());
  EXPECT_EQ(run(false), heard);
  EXPECT_TRUE(sounds.empty());
}

// Two runs of the same level, seed and keys end in the same state.
TEST_F(BattleStep, TheSameInputGivesTheSameBattle) {
  Level level = Open16();
  level.rows[3] = "..GGGGGG.*^~";
  auto run = [&](uint32_t seed, bool fire) {
    BattleField& b = Open(level, seed);
    Hold({key::Right});
    Step(20);
    Hold({key::Down, fire ? key::Space : key::Ctrl});
    Step(20);
    Hold({key::Left, key::Alt});
    Step(20);
    return b.Checksum();
  };
  const uint64_t first = run(5, true);
  EXPECT_EQ(run(5, true), first);
  EXPECT_NE(run(5, false), first);
  EXPECT_NE(run(6, true), first);  // the turret faces another way
}

}  // namespace
