// The battle's fixed rules: what each missile, gun, machine gun and chassis
// is worth, which element codes are tanks, parts, missiles and bonuses, the
// robot parameters of a Tower or turret cell, and the damage look of a
// sprite. A code a table lacks is worth 0.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "game/elementcode.h"

inline int MissileDamage(int missile) {
  switch (missile) {
    case Missile1: return 500;
    case Missile2: return 750;
    case Missile3: return 1000;
    case Missile4: return 1000;
    case Missile5: return 1600;
    default: return 0;
  }
}

inline double MissileSpeed(int missile) {  // pixels per tick
  switch (missile) {
    case Missile1: return 7.0;
    case Missile2: return 8.0;
    case Missile3: return 10.0;
    case Missile4: return 12.0;
    case Missile5: return 13.0;
    default: return 0;
  }
}

inline int GunReload(int gun) {  // ms
  switch (gun) {
    case Gun1: return 1250;
    case Gun2: return 1000;
    case Gun3: return 750;
    case Gun4: return 500;
    case Gun5: return 200;
    default: return 0;
  }
}

inline int MachineGunReload(int machineGun) {  // ms
  switch (machineGun) {
    case MachineGun1: return 125;
    case MachineGun2: return 100;
    case MachineGun3: return 75;
    case MachineGun4: return 50;
    case MachineGun5: return 50;
    default: return 0;
  }
}

inline double ChassisSpeed(int chassis) {  // pixels per tick
  return KindOf(chassis) == ElementKind::Chassis ? 4.0 : 0;
}

inline int ChassisHitPoints(int chassis) {
  switch (chassis) {
    case Chassis1: return 250;
    case Chassis2: return 500;
    case Chassis3: return 750;
    case Chassis4: return 1000;
    case Chassis5: return 1000;
    default: return 0;
  }
}

// The missile a gun fires (the codes are not consecutive); 0 for no gun.
inline int GunMissile(int gun) {
  switch (gun) {
    case Gun1: return Missile1;
    case Gun2: return Missile2;
    case Gun3: return Missile3;
    case Gun4: return Missile4;
    case Gun5: return Missile5;
    default: return 0;
  }
}

inline constexpr int kShieldTime = 10000;      // ms: a new tank's shield, and a ShieldBonus's
inline constexpr int kTankMissileSide = 15;   // pixels a tank's missile flies right of its line

inline bool IsTank(int code) { return KindOf(code) == ElementKind::Tank; }
inline bool IsTankPart(int code) {
  const ElementKind k = KindOf(code);
  return k == ElementKind::Chassis || k == ElementKind::Gun || k == ElementKind::MachineGun;
}
inline bool IsMissile(int code) { return KindOf(code) == ElementKind::Missile; }
inline bool IsBonus(int code) { return KindOf(code) == ElementKind::Bonus; }
inline bool IsBreakableWall(int code) { return KindOf(code) == ElementKind::BreakableWall; }

// What OMapObject::state means in the battle, by object.
namespace objstate {
inline constexpr int Dying = 1;       // a breakable wall or turret fading out
inline constexpr int Taken = 1;       // a bonus the player has picked up
inline constexpr int TrapActive = 2;  // a Trap that hurts
inline constexpr int TrapIdle = 3;
inline constexpr int Shielded = 4;    // the player takes no damage
}  // namespace objstate

// The start timers the battle draws, in ms from 0 up to (not including):
// a Tower's time to its first robot, a turret's timer, an active and an
// idle Trap's timer. A demo's recorded values count only inside them.
inline constexpr int kTowerStartSpread = 13333;
inline constexpr int kTurretStartSpread = 1000;
inline constexpr int kTrapActiveSpread = 500, kTrapIdleSpread = 1000;

// The parts of the robots a Tower spawns, or of a turret.
struct RobotParams {
  int chassis = Chassis1;
  int gun = Gun1;
  int machineGun = MachineGun1;
  bool operator==(const RobotParams&) const = default;
};

// "CC-GG-MM" with a chassis 09-13, a gun 14-18 and a machine gun 19-23;
// nothing for anything else (missing, malformed, out of range).
inline std::optional<RobotParams> ReadRobotParams(std::string_view text) {
  auto two = [&](size_t i, ElementKind kind, int& out) {
    if (text[i] < '0' || text[i] > '9' || text[i + 1] < '0' || text[i + 1] > '9') return false;
    out = (text[i] - '0') * 10 + (text[i + 1] - '0');
    return KindOf(out) == kind;
  };
  RobotParams p;
  if (text.size() == 8 && text[2] == '-' && text[5] == '-' && two(0, ElementKind::Chassis, p.chassis) &&
      two(3, ElementKind::Gun, p.gun) && two(6, ElementKind::MachineGun, p.machineGun))
    return p;
  return std::nullopt;
}

// The same, with "09-14-19" for anything else.
inline RobotParams ParseRobotParams(std::string_view text) { return ReadRobotParams(text).value_or(RobotParams{}); }

// The key of a cell's robot parameters under "rparams.": "%04dx%04d".
inline std::string CellKey(int col, int row) {
  char key[32];
  std::snprintf(key, sizeof key, "%04dx%04d", col, row);
  return key;
}

// The cell of a key CellKey made; false for any other text.
inline bool ReadCellKey(const std::string& key, int& col, int& row) {
  char tail = 0;
  return std::sscanf(key.c_str(), "%4dx%4d%c", &col, &row, &tail) == 2 && CellKey(col, row) == key;
}

// The sprite state that shows how much of `full` is gone: (full - left) /
// (full / states), kept to the states there are (0 without states or
// without a full value).
inline int DamageState(int full, int left, int states) {
  if (states <= 0 || full <= 0) return 0;
  const int step = full / states;
  if (step <= 0) return left >= full ? 0 : states - 1;
  const long long lost = static_cast<long long>(full) - left;
  const long long s = lost / step;
  return s < 0 ? 0 : s >= states ? states - 1 : static_cast<int>(s);
}
