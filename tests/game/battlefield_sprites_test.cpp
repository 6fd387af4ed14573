// The battle's map objects show their sprites without copies of their own:
// every object of one sprite shares its pictures and keeps only its state,
// frame and time, a field of turrets costs less than a copy of the turret's
// sprite for each; the shots, blasts and sparks the mover budget refuses
// never get a sprite, and those it takes get the one they would have had.
#include "tests/support/allocation_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/battle_fixture.h"

namespace {

using battletest::BattleTest;
using battletest::Level;

class BattleSprites : public BattleTest {};

TEST_F(BattleSprites, ObjectsOfOneSpriteShareItsPictures) {
  BattleField& b = OpenRows({"GGG.11"});
  std::vector<const OClip*> turrets, walls;
  for (int c = 1; c <= 3; ++c) turrets.push_back(b.GridAt(c, 1)->sprite);
  for (int c = 5; c <= 6; ++c) walls.push_back(b.GridAt(c, 1)->sprite);
  const std::shared_ptr<const OClipFrames> turret = turrets[0]->Freeze(), wall = walls[0]->Freeze();
  ASSERT_NE(turret, nullptr);
  ASSERT_EQ(turret->states.size(), 4u);
  for (const OClip* t : turrets) {
    EXPECT_TRUE(t->SharesFrames());
    EXPECT_TRUE(t->frames.empty() && t->states.empty());  // nothing of its own to draw
    EXPECT_EQ(t->Freeze(), turret);
    // Each faces its own way, on the picture of its own state.
    EXPECT_EQ(t->layers[0], turret->states[static_cast<size_t>(t->currentState)].frames[0].get());
  }
  EXPECT_EQ(walls[1]->Freeze(), wall);
  EXPECT_NE(wall, turret);
  EXPECT_EQ(turret->states[2].frames[0]->data, sets.play[GunManCell]->states[2]->frames[0]->data);  // the set's pixels

  // A wall that fades changes its own pictures, not the others'.
  auto* fading = static_cast<BWall*>(b.GridAt(5, 1));
  fading->state = objstate::Dying;
  fading->timer = 500;
  b.TickObject(fading, 30);
  EXPECT_FALSE(fading->sprite->SharesFrames());
  EXPECT_GT(fading->sprite->translucency, 0);
  EXPECT_TRUE(walls[1]->SharesFrames());
  EXPECT_EQ(wall->states[0].frames[0]->translucency, 0);
}

// Each turret holds its object and its own state; a copy of its sprite's
// pictures each, as before, would cost more than everything the level adds.
TEST_F(BattleSprites, AFieldOfTurretsCostsLessThanACopyOfTheirSpriteEach) {
  Level level;
  level.width = 61;
  level.height = 45;
  level.rows.assign(43, std::string(59, 'G'));
  level.rows[0] = "@." + std::string(57, 'G');
  level.rows[1] = ".." + std::string(57, 'G');
  level.rows[42] = std::string(58, 'G') + "T";
  long long copy = allocation_budget::inUse;
  auto* sprite = new OClip;
  sprite->CopyFrom(sets.play[GunManCell].get());
  copy = allocation_budget::inUse - copy;
  delete sprite;

  const long long before = allocation_budget::inUse;
  BattleField& b = Open(level);
  const long long used = allocation_budget::inUse - before;
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  int turrets = 0;
  for (const OMapObject* o : b.grid) turrets += o && o->code == GunManCell;
  ASSERT_EQ(turrets, 59 * 43 - 5);
  EXPECT_LT(used / turrets, copy) << used / turrets << " bytes a turret";
}

// Tells whether what the commit refuses or takes had a sprite.
class WatchedBattle : public BattleField {
 public:
  using BattleField::BattleField;
  void OnAdditionRefused(OMapObject* o) override {
    (o->sprite ? refusedDressed : refusedBare).push_back(o->code);
    BattleField::OnAdditionRefused(o);
  }
  void OnAdditionAccepted(OMapObject* o) override {
    if (!o->sprite) takenBare.push_back(o);
    BattleField::OnAdditionAccepted(o);
  }
  std::vector<int> refusedBare, refusedDressed;
  std::vector<OMapObject*> takenBare;
};

TEST_F(BattleSprites, WhatTheMoverBudgetRefusesGetsNoSprite) {
  Level level;
  level.rows = {"", "", "", "", "  GGGGG", "", "", "", "", "..........T"};
  WatchedBattle& b = Open<WatchedBattle>(level);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  b.moverBudget = b.movers.size() + 2;  // room for two shots beyond the player
  Place(3, 3, OMapObject::Right);
  Hold({key::Alt});  // the machine gun, every time it may
  Step(40);          // each turret has fired
  EXPECT_EQ(b.refusedDressed, std::vector<int>{});
  ASSERT_GE(b.refusedBare.size(), 5u);
  auto refused = [&b](int code) { return std::count(b.refusedBare.begin(), b.refusedBare.end(), code); };
  EXPECT_GT(refused(Missile1), 0);  // the turrets' shots
  EXPECT_GT(refused(Spark), 0);     // the player's
  ASSERT_GE(b.takenBare.size(), 2u);

  // What it took looks as made at once: the sprite and the way it faces.
  for (OMapObject* o : b.takenBare) {
    if (std::find(b.movers.begin(), b.movers.end(), o) == b.movers.end()) continue;  // gone since
    SCOPED_TRACE(o->code);
    auto* m = dynamic_cast<Missile*>(o);
    OMapObject* made = m ? b.CreateMissile(m->code, m->owner, m->sideOffset) : b.CreateObject(o->code);
    made->dir = o->dir;
    b.OnDirectionChanged(made);
    ASSERT_NE(o->sprite, nullptr);
    EXPECT_DOUBLE_EQ(o->sprite->depth, made->sprite->depth);
    EXPECT_EQ(o->sprite->Freeze(), made->sprite->Freeze());
    if (m) {
      EXPECT_EQ(o->sprite->currentState, made->sprite->currentState);
      EXPECT_EQ(o->dx, made->dx);
      EXPECT_EQ(o->dy, made->dy);
    }
    b.DeleteObject(made);
  }
}

}  // namespace
