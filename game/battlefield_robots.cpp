// Robots: the distance grids, steering, aiming and firing, the Tower
// spawner and the turrets. The step calls these in its fixed order; they
// are filled in with the robots themselves.
#include "game/battlefield.h"

void BattleField::BuildDistanceToBase() {}

void BattleField::BuildDistanceToPlayer() {}

void BattleField::UpdateRobots(int) {}
