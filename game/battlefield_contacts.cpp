// Contacts, damage and destruction: what the movement step reports, what
// each object does with its timer, blasts, tanks, walls, turrets and Towers
// taking damage, pickups, bonuses, score, lives and the end of the level.
#include <algorithm>
#include <cmath>

#include "engine/oclip.h"
#include "game/battlefield.h"

namespace {

constexpr int kSparkDamage = 80;
constexpr int kTrapDamage = 50;
constexpr int kHazardDamage = 1000000;  // kills any tank it harms
constexpr int kBombDamage = 100000;
constexpr int kExplosiveRadius = 3, kExplosiveDamage = 2000;
constexpr int kMissileRadius = 1;
constexpr int kHazardReach = 10;       // pixels from the cell centre
constexpr int kTowerScore = 30, kRobotScore = 10, kTurretScore = 5;
constexpr int kFreezeTime = 10000;     // ms
constexpr int kDyingTime = 500;        // ms a wall or turret takes to fade
constexpr int kEndDelay = 1000;
constexpr int kTrapActiveTime = 500, kTrapIdleTime = 1000;
constexpr int kBonusPeriod = 20000;    // ms between placements, and each one's time on the map
constexpr int kBonusTries = 11;
constexpr int kBlinkTime = 2000;       // a bonus blinks in its last 2 s
constexpr int kBlinkStep = 200;

bool ShowsState(const OMapObject* o, int state) { return o->sprite && o->sprite->currentState == state; }

// The sprite on to its next state, unless it shows its last.
bool NextState(OMapObject* o) {
  if (!o->sprite || o->sprite->currentState + 1 >= o->sprite->stateCount) return false;
  o->sprite->SetFrame(0, o->sprite->currentState + 1);
  return true;
}

// The pair in the order asked for: x passes `isX` and y passes `isY`, trying
// (a, b) first, then (b, a). Both tests are looked at, y's first, which
// is a code alone in most pairs that meet: two missiles pass no class test.
template <class X, class Y>
bool Pair(OMapObject* a, OMapObject* b, X isX, Y isY, OMapObject*& x, OMapObject*& y) {
  if (isY(b) && isX(a)) {
    x = a;
    y = b;
    return true;
  }
  if (isY(a) && isX(b)) {
    x = b;
    y = a;
    return true;
  }
  return false;
}

bool IsMissileObject(const OMapObject* o) { return IsMissile(o->code) && MadeAs<Missile>(o); }
bool IsTankObject(const OMapObject* o) { return IsTank(o->code) && MadeAs<Robot>(o); }
bool IsExplosion(const OMapObject* o) { return o->code == Blast && MadeAs<Explosion>(o); }

}  // namespace

void BattleField::OnContactBegin(OMapObject* mover, OMapObject* object) {
  if (TakesContacts(mover) && TakesContacts(object)) ContactBegin(mover, object);
}

void BattleField::OnOverlap(OMapObject* mover, OMapObject* other) {
  if (TakesContacts(mover) && TakesContacts(other)) Overlap(mover, other);
}

// Only the player and missiles react to what they touch.
void BattleField::ContactBegin(OMapObject* mover, OMapObject* object) {
  if (IsPlayer(mover))
    PlayerTouches(object);
  else if (auto* missile = IsMissile(mover->code) ? MadeAs<Missile>(mover) : nullptr)
    MissileTouches(missile, object);
}

void BattleField::PlayerTouches(OMapObject* object) {
  const int code = object->code;
  if (IsTankPart(code)) {
    TakePart(object);
    return;
  }
  if (!IsBonus(code) || object->state == objstate::Taken) return;
  object->state = objstate::Taken;
  if (code == FreezeBonus) {
    Freeze(kFreezeTime);
    Sound(SoundPowerUp, true);
  } else if (code == ShieldBonus) {
    player->state = objstate::Shielded;
    player->timer = kShieldTime;
    Sound(SoundPowerUp, true);
  } else {  // BombBonus, silent
    const std::vector<Robot*> alive = robots;  // the list shrinks as they die
    for (Robot* robot : alive) DamageTank(robot, kBombDamage);
  }
}

// A better part replaces the player's own, which is left where the pickup
// lay; the same chassis repairs; anything weaker stays on the map.
void BattleField::TakePart(OMapObject* pickup) {
  const int code = pickup->code;
  const ElementKind kind = KindOf(code);
  const bool isChassis = kind == ElementKind::Chassis;
  OMapObject*& part = isChassis ? player->chassis : kind == ElementKind::Gun ? player->gun : player->machineGun;
  const PickupEffect effect = Pickup(ElementOf(code), ElementOf(part->code));
  if (effect == PickupEffect::None) return;
  Sound(SoundPartPickup, false);
  if (effect == PickupEffect::Repair) {
    player->hitPoints = ChassisHitPoints(code);
    pendingRemovals.push_back(pickup);
    ShowArmour();
    return;
  }
  OMapObject* left = CreateObject(part->code);
  left->col = pickup->col;
  left->row = pickup->row;
  pendingAdditions.push_back(left);
  pendingRemovals.push_back(part);
  pendingRemovals.push_back(pickup);

  OMapObject* fresh = CreateObject(code);
  fresh->sprite->depth = isChassis ? depth::Chassis : depth::TankGun;
  fresh->col = isChassis ? part->col : player->col;
  fresh->row = isChassis ? part->row : player->row;
  part = fresh;
  if (isChassis) {
    const double speed = ChassisSpeed(code);
    for (OMapObject* o : {static_cast<OMapObject*>(player), player->chassis, player->gun, player->machineGun}) {
      o->dir = o->nextDir = player->dir;
      o->offset = o->nextOffset = player->offset;
      o->speed = o->nextSpeed = speed;
      MoverChanged(o);  // the parts may not have stepped yet
    }
  } else {
    fresh->dir = fresh->nextDir = player->dir;
    fresh->speed = fresh->nextSpeed = player->speed;
    fresh->offset = fresh->nextOffset = player->offset;
  }
  OnDirectionChanged(player);
  if (isChassis) {
    player->hitPoints = ChassisHitPoints(code);
    DamageTank(player, 0);  // the damage look of the new chassis
    ShowArmour();
  }
  AddMover(fresh);
}

void BattleField::MissileTouches(Missile* missile, OMapObject* object) {
  const int code = object->code;
  const int damage = MissileDamage(missile->code);
  if (code == Wall || IsBreakableWall(code)) {
    SpawnBlast(missile->col, missile->row, kMissileRadius, damage, code);
  } else if (code == Explosive) {
    BlowUp(object);
  } else if (code == Base && object->sprite && object->sprite->visible) {
    SpawnBlast(object->col, object->row, kMissileRadius, damage, Base);
    object->sprite->visible = false;  // destroyed, whoever fired
  } else if (code == Tower && missile->owner == 0) {
    SpawnBlast(object->col, object->row, kMissileRadius, damage, Tower);
    if (DestroyTower(object)) {
      score += kTowerScore;
      ShowScore(true);
    }
  } else {
    return;  // flies on
  }
  pendingRemovals.push_back(missile);
}

// The map reports each overlapping pair once, the mover that steps first:
// `other` is a later mover, or the grid object of a cell the mover meets
// (below, above or its own). The two kinds are told apart by where `other`
// stands, never by their order. The first case that fits decides.
void BattleField::Overlap(OMapObject* mover, OMapObject* other) {
  if (GridAt(other->col, other->row) == other)
    MoverOnCell(mover, other);
  else
    MoversMeet(mover, other);
}

// Tanks, missiles, Sparks and Blasts meet in either order.
void BattleField::MoversMeet(OMapObject* a, OMapObject* b) {
  OMapObject *x = nullptr, *y = nullptr;
  auto isRobot = [](const OMapObject* o) { return o->code == RobotTank && IsTankObject(o); };
  auto isPlayerTank = [](const OMapObject* o) { return o->code == PlayerTank && IsTankObject(o); };
  auto isSpark = [](const OMapObject* o) { return o->code == Spark; };
  auto hitByMissile = [&](OMapObject* m, OMapObject* tank) {
    auto* missile = static_cast<Missile*>(m);
    const int damage = MissileDamage(missile->code);
    SpawnBlast(tank->col, tank->row, kMissileRadius, damage, Missile1);
    pendingRemovals.push_back(missile);
    DamageTank(static_cast<Robot*>(tank), damage);
  };

  if (Pair(a, b, IsMissileObject, isRobot, x, y)) {
    if (static_cast<Missile*>(x)->owner != 1) hitByMissile(x, y);
    return;
  }
  if (Pair(a, b, isSpark, IsTankObject, x, y)) {
    if (ShowsState(x, 1)) DamageTank(static_cast<Robot*>(y), kSparkDamage);
    return;
  }
  if (Pair(a, b, IsMissileObject, isPlayerTank, x, y)) {
    if (static_cast<Missile*>(x)->owner != 0) hitByMissile(x, y);
    return;
  }
  if (Pair(a, b, IsTankObject, IsExplosion, x, y)) {
    const auto* blast = static_cast<Explosion*>(y);
    if (blast->source == Explosive) DamageTank(static_cast<Robot*>(x), blast->damage);
  }
}

// Walls, turrets, Explosives, Traps and Hazards lie in the grid only, so
// they come as the cell.
void BattleField::MoverOnCell(OMapObject* mover, OMapObject* cell) {
  const bool blast = IsExplosion(mover), spark = mover->code == Spark;
  auto* wall = IsBreakableWall(cell->code) ? MadeAs<BWall>(cell) : nullptr;
  auto* turret = cell->code == GunManCell ? MadeAs<GunMan>(cell) : nullptr;
  if ((blast || spark) && cell->code == Wall) {
    if (ShowsState(mover, 1)) NextState(cell);  // cracks; a Wall never breaks
    return;
  }
  if (blast && wall) {
    if (wall->state != objstate::Dying && ShowsState(mover, 1))
      DamageWall(wall, static_cast<Explosion*>(mover)->damage);
    return;
  }
  if (IsMissileObject(mover) && turret) {
    auto* missile = static_cast<Missile*>(mover);
    if (missile->owner == 1) return;
    const int damage = MissileDamage(missile->code);
    SpawnBlast(missile->col, missile->row, kMissileRadius, damage, missile->code);
    pendingRemovals.push_back(missile);
    if (turret->state != objstate::Dying) DamageGunMan(turret, damage);
    return;
  }
  if (spark && wall) {
    if (wall->state != objstate::Dying && ShowsState(mover, 1)) DamageWall(wall, kSparkDamage);
    return;
  }
  if (spark && turret) {
    if (turret->state != objstate::Dying && ShowsState(mover, 1)) DamageGunMan(turret, kSparkDamage);
    return;
  }
  if ((spark || blast) && cell->code == Explosive) {
    BlowUp(cell);
    return;
  }
  if (IsTankObject(mover) && cell->code == Trap) {
    if (cell->state == objstate::TrapActive) DamageTank(static_cast<Robot*>(mover), kTrapDamage);
    return;
  }
  if (IsTankObject(mover) && cell->code == Hazard) {
    auto* tank = static_cast<Robot*>(mover);
    if (tank->offset * tank->offset > kHazardReach * kHazardReach) return;
    if (tank->chassis && !CrossesHazard(tank->chassis->code)) DamageTank(tank, kHazardDamage);
    if (cell->sprite) cell->sprite->SetFrame(0, 1);
  }
}

// An Explosive goes off once, however many blasts reach it in one step.
void BattleField::BlowUp(OMapObject* explosive) {
  if (IsRemoving(explosive)) return;
  SpawnBlast(explosive->col, explosive->row, kExplosiveRadius, kExplosiveDamage, Explosive);
  pendingRemovals.push_back(explosive);
}

bool BattleField::StopsBlast(const OMapObject* o) { return o && ElementOf(o->code).stopsBlast; }

// A cross of Blast cells: the centre and up to radius cells each way, each
// arm taking the first wall or turret it meets and nothing behind it. The
// right and down arms start past the centre only when the centre itself lets
// blasts through; the map's edge ends every arm.
void BattleField::SpawnBlast(int col, int row, int radius, int damage, int source) {
  auto add = [&](int c, int r) {
    Explosion* e = BareExplosion(Blast, damage, source);
    e->col = c;
    e->row = r;
    pendingAdditions.push_back(e);
  };
  if (!IsOnMap(col, row)) return;
  add(col, row);
  const bool centreStops = StopsBlast(GridAt(col, row));
  for (int axis = 0; axis < 2; ++axis) {
    const int sc = axis == 0 ? 1 : 0, sr = axis == 0 ? 0 : 1;
    for (int i = 1; i <= radius && !centreStops; ++i) {  // right, then down
      const int c = col + sc * i, r = row + sr * i;
      if (!IsOnMap(c, r)) break;
      add(c, r);
      if (StopsBlast(GridAt(c, r))) break;
    }
    for (int i = 1; i <= radius; ++i) {  // left, then up
      const int c = col - sc * i, r = row - sr * i;
      if (!IsOnMap(c, r)) break;
      add(c, r);
      if (StopsBlast(GridAt(c, r))) break;
    }
  }
}

void BattleField::DamageTank(Robot* tank, int amount) {
  if (tank->hitPoints <= 0) return;  // already dead in this step: no second score, drop or life
  const bool isPlayer = IsPlayer(tank);
  if (!isPlayer) {
    tank->hitPoints -= amount;
  } else if (tank->state != objstate::Shielded) {
    tank->hitPoints -= amount / 4;
    ShowArmour();
  }
  const int chassis = tank->chassis ? tank->chassis->code : 0;
  if (OClip* look = tank->damageLook ? tank->damageLook->sprite : nullptr; look && look->stateCount > 0)
    look->SetFrame(0, DamageState(ChassisHitPoints(chassis), tank->hitPoints, look->stateCount));
  if (tank->hitPoints > 0) {
    if (isPlayer) ShowArmour();
    return;
  }

  if (isPlayer) {
    Sound(SoundPlayerDestroyed, true);
    const bool outOfLives = --lives < 0;
    lives = std::max(lives, 0);  // what a level won after all carries on
    ShowLives();
    for (OMapObject* o : {tank->damageLook, tank->chassis, tank->gun, tank->machineGun, static_cast<OMapObject*>(tank)})
      if (o) pendingRemovals.push_back(o);
    if (outOfLives || !BaseStands()) {
      endState = Lost;
      endDelay = kEndDelay;
    }
    SpawnPlayer();
    return;
  }

  demo_.Drop([&] { return DropPart(tank); });  // a demo brings its drops back with the bonuses
  RemoveRobot(tank);
  score += kRobotScore;
  ShowScore(true);
  ++robotsDestroyed;
}

std::optional<Goodie> BattleField::DropPart(const Robot* tank) {
  const int r = generator.Next() % 100;
  const OMapObject* part = r < 20 ? tank->chassis : r < 40 ? tank->gun : r < 60 ? tank->machineGun : nullptr;
  if (!part || !IsFreeForAddition(tank->col, tank->row)) return std::nullopt;
  OMapObject* drop = CreateObject(part->code);
  drop->col = tank->col;
  drop->row = tank->row;
  pendingAdditions.push_back(drop);
  return Goodie{drop->code, drop->col, drop->row};
}

void BattleField::DamageWall(BWall* wall, int amount) {
  wall->hitPoints -= amount;
  if (wall->hitPoints > 0) {
    if (wall->sprite)
      wall->sprite->SetFrame(0, DamageState(wall->maxHitPoints, wall->hitPoints, wall->sprite->stateCount));
    return;
  }
  wall->state = objstate::Dying;
  wall->timer = kDyingTime;
}

void BattleField::DamageGunMan(GunMan* turret, int amount) {
  turret->hitPoints -= amount;
  if (turret->hitPoints > 0) return;
  turret->state = objstate::Dying;
  turret->timer = kDyingTime;
  score += kTurretScore;
  ShowScore(true);
}

bool BattleField::DestroyTower(OMapObject* tower) {
  auto it = std::find(towers.begin(), towers.end(), tower);
  if (it == towers.end()) return false;
  towers.erase(it);
  pendingRemovals.push_back(tower);
  ++towersDestroyed;
  if (towers.empty()) endDelay = kEndDelay;
  return true;
}

void BattleField::Fade(OMapObject* dying, int dt) {
  dying->timer -= dt;
  if (dying->timer > 0) {
    if (dying->sprite) dying->sprite->SetTranslucency(255 - static_cast<int>(std::trunc(dying->timer * 255 * 0.002)));
    return;
  }
  if (dying->sprite) dying->sprite->SetTranslucency(255);
  pendingRemovals.push_back(dying);
}

void BattleField::TickObject(OMapObject* o, int dt) {
  switch (o->code) {
    case Blast:
    case Spark:
      if (!NextState(o)) pendingRemovals.push_back(o);  // one state a step, gone after the last
      break;
    case BWall1:
    case BWall2:
    case BWall3:
      if (o->state == objstate::Dying) Fade(o, dt);
      break;
    case Trap:
      if (o->state != objstate::TrapActive && o->state != objstate::TrapIdle) break;
      o->timer -= dt;
      if (o->timer >= 0) break;
      if (o->state == objstate::TrapActive) {
        o->state = objstate::TrapIdle;
        o->timer = kTrapIdleTime;
        if (o->sprite) o->sprite->SetFrame(0, 0);
      } else {
        o->state = objstate::TrapActive;
        o->timer = kTrapActiveTime;
        if (o->sprite) o->sprite->SetFrame(0, 1);
      }
      break;
    case Tower: TickTower(o, dt); break;
    case PlayerTank:
      if (o->state != objstate::Shielded) break;
      o->timer -= dt;
      if (o->timer < 0) {
        o->timer = 0;
        o->state = 0;
      }
      break;
    case GunManCell:
      if (auto* turret = MadeAs<GunMan>(o)) {
        if (turret->state == objstate::Dying)
          Fade(turret, dt);
        else
          TickTurret(turret, dt);
      }
      break;
    default: break;
  }
}

void BattleField::UpdateBonuses(int dt) {
  // In a demo the recorded drops and bonuses come back at their tick, on
  // free cells only.
  demo_.Bonuses([this, dt] { return SpawnBonus(dt); },
                [this](const Goodie& g) {
                  if ((IsTankPart(g.code) || IsBonus(g.code)) && IsFreeForAddition(g.col, g.row)) PlaceGoodie(g);
                });

  size_t kept = 0;
  for (OMapObject* bonus : bonuses) {
    bonus->timer -= dt;
    if (bonus->timer < 1 || bonus->state == objstate::Taken) {
      pendingRemovals.push_back(bonus);
      continue;
    }
    if (bonus->timer <= kBlinkTime && bonus->sprite) bonus->sprite->visible = (bonus->timer / kBlinkStep) % 2 == 0;
    bonuses[kept++] = bonus;
  }
  bonuses.resize(kept);
}

std::optional<Goodie> BattleField::SpawnBonus(int dt) {
  if (bonusTimer > 0) bonusTimer -= dt;
  if (bonusTimer > 0) return std::nullopt;
  bonusTimer = kBonusPeriod;
  for (int i = 0; i < kBonusTries; ++i) {
    const int col = generator.Next() % width;
    const int row = generator.Next() % height;
    if (!IsFreeForAddition(col, row)) continue;
    const Goodie bonus{kBonusCodes[static_cast<size_t>(generator.Next()) % std::size(kBonusCodes)], col, row};
    PlaceGoodie(bonus);
    return bonus;
  }
  return std::nullopt;
}

OMapObject* BattleField::PlaceGoodie(const Goodie& goodie) {
  OMapObject* o = CreateObject(goodie.code);
  o->col = goodie.col;
  o->row = goodie.row;
  o->timer = kBonusPeriod;
  pendingAdditions.push_back(o);
  if (IsBonus(goodie.code)) bonuses.push_back(o);
  return o;
}
