// How the fields show and size the map's objects: the two view settings, the
// sprite depths and the boxes of the overlap tests (from the element table)
// and the pickups' displacement.
#pragma once

#include "game/elementcode.h"

struct MapViewSize {
  int cols, rows;  // inner cells: the drawn area is two more each way
  int cell;        // pixels, square
};

inline constexpr MapViewSize kBattleView{14, 10, 48};  // 16 x 12 cells, 768 x 576 pixels
inline constexpr MapViewSize kEditorView{24, 22, 24};  // 26 x 24 cells, 624 x 576 pixels
inline constexpr int kEditorViewX = 5, kEditorViewY = 19;

// The depth of a battle object made from its code alone; a pickup lying in
// the grid takes the grid's depth (a tank's own parts take Chassis and
// TankGun).
inline double BattleDepth(int code) { return ElementOf(code).depth; }

// Width and height of the box of the overlap tests, pixels.
inline int BoxSize(int code) { return ElementOf(code).box; }

// Vertical sprite displacement of a pickup in its cell (battle only).
inline int PickupDy(int code) {
  switch (KindOf(code)) {
    case ElementKind::Gun: return 20;
    case ElementKind::MachineGun: return -20;
    default: return 0;
  }
}
