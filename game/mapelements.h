// How the fields show and size the map's objects: the two view settings, the
// sprite depths (a larger depth is drawn first, so the most negative lies on
// top), the boxes of the overlap tests and the pickups' displacement.
#pragma once

#include "game/elementcode.h"

struct MapViewSize {
  int cols, rows;  // inner cells: the drawn area is two more each way
  int cell;        // pixels, square
};

inline constexpr MapViewSize kBattleView{14, 10, 48};  // 16 x 12 cells, 768 x 576 pixels
inline constexpr MapViewSize kEditorView{24, 22, 24};  // 26 x 24 cells, 624 x 576 pixels
inline constexpr int kEditorViewX = 5, kEditorViewY = 19;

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

// The depth of a battle object made from its code alone; codes 9-23 here are
// the pickups in the grid (a tank's own parts take Chassis and TankGun).
inline double BattleDepth(int code) {
  switch (code) {
    case Floor: return depth::Floor;
    case Trap: return depth::Trap;
    case PlayerTank:
    case RobotTank: return depth::TankBody;
    case Missile1:
    case Missile2:
    case Missile3:
    case Missile4:
    case Missile5:
    case Blast:
    case Spark:
    case DamageLook: return depth::Shot;
    case Overlay: return depth::Overlay;
    default: return depth::Grid;
  }
}

// Width and height of the box of the overlap tests, pixels.
inline int BoxSize(int code) {
  if (code == GunManCell) return 48;
  if (code == Spark) return 10;
  return 40;
}

// Vertical sprite displacement of a pickup in its cell (battle only).
inline int PickupDy(int code) {
  if (code >= Gun1 && code <= Gun5) return 20;
  if (code >= MachineGun1 && code <= MachineGun5) return -20;
  return 0;
}
