// Element codes: what a map cell or map object is, and one row for each that
// says everything about it the rest of the game asks by code: the battle
// (grid or mover, kind, depth, box), the level rules, the editor's palette,
// the data tool's level notation and the test fixtures all read this table.
// The codes are stored in level files and must never change.
//
// A new element: a code before kElementCount, its row in kRows (the build
// refuses a code without its row), its battle and editor sprites, and its
// entry in "themes.main" (and "elements" if the editor paints it) of
// data/velmoquin.cfg.txt. A new tank part or missile is such an element: its
// values are the last column of its row, and no rule reads meaning into the
// order of the codes.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

enum ElementCode : int {
  Floor = 0,
  Wall = 1,
  Overlay = 2,
  NoTurnFloor = 3,
  BWall1 = 4,
  Explosive = 5,
  Trap = 6,
  Base = 7,
  Tower = 8,
  Chassis1 = 9,
  Chassis2 = 10,
  Chassis3 = 11,
  Chassis4 = 12,
  Chassis5 = 13,
  Gun1 = 14,
  Gun2 = 15,
  Gun3 = 16,
  Gun4 = 17,
  Gun5 = 18,
  MachineGun1 = 19,
  MachineGun2 = 20,
  MachineGun3 = 21,
  MachineGun4 = 22,
  MachineGun5 = 23,
  Missile1 = 24,
  Missile2 = 25,
  Blast = 26,
  Spark = 27,
  PlayerTank = 28,
  RobotTank = 29,
  Missile3 = 30,
  Missile4 = 31,
  Missile5 = 32,
  Hazard = 33,
  FreezeBonus = 34,
  ShieldBonus = 35,
  BombBonus = 36,
  BWall2 = 37,
  BWall3 = 38,
  GunManCell = 39,
  DamageLook = 40,
  kElementCount  // keep last: one more than the highest code
};

// Sprite depths: a larger depth is drawn first, so the most negative lies on
// top.
namespace depth {
inline constexpr double Floor = 0;      // battle floor and background tiles
inline constexpr double Grid = -5;      // every other grid object of the battle
inline constexpr double Editor = -10;   // every object of the editor
inline constexpr double Chassis = -10;  // a tank's chassis part
inline constexpr double TankBody = -15;
inline constexpr double TankGun = -20;  // gun and machine-gun parts
inline constexpr double Trap = -25;
inline constexpr double Shot = -30;  // missiles, Blast, Spark, a tank's DamageLook
inline constexpr double Overlay = -50;
}  // namespace depth

// What the battle's rules ask of a code beyond the code itself.
enum class ElementKind : unsigned char {
  None,           // no element: a code outside the table
  Cell,           // a fixed cell with rules of its own (Floor, Wall, Base, Tower ...)
  BreakableWall,  // shot away in one, two or three missiles
  Chassis,        // the tank parts: a tank's own, or a pickup lying in a cell
  Gun,
  MachineGun,
  Bonus,
  Missile,
  Tank,
  Effect,  // Blast, Spark, a tank's damage look, the overlay
};

// The editor's palette: 4 columns by 6 rows of 30-pixel cells, one page.
inline constexpr int kPaletteColumns = 4, kPaletteRows = 6;
inline constexpr int kPaletteSlots = kPaletteColumns * kPaletteRows;

// What the battle's rules read of a tank part, a missile or a breakable
// wall; 0 and false for every other element.
struct PartValues {
  int strength = 0;      // a part's rank in its kind (a pickup replaces only a weaker part); a wall's missiles
  double speed = 0;      // a chassis's or a missile's, pixels per tick
  int hitPoints = 0;     // a chassis's
  int reload = 0;        // a gun's or a machine gun's, ms
  int missile = 0;       // the missile a gun fires
  int damage = 0;        // a missile's
  bool canTurn = false;  // a chassis that turns on a NoTurnFloor while it moves
  bool crossesHazard = false;  // a chassis that a Hazard does not hurt
  bool operator==(const PartValues&) const = default;
};

struct ElementInfo {
  int code;
  const char* name;  // as messages name it
  ElementKind kind;
  bool grid;       // lives in the map's grid; otherwise a mover
  bool level;      // a level file may hold it
  bool paint;      // the editor may paint it ("elements" of the configuration)
  int palette;     // its place in the default palette, -1 for none
  char symbol;     // its character in the level notation of data/levels/, 0 for none
  bool stopsTank;  // a tank stops before the cell (a Base only while it stands)
  bool pathObstacle;  // the robots' distance grids never cross it
  bool stopsBlast;    // ends an arm of a Blast
  bool takesParams;  // carries robot parameters ("rparams.") of the editor's selectors
  bool needsParams;  // a standard level must give it robot parameters
  double depth;      // battle sprite depth, made from the code alone
  int box;           // width and height of the overlap tests, pixels
  PartValues part;
};

namespace element_rows {
using K = ElementKind;
constexpr bool Y = true, N = false;
constexpr double G = depth::Grid, S = depth::Shot;
// The last column by kind.
constexpr PartValues none{};
constexpr PartValues chassis(int strength, double speed, int hitPoints, bool canTurn, bool crossesHazard) {
  return {.strength = strength, .speed = speed, .hitPoints = hitPoints, .canTurn = canTurn, .crossesHazard = crossesHazard};
}
constexpr PartValues gun(int strength, int reload, int missile) {
  return {.strength = strength, .reload = reload, .missile = missile};
}
constexpr PartValues mgun(int strength, int reload) { return {.strength = strength, .reload = reload}; }
constexpr PartValues shot(int damage, double speed) { return {.speed = speed, .damage = damage}; }
constexpr PartValues wall(int missiles) { return {.strength = missiles}; }
// clang-format off
// code         name              kind              grid level paint place symbol stops path blast takes needs depth            box part
inline constexpr ElementInfo kRows[] = {
  {Floor,       "Floor",          K::Cell,          Y,   Y,    Y,    4,    '.',   N,    N,   N,    N,    N,    depth::Floor,    40, none},
  {Wall,        "Wall",           K::Cell,          Y,   Y,    Y,    0,    '#',   Y,    Y,   Y,    N,    N,    G,               40, none},
  {Overlay,     "overlay",        K::Effect,        N,   Y,    Y,    -1,   0,     N,    N,   N,    N,    N,    depth::Overlay,  40, none},
  {NoTurnFloor, "no-turn floor",  K::Cell,          Y,   Y,    Y,    5,    '=',   N,    N,   N,    N,    N,    G,               40, none},
  {BWall1,      "breakable wall", K::BreakableWall, Y,   Y,    Y,    1,    '1',   Y,    N,   Y,    N,    N,    G,               40, wall(1)},
  {Explosive,   "Explosive",      K::Cell,          Y,   Y,    Y,    6,    '*',   Y,    Y,   N,    N,    N,    G,               40, none},
  {Trap,        "Trap",           K::Cell,          Y,   Y,    Y,    7,    '^',   N,    N,   N,    N,    N,    depth::Trap,     40, none},
  {Base,        "Base",           K::Cell,          Y,   Y,    Y,    9,    '@',   Y,    N,   N,    Y,    N,    G,               40, none},
  {Tower,       "Tower",          K::Cell,          Y,   Y,    Y,    10,   0,     Y,    N,   N,    Y,    Y,    G,               40, none},
  {Chassis1,    "chassis 1",      K::Chassis,       Y,   Y,    Y,    -1,   0,     N,    N,   N,    N,    N,    G,               40, chassis(1, 4.0, 250, N, N)},
  {Chassis2,    "chassis 2",      K::Chassis,       Y,   Y,    Y,    12,   0,     N,    N,   N,    N,    N,    G,               40, chassis(2, 4.0, 500, N, N)},
  {Chassis3,    "chassis 3",      K::Chassis,       Y,   Y,    Y,    13,   0,     N,    N,   N,    N,    N,    G,               40, chassis(3, 4.0, 750, N, Y)},
  {Chassis4,    "chassis 4",      K::Chassis,       Y,   Y,    Y,    14,   0,     N,    N,   N,    N,    N,    G,               40, chassis(4, 4.0, 1000, Y, Y)},
  {Chassis5,    "chassis 5",      K::Chassis,       Y,   Y,    Y,    15,   0,     N,    N,   N,    N,    N,    G,               40, chassis(5, 4.0, 1000, Y, Y)},
  {Gun1,        "gun 1",          K::Gun,           Y,   Y,    Y,    -1,   0,     N,    N,   N,    N,    N,    G,               40, gun(1, 1250, Missile1)},
  {Gun2,        "gun 2",          K::Gun,           Y,   Y,    Y,    16,   0,     N,    N,   N,    N,    N,    G,               40, gun(2, 1000, Missile2)},
  {Gun3,        "gun 3",          K::Gun,           Y,   Y,    Y,    17,   0,     N,    N,   N,    N,    N,    G,               40, gun(3, 750, Missile3)},
  {Gun4,        "gun 4",          K::Gun,           Y,   Y,    Y,    18,   0,     N,    N,   N,    N,    N,    G,               40, gun(4, 500, Missile4)},
  {Gun5,        "gun 5",          K::Gun,           Y,   Y,    Y,    19,   0,     N,    N,   N,    N,    N,    G,               40, gun(5, 200, Missile5)},
  {MachineGun1, "machine gun 1",  K::MachineGun,    Y,   Y,    Y,    -1,   0,     N,    N,   N,    N,    N,    G,               40, mgun(1, 125)},
  {MachineGun2, "machine gun 2",  K::MachineGun,    Y,   Y,    Y,    20,   0,     N,    N,   N,    N,    N,    G,               40, mgun(2, 100)},
  {MachineGun3, "machine gun 3",  K::MachineGun,    Y,   Y,    Y,    21,   0,     N,    N,   N,    N,    N,    G,               40, mgun(3, 75)},
  {MachineGun4, "machine gun 4",  K::MachineGun,    Y,   Y,    Y,    22,   0,     N,    N,   N,    N,    N,    G,               40, mgun(4, 50)},
  {MachineGun5, "machine gun 5",  K::MachineGun,    Y,   Y,    Y,    23,   0,     N,    N,   N,    N,    N,    G,               40, mgun(5, 50)},
  {Missile1,    "missile 1",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    S,               40, shot(500, 7.0)},
  {Missile2,    "missile 2",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    S,               40, shot(750, 8.0)},
  {Blast,       "Blast",          K::Effect,        N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    S,               40, none},
  {Spark,       "Spark",          K::Effect,        N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    S,               10, none},
  {PlayerTank,  "player tank",    K::Tank,          N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    depth::TankBody, 40, none},
  {RobotTank,   "robot tank",     K::Tank,          N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    depth::TankBody, 40, none},
  {Missile3,    "missile 3",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    S,               40, shot(1000, 10.0)},
  {Missile4,    "missile 4",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    S,               40, shot(1000, 12.0)},
  {Missile5,    "missile 5",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    S,               40, shot(1600, 13.0)},
  {Hazard,      "Hazard",         K::Cell,          Y,   Y,    Y,    8,    '~',   N,    Y,   N,    N,    N,    G,               40, none},
  {FreezeBonus, "freeze bonus",   K::Bonus,         Y,   Y,    N,    -1,   0,     N,    N,   N,    N,    N,    G,               40, none},
  {ShieldBonus, "shield bonus",   K::Bonus,         Y,   Y,    N,    -1,   0,     N,    N,   N,    N,    N,    G,               40, none},
  {BombBonus,   "bomb bonus",     K::Bonus,         Y,   Y,    N,    -1,   0,     N,    N,   N,    N,    N,    G,               40, none},
  {BWall2,      "breakable wall", K::BreakableWall, Y,   Y,    Y,    2,    '2',   Y,    N,   Y,    N,    N,    G,               40, wall(2)},
  {BWall3,      "breakable wall", K::BreakableWall, Y,   Y,    Y,    3,    '3',   Y,    N,   Y,    N,    N,    G,               40, wall(3)},
  {GunManCell,  "turret",         K::Cell,          Y,   Y,    Y,    11,   0,     Y,    Y,   Y,    Y,    Y,    G,               48, none},
  {DamageLook,  "damage look",    K::Effect,        N,   N,    N,    -1,   0,     N,    N,   N,    N,    N,    S,               40, none},
};
// clang-format on
inline constexpr ElementInfo kNone{-1, "no element", K::None, false, false, false, -1, 0, false, false, false, false, false, G, 40, none};

// Every code has its row, in code order; the palette and the notation hold
// each place and character once, and only for what a level may hold.
consteval bool RowsHold() {
  if (std::size(kRows) != static_cast<std::size_t>(kElementCount)) return false;
  bool placed[kPaletteSlots] = {};
  for (int i = 0; i < kElementCount; ++i) {
    const ElementInfo& e = kRows[i];
    if (e.code != i || e.kind == K::None || (e.paint && !e.level)) return false;
    if (e.palette >= kPaletteSlots || (e.palette >= 0 && (!e.paint || placed[e.palette]))) return false;
    if (e.palette >= 0) placed[e.palette] = true;
    if (e.symbol != 0 && !e.level) return false;
    for (int j = 0; j < i; ++j)
      if (e.symbol != 0 && kRows[j].symbol == e.symbol) return false;
    if (e.needsParams && !e.takesParams) return false;
  }
  return true;
}
static_assert(RowsHold(), "kRows: a code without its row, rows out of code order, or a palette place or symbol twice");

// The last column is the one of its kind, with the values that kind needs
// (a gun fires a missile of the same rows); the parts of a kind have
// strengths of their own, so that a pickup is always weaker, the same or
// stronger. Any rows, so that the tests can plant rows of their own.
template <std::size_t Count>
consteval bool PartsHold(const ElementInfo (&rows)[Count]) {
  auto isMissile = [&](int code) {
    for (const ElementInfo& e : rows)
      if (e.code == code) return e.kind == K::Missile;
    return false;
  };
  for (std::size_t i = 0; i < Count; ++i) {
    const PartValues& v = rows[i].part;
    bool fits = false;
    switch (rows[i].kind) {
      case K::Chassis:
        fits = v.strength > 0 && v.speed > 0 && v.hitPoints > 0 &&
               v == chassis(v.strength, v.speed, v.hitPoints, v.canTurn, v.crossesHazard);
        break;
      case K::Gun:
        fits = v.strength > 0 && v.reload > 0 && isMissile(v.missile) && v == gun(v.strength, v.reload, v.missile);
        break;
      case K::MachineGun: fits = v.strength > 0 && v.reload > 0 && v == mgun(v.strength, v.reload); break;
      case K::Missile: fits = v.damage > 0 && v.speed > 0 && v == shot(v.damage, v.speed); break;
      case K::BreakableWall: fits = v.strength > 0 && v == wall(v.strength); break;
      default: fits = v == none;
    }
    if (!fits) return false;
    const K kind = rows[i].kind;
    if (kind != K::Chassis && kind != K::Gun && kind != K::MachineGun) continue;
    for (std::size_t j = 0; j < i; ++j)
      if (rows[j].kind == kind && rows[j].part.strength == v.strength) return false;
  }
  return true;
}
static_assert(PartsHold(kRows), "kRows: a part column that is not of its kind, or two parts of a kind with one strength");
}  // namespace element_rows

inline constexpr bool IsElementCode(int code) { return code >= 0 && code < kElementCount; }

// The row of a code; a code outside the table gets kNone (a mover of no kind
// that nothing stops and no level holds).
inline constexpr const ElementInfo& ElementOf(int code) {
  return IsElementCode(code) ? element_rows::kRows[code] : element_rows::kNone;
}

inline constexpr ElementKind KindOf(int code) { return ElementOf(code).kind; }

// The codes of the default palette by place, -1 for a free place: the
// "elements" of data/velmoquin.cfg.txt.
inline constexpr std::array<int, kPaletteSlots> DefaultPalette() {
  std::array<int, kPaletteSlots> codes{};
  codes.fill(-1);
  for (const ElementInfo& e : element_rows::kRows)
    if (e.palette >= 0) codes[static_cast<std::size_t>(e.palette)] = e.code;
  return codes;
}

// The element of a level notation character, -1 for none.
inline constexpr int ElementOfSymbol(char symbol) {
  if (symbol == 0) return -1;
  for (const ElementInfo& e : element_rows::kRows)
    if (e.symbol == symbol) return e.code;
  return -1;
}
