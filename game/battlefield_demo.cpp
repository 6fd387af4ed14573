// Demo playback, the typed codes and the battle state handed to the game
// screen. The recorded input is read at set-up (battlefield.cpp); replaying
// it comes with demo playback.
#include "game/battlefield.h"

void BattleField::ReplayKeys() {}

void BattleField::SaveState(OConfig&) {}

void BattleField::LoadState(OConfig&) {}

void BattleField::OnChar(int, int) {}
