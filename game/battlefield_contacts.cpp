// Contacts, damage and destruction: what the movement step reports and what
// each object does with its timer, and the bonus spawner. The rules
// themselves come with the robots; the pairs are already sorted out here.
#include "game/battlefield.h"

void BattleField::OnContactBegin(OMapObject* mover, OMapObject* object) {
  if (TakesContacts(mover) && TakesContacts(object)) ContactBegin(mover, object);
}

void BattleField::OnOverlap(OMapObject* a, OMapObject* b) {
  if (TakesContacts(a) && TakesContacts(b)) Overlap(a, b);
}

void BattleField::ContactBegin(OMapObject*, OMapObject*) {}

void BattleField::Overlap(OMapObject*, OMapObject*) {}

void BattleField::TickObject(OMapObject*, int) {}

void BattleField::UpdateBonuses(int) {}
