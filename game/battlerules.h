// The battle's fixed rules: what each missile, gun, machine gun and chassis
// is worth (read from its row of the element table), which element codes are
// tanks, parts, missiles and bonuses, the robot parameters of a Tower or
// turret cell, and the damage look of a sprite. A code of another kind is
// worth 0.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "game/elementcode.h"

// The values of a code's row when the code is of that kind, else none.
inline const PartValues& PartOf(int code, ElementKind kind) {
  static constexpr PartValues none{};
  return KindOf(code) == kind ? ElementOf(code).part : none;
}

inline int MissileDamage(int missile) { return PartOf(missile, ElementKind::Missile).damage; }
inline double MissileSpeed(int missile) { return PartOf(missile, ElementKind::Missile).speed; }  // pixels per tick
inline int GunReload(int gun) { return PartOf(gun, ElementKind::Gun).reload; }  // ms
inline int MachineGunReload(int machineGun) { return PartOf(machineGun, ElementKind::MachineGun).reload; }  // ms
inline double ChassisSpeed(int chassis) { return PartOf(chassis, ElementKind::Chassis).speed; }  // pixels per tick
inline int ChassisHitPoints(int chassis) { return PartOf(chassis, ElementKind::Chassis).hitPoints; }
// The missile a gun fires; 0 for no gun.
inline int GunMissile(int gun) { return PartOf(gun, ElementKind::Gun).missile; }
inline bool TurnsOnNoTurnFloor(int chassis) { return PartOf(chassis, ElementKind::Chassis).canTurn; }
inline bool CrossesHazard(int chassis) { return PartOf(chassis, ElementKind::Chassis).crossesHazard; }

// What a pickup does to the player's own part of its kind: a stronger part
// replaces it, the same chassis repairs it, anything else (a gun or machine
// gun the same as its own) leaves the pickup on the map.
enum class PickupEffect { None, Repair, Replace };
inline PickupEffect Pickup(const ElementInfo& pickup, const ElementInfo& own) {
  if (pickup.code == own.code) return pickup.kind == ElementKind::Chassis ? PickupEffect::Repair : PickupEffect::None;
  return pickup.part.strength > own.part.strength ? PickupEffect::Replace : PickupEffect::None;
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
inline bool IsChassis(int code) { return KindOf(code) == ElementKind::Chassis; }
inline bool IsGun(int code) { return KindOf(code) == ElementKind::Gun; }
inline bool IsMachineGun(int code) { return KindOf(code) == ElementKind::MachineGun; }

// The codes of a kind as messages name them: runs such as "9-13", or
// "09-13" with two digits, joined by ",".
inline std::string CodeRanges(bool (*holds)(int code), int digits = 1) {
  std::string out;
  char run[32];
  for (int code = 0; code < kElementCount; ++code) {
    if (!holds(code)) continue;
    int last = code;
    while (last + 1 < kElementCount && holds(last + 1)) ++last;
    if (last == code)
      std::snprintf(run, sizeof run, "%0*d", digits, code);
    else
      std::snprintf(run, sizeof run, "%0*d-%0*d", digits, code, digits, last);
    out += (out.empty() ? "" : ",") + std::string(run);
    code = last;
  }
  return out;
}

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

// "CC-GG-MM" with the codes of a chassis, a gun and a machine gun; nothing
// for anything else (missing, malformed, a code of another kind).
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
