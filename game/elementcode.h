// Element codes: what a map cell or map object is, and one row for each that
// says everything about it the rest of the game asks by code: the battle
// (grid or mover, kind, depth, box), the level rules, the editor's palette,
// the data tool's level notation and the test fixtures all read this table.
// The codes are stored in level files and must never change.
//
// A new element: a code before kElementCount, its row in kElements (the
// build refuses a code without its row), its sprites in the three sprite
// sets, and its entry in "themes.main" (and "elements" if the editor paints
// it) of data/velmoquin.cfg.txt.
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
  bool takesParams;  // carries robot parameters ("rparams.") of the editor's selectors
  bool needsParams;  // a standard level must give it robot parameters
  double depth;      // battle sprite depth, made from the code alone
  int box;           // width and height of the overlap tests, pixels
};

namespace element_rows {
using K = ElementKind;
constexpr bool Y = true, N = false;
constexpr double G = depth::Grid, S = depth::Shot;
// clang-format off
// code         name              kind              grid level paint place symbol stops takes needs depth            box
inline constexpr ElementInfo kRows[] = {
  {Floor,       "Floor",          K::Cell,          Y,   Y,    Y,    4,    '.',   N,    N,    N,    depth::Floor,    40},
  {Wall,        "Wall",           K::Cell,          Y,   Y,    Y,    0,    '#',   Y,    N,    N,    G,               40},
  {Overlay,     "overlay",        K::Effect,        N,   Y,    Y,    -1,   0,     N,    N,    N,    depth::Overlay,  40},
  {NoTurnFloor, "no-turn floor",  K::Cell,          Y,   Y,    Y,    5,    '=',   N,    N,    N,    G,               40},
  {BWall1,      "breakable wall", K::BreakableWall, Y,   Y,    Y,    1,    '1',   Y,    N,    N,    G,               40},
  {Explosive,   "Explosive",      K::Cell,          Y,   Y,    Y,    6,    '*',   Y,    N,    N,    G,               40},
  {Trap,        "Trap",           K::Cell,          Y,   Y,    Y,    7,    '^',   N,    N,    N,    depth::Trap,     40},
  {Base,        "Base",           K::Cell,          Y,   Y,    Y,    9,    '@',   Y,    Y,    N,    G,               40},
  {Tower,       "Tower",          K::Cell,          Y,   Y,    Y,    10,   0,     Y,    Y,    Y,    G,               40},
  {Chassis1,    "chassis 1",      K::Chassis,       Y,   Y,    Y,    -1,   0,     N,    N,    N,    G,               40},
  {Chassis2,    "chassis 2",      K::Chassis,       Y,   Y,    Y,    12,   0,     N,    N,    N,    G,               40},
  {Chassis3,    "chassis 3",      K::Chassis,       Y,   Y,    Y,    13,   0,     N,    N,    N,    G,               40},
  {Chassis4,    "chassis 4",      K::Chassis,       Y,   Y,    Y,    14,   0,     N,    N,    N,    G,               40},
  {Chassis5,    "chassis 5",      K::Chassis,       Y,   Y,    Y,    15,   0,     N,    N,    N,    G,               40},
  {Gun1,        "gun 1",          K::Gun,           Y,   Y,    Y,    -1,   0,     N,    N,    N,    G,               40},
  {Gun2,        "gun 2",          K::Gun,           Y,   Y,    Y,    16,   0,     N,    N,    N,    G,               40},
  {Gun3,        "gun 3",          K::Gun,           Y,   Y,    Y,    17,   0,     N,    N,    N,    G,               40},
  {Gun4,        "gun 4",          K::Gun,           Y,   Y,    Y,    18,   0,     N,    N,    N,    G,               40},
  {Gun5,        "gun 5",          K::Gun,           Y,   Y,    Y,    19,   0,     N,    N,    N,    G,               40},
  {MachineGun1, "machine gun 1",  K::MachineGun,    Y,   Y,    Y,    -1,   0,     N,    N,    N,    G,               40},
  {MachineGun2, "machine gun 2",  K::MachineGun,    Y,   Y,    Y,    20,   0,     N,    N,    N,    G,               40},
  {MachineGun3, "machine gun 3",  K::MachineGun,    Y,   Y,    Y,    21,   0,     N,    N,    N,    G,               40},
  {MachineGun4, "machine gun 4",  K::MachineGun,    Y,   Y,    Y,    22,   0,     N,    N,    N,    G,               40},
  {MachineGun5, "machine gun 5",  K::MachineGun,    Y,   Y,    Y,    23,   0,     N,    N,    N,    G,               40},
  {Missile1,    "missile 1",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,    N,    S,               40},
  {Missile2,    "missile 2",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,    N,    S,               40},
  {Blast,       "Blast",          K::Effect,        N,   N,    N,    -1,   0,     N,    N,    N,    S,               40},
  {Spark,       "Spark",          K::Effect,        N,   N,    N,    -1,   0,     N,    N,    N,    S,               10},
  {PlayerTank,  "player tank",    K::Tank,          N,   N,    N,    -1,   0,     N,    N,    N,    depth::TankBody, 40},
  {RobotTank,   "robot tank",     K::Tank,          N,   N,    N,    -1,   0,     N,    N,    N,    depth::TankBody, 40},
  {Missile3,    "missile 3",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,    N,    S,               40},
  {Missile4,    "missile 4",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,    N,    S,               40},
  {Missile5,    "missile 5",      K::Missile,       N,   N,    N,    -1,   0,     N,    N,    N,    S,               40},
  {Hazard,      "Hazard",         K::Cell,          Y,   Y,    Y,    8,    '~',   N,    N,    N,    G,               40},
  {FreezeBonus, "freeze bonus",   K::Bonus,         Y,   Y,    N,    -1,   0,     N,    N,    N,    G,               40},
  {ShieldBonus, "shield bonus",   K::Bonus,         Y,   Y,    N,    -1,   0,     N,    N,    N,    G,               40},
  {BombBonus,   "bomb bonus",     K::Bonus,         Y,   Y,    N,    -1,   0,     N,    N,    N,    G,               40},
  {BWall2,      "breakable wall", K::BreakableWall, Y,   Y,    Y,    2,    '2',   Y,    N,    N,    G,               40},
  {BWall3,      "breakable wall", K::BreakableWall, Y,   Y,    Y,    3,    '3',   Y,    N,    N,    G,               40},
  {GunManCell,  "turret",         K::Cell,          Y,   Y,    Y,    11,   0,     Y,    Y,    Y,    G,               48},
  {DamageLook,  "damage look",    K::Effect,        N,   N,    N,    -1,   0,     N,    N,    N,    S,               40},
};
// clang-format on
inline constexpr ElementInfo kNone{-1, "no element", K::None, false, false, false, -1, 0, false, false, false, G, 40};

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
