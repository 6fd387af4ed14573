// Contacts and damage: what the player and missiles touch, every overlap
// rule, blasts, tanks, walls and turrets taking damage and dying, per-object
// timers, bonuses, score, lives and the end of a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/game/battle_fixture.h"
#include "text/aclipnum.h"

namespace {

using battletest::BattleTest;
using battletest::Lcg;
using battletest::Level;
using namespace battletest::dirs;

// Adds to BattleTest the probes these tests need: what the current step has queued for removal or
// addition, objects put straight onto a running battle, and the digit displays read back as text.
// Each probe looks at the step before any Commit, so results show up as queue entries rather than
// as map changes.
class BattleContacts : public BattleTest {
 protected:
  bool Removing(const OMapObject* o) const { return battle->IsRemoving(o); }
  // Only the entries of pendingAdditions that are Explosion objects count, kept in queue order.
  // blasts[0] is therefore the first cell a blast queued, which is its centre in the SpawnBlast
  // tests.
  std::vector<Explosion*> PendingBlasts() const {
    std::vector<Explosion*> out;
    for (OMapObject* o : battle->pendingAdditions)
      if (auto* e = dynamic_cast<Explosion*>(o)) out.push_back(e);
    return out;
  }
  // Matches on the element code alone. A part left behind or dropped is found by its code whatever
  // class made it.
  std::vector<OMapObject*> PendingOf(int code) const {
    std::vector<OMapObject*> out;
    for (OMapObject* o : battle->pendingAdditions)
      if (o->code == code) out.push_back(o);
    return out;
  }
  // A mover of a code on a cell, on the map at once.
  template <class T = OMapObject>
  T* Put(T* o, int col, int row, D dir = kNone, double speed = 0, double offset = 0) {
    o->col = col;
    o->row = row;
    o->dir = o->nextDir = dir;
    o->speed = o->nextSpeed = speed;
    o->offset = offset;
    battle->AddMover(o);
    return o;
  }
  // The owner follows the cases' use: 0 for the player's missiles, 1 for a robot's. Speed comes
  // from MissileSpeed for that code.
  Missile* PutMissile(int code, int owner, int col, int row, D dir = kRight, double offset = 0) {
    return Put(battle->CreateMissile(code, owner, 15), col, row, dir, MissileSpeed(code), offset);
  }
  // The sprite state picks whether the Spark does harm. Rules 2, 7 and 8 act only while it shows
  // state 1.
  OMapObject* PutSpark(int col, int row, int state) {
    OMapObject* s = Put(battle->CreateObject(Spark), col, row);
    s->sprite->SetFrame(0, state);
    return s;
  }
  // The shown state matters too. Rules 4 and 5 wait for state 1, but rule 11 acts on an
  // Explosive's Blast at state 0 as well.
  Explosion* PutBlast(int col, int row, int damage, int source, int state) {
    Explosion* e = Put(battle->CreateExplosion(Blast, damage, source), col, row);
    e->sprite->SetFrame(0, state);
    return e;
  }
  // In the test icon set, state d of the digit clip is digit d, so each digit's currentState is
  // the figure it shows. An armour of 500 reads "0500".
  static std::string Shown(const AClipNum* d) {
    std::string s;
    for (const OClip* digit : d->digits) s += static_cast<char>('0' + digit->currentState);
    return s;
  }
  // The score as the top bar shows it; a score that moved rolls its digits,
  // its leading zeros standing still.
  std::string ScoreShown() const {
    // A display whose first digit is stopped gets " rolled" appended. "00020 rolled" is therefore
    // a score of 20 that has just moved, while "00000" is one that never did.
    const AClipNum* d = battle->ScoreDisplay();
    return Shown(d) + (d->digits[0]->stopped ? " rolled" : "");
  }
  // A player tank starts shielded, with state 4, as the new tank after a death shows. Tests that
  // want the player to take damage clear the state and the shield timer first.
  void Unshield() {
    battle->Player()->state = 0;
    battle->Player()->timer = 0;
  }
};

// The centre of every Blast queued, as (column, row), in the order made.
std::vector<std::pair<int, int>> Cells(const std::vector<Explosion*>& blasts) {
  std::vector<std::pair<int, int>> out;
  for (const Explosion* e : blasts) out.emplace_back(e->col, e->row);
  return out;
}

// What the player touching each grid object does. Rows of the level: the
// object to touch stands on (5, 3).
TEST_F(BattleContacts, ThePlayerTouching) {
  // before runs once the player is placed and before the sounds are cleared. check gets the
  // touched grid object and the player; the player may have a new chassis by then.
  struct Case {
    const char* name;
    char object;
    std::function<void(BattleField&)> before;
    std::function<void(BattleField&, OMapObject* touched, Robot* player)> check;
  } cases[] = {
      {"a weaker chassis stays", 'c',
       [](BattleField& b) { b.Player()->chassis->code = Chassis3; },
       [this](BattleField& b, OMapObject* o, Robot* p) {
         EXPECT_FALSE(Removing(o));
         EXPECT_TRUE(sounds.empty());
         EXPECT_EQ(p->chassis->code, Chassis3);
         EXPECT_TRUE(b.pendingAdditions.empty());
       }},
      {"the same chassis repairs", 'c',
       [](BattleField& b) {
         b.Player()->chassis->code = Chassis2;
         b.Player()->hitPoints = 100;
       },
       [this](BattleField& b, OMapObject* o, Robot* p) {
         // Touching the same chassis sets hit points to that chassis's full 500, not 100 plus some
         // amount. The armour display follows at once.
         EXPECT_EQ(p->hitPoints, 500);
         EXPECT_TRUE(Removing(o));
         EXPECT_EQ(sounds, (std::vector<std::pair<int, bool>>{{SoundPartPickup, false}}));
         EXPECT_EQ(Shown(b.ArmourDisplay()), "0500");
         EXPECT_TRUE(b.pendingAdditions.empty());
       }},
      {"a better chassis replaces the old one, left behind", 'c', nullptr,
       [this](BattleField& b, OMapObject* o, Robot* p) {
         // The old Chassis1 object is queued for removal, and a separate Chassis1 pickup is queued
         // on the touched cell (5, 3). That second object is the part left behind.
         OMapObject* old = nullptr;
         for (OMapObject* r : b.pendingRemovals)
           if (r->code == Chassis1) old = r;
         ASSERT_NE(old, nullptr);
         EXPECT_TRUE(Removing(o));
         const std::vector<OMapObject*> left = PendingOf(Chassis1);
         ASSERT_EQ(left.size(), 1u);
         EXPECT_EQ(left[0]->col, 5);
         EXPECT_EQ(left[0]->row, 3);
         EXPECT_EQ(p->chassis->code, Chassis2);
         // Parts stack by depth: the chassis at -10, the gun at -20, and blasts, once committed,
         // at -30.
         EXPECT_DOUBLE_EQ(p->chassis->sprite->depth, -10);
         EXPECT_NE(std::find(b.movers.begin(), b.movers.end(), p->chassis), b.movers.end());
         EXPECT_EQ(p->hitPoints, 500);
         EXPECT_EQ(Shown(b.ArmourDisplay()), "0500");
         // The new part must take over the move Place gave the player: up, speed 4, offset -6.
         // Otherwise it would drift apart from the tank mid-step.
         for (OMapObject* part : {static_cast<OMapObject*>(p), p->chassis, p->gun, p->machineGun}) {
           EXPECT_EQ(part->dir, kUp);
           EXPECT_DOUBLE_EQ(part->speed, 4);
           EXPECT_DOUBLE_EQ(part->offset, -6);
         }
         EXPECT_EQ(p->chassis->sprite->currentState, 2);  // faces up
         EXPECT_EQ(sounds.size(), 1u);
       }},
      {"a better gun", 'g', nullptr,
       [this](BattleField&, OMapObject* o, Robot* p) {
         EXPECT_TRUE(Removing(o));
         EXPECT_EQ(PendingOf(Gun1).size(), 1u);
         EXPECT_EQ(p->gun->code, Gun2);
         EXPECT_DOUBLE_EQ(p->gun->sprite->depth, -20);
         EXPECT_EQ(p->gun->col, p->col);
         EXPECT_EQ(p->gun->dir, kUp);
         // The player's default Chassis1 holds 250. A gun pickup leaves it untouched.
         EXPECT_EQ(p->hitPoints, 250);  // a gun does not repair
         EXPECT_EQ(sounds.size(), 1u);
       }},
      {"the same gun stays", 'g', [](BattleField& b) { b.Player()->gun->code = Gun2; },
       [this](BattleField&, OMapObject* o, Robot*) {
         EXPECT_FALSE(Removing(o));
         EXPECT_TRUE(sounds.empty());
       }},
      {"a better machine gun", 'm', nullptr,
       [this](BattleField&, OMapObject* o, Robot* p) {
         EXPECT_TRUE(Removing(o));
         EXPECT_EQ(PendingOf(MachineGun1).size(), 1u);
         EXPECT_EQ(p->machineGun->code, MachineGun2);
       }},
      {"a weaker machine gun stays", 'm', [](BattleField& b) { b.Player()->machineGun->code = MachineGun4; },
       [this](BattleField&, OMapObject* o, Robot* p) {
         EXPECT_FALSE(Removing(o));
         EXPECT_EQ(p->machineGun->code, MachineGun4);
       }},
      {"Freeze stops the robots for 10 s", 'f', nullptr,
       [this](BattleField& b, OMapObject* o, Robot*) {
         // Freeze runs 10000 ms. It clears the robots' next speed, not their current speed.
         EXPECT_EQ(b.FreezeTimer(), 10000);
         EXPECT_EQ(o->state, 1);
         EXPECT_DOUBLE_EQ(b.Robots()[0]->nextSpeed, 0);
         // Each logged sound is a pair of sound id and interrupt flag. Power-ups ask to interrupt,
         // while part pickups do not.
         EXPECT_EQ(sounds, (std::vector<std::pair<int, bool>>{{SoundPowerUp, true}}));
       }},
      {"Shield", 's', [](BattleField& b) { b.Player()->state = 0; },
       [this](BattleField&, OMapObject* o, Robot* p) {
         EXPECT_EQ(o->state, 1);
         EXPECT_EQ(p->state, 4);
         EXPECT_EQ(p->timer, 10000);
         EXPECT_EQ(sounds, (std::vector<std::pair<int, bool>>{{SoundPowerUp, true}}));
       }},
      {"Bomb kills every robot, silently", 'b', nullptr,
       [this](BattleField& b, OMapObject* o, Robot*) {
         // The used bonus shows state 1. Both robots die at 10 points each, giving 20, with no
         // sound logged.
         EXPECT_EQ(o->state, 1);
         EXPECT_TRUE(b.Robots().empty());
         EXPECT_EQ(b.RobotsDestroyed(), 2);
         EXPECT_EQ(b.Score(), 20);
         EXPECT_EQ(ScoreShown(), "00020 rolled");
         EXPECT_TRUE(sounds.empty());
       }},
      {"a bonus already taken", 'f', [](BattleField& b) { b.GridAt(5, 3)->state = 1; },
       [this](BattleField& b, OMapObject*, Robot*) {
         EXPECT_EQ(b.FreezeTimer(), 0);
         EXPECT_TRUE(sounds.empty());
       }},
      {"a wall", '#', nullptr, [this](BattleField& b, OMapObject*, Robot*) {
         EXPECT_TRUE(b.pendingAdditions.empty());
         EXPECT_TRUE(sounds.empty());
       }},
  };
  // Each case opens a fresh battle. Open resets the previous one, so no case sees another's
  // objects or sounds.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // "...." followed by the object puts it on column 5 of row 3. The player, on (5, 4) facing up
    // with offset -6, is touching it from below.
    std::string row3 = "....";
    row3 += t.object;
    BattleField& b = OpenRows({"@", "", row3});
    AddRobot(8, 8, kRight, 4);
    AddRobot(9, 8, kRight, 4);
    Place(5, 4, kUp, 4, -6);
    if (t.before) t.before(b);
    // The clear comes after the before hook, so only sounds from the contact itself are compared.
    sounds.clear();
    OMapObject* o = b.GridAt(5, 3);
    // The contact is called directly, without a tick. Its effects are read from the queues, which
    // nothing has committed yet.
    b.OnContactBegin(b.Player(), o);
    t.check(b, o, b.Player());
  }
}

// A robot, a Spark or a Blast touching a bonus, a part, a Tower, an
// Explosive or the Base: nothing; only the player and missiles react.
TEST_F(BattleContacts, OnlyThePlayerAndMissilesReactToWhatTheyTouch) {
  // Row 3 holds a Freeze bonus on (3, 3), a gun pickup on (4, 3), a Tower on (5, 3) and an
  // Explosive on (6, 3). The Base is on (1, 1).
  BattleField& b = OpenRows({"@", "", "..fgT*"});
  const std::vector<OMapObject*> movers{AddRobot(2, 3, kRight, 4), PutSpark(2, 3, 1),
                                        PutBlast(2, 3, 2000, Explosive, 1)};
  for (OMapObject* mover : movers)
    for (OMapObject* cell : {b.GridAt(3, 3), b.GridAt(4, 3), b.GridAt(5, 3), b.GridAt(6, 3), b.BaseObject()})
      b.OnContactBegin(mover, cell);
  EXPECT_EQ(b.FreezeTimer(), 0);
  EXPECT_EQ(b.GridAt(3, 3)->state, 0);
  EXPECT_TRUE(b.pendingRemovals.empty());
  EXPECT_TRUE(b.pendingAdditions.empty());
  // Two Towers: the one on (5, 3) and the far one OpenRows adds.
  EXPECT_EQ(b.Towers().size(), 2u);
  EXPECT_TRUE(b.BaseObject()->sprite->visible);
  EXPECT_EQ(b.Score(), 0);
}

// A missile touching a grid object: only walls, Explosives, a standing Base
// and (the player's missiles) Towers stop it.
TEST_F(BattleContacts, AMissileTouching) {
  // centreCol, damage and source describe the first Blast queued. radius is carried in the cases
  // but not checked here.
  struct Case {
    const char* name;
    char object;
    int owner;
    bool stops;
    int centreCol, radius, damage, source;
  } cases[] = {
      {"a wall", '#', 1, true, 4, 1, 1000, Wall},
      {"a breakable wall", '2', 0, true, 4, 1, 1000, BWall2},
      {"an Explosive", '*', 1, true, 5, 3, 2000, Explosive},
      {"the Base, from a robot", '@', 1, true, 5, 1, 1000, Base},
      {"a Tower, from the player", 'T', 0, true, 5, 1, 1000, Tower},
      {"a Tower, from a robot", 'T', 1, false, 0, 0, 0, 0},
      {"a fallen Base", '_', 1, false, 0, 0, 0, 0},
      {"a pickup", 'g', 0, false, 0, 0, 0, 0},
      {"a Trap", '^', 0, false, 0, 0, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    std::string row5 = "....";
    row5 += t.object;
    const bool fallen = t.object == '_';
    if (fallen) row5.back() = '@';
    // When the object is the Base, row 1 is left empty so the only Base is the one under test on
    // (5, 5). The ninth row adds another Tower on (11, 9) besides the one OpenRows puts on (11,
    // 10). Because of that, towersBefore is counted rather than assumed.
    BattleField& b = OpenRows({row5.back() == '@' ? "" : "@", "", "", "", row5, "", "", "", "..........T"});
    if (fallen) b.BaseObject()->sprite->visible = false;
    const size_t towersBefore = b.Towers().size();
    // Starting from (4, 5) with offset 10 toward the right, the missile touches the object on (5,
    // 5).
    Missile* m = PutMissile(Missile3, t.owner, 4, 5, kRight, 10);
    OMapObject* o = b.GridAt(5, 5);
    b.OnContactBegin(m, o);
    EXPECT_EQ(Removing(m), t.stops);
    const std::vector<Explosion*> blasts = PendingBlasts();
    // A missile that passes queues no blast and changes neither the Tower count nor the score.
    if (!t.stops) {
      EXPECT_TRUE(blasts.empty());
      EXPECT_EQ(b.Towers().size(), towersBefore);
      EXPECT_EQ(b.Score(), 0);
      EXPECT_EQ(ScoreShown(), "00000");
      continue;
    }
    ASSERT_FALSE(blasts.empty());
    // A wall stops the missile in its own column 4, so the blast centres there. Everything else
    // that stops it, Explosive, Base and Tower, centres the blast on the object's column 5.
    EXPECT_EQ(blasts[0]->col, t.centreCol);
    EXPECT_EQ(blasts[0]->row, 5);
    EXPECT_EQ(blasts[0]->damage, t.damage);
    EXPECT_EQ(blasts[0]->source, t.source);
    if (t.object == '*') {
      EXPECT_TRUE(Removing(o));
    }
    // Hitting the Base hides its sprite. A hidden Base is what the other tests treat as a fallen
    // one.
    if (t.object == '@') {
      EXPECT_FALSE(o->sprite->visible);  // destroyed: it does not end the level
      EXPECT_EQ(b.State(), Running);
    }
    // A Tower brought down by the player's missile is worth 30 points and leaves the Towers list
    // at once.
    if (t.object == 'T') {
      EXPECT_EQ(b.Towers().size(), towersBefore - 1);
      EXPECT_EQ(b.TowersDestroyed(), 1);
      EXPECT_EQ(b.Score(), 30);
      EXPECT_EQ(ScoreShown(), "00030 rolled");
      EXPECT_TRUE(Removing(o));
    }
  }
}

// The second missile reaches a Tower the first has already taken off the Towers list. The count,
// score and tally change only once, though each missile still queues its own radius-1 blast of
// five cells.
TEST_F(BattleContacts, ATowerHitTwiceInOneStepFallsOnce) {
  BattleField& b = OpenRows({"@", "", "", "", "....T"});
  OMapObject* tower = b.GridAt(5, 5);
  ASSERT_EQ(b.Towers().size(), 2u);
  b.OnContactBegin(PutMissile(Missile1, 0, 4, 5, kRight, 10), tower);
  b.OnContactBegin(PutMissile(Missile2, 0, 5, 4, kDown, 10), tower);
  EXPECT_EQ(b.Towers().size(), 1u);
  EXPECT_EQ(b.TowersDestroyed(), 1);
  EXPECT_EQ(b.Score(), 30);
  EXPECT_EQ(PendingBlasts().size(), 10u);  // both missiles blast
  Step();
  // Only the step's commit clears the grid cell.
  EXPECT_EQ(b.GridAt(5, 5), nullptr);
}

// Every overlap rule, in the order they are tried; the first that fits decides.
TEST_F(BattleContacts, EveryOverlapRule) {
  // make returns the pair in the order handed to OnOverlap. The "either order" cases show a rule
  // matches whichever side its object comes in on.
  struct Case {
    const char* name;
    std::function<std::pair<OMapObject*, OMapObject*>(BattleField&)> make;
    std::function<void(BattleField&, OMapObject*, OMapObject*)> check;
  } cases[] = {
      {"1. the player's missile hits a robot",
       [this](BattleField&) {
         // Missile2 deals 750: 1000 - 750 leaves 250.
         return std::pair<OMapObject*, OMapObject*>{PutMissile(Missile2, 0, 5, 5), AddRobot(5, 5, kLeft)};
       },
       [this](BattleField&, OMapObject* m, OMapObject* r) {
         EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 1000 - 750);
         EXPECT_TRUE(Removing(m));
         const std::vector<Explosion*> blasts = PendingBlasts();
         ASSERT_EQ(blasts.size(), 5u);
         // The player's missile blast carries source Missile1, so under rule 11 it does not hurt
         // tanks on top of the hit itself.
         EXPECT_EQ(blasts[0]->source, Missile1);  // harmless to tanks
         EXPECT_EQ(blasts[0]->damage, 750);
       }},
      {"1. either order", [this](BattleField&) {
         return std::pair<OMapObject*, OMapObject*>{AddRobot(5, 5, kLeft), PutMissile(Missile1, 0, 5, 5)};
       },
       [](BattleField&, OMapObject* r, OMapObject*) { EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 500); }},
      {"1. a robot's missile passes robots", [this](BattleField&) {
         return std::pair<OMapObject*, OMapObject*>{PutMissile(Missile1, 1, 5, 5), AddRobot(5, 5, kLeft)};
       },
       [this](BattleField& b, OMapObject* m, OMapObject* r) {
         EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 1000);
         EXPECT_FALSE(Removing(m));
         EXPECT_TRUE(b.pendingAdditions.empty());
       }},
      {"2. a Spark showing state 1 hits a robot", [this](BattleField&) {
         return std::pair<OMapObject*, OMapObject*>{PutSpark(5, 5, 1), AddRobot(5, 5, kLeft)};
       },
       [](BattleField&, OMapObject*, OMapObject* r) { EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 920); }},
      {"2. a Spark in another state does not", [this](BattleField&) {
         return std::pair<OMapObject*, OMapObject*>{AddRobot(5, 5, kLeft), PutSpark(5, 5, 0)};
       },
       [](BattleField&, OMapObject* r, OMapObject*) { EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 1000); }},
      {"2. nor does it tell who fired: the player takes a quarter", [this](BattleField& b) {
         Unshield();
         return std::pair<OMapObject*, OMapObject*>{PutSpark(1, 1, 1), b.Player()};
       },
       [](BattleField& b, OMapObject*, OMapObject*) { EXPECT_EQ(b.Player()->hitPoints, 230); }},
      {"3. a robot's missile hits the player", [this](BattleField& b) {
         Unshield();
         return std::pair<OMapObject*, OMapObject*>{b.Player(), PutMissile(Missile1, 1, 1, 1)};
       },
       [this](BattleField& b, OMapObject* p, OMapObject* m) {
         // A quarter of Missile1's 500 is 125, leaving 125 of 250.
         EXPECT_EQ(static_cast<Robot*>(p)->hitPoints, 250 - 125);
         EXPECT_TRUE(Removing(m));
         EXPECT_EQ(Shown(b.ArmourDisplay()), "0125");
         ASSERT_FALSE(PendingBlasts().empty());
         EXPECT_EQ(PendingBlasts()[0]->col, 1);
       }},
      {"3. the player's own passes", [this](BattleField& b) {
         Unshield();
         return std::pair<OMapObject*, OMapObject*>{PutMissile(Missile1, 0, 1, 1), b.Player()};
       },
       [this](BattleField& b, OMapObject* m, OMapObject*) {
         EXPECT_EQ(b.Player()->hitPoints, 250);
         EXPECT_FALSE(Removing(m));
       }},
      {"4. a Blast cracks a Wall", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutBlast(3, 3, 500, Wall, 1), b.GridAt(3, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* w) { EXPECT_EQ(w->sprite->currentState, 1); }},
      {"4. a Spark cracks a Wall; the last crack stays", [this](BattleField& b) {
         // Set to state 3, the last of its four, so a further crack has nowhere to go.
         b.GridAt(3, 3)->sprite->SetFrame(0, 3);
         return std::pair<OMapObject*, OMapObject*>{PutSpark(3, 3, 1), b.GridAt(3, 3)};
       },
       [](BattleField& b, OMapObject*, OMapObject* w) {
         EXPECT_EQ(w->sprite->currentState, 3);
         EXPECT_EQ(b.GridAt(3, 3), w);  // a Wall never breaks
       }},
      {"4. not before the blast shows state 1", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutBlast(3, 3, 500, Wall, 0), b.GridAt(3, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* w) { EXPECT_EQ(w->sprite->currentState, 0); }},
      {"5. a Blast damages a breakable wall", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutBlast(4, 3, 300, Wall, 1), b.GridAt(4, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* w) {
         // 300 of 500 is 2.4 quarters of damage, so it shows state 2 of four.
         EXPECT_EQ(static_cast<BWall*>(w)->hitPoints, 200);
         EXPECT_EQ(w->sprite->currentState, 2);  // 300 of 500 gone, four states
       }},
      {"5. not before the blast shows state 1", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutBlast(4, 3, 300, Wall, 0), b.GridAt(4, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* w) { EXPECT_EQ(static_cast<BWall*>(w)->hitPoints, 500); }},
      {"5. but not a dying one", [this](BattleField& b) {
         b.GridAt(4, 3)->state = 1;
         return std::pair<OMapObject*, OMapObject*>{PutBlast(4, 3, 300, Wall, 1), b.GridAt(4, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* w) { EXPECT_EQ(static_cast<BWall*>(w)->hitPoints, 500); }},
      {"6. the player's missile hits a turret", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutMissile(Missile1, 0, 5, 3), b.GridAt(5, 3)};
       },
       [this](BattleField&, OMapObject* m, OMapObject* g) {
         // A turret holds 250; a 500 hit leaves -250. It enters state 1 with a 500 timer and
         // scores 5.
         EXPECT_EQ(static_cast<GunMan*>(g)->hitPoints, 250 - 500);
         EXPECT_EQ(g->state, 1);  // dying
         EXPECT_EQ(g->timer, 500);
         EXPECT_EQ(battle->Score(), 5);
         EXPECT_TRUE(Removing(m));
         ASSERT_FALSE(PendingBlasts().empty());
         EXPECT_EQ(PendingBlasts()[0]->source, Missile1);
       }},
      {"6. a dying turret takes the blast but no damage", [this](BattleField& b) {
         b.GridAt(5, 3)->state = 1;
         return std::pair<OMapObject*, OMapObject*>{PutMissile(Missile1, 0, 5, 3), b.GridAt(5, 3)};
       },
       [this](BattleField&, OMapObject* m, OMapObject* g) {
         EXPECT_EQ(static_cast<GunMan*>(g)->hitPoints, 250);
         EXPECT_TRUE(Removing(m));
         EXPECT_EQ(battle->Score(), 0);
       }},
      {"6. a robot's missile passes turrets", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutMissile(Missile1, 1, 5, 3), b.GridAt(5, 3)};
       },
       [this](BattleField&, OMapObject* m, OMapObject* g) {
         EXPECT_EQ(static_cast<GunMan*>(g)->hitPoints, 250);
         EXPECT_FALSE(Removing(m));
       }},
      {"7. a Spark on a breakable wall", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutSpark(4, 3, 1), b.GridAt(4, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* w) { EXPECT_EQ(static_cast<BWall*>(w)->hitPoints, 420); }},
      {"7. not in another state", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutSpark(4, 3, 2), b.GridAt(4, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* w) { EXPECT_EQ(static_cast<BWall*>(w)->hitPoints, 500); }},
      {"7. nor on a dying wall", [this](BattleField& b) {
         b.GridAt(4, 3)->state = 1;
         return std::pair<OMapObject*, OMapObject*>{PutSpark(4, 3, 1), b.GridAt(4, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* w) { EXPECT_EQ(static_cast<BWall*>(w)->hitPoints, 500); }},
      {"8. a Spark on a turret", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutSpark(5, 3, 1), b.GridAt(5, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* g) { EXPECT_EQ(static_cast<GunMan*>(g)->hitPoints, 170); }},
      {"8. not in another state", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutSpark(5, 3, 0), b.GridAt(5, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* g) { EXPECT_EQ(static_cast<GunMan*>(g)->hitPoints, 250); }},
      {"8. nor on a dying turret", [this](BattleField& b) {
         b.GridAt(5, 3)->state = 1;
         return std::pair<OMapObject*, OMapObject*>{PutSpark(5, 3, 1), b.GridAt(5, 3)};
       },
       [this](BattleField&, OMapObject*, OMapObject* g) {
         EXPECT_EQ(static_cast<GunMan*>(g)->hitPoints, 250);
         EXPECT_EQ(battle->Score(), 0);
       }},
      {"9. a Spark sets off an Explosive, in any state", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutSpark(6, 3, 0), b.GridAt(6, 3)};
       },
       [this](BattleField&, OMapObject*, OMapObject* e) {
         EXPECT_TRUE(Removing(e));
         const std::vector<Explosion*> blasts = PendingBlasts();
         ASSERT_FALSE(blasts.empty());
         EXPECT_EQ(blasts[0]->col, 6);
         EXPECT_EQ(blasts[0]->damage, 2000);
         EXPECT_EQ(blasts[0]->source, Explosive);
       }},
      {"9. so does a Blast, once however many reach it", [this](BattleField& b) {
         OMapObject* e = b.GridAt(6, 3);
         // The first Blast overlaps inside make. The one the loop hands to OnOverlap is therefore
         // the second to reach the same Explosive.
         b.OnOverlap(PutBlast(6, 3, 0, RobotTank, 0), e);
         return std::pair<OMapObject*, OMapObject*>{PutBlast(6, 3, 0, RobotTank, 0), e};
       },
       [this](BattleField&, OMapObject*, OMapObject*) {
         size_t centres = 0;
         // Only one 2000-damage Blast centred on (6, 3) means the Explosive went off once.
         for (const Explosion* x : PendingBlasts()) centres += x->col == 6 && x->row == 3 && x->damage == 2000;
         EXPECT_EQ(centres, 1u);
       }},
      {"10. an active Trap", [this](BattleField& b) {
         // Trap states: 2 is active and takes 50 (1000 to 950), 3 is idle, and any other state
         // does nothing.
         b.GridAt(7, 3)->state = 2;
         return std::pair<OMapObject*, OMapObject*>{AddRobot(7, 3, kLeft), b.GridAt(7, 3)};
       },
       [](BattleField&, OMapObject* r, OMapObject*) { EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 950); }},
      {"10. an idle one", [this](BattleField& b) {
         b.GridAt(7, 3)->state = 3;
         return std::pair<OMapObject*, OMapObject*>{AddRobot(7, 3, kLeft), b.GridAt(7, 3)};
       },
       [](BattleField&, OMapObject* r, OMapObject*) { EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 1000); }},
      {"10. nor one in neither state (a recorded state of 0)", [this](BattleField& b) {
         b.GridAt(7, 3)->state = 0;
         return std::pair<OMapObject*, OMapObject*>{AddRobot(7, 3, kLeft), b.GridAt(7, 3)};
       },
       [](BattleField&, OMapObject* r, OMapObject*) { EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 1000); }},
      {"11. an Explosive's Blast hurts a robot", [this](BattleField&) {
         // An Explosive's Blast hurts even at state 0, unlike the wall rules 4 and 5.
         return std::pair<OMapObject*, OMapObject*>{PutBlast(5, 5, 2000, Explosive, 0), AddRobot(5, 5, kLeft)};
       },
       [](BattleField&, OMapObject*, OMapObject* r) { EXPECT_LE(static_cast<Robot*>(r)->hitPoints, 0); }},
      {"11. and the player by a quarter", [this](BattleField& b) {
         Unshield();
         b.Player()->hitPoints = 1000;
         // The player takes a quarter of 2000, going from 1000 to 500.
         return std::pair<OMapObject*, OMapObject*>{b.Player(), PutBlast(1, 1, 2000, Explosive, 0)};
       },
       [](BattleField& b, OMapObject*, OMapObject*) { EXPECT_EQ(b.Player()->hitPoints, 500); }},
      {"11. any other Blast is harmless", [this](BattleField&) {
         return std::pair<OMapObject*, OMapObject*>{PutBlast(5, 5, 2000, Missile1, 1), AddRobot(5, 5, kLeft)};
       },
       [](BattleField&, OMapObject*, OMapObject* r) { EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 1000); }},
      {"11. whatever it came from", [this](BattleField& b) {
         Robot* r = AddRobot(5, 5, kLeft);
         // Nine other sources overlap first, each shown at state 1, then GunManCell last. None of
         // them may take a point.
         for (int source : {Wall, BWall1, BWall2, BWall3, Base, Tower, Missile3, Missile5, RobotTank})
           b.OnOverlap(r, PutBlast(5, 5, 2000, source, 1));
         return std::pair<OMapObject*, OMapObject*>{PutBlast(5, 5, 2000, GunManCell, 1), r};
       },
       [](BattleField&, OMapObject*, OMapObject* r) { EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 1000); }},
      {"12. a weak chassis on a Hazard's centre dies", [this](BattleField& b) {
         // A Chassis1 robot on the Hazard at (8, 3) with offset -10 is within reach of its centre.
         // It dies and turns the Hazard's sprite to state 1.
         return std::pair<OMapObject*, OMapObject*>{AddRobot(8, 3, kLeft, 4, -10), b.GridAt(8, 3)};
       },
       [this](BattleField&, OMapObject* r, OMapObject* h) {
         EXPECT_LE(static_cast<Robot*>(r)->hitPoints, 0);
         EXPECT_TRUE(battle->Robots().empty());
         EXPECT_EQ(h->sprite->currentState, 1);
       }},
      {"12. not yet 10 pixels from it", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{AddRobot(8, 3, kLeft, 4, 11), b.GridAt(8, 3)};
       },
       [](BattleField&, OMapObject* r, OMapObject* h) {
         EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 1000);
         EXPECT_EQ(h->sprite->currentState, 0);
       }},
      {"12. a Chassis3 crosses", [this](BattleField& b) {
         // A Chassis3 survives but still turns the Hazard's sprite to state 1.
         Robot* r = AddRobot(8, 3, kLeft, 4, 0);
         r->chassis->code = Chassis3;
         return std::pair<OMapObject*, OMapObject*>{r, b.GridAt(8, 3)};
       },
       [](BattleField&, OMapObject* r, OMapObject* h) {
         EXPECT_EQ(static_cast<Robot*>(r)->hitPoints, 1000);
         EXPECT_EQ(h->sprite->currentState, 1);
       }},
      {"ignored: missiles meet", [this](BattleField&) {
         return std::pair<OMapObject*, OMapObject*>{PutMissile(Missile1, 0, 5, 5), PutMissile(Missile1, 1, 5, 5)};
       },
       [this](BattleField& b, OMapObject* m, OMapObject* n) {
         EXPECT_FALSE(Removing(m));
         EXPECT_FALSE(Removing(n));
         EXPECT_TRUE(b.pendingAdditions.empty());
       }},
      {"ignored: a Blast on a turret", [this](BattleField& b) {
         return std::pair<OMapObject*, OMapObject*>{PutBlast(5, 3, 2000, Explosive, 1), b.GridAt(5, 3)};
       },
       [](BattleField&, OMapObject*, OMapObject* g) { EXPECT_EQ(static_cast<GunMan*>(g)->hitPoints, 250); }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Row 3 lays out the targets: Wall on (3, 3), breakable wall on (4, 3), turret on (5, 3),
    // Explosive on (6, 3), Trap on (7, 3) and Hazard on (8, 3).
    BattleField& b = OpenRows({"@", "", "..#1G*^~"});
    sounds.clear();
    auto [x, y] = t.make(b);
    b.OnOverlap(x, y);
    t.check(b, x, y);
  }
}

TEST_F(BattleContacts, ABlastStopsAtTheFirstWallOrTurretOfEachArm) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int col, row, radius;
    std::vector<std::pair<int, int>> cells;
  } cases[] = {
      {"open ground, radius 1", {"@"}, 5, 5, 1, {{5, 5}, {6, 5}, {4, 5}, {5, 6}, {5, 4}}},
      {"radius 0: the centre", {"@"}, 5, 5, 0, {{5, 5}}},
      {"a wall two right, a turret left, a breakable wall below",
       {"@", "", "", "", "...G..#", "....3"},
       5, 5, 3,
       {{5, 5}, {6, 5}, {7, 5}, {4, 5}, {5, 6}, {5, 4}, {5, 3}, {5, 2}}},
      {"a centre that stops blasts sends no right or down arm", {"@", "", "", "", "....#"}, 5, 5, 2,
       {{5, 5}, {4, 5}, {3, 5}, {5, 4}, {5, 3}}},
      {"the border ends every arm", {"@"}, 2, 2, 3, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {1, 2}, {0, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 1}, {2, 0}}},
  };
  // Arms are queued centre first, then right, left, down and up, each reaching up to radius cells.
  // A cell that ends an arm, whether wall, turret, breakable wall or the border, is still in it.
  // In the third case the right arm takes 6 and the wall on 7; the left takes only the turret on
  // 4; down takes only the breakable wall on (5, 6); up runs its full 3.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = OpenRows(t.rows);
    // Every queued cell must carry the same damage 700 and source Missile4 given here.
    b.SpawnBlast(t.col, t.row, t.radius, 700, Missile4);
    const std::vector<Explosion*> blasts = PendingBlasts();
    EXPECT_EQ(Cells(blasts), t.cells);
    for (const Explosion* e : blasts) {
      EXPECT_EQ(e->damage, 700);
      EXPECT_EQ(e->source, Missile4);
    }
    // The blasts get their depth of -30 only when Commit takes them in.
    b.Commit();  // dressed as the commit takes them
    for (const Explosion* e : blasts) EXPECT_DOUBLE_EQ(e->sprite->depth, -30);
  }
}

// An open edge, as no level may have: the arms still end on the map.
TEST_F(BattleContacts, BlastArmsStayOnTheMap) {
  BattleField& b = OpenRows({"@"});
  for (int r = 0; r < b.height; ++r) {
    // Grid cells are stored row by row, so row r's last column, x = 15, sits at r * width + width
    // - 1.
    OMapObject*& border = b.grid[static_cast<size_t>(r * b.width + b.width - 1)];
    b.DeleteObject(border);
    border = nullptr;
  }
  // From (14, 5) with radius 3: the centre, then right only to 15 because 16 is off the map, then
  // 3 cells each left, down and up. That makes 11.
  b.SpawnBlast(14, 5, 3, 100, Explosive);
  for (const Explosion* e : PendingBlasts()) EXPECT_TRUE(b.IsOnMap(e->col, e->row)) << e->col;
  EXPECT_EQ(PendingBlasts().size(), 1u + 1 + 3 + 3 + 3);  // right: 15 only; left, down, up: 3
  // A centre off the map queues nothing, so the count stays at 11.
  b.SpawnBlast(-1, 5, 1, 100, Explosive);
  EXPECT_EQ(PendingBlasts().size(), 11u);
  Step(6);
  // Six ticks are enough for every committed Blast to leave the movers.
  EXPECT_TRUE(MoversOf(Blast).empty());  // gone after their last state
}

// A player of 250 hit points loses a quarter of a Missile5's 1600 and dies;
// shielded, it loses nothing and its armour display does not change.
TEST_F(BattleContacts, AMissile5KillsTheWeakestPlayerUnlessShielded) {
  for (bool shielded : {false, true}) {
    SCOPED_TRACE(shielded);
    // Row 5 is empty. The player sits on (3, 5) and a robot's Missile5 starts on (6, 5) heading
    // left toward it.
    BattleField& b = OpenRows({"@", "", "", "", ".."});
    Place(3, 5, kNone);
    if (!shielded) Unshield();
    Robot* first = b.Player();
    PutMissile(Missile5, 1, 6, 5, kLeft);
    sounds.clear();
    // At most 12 ticks, stopping as soon as the battle's player is a different object.
    for (int i = 0; i < 12 && b.Player() == first; ++i) Step();
    if (shielded) {
      EXPECT_EQ(b.Player(), first);
      EXPECT_EQ(first->hitPoints, 250);
      EXPECT_EQ(Shown(b.ArmourDisplay()), "0250");
      EXPECT_EQ(b.Lives(), 5);
      continue;
    }
    // The replacement tank stands on the Base at (1, 1), shielded with state 4. Lives go from 5 to
    // 4 and armour is back to 250.
    ASSERT_NE(b.Player(), first);  // a new tank on the Base
    EXPECT_EQ(b.Player()->col, 1);
    EXPECT_EQ(b.Player()->state, 4);
    EXPECT_EQ(b.Lives(), 4);
    EXPECT_EQ(Shown(b.LivesDisplay()), "04");
    EXPECT_EQ(Shown(b.ArmourDisplay()), "0250");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), std::pair<int, bool>(SoundPlayerDestroyed, true)),
              sounds.end());
    // Exactly one PlayerTank among the movers: the dead one is gone, not kept beside the new one.
    EXPECT_EQ(MoversOf(PlayerTank), std::vector<OMapObject*>{b.Player()});
    EXPECT_EQ(b.State(), Running);  // lives left, the Base stands
  }
}

TEST_F(BattleContacts, HowALevelEnds) {
  struct Case {
    const char* name;
    int lives;
    bool baseFallen, lastTowerFalls;
    int state, livesAfter;
  } cases[] = {
      {"a death with lives left", 5, false, false, Running, 4},
      {"the death that leaves none", 1, false, false, Running, 0},
      {"a death after the Base has fallen", 5, true, false, Lost, 4},
      {"the sixth death", 0, false, false, Lost, 0},
      {"the last Tower down", 5, false, true, Won, 5},
      {"Won overrides Lost in the end delay; no lives below 0 carry on", 0, false, true, Won, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = OpenRows({"@"});
    // Lives at the start go in through LoadState, as the game screen hands them over.
    SetLives(t.lives);
    b.BaseObject()->sprite->visible = !t.baseFallen;
    Unshield();
    if (t.lastTowerFalls) {
      // DestroyTower reports true for a standing Tower and false for the Base, changing nothing in
      // that second call.
      EXPECT_TRUE(b.DestroyTower(b.Towers()[0]));
      EXPECT_FALSE(b.DestroyTower(b.BaseObject()));  // not a standing Tower: nothing
      EXPECT_EQ(b.TowersDestroyed(), 1);
    }
    // Every case has a death except the one with lives left where the last Tower falls.
    if (t.lives == 0 || !t.lastTowerFalls) b.DamageTank(b.Player(), 100000);
    EXPECT_EQ(b.State(), Running);  // through the end delay, if any
    // After 33 ticks (990 ms) the battle still runs. By 35 ticks (1050 ms) the end has been
    // decided.
    Step(33);
    EXPECT_EQ(b.State(), Running);
    Step(2);
    EXPECT_EQ(b.State(), t.state);
    EXPECT_EQ(b.Lives(), t.livesAfter);
  }
}

// Damage that leaves exactly 0 hit points destroys a tank, a breakable wall
// or a turret; one point more and it stands.
TEST_F(BattleContacts, NoHitPointsLeftIsTheEnd) {
  struct Case {
    const char* name;
    int spare;  // hit points above the damage
    char object;
  } cases[] = {
      {"a robot at 0", 0, 'r'},  {"a robot at 1", 1, 'r'},   {"the player at 0", 0, 'p'},
      {"the player at 1", 1, 'p'}, {"a wall at 0", 0, '1'},  {"a wall at 1", 1, '1'},
      {"a turret at 0", 0, 'G'}, {"a turret at 1", 1, 'G'},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = OpenRows({"@", "", "..1G"});
    // With no spare hit points the damage brings the object to exactly 0, which must already count
    // as destroyed.
    const bool gone = t.spare == 0;
    if (t.object == 'r') {
      Robot* r = AddRobot(6, 6, kNone);
      // 500 + spare against Missile1's 500. At 0 the robot dies and scores 10.
      r->hitPoints = 500 + t.spare;
      b.OnOverlap(PutMissile(Missile1, 0, 6, 6), r);
      EXPECT_EQ(b.Robots().empty(), gone);
      EXPECT_EQ(b.Score(), gone ? 10 : 0);
      EXPECT_EQ(ScoreShown(), gone ? "00010 rolled" : "00000");
    } else if (t.object == 'p') {
      Unshield();
      Robot* p = b.Player();
      p->hitPoints = 125 + t.spare;  // a quarter of Missile1's 500
      b.OnOverlap(PutMissile(Missile1, 1, 1, 1), p);
      EXPECT_EQ(b.Player() != p, gone);
      EXPECT_EQ(b.Lives(), gone ? 4 : 5);
    } else if (t.object == '1') {
      OMapObject* w = b.GridAt(3, 3);
      // The blast deals 500 - spare against a breakable wall's 500. State 1 means it is dying.
      b.OnOverlap(PutBlast(3, 3, 500 - t.spare, Wall, 1), w);
      EXPECT_EQ(w->state, gone ? 1 : 0);
    } else {
      auto* g = static_cast<GunMan*>(b.GridAt(4, 3));
      g->hitPoints = 500 + t.spare;
      b.OnOverlap(PutMissile(Missile1, 0, 4, 3), g);
      EXPECT_EQ(g->state, gone ? 1 : 0);
      EXPECT_EQ(b.Score(), gone ? 5 : 0);
      EXPECT_EQ(ScoreShown(), gone ? "00005 rolled" : "00000");
    }
  }
}

// A robot hit twice in one step dies, scores, drops and counts once; the
// player loses one life for one death.
TEST_F(BattleContacts, TheSameTickDoubleHit) {
  BattleField& b = OpenRows({"@"});
  Robot* r = AddRobot(5, 5, kNone);
  r->hitPoints = 400;
  // Reseed fixes the roll that decides the drop.
  b.Reseed(3);  // a roll of 67: no drop
  b.DamageTank(r, 500);
  b.DamageTank(r, 500);
  EXPECT_EQ(b.Score(), 10);
  EXPECT_EQ(b.RobotsDestroyed(), 1);
  // Five removals and one blast are what a single death queues. The second call adds nothing.
  EXPECT_EQ(b.pendingRemovals.size(), 5u);
  EXPECT_EQ(PendingBlasts().size(), 1u);
  Step();

  Unshield();
  Place(5, 5, kNone);
  Robot* first = b.Player();
  // Two Missile5s start together on (7, 5). Both reach the player in the same step.
  PutMissile(Missile5, 1, 7, 5, kLeft);
  PutMissile(Missile5, 1, 7, 5, kLeft);
  for (int i = 0; i < 12 && b.Player() == first; ++i) Step();
  EXPECT_NE(b.Player(), first);
  EXPECT_EQ(b.Lives(), 4);
  // Three more ticks, and still one PlayerTank: the double hit made only one replacement.
  Step(3);
  EXPECT_EQ(MoversOf(PlayerTank).size(), 1u);
}

TEST_F(BattleContacts, DeadRobotsDropAPartOnAFreeCellOnly) {
  struct Case {
    const char* name;
    uint32_t seed;  // its first roll decides
    bool pending;   // a bonus already on its way to the robot's cell
    int drop;
  } cases[] = {
      {"roll 4: the chassis", 7, false, Chassis2},
      {"roll 19: the chassis", 38, false, Chassis2},
      {"roll 20: the gun", 6, false, Gun3},
      {"roll 36: the gun", 5, false, Gun3},
      {"roll 39: the gun", 75, false, Gun3},
      {"roll 40: the machine gun", 43, false, MachineGun4},
      {"roll 51: the machine gun", 4, false, MachineGun4},
      {"roll 59: the machine gun", 61, false, MachineGun4},
      {"roll 60: nothing", 29, false, 0},
      {"roll 67: nothing", 3, false, 0},
      {"a bonus placed there in the same tick", 7, true, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = OpenRows({"@"});
    // Each part has its own code (Chassis2, Gun3, MachineGun4), so a drop's code names the part.
    // With 10 hit points, a hit of 100 kills.
    Robot* r = b.PutRobot(5, 5, {Chassis2, Gun3, MachineGun4});
    r->hitPoints = 10;
    // A bonus queued for (5, 5), the robot's cell, claims it before the drop is decided.
    if (t.pending) {
      OMapObject* bonus = b.CreateObject(ShieldBonus);
      bonus->col = 5;
      bonus->row = 5;
      b.pendingAdditions.push_back(bonus);
    }
    b.Reseed(t.seed);
    b.DamageTank(r, 100);
    size_t parts = 0;
    // Only tank parts are counted, so the blast and the queued bonus do not. Any drop must land on
    // the robot's column.
    for (OMapObject* o : b.pendingAdditions)
      if (IsTankPart(o->code)) {
        ++parts;
        EXPECT_EQ(o->code, t.drop);
        EXPECT_EQ(o->col, 5);
      }
    EXPECT_EQ(parts, t.drop ? 1u : 0u);
    Step();
    const OMapObject* cell = b.GridAt(5, 5);
    // After the commit, the cell holds the queued bonus, the drop, or nothing (read as 0).
    EXPECT_EQ(cell ? cell->code : 0, t.pending ? ShieldBonus : t.drop);
  }
}

// The damage look shows how much is gone, kept to its sprite's states.
TEST_F(BattleContacts, TheDamageLookStaysWithinItsStates) {
  BattleField& b = OpenRows({"@"});
  Robot* r = AddRobot(5, 5, kNone);  // Chassis1: 250 full; the look has 5 states
  r->hitPoints = 250;
  b.DamageTank(r, 100);
  // The state is damage gone divided by (full / states): 100 / (250 / 5) = 2.
  EXPECT_EQ(r->damageLook->sprite->currentState, 2);  // 100 / (250 / 5)
  r->chassis->code = Chassis5 + 1;  // a chassis no table holds: full is 0
  b.DamageTank(r, 10);
  EXPECT_EQ(r->damageLook->sprite->currentState, 0);
  r->chassis->code = Chassis1;
  // With no states to show, the damage still lands: 150, then 140, then 130.
  r->damageLook->sprite->Reset();  // a sprite without states
  b.DamageTank(r, 10);
  EXPECT_EQ(r->hitPoints, 130);
  Robot* s = AddRobot(6, 6, kNone);
  s->hitPoints = 250;
  b.DamageTank(s, 5000);  // far below 0
  // 5000 gone is far past full, and the state stops at the last one, 4.
  EXPECT_EQ(s->damageLook->sprite->currentState, 4);
}

TEST_F(BattleContacts, ABWall3BreaksAtTheSecondMissile3AndFades) {
  // A BWall3 stands on (7, 5). The player sits on (4, 5) facing it, with Gun3.
  BattleField& b = OpenRows({"@", "", "", "", "......3"});
  Place(4, 5, kRight);
  b.Player()->gun->code = Gun3;
  auto* wall = dynamic_cast<BWall*>(b.GridAt(7, 5));
  ASSERT_NE(wall, nullptr);
  // Fire is held for the first tick only; the keys are cleared after every step. It is held again
  // at tick 20, so the second shot goes on tick 21, 600 ms after the first.
  Hold({key::Space});
  std::vector<int> hitPoints;
  int gone = 0;
  for (int tick = 1; tick <= 80 && !gone; ++tick) {
    Step();
    if (b.GridAt(7, 5) != wall) {
      gone = tick;
      break;
    }
    // Each change of hit points is recorded once: 1500 at the start, then 1000 less per Missile3.
    if (hitPoints.empty() || hitPoints.back() != wall->hitPoints) hitPoints.push_back(wall->hitPoints);
    if (wall->state == 1) {
      // Translucency grows as the dying timer falls. A timer of 500 gives 0, 250 gives 255 - 127 =
      // 128, and 0 gives 255.
      EXPECT_EQ(wall->sprite->translucency, 255 - static_cast<int>(wall->timer * 255 * 0.002));
    }
    Hold({});
    if (tick == 20) Hold({key::Space});  // 500 ms of reload
  }
  EXPECT_EQ(hitPoints, (std::vector<int>{1500, 500, -500}));
  EXPECT_GT(gone, 0);
}

TEST_F(BattleContacts, ExplosivesSetEachOtherOff) {
  // Explosives stand on columns 4, 6, 9 and 12, each within 3 of the one before.
  BattleField& b = OpenRows({"@", "", "", "", "...*.*..*..*"});
  AddRobot(7, 5, kNone);  // in the first blast's right arm
  // From (1, 5) the player fires right on the first tick.
  Place(1, 5, kRight);
  Hold({key::Space});
  Step();
  Hold({});
  int ticks = 0;
  // Run until the last Explosive, on column 12, is gone, for at most 60 ticks.
  while (b.GridAt(12, 5) && ticks < 60) {
    Step();
    ++ticks;
  }
  ASSERT_LT(ticks, 60);
  for (int c : {4, 6, 9, 12}) EXPECT_EQ(b.GridAt(c, 5), nullptr) << c;  // each within 3 of the last
  EXPECT_TRUE(b.Robots().empty());  // the robot below stood in a blast
  EXPECT_EQ(b.RobotsDestroyed(), 1);
}

TEST_F(BattleContacts, ChassisDecidesWhetherAHazardKills) {
  struct Case {
    int chassis;
    bool dies;
  } cases[] = {{Chassis1, true}, {Chassis2, true}, {Chassis3, false}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.chassis);
    // A Hazard lies on (5, 5). The player drives right from (3, 5) for 50 ticks.
    BattleField& b = OpenRows({"@", "", "", "", "....~"});
    Unshield();
    b.Player()->chassis->code = t.chassis;
    Place(3, 5, kRight);
    Robot* first = b.Player();
    Hold({key::Right});
    Step(50);
    if (t.dies) {
      EXPECT_NE(b.Player(), first);
      EXPECT_EQ(b.Lives(), 4);
    } else {
      EXPECT_EQ(b.Player(), first);
      EXPECT_GT(first->col, 5);  // across
      EXPECT_EQ(first->hitPoints, 250);
      EXPECT_EQ(b.GridAt(5, 5)->sprite->currentState, 1);
    }
  }
}

TEST_F(BattleContacts, TimedObjects) {
  BattleField& b = OpenRows({"@", "..^"});
  OMapObject* trap = b.GridAt(3, 2);
  // Active with 40 ms left. Tick 1 leaves 10; tick 2 goes below 0 and turns it idle.
  trap->state = 2;
  trap->timer = 40;
  // The shield timer goes from 100 to 70, 40, 10, then -20 on tick 4, where the shield ends.
  b.Player()->timer = 100;
  std::vector<std::pair<int, int>> states;  // (tick, state) at each change
  for (int tick = 1; tick <= 90; ++tick) {
    Step();
    // Only changes of state are recorded, each with the tick it was first seen.
    if (states.empty() || states.back().second != trap->state) states.emplace_back(tick, trap->state);
    if (tick == 3) {
      EXPECT_EQ(b.Player()->state, 4);
    }
    if (tick == 4) {
      EXPECT_EQ(b.Player()->state, 0);  // the shield is over
      EXPECT_EQ(b.Player()->timer, 0);
    }
    if (tick == 2) {
      // An idle Trap shows sprite state 0, and one turned active again on tick 36 shows 1.
      EXPECT_EQ(trap->sprite->currentState, 0);
    }
    if (tick == 37) {
      EXPECT_EQ(trap->sprite->currentState, 1);
    }
  }
  // Active for 40 ms, idle 1000 (34 ticks), active 500 (17 ticks), idle again.
  EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {36, 2}, {53, 3}, {87, 2}}));
}

// Which timers end at 0 and which only below it: a Trap, the shield, a
// Tower and a bonus's time on the map run out below 0 (below 1 for the
// bonus), the bonus spawner and a turret at 0. Each timer is set to end
// after the first tick or at it.
TEST_F(BattleContacts, TimersEndAtOrBelowZero) {
  struct Case {
    const char* name;
    // arm sets the object up and returns a test that turns true once the timer has acted. tick is
    // the tick on which it must first be true.
    std::function<std::function<bool()>(BattleField&)> arm;  // gives "has it acted?"
    int tick;
  } cases[] = {
      {"an active Trap goes idle below 0", [](BattleField& b) {
         OMapObject* trap = b.GridAt(3, 2);
         trap->state = 2;
         // 30 left: one 30 ms tick brings it to exactly 0, so an object that ends below 0 acts on
         // tick 2.
         trap->timer = 30;
         return std::function<bool()>([trap] { return trap->state == 3; });
       }, 2},
      {"an idle Trap turns active below 0", [](BattleField& b) {
         OMapObject* trap = b.GridAt(3, 2);
         trap->state = 3;
         trap->timer = 30;
         return std::function<bool()>([trap] { return trap->state == 2; });
       }, 2},
      {"the shield ends below 0", [](BattleField& b) {
         Robot* p = b.Player();
         p->timer = 30;
         return std::function<bool()>([p] { return p->state == 0; });
       }, 2},
      {"a Tower spawns below 0", [](BattleField& b) {
         b.Towers()[0]->timer = 30;
         return std::function<bool()>([&b] { return !b.Robots().empty(); });
       }, 2},
      {"a bonus lies until below 1", [](BattleField& b) {
         // 31 becomes 1 after one tick, not below 1. Tick 2 brings it to -29, and the bonus
         // leaves.
         b.PlaceGoodie({ShieldBonus, 5, 5})->timer = 31;
         return std::function<bool()>([&b] { return b.Bonuses().empty(); });
       }, 2},
      {"the spawner places at 0", [](BattleField& b) {
         // 30 reaches 0 on the first tick, and the spawner places at once.
         b.SetBonusTimer(30);
         return std::function<bool()>([&b] { return !b.Bonuses().empty(); });
       }, 1},
      {"a turret turns at 0", [](BattleField& b) {
         OMapObject* g = b.GridAt(5, 2);
         g->timer = 30;
         g->dir = g->nextDir = kLeft;
         return std::function<bool()>([g] { return g->dir == kUp; });
       }, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Row 2 puts a Trap on (3, 2) and a turret on (5, 2).
    BattleField& b = OpenRows({"@", "..^.G"});
    // The Tower's and turret's timers are pushed far out, so no robot spawn or turret turn lands
    // in these five ticks unless a case arms one.
    b.Towers()[0]->timer = 1000000;
    OMapObject* turret = b.GridAt(5, 2);
    turret->timer = 1000000;
    turret->dir = turret->nextDir = kLeft;
    const std::function<bool()> acted = t.arm(b);
    int tick = 0;
    while (!acted() && tick < 5) {
      Step();
      ++tick;
    }
    EXPECT_EQ(tick, t.tick);
  }
}

// One bonus 10 s after the start, then one every 20 s; each lies 20 s and
// blinks through its last 2 s in 200 ms steps.
TEST_F(BattleContacts, BonusesComeBlinkAndGo) {
  BattleField& b = OpenRows({"@"});
  // 333 ticks are 9990 ms, just short of 10 s; the 334th tick places the bonus.
  b.Towers()[0]->timer = 1000000;  // no robots
  Step(333);
  EXPECT_TRUE(b.Bonuses().empty());
  Step();
  ASSERT_EQ(b.Bonuses().size(), 1u);
  OMapObject* bonus = b.Bonuses()[0];
  EXPECT_TRUE(IsBonus(bonus->code));
  EXPECT_EQ(b.GridAt(bonus->col, bonus->row), bonus);
  const int col = bonus->col, row = bonus->row;
  // k counts the ticks since placing, k = 1 being the placing tick, and the timer is 20000 - 30k.
  // At k = 600 it is 2000 and visible. At k = 601 it is 1970: 1970 / 200 = 9, odd, so hidden. At k
  // = 607 it is 1790, giving 8, so visible again.
  for (int k = 2; k <= 667; ++k) {
    Step();
    // At k = 667 the timer would be -10. The bonus is checked as gone after the loop.
    if (k == 667) break;
    ASSERT_EQ(b.Bonuses().size(), 1u) << k;
    ASSERT_EQ(b.Bonuses()[0], bonus);
    const int timer = 20000 - 30 * k;
    EXPECT_EQ(bonus->timer, timer);
    EXPECT_EQ(bonus->sprite->visible, timer > 2000 || (timer / 200) % 2 == 0) << timer;
  }
  EXPECT_TRUE(b.Bonuses().empty());  // gone, 20 s after it came
  EXPECT_EQ(b.GridAt(col, row), nullptr);
  Step();
  EXPECT_EQ(b.Bonuses().size(), 1u);  // the next, 20 s after the last
}

// Up to 11 random cells are tried, column then row; the first free one gets
// the bonus, whose kind is drawn last.
TEST_F(BattleContacts, ABonusIsPlacedOnTheFirstFreeCellOfItsTries) {
  struct Case {
    const char* name;
    uint32_t seed;
    int taken;     // the first tries that find their cell taken
    bool byDrops;  // taken by parts on their way there, else by walls
  } cases[] = {
      {"the first claimed by a drop on its way: the second", 11, 1, true},
      {"ten taken: the eleventh", 2, 10, false},
      {"all eleven taken: none this time", 2, 11, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Level level;
    // Ten rows of 14 floor cells fill the whole inside of the default 16 x 12 level.
    level.rows.assign(10, std::string(14, '.'));
    level.rows[0][0] = '@';
    level.rows[9][10] = 'T';
    // Lcg replays the draws the battle makes after Reseed with the same seed; its constructor
    // already spends one draw. Each try takes a column modulo the width, 16, then a row modulo the
    // height, 12, so a try can land on the border.
    Lcg r(t.seed);
    std::vector<std::pair<int, int>> tries;
    for (int i = 0; i < 11; ++i) {
      const int c = r.Next() % level.width;
      tries.emplace_back(c, r.Next() % level.height);
    }
    auto inner = [&](std::pair<int, int> cell) {
      return cell.first > 0 && cell.second > 0 && cell.first < level.width - 1 && cell.second < level.height - 1;
    };
    auto cell = [&](std::pair<int, int> at) -> char& {
      return level.rows[static_cast<size_t>(at.second - 1)][static_cast<size_t>(at.first - 1)];
    };
    // Walls go only on tries that are inside and still floor. Tries on the border are already
    // taken.
    for (int i = 0; i < t.taken && !t.byDrops; ++i)
      if (inner(tries[static_cast<size_t>(i)]) && cell(tries[static_cast<size_t>(i)]) == '.')
        cell(tries[static_cast<size_t>(i)]) = '#';
    const bool placed = t.taken < 11;
    std::pair<int, int> free{0, 0};
    int code = 0;
    if (placed) {
      free = tries[static_cast<size_t>(t.taken)];
      // Guards the seed: the try meant to succeed must be a free inner cell.
      ASSERT_TRUE(inner(free) && cell(free) == '.') << "seed";
      Lcg k(t.seed);
      // Each try that ran, taken + 1 of them, used two draws. The next draw gives the kind.
      for (int i = 0; i < 2 * (t.taken + 1); ++i) k.Next();
      code = 34 + k.Next() % 3;
    }
    BattleField& b = Open(level);
    // With byDrops, Gun2 parts queued on the first tries' cells make those cells count as taken.
    for (int i = 0; i < t.taken && t.byDrops; ++i) {
      OMapObject* part = b.CreateObject(Gun2);
      part->col = tries[static_cast<size_t>(i)].first;
      part->row = tries[static_cast<size_t>(i)].second;
      b.pendingAdditions.push_back(part);
    }
    // The spawner is armed and the generator reseeded after Open, so whatever the load drew does
    // not shift the tries. Then one bonus update runs.
    b.SetBonusTimer(0);
    b.Reseed(t.seed);
    b.UpdateBonuses(30);
    // The spawner restarts at 20000 whether or not a cell was found.
    EXPECT_EQ(b.BonusTimer(), 20000);
    if (!placed) {
      EXPECT_TRUE(b.Bonuses().empty());
      continue;
    }
    ASSERT_EQ(b.Bonuses().size(), 1u);
    EXPECT_EQ(b.Bonuses()[0]->code, code);
    EXPECT_EQ(b.Bonuses()[0]->col, free.first);
    EXPECT_EQ(b.Bonuses()[0]->row, free.second);
  }
}

TEST_F(BattleContacts, ATakenBonusLeavesAtTheNextTick) {
  // A Shield bonus lies on (5, 5). The player drives right from (3, 5) until it is shielded.
  BattleField& b = OpenRows({"@", "", "", "", "....s"});
  Place(3, 5, kRight);
  Unshield();
  Hold({key::Right});
  int ticks = 0;
  while (b.Player()->state != 4 && ticks < 30) {
    Step();
    ++ticks;
  }
  ASSERT_LT(ticks, 30);
  // The bonus is still listed on the tick it was taken, and gone after the next.
  EXPECT_EQ(b.Bonuses().size(), 1u);
  Step();
  EXPECT_TRUE(b.Bonuses().empty());
  EXPECT_EQ(b.GridAt(5, 5), nullptr);
}

// In a demo the recorded drops and bonuses come back at their tick, on the
// map and on free cells only.
TEST_F(BattleContacts, PlaybackPlacesTheRecordedGoodies) {
  Level level;
  level.rows = {"@", "", "", "", "....#", "", "", "", "", "..........T"};
  OConfig cfg = level.Config();
  // Groups of four entries: tick, element code, column and row, at ticks 2, 2, 3, 3, 3 and 4. The
  // group with column 99 is off the map. The checks below say what each other group must leave on
  // its cell.
  cfg.SetInts("demo.goodies",
              std::vector<int>{2, 35, 3, 3, 2, 10, 4, 4, 3, 34, 5, 5, 3, 36, 99, 2, 3, 28, 6, 6, 4, 16, 7, 7},
              ' ');
  cfg.SetInt("demo.last", 100);
  battletest::WriteLevel(dir / "demo.cfg", cfg);
  BattleField& b = OpenFile((dir / "demo.cfg").string(), 1, "standard", 1, DemoMode::Playback);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  // The spawner's own timer is set to 0 here, yet the only bonus found is the recorded one.
  b.SetBonusTimer(0);  // the spawner places nothing by itself in a demo
  Step(3);
  EXPECT_EQ(b.GridAt(3, 3)->code, ShieldBonus);
  EXPECT_EQ(b.GridAt(4, 4)->code, Chassis2);
  EXPECT_EQ(b.GridAt(5, 5)->code, Wall);  // taken: refused
  EXPECT_EQ(b.GridAt(6, 6), nullptr);     // no tank from a recording
  ASSERT_EQ(b.Bonuses().size(), 1u);
  EXPECT_EQ(b.Bonuses()[0]->timer, 20000 - 60);
  // After three ticks the recording written out holds four entries. The tick-4 group has not been
  // played yet.
  EXPECT_EQ(Recorded("demo.goodies").size(), 4u);  // tick 4 is still to come
  Step();
  EXPECT_EQ(b.GridAt(7, 7)->code, Gun3);
  // A robot dying during playback queues no part of its own; parts come only from the recording.
  Robot* r = AddRobot(8, 8, kNone);
  r->hitPoints = 1;
  b.DamageTank(r, 10);
  for (OMapObject* o : b.pendingAdditions) EXPECT_FALSE(IsTankPart(o->code)) << "no drop of its own";
}

// IsRemoving answers for the queue as it stands, however it got there:
// grown one at a time past any first table, changed by hand, and after a
// commit. Only the pointers are asked about, so the objects stand nowhere.
TEST_F(BattleContacts, IsRemovingFollowsTheQueue) {
  BattleField& b = OpenRows({"@"});
  // 600 objects that are never added to the battle. Only their addresses go into the queue.
  std::vector<OMapObject> objects(600);
  OMapObject* first = &objects[0];
  OMapObject* second = &objects[300];  // the other half, for a queue made anew
  auto queued = [&](OMapObject* from, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (!Removing(from + i)) return false;
    return true;
  };
  // The queue grows to 300 objects, with every 50th pushed twice. Each is checked right after it
  // goes in, and its neighbour is checked as not yet queued.
  for (size_t i = 0; i < 300; ++i) {
    b.pendingRemovals.push_back(first + i);
    if (i % 50 == 0) b.pendingRemovals.push_back(first + i);  // twice is once
    ASSERT_TRUE(Removing(first + i)) << i;
    ASSERT_FALSE(Removing(first + i + 1)) << i;
  }
  EXPECT_TRUE(queued(first, 300));
  EXPECT_FALSE(Removing(second));

  // Same length, every entry replaced, so nothing from the first half may still count.
  b.pendingRemovals.assign(b.pendingRemovals.size(), nullptr);  // as long, another last entry
  for (size_t i = 0; i < b.pendingRemovals.size(); ++i) b.pendingRemovals[i] = second + i % 300;
  EXPECT_FALSE(Removing(first));
  EXPECT_TRUE(queued(second, 300));

  // Cutting to 10 drops the rest from what counts as queued.
  b.pendingRemovals.resize(10);  // shorter: what went is no longer queued
  EXPECT_TRUE(queued(second, 10));
  EXPECT_FALSE(Removing(second + 10));
  EXPECT_FALSE(Removing(second + 299));

  b.pendingRemovals.clear();
  // Commit on an empty queue leaves nothing queued. One new entry then counts at once.
  b.Commit();
  EXPECT_FALSE(Removing(second));
  b.pendingRemovals.push_back(first);  // the queue of the next step, as short as before
  EXPECT_TRUE(Removing(first));
  EXPECT_FALSE(Removing(second));
  b.pendingRemovals.clear();
}

}  // namespace
