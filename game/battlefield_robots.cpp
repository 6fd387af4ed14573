// Robots: the two distance grids, steering, aiming and firing, the Tower
// spawner, the gun turrets, the freeze and the removal of a robot.
#include <algorithm>
#include <cassert>

#include "engine/oclip.h"
#include "game/battlefield.h"
#include "game/elementcode.h"

namespace {

using Dir = OMapObject::direction;

constexpr int kObstacle = -2;       // a cell no path crosses
constexpr int kMaxRobots = 7;       // Towers wait while this many are alive
constexpr int kSpawnPeriod = 40000;  // ms between a Tower's robots
constexpr int kBaseChance = 40;     // % of steering choices that go anywhere
constexpr int kPlayerChance = 20;
constexpr int kRandomTurnCooldown = 800;  // ms without steering after going anywhere
constexpr int kGunRange = 4;              // cells: the main gun within, the machine gun beyond
constexpr int kMachineGunRange = 7;
constexpr int kTurretPeriod = 1000;  // ms between a turret's quarter turns

// Only a cell of the grid is a path obstacle, never a tank part, a shot or
// an effect: BuildDistance reads no mover.
consteval bool OnlyCellsObstruct() {
  for (const ElementInfo& e : element_rows::kRows)
    if (e.pathObstacle && !(e.grid && e.kind == ElementKind::Cell)) return false;
  return true;
}
static_assert(OnlyCellsObstruct());

Dir Clockwise(Dir d) {
  switch (d) {
    case OMapObject::Up: return OMapObject::Right;
    case OMapObject::Right: return OMapObject::Down;
    case OMapObject::Down: return OMapObject::Left;
    default: return OMapObject::Up;  // none or left
  }
}

void SetPendingMove(Robot* robot, Dir dir) {
  const double speed = ChassisSpeed(robot->chassis->code);
  for (OMapObject* o : {static_cast<OMapObject*>(robot), robot->chassis, robot->gun, robot->machineGun}) {
    o->nextDir = dir;
    o->nextSpeed = speed;
    o->nextOffset = 0;
  }
}

}  // namespace

void BattleField::BuildDistanceToBase() { BuildDistance(baseDistance, base); }

void BattleField::BuildDistanceToPlayer() { BuildDistance(playerDistance, player); }

// Breadth first from the target over every cell that is no path obstacle;
// each cell joins the queue once, so it never holds more than the map.
void BattleField::BuildDistance(std::vector<int>& distance, const OMapObject* target) {
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (distance.size() != cells || distanceQueue_.size() != cells) return;
  int* dist = distance.data();
  for (size_t i = 0; i < cells; ++i) dist[i] = grid[i] && ElementOf(grid[i]->code).pathObstacle ? kObstacle : 0;
  // Only cells are path obstacles: no mover (a tank, a part, a shot or an
  // effect) is one, so the thousands of them are not read.
  assert(std::none_of(movers.begin(), movers.end(), [](const OMapObject* m) { return IsPathObstacle(m->code); }));
  if (!target || !IsOnMap(target->col, target->row)) return;

  // The queue holds each cell as its column and row, so no step divides.
  const int w = width, h = height;
  int* queue = distanceQueue_.data();
  size_t head = 0, tail = 0;
  auto reach = [&](int c, int r, size_t at, int d) {
    if (dist[at] != 0) return;
    dist[at] = d;
    queue[tail++] = r << 16 | c;
  };
  dist[static_cast<size_t>(target->row) * static_cast<size_t>(w) + static_cast<size_t>(target->col)] = 1;  // an obstacle too
  queue[tail++] = target->row << 16 | target->col;
  while (head < tail) {
    const int c = queue[head] & 0xffff, r = queue[head] >> 16;
    ++head;
    const size_t at = static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c);
    const int next = dist[at] + 1;
    if (c > 0) reach(c - 1, r, at - 1, next);  // left, right, up, down
    if (c + 1 < w) reach(c + 1, r, at + 1, next);
    if (r > 0) reach(c, r - 1, at - static_cast<size_t>(w), next);
    if (r + 1 < h) reach(c, r + 1, at + static_cast<size_t>(w), next);
  }
}

bool BattleField::BaseStands() const { return base && base->sprite && base->sprite->visible; }

void BattleField::UpdateRobots(int dt) {
  for (size_t k = 0; k < robots.size(); ++k) {
    Robot* robot = robots[k];
    for (int* t : {&robot->gunReload, &robot->machineGunReload, &robot->steerCooldown})
      if (*t > 0) *t -= dt;
    // Every second robot goes for the Base while it stands; all hunt the player once it has fallen.
    if (k % 2 == 0 && BaseStands())
      SteerRobotToBase(static_cast<int>(k));
    else
      SteerRobotToPlayer(static_cast<int>(k));
    RobotAim(static_cast<int>(k));
  }
}

void BattleField::SteerRobotToBase(int k) { SteerRobot(k, baseDistance, kBaseChance, false); }

void BattleField::SteerRobotToPlayer(int k) { SteerRobot(k, playerDistance, kPlayerChance, true); }

void BattleField::SteerRobot(int k, const std::vector<int>& distance, int chance, bool hunting) {
  if (k < 0 || static_cast<size_t>(k) >= robots.size()) return;
  Robot* robot = robots[static_cast<size_t>(k)];
  // In playback only the recorded turn, when its tick and robot come up.
  const std::optional<Dir> chosen = demo_.Turn(k, static_cast<int>(robots.size()),
                                               [&] { return LiveTurn(robot, distance, chance); });
  if (!chosen) return;  // keeps its pending move
  SetPendingMove(robot, *chosen);
  // Going on the way it faces, a hunter fires its main gun straight ahead.
  if (hunting) RobotFireAt(robot, robot->col + StepCol(*chosen), robot->row + StepRow(*chosen));
}

std::optional<Dir> BattleField::LiveTurn(Robot* robot, const std::vector<int>& distance, int chance) {
  if (robot->steerCooldown > 0) return std::nullopt;
  // Only where it reaches or crosses its cell's centre in this step.
  const double o = robot->offset;
  const double o2 = robot->dir == OMapObject::Down || robot->dir == OMapObject::Right ? o + robot->speed
                    : robot->dir == OMapObject::Up || robot->dir == OMapObject::Left ? o - robot->speed
                                                                                     : o;
  if ((o > 0 && o2 > 0) || (o < 0 && o2 < 0)) return std::nullopt;

  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto value = [&](int c, int r) {
    const size_t i = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c);
    return IsOnMap(c, r) && distance.size() == cells ? distance[i] : kObstacle;
  };
  const int here = value(robot->col, robot->row);
  Dir candidates[4];
  int n = 0;
  for (Dir d : {OMapObject::Right, OMapObject::Left, OMapObject::Down, OMapObject::Up})
    if (here == value(robot->col + StepCol(d), robot->row + StepRow(d)) + 1) candidates[n++] = d;
  if (generator.Next() % 100 < chance) {
    n = 0;
    for (Dir d : {OMapObject::Up, OMapObject::Down, OMapObject::Right, OMapObject::Left}) candidates[n++] = d;
    robot->steerCooldown = kRandomTurnCooldown;
  }
  if (n == 0) return std::nullopt;
  return candidates[generator.Next() % n];
}

void BattleField::RobotAim(int k) {
  Robot* robot = robots[static_cast<size_t>(k)];
  if (base) RobotFireAt(robot, base->col, base->row);  // fallen or not
  if (player) RobotFireAt(robot, player->col, player->row);
}

void BattleField::RobotFireAt(Robot* robot, int col, int row) {
  const int d = CellsAhead(robot, col, row);
  if (d <= 0) return;
  if (d <= kGunRange) {
    if (robot->gunReload <= 0 && LaunchMissile(robot, robot->gun->code, 1, kTankMissileSide))
      robot->gunReload = GunReload(robot->gun->code) * 2;
  } else if (d <= kMachineGunRange) {
    FireRobotMachineGun(robot);
  }
}

void BattleField::FireRobotMachineGun(Robot* robot) {
  if (robot->dir == OMapObject::None || robot->machineGunReload > 0) return;
  int col = 0, row = 0;
  int nearest = ScanLine(robot, col, row);
  if (player) {
    const int d = CellsAhead(robot, player->col, player->row);
    if (d > 0 && d < nearest) {
      nearest = d;
      col = player->col;
      row = player->row;
    }
  }
  // It holds its fire rather than shoot another robot, and tries again next step.
  for (const Robot* other : robots) {
    const int d = CellsAhead(robot, other->col, other->row);
    if (d > 0 && d < nearest) return;
  }
  OMapObject* spark = BareObject(Spark);
  spark->col = col;
  spark->row = row;
  DisplaceSpark(spark, robot->dir);
  pendingAdditions.push_back(spark);
  DrawTracer(robot, spark);
  robot->machineGunReload = MachineGunReload(robot->machineGun->code);
}

void BattleField::FireEnemyGun(GunMan* turret) { LaunchMissile(turret, turret->gunCode, 1, 0); }

void BattleField::TickTurret(GunMan* turret, int dt) {
  turret->timer -= dt;
  if (turret->timer > 0) return;
  turret->dir = turret->nextDir = Clockwise(turret->dir);
  OnDirectionChanged(turret);
  FireEnemyGun(turret);
  turret->timer = kTurretPeriod;
}

// The Towers tick after the movers have stepped, so a new robot joins the
// movers once this step's pass is over: its first step comes in the next tick.
void BattleField::TickTower(OMapObject* tower, int dt) {
  if (robots.size() >= kMaxRobots) return;  // its timer stands still
  tower->timer -= dt;
  if (tower->timer >= 0) return;
  tower->timer = kSpawnPeriod;
  PutRobot(tower->col, tower->row, RobotParamsAt(tower->col, tower->row));
}

Robot* BattleField::PutRobot(int col, int row, const RobotParams& params) {
  Robot* robot = CreateRobot(RobotTank, params.chassis, params.gun, params.machineGun);
  for (OMapObject* o : {static_cast<OMapObject*>(robot), robot->chassis, robot->gun, robot->machineGun,
                        robot->damageLook}) {
    o->col = col;
    o->row = row;
    AddMover(o);
  }
  robots.push_back(robot);
  robot->hitPoints = ChassisHitPoints(params.chassis);
  return robot;
}

void BattleField::Freeze(int ms) {
  freezeTimer = ms;
  FreezeRobots();
}

void BattleField::FreezeRobots() {
  for (Robot* robot : robots)
    for (OMapObject* o : {static_cast<OMapObject*>(robot), robot->chassis, robot->gun, robot->machineGun}) {
      o->nextDir = o->dir;
      o->nextSpeed = 0;
      o->nextOffset = 0;
    }
}

void BattleField::RemoveRobot(Robot* robot) {
  auto it = std::find(robots.begin(), robots.end(), robot);
  if (it == robots.end()) return;
  SpawnBlast(robot->col, robot->row, 0, 0, RobotTank);  // harmless: it only shows
  for (OMapObject* o : {static_cast<OMapObject*>(robot), robot->damageLook, robot->chassis, robot->gun,
                        robot->machineGun})
    pendingRemovals.push_back(o);
  robots.erase(it);
}
