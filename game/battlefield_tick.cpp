// One step of the battle and the player's tank: keys, main gun, machine
// gun, respawn, and the movement hooks that turn sprites and stop tanks.
#include <algorithm>
#include <cmath>

#include "engine/oclip.h"
#include "engine/oengine.h"
#include "game/battlefield.h"
#include "game/clipids.h"
#include "game/mapsprite.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

using Dir = OMapObject::direction;

// The distance grids are rebuilt on these periods: Tick counts each timer down and, once it
// reaches zero or below, rebuilds and resets it to the full period, dropping any overshoot. With
// dt = 30 ms, a 5000 ms period rebuilds every 5010 ms.
constexpr int kBaseGridPeriod = 5000;    // ms between rebuilds of the distance grids
constexpr int kPlayerGridPeriod = 500;
constexpr double kEffectDepth = -45;
constexpr int kEffectLifetime = 1000;    // ms; the sprite's own frames end it long before
constexpr int kTracerStep = 30;          // pixels between tracer dots
constexpr int kTracerTranslucency = 150;

// The sprite state that faces a direction; -1 for none.
int FacingState(Dir d) {
  // OnDirectionChanged shows no state for -1, so a mover with no direction keeps the facing it
  // last showed.
  switch (d) {
    case OMapObject::Left: return 0;
    case OMapObject::Right: return 1;
    case OMapObject::Up: return 2;
    case OMapObject::Down: return 3;
    default: return -1;
  }
}

void ShowState(OMapObject* o, int state) {
  // The state's first frame is shown. A missing object or sprite is passed over, since a tank may
  // lack a part.
  if (o && o->sprite) o->sprite->SetFrame(0, state);
}

// The tank's current cell, direction, speed and offset go into both the part's current and pending
// fields. The part's pending move therefore repeats the tank's present one, not one of its own.
void TakeMove(OMapObject* part, const OMapObject* from) {
  part->col = from->col;
  part->row = from->row;
  part->dir = part->nextDir = from->dir;
  part->speed = part->nextSpeed = from->speed;
  part->offset = part->nextOffset = from->offset;
}

}  // namespace

// Nothing advances, not even elapsed time, until a level is loaded and a player exists.
void BattleField::Tick(int dt) {
  if (!Loaded() || !player) return;
  elapsed += dt;
  if (demo_.CountTick()) endState = Lost;  // a demo ends at its last tick
  baseGridTimer -= dt;
  // Starting at 5000 ms with dt = 30 ms, the timer reaches -10 on the 167th tick and rebuilds.
  if (baseGridTimer <= 0) {
    baseGridTimer = kBaseGridPeriod;
    BuildDistanceToBase();
  }
  playerGridTimer -= dt;
  if (playerGridTimer <= 0) {
    playerGridTimer = kPlayerGridPeriod;
    BuildDistanceToPlayer();
  }
  // Reload timers count down only while positive, so they end at most one dt below zero. The fire
  // checks only ask for greater than zero.
  if (player->machineGunReload > 0) player->machineGunReload -= dt;
  if (player->gunReload > 0) player->gunReload -= dt;
  if (freezeTimer > 0) freezeTimer -= dt;

  // The view is hidden before it moves to the page the player has driven onto.
  if (PageOf(player) != page) {
    HideView();
    GoToPageOf(player);
  }
  // The player's parts are aligned before input sets a pending move. The robots' parts are aligned
  // only after the map's own step, below.
  SyncTankParts(player);
  ReadKeyboard();
  UpdateBonuses(dt);
  // While frozen or during the end delay, robots are neither steered nor aim. UpdateRobots also
  // runs their reload and steering timers, so those stand still too.
  if (freezeTimer > 0 || endDelay > 0)
    AddSparkle(icon::FreezeSparkle);
  else
    UpdateRobots(dt);
  if (player && player->state == objstate::Shielded) AddSparkle(icon::ShieldSparkle);

  OMap::Tick(dt);

  for (size_t i = 0; i < robots.size(); ++i) SyncTankParts(robots[i]);
  if (endDelay > 0) endDelay -= dt;
  // This is checked last: in a tick where the demo's last tick set Lost and no Tower remains, the
  // state ends as Won.
  if (towers.empty() && endDelay <= 0) endState = Won;
}

// Without a key source every key reads as up.
bool BattleField::KeyDown(int vk) { return keys_ && keys_->PollKey(vk); }

void BattleField::ReadKeyboard() {
  if (!player) return;
  // PollKeys is passed as a callable, so the keyboard is read only if demo_.Keys calls it.
  const PlayerKeys keys = demo_.Keys([this] { return PollKeys(); });
  if (keys.machineGun) FirePlayerMachineGun();
  if (keys.gun) FirePlayerGun();
  // With no arrow held, Ctrl alone stops the tank where it is, facing as before.
  if (keys.move != OMapObject::None)
    SetPlayerMove(keys.move, keys.stop ? 0 : ChassisSpeed(player->chassis->code));  // Ctrl: turn on the spot
  else if (keys.stop)
    SetPlayerMove(player->dir, 0);
}

PlayerKeys BattleField::PollKeys() {
  // Each key once per step, so none loses a press it had since the last.
  const bool alt = KeyDown(key::Alt), space = KeyDown(key::Space);
  const bool left = KeyDown(key::Left), right = KeyDown(key::Right);
  const bool up = KeyDown(key::Up), down = KeyDown(key::Down);
  const bool ctrl = KeyDown(key::Ctrl);
  PlayerKeys keys;
  keys.machineGun = alt;
  keys.gun = space;
  // When several arrows are held, Left wins over Right, Right over Up and Up over Down.
  keys.move = left ? OMapObject::Left
              : right ? OMapObject::Right
              : up ? OMapObject::Up
              : down ? OMapObject::Down
                     : OMapObject::None;
  keys.stop = ctrl;
  return keys;
}

// The new pending move always starts from offset 0.
void BattleField::SetPlayerMove(int dir, double speed) {
  player->nextDir = static_cast<Dir>(dir);
  player->nextSpeed = speed;
  player->nextOffset = 0;
}

void BattleField::FirePlayerGun() {
  if (!player || player->gunReload > 0 || player->dir == OMapObject::None) return;
  if (!LaunchMissile(player, player->gun->code, 0, kTankMissileSide)) return;
  Sound(SoundGunShot, true);
  // The player reloads in two thirds of the gun's table value, while robots wait twice that value.
  // A table reload of 900 ms gives the player 600 ms and a robot 1800 ms.
  player->gunReload = GunReload(player->gun->code) * 2 / 3;
}

// The result is null when the gun fires no missile (code 0) or the shooter faces nowhere.
// Otherwise the missile starts on the shooter's cell, direction and offset. It joins
// pendingAdditions rather than the movers, and OnDirectionChanged sets its sprite state and side
// displacement.
Missile* BattleField::LaunchMissile(const OMapObject* shooter, int gun, int owner, int sideOffset) {
  const int code = GunMissile(gun);
  if (!code || shooter->dir == OMapObject::None) return nullptr;
  Missile* m = BareMissile(code, owner, sideOffset);
  m->col = shooter->col;
  m->row = shooter->row;
  m->dir = m->nextDir = shooter->dir;
  m->speed = m->nextSpeed = MissileSpeed(code);
  m->offset = m->nextOffset = shooter->offset;
  pendingAdditions.push_back(m);
  OnDirectionChanged(m);
  return m;
}

// The walk counts cells from the shooter along its facing and stops at the map edge or at a grid
// object a Spark cannot enter. That cell is counted, and col and row are left on it. A shooter
// with no direction gives 0 on its own cell.
int BattleField::ScanLine(const OMapObject* shooter, int& col, int& row) const {
  const int sc = StepCol(shooter->dir), sr = StepRow(shooter->dir);
  col = shooter->col;
  row = shooter->row;
  if (!sc && !sr) return 0;
  int n = 0;
  while (IsOnMap(col + sc, row + sr)) {
    col += sc;
    row += sr;
    ++n;
    const OMapObject* o = GridAt(col, row);
    if (o && !CanEnterCode(Spark, o)) break;
  }
  return n;
}

// The result is positive only for a target on the shooter's row or column, ahead of it. A target
// behind, on the same cell, off the line, or a shooter with no direction gives 0.
int BattleField::CellsAhead(const OMapObject* shooter, int col, int row) {
  const Dir dir = shooter->dir;
  if (IsHorizontal(dir)) return row == shooter->row ? std::max(0, (col - shooter->col) * StepCol(dir)) : 0;
  if (IsVertical(dir)) return col == shooter->col ? std::max(0, (row - shooter->row) * StepRow(dir)) : 0;
  return 0;
}

// The sound plays and the reload (half the table value) starts before the direction check, so a
// tank facing nowhere spends a shot without a spark.
void BattleField::FirePlayerMachineGun() {
  if (!player || player->machineGunReload > 0) return;
  Sound(SoundMachineGun + generator.Next() % kMachineGunSounds, true);
  player->machineGunReload = MachineGunReload(player->machineGun->code) / 2;
  const Dir dir = player->dir;
  if (dir == OMapObject::None) return;

  OMapObject* spark = BareObject(Spark);
  int col = 0, row = 0;
  // A robot replaces the obstacle as the target only if strictly nearer. A robot on the obstacle's
  // cell or beyond it is not hit.
  int nearest = ScanLine(player, col, row);
  const Robot* hit = nullptr;
  const bool horizontal = IsHorizontal(dir);
  for (const Robot* r : robots) {
    const int d = CellsAhead(player, r->col, r->row);
    if (d <= 0 || d >= nearest) continue;
    nearest = d;
    col = r->col;
    row = r->row;
    hit = r;
  }
  // The spark takes a hit robot's offset only when that robot moves along the firing axis.
  // Otherwise it sits at the cell's centre. Right or Up here names only the axis the offset lies
  // on.
  const bool alongAxis = hit && (horizontal ? IsHorizontal(hit->dir) : IsVertical(hit->dir));
  spark->col = col;
  spark->row = row;
  spark->dir = spark->nextDir = horizontal ? OMapObject::Right : OMapObject::Up;
  spark->speed = spark->nextSpeed = 0;
  spark->offset = spark->nextOffset = alongAxis ? hit->offset : 0;
  DisplaceSpark(spark, dir);
  pendingAdditions.push_back(spark);
  DrawTracer(player, spark);
}

// The spark is pulled 10 pixels back toward the shooter along the firing axis and scattered
// sideways by Next() % 20 - 10. Firing Left, for example, gives dx = +10.
void BattleField::DisplaceSpark(OMapObject* spark, int firing) {
  const int back = 10, across = generator.Next() % 20 - 10;
  if (IsHorizontal(static_cast<Dir>(firing))) {
    spark->dx = firing == OMapObject::Left ? back : -back;
    spark->dy = across;
  } else {
    spark->dy = firing == OMapObject::Up ? back : -back;
    spark->dx = across;
  }
}

// Dots are spaced about 30 pixels apart from the muzzle point toward the spark, none at the spark
// itself. At 95 pixels, n = 3 dots sit at 0, 31.7 and 63.3. Under 30 pixels n is 0, and the loop
// never divides by it.
void BattleField::DrawTracer(OMapObject* shooter, OMapObject* spark) {
  auto centreX = [this](int c) { return (c - viewCol) * cellWidth + cellWidth / 2 + viewX; };
  auto centreY = [this](int r) { return (r - viewRow) * cellHeight + cellHeight / 2 + viewY; };
  const int o = static_cast<int>(shooter->offset);
  int mx = 0, my = 0;  // 20 pixels ahead and 20 to the shooter's left
  switch (shooter->dir) {
    case OMapObject::Up: mx = -20; my = o - 20; break;
    case OMapObject::Down: mx = 20; my = o + 20; break;
    case OMapObject::Right: mx = o + 20; my = -20; break;
    case OMapObject::Left: mx = o - 20; my = 20; break;
    default: break;
  }
  const double x0 = centreX(shooter->col) + mx, y0 = centreY(shooter->row) + my;
  const double x1 = centreX(spark->col) + spark->dx, y1 = centreY(spark->row) + spark->dy;
  const int n = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) / kTracerStep;
  for (int i = 0; i < n; ++i) {
    OClip* dot = CopyIcon(icon::Tracer);
    dot->x = x0 + i * (x1 - x0) / n;
    dot->y = y0 + i * (y1 - y0) / n;
    dot->depth = kEffectDepth;
    dot->SetFrameDelay(1, -1);
    dot->SetTranslucency(kTracerTranslucency);
    AddEffect(dot);
  }
}

// The sparkle lands somewhere in a 48 by 48 pixel square from the player's sprite position,
// showing one of its first three states.
void BattleField::AddSparkle(int icon) {
  const int dy = generator.Next() % 48;
  const int dx = generator.Next() % 48;
  OClip* sparkle = CopyIcon(icon);
  sparkle->x = player->sprite->x + dx;
  sparkle->y = player->sprite->y + dy;
  sparkle->depth = kEffectDepth;
  sparkle->SetFrameDelay(1, -1);
  sparkle->SetFrame(0, generator.Next() % 3);
  AddEffect(sparkle);
}

// The clip is owned from here on: it is either handed to the screen or deleted.
void BattleField::AddEffect(OClip* clip) {
  if (!screen || (clip->frameCount == 0 && clip->stateCount == 0)) {
    delete clip;  // the screen would refuse it: nothing to show
    return;
  }
  screen->AddClip(clip);
  clip->lifetime = kEffectLifetime;
}

// Without a sound callback this does nothing.
void BattleField::Sound(int id, bool interrupt) {
  if (playSound_) playSound_(id, interrupt);
}

// The new tank stands on the Base's cell, or on cell 1,1 when there is no Base. It gets full
// chassis armour and a shield for kShieldTime.
void BattleField::SpawnPlayer() {
  player = CreateRobot(PlayerTank, Chassis1, Gun1, MachineGun1);
  const int col = base ? base->col : 1, row = base ? base->row : 1;
  for (OMapObject* o : {static_cast<OMapObject*>(player), player->chassis, player->gun, player->machineGun,
                        player->damageLook}) {
    o->col = col;
    o->row = row;
    AddMover(o);
  }
  player->hitPoints = ChassisHitPoints(Chassis1);
  // The machine gun starts a full reload, so the fresh tank cannot fire it at once.
  player->machineGunReload = MachineGunReload(MachineGun1);
  player->state = objstate::Shielded;
  player->timer = kShieldTime;
  player->chassis->sprite->SetFrameDelay(1, -1);
  ShowArmour();
}

void BattleField::SyncTankParts(Robot* tank) {
  if (!tank) return;
  for (OMapObject* part : {tank->chassis, tank->gun, tank->machineGun, tank->damageLook})
    if (part) TakeMove(part, tank);
  // A part that lay on the map as a pickup loses its pickup displacement.
  for (OMapObject* part : {tank->gun, tank->machineGun})
    if (part) part->dx = part->dy = 0;
}

// A tank's hull and three parts all show the facing. The tracks animate only while the tank's
// speed is non-zero.
void BattleField::OnDirectionChanged(OMapObject* mover) {
  const int state = FacingState(mover->dir);
  if (IsTank(mover->code)) {
    auto* tank = MadeAs<Robot>(mover);
    if (!tank) return;
    if (state >= 0)
      for (OMapObject* o : {mover, tank->chassis, tank->gun, tank->machineGun}) ShowState(o, state);
    if (tank->chassis && tank->chassis->sprite) {
      tank->chassis->sprite->stopped = tank->speed == 0;  // the tracks run while it moves
      tank->chassis->sprite->SetFrameDelay(0, -1);
    }
  } else if (IsMissile(mover->code)) {
    auto* m = MadeAs<Missile>(mover);
    if (!m || state < 0) return;
    ShowState(m, state);
    const int side = m->sideOffset;  // to the right of the line of flight
    // With kTankMissileSide 15, a missile flying Up gets dx = 15 and one flying Down gets dx =
    // -15. Turret missiles pass 0 and stay on the line.
    switch (m->dir) {
      case OMapObject::Right: m->dx = 0; m->dy = side; break;
      case OMapObject::Left: m->dx = 0; m->dy = -side; break;
      case OMapObject::Up: m->dx = side; m->dy = 0; break;
      case OMapObject::Down: m->dx = -side; m->dy = 0; break;
      default: break;
    }
  } else if (mover->code == GunManCell && state >= 0) {
    ShowState(mover, state);
  }
}

// Only tanks react. On a no-turn floor the tank and its parts halt, keeping direction and offset.
// Elsewhere only the track animation stops, and the speed is kept.
void BattleField::OnBlocked(OMapObject* mover) {
  auto* tank = IsTank(mover->code) ? MadeAs<Robot>(mover) : nullptr;
  if (!tank) return;
  if (IsOnNoTurnFloor(tank)) {
    for (OMapObject* o : {static_cast<OMapObject*>(tank), tank->chassis, tank->gun, tank->machineGun}) {
      if (!o) continue;
      o->speed = o->nextSpeed = 0;
      o->nextDir = o->dir;
      o->nextOffset = o->offset;
    }
  } else if (tank->chassis && tank->chassis->sprite) {
    tank->chassis->sprite->stopped = true;  // the tracks stop; the tank keeps pushing
  }
}
