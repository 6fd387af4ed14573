// Demo playback, the typed codes and the battle state handed to the game
// screen ("game." keys: lives, score and statistics). The recorded input is
// read at set-up (battlefield.cpp); replaying it comes with demo playback.
#include "game/battlefield.h"

void BattleField::ReplayKeys() {}

void BattleField::SaveState(OConfig& state) {
  state.SetInt("game.livesatstart", livesAtStart);
  state.SetInt("game.lives", lives);
  state.SetInt("game.score", score);
  state.SetInt("game.stat.robots", robotsDestroyed);
  state.SetInt("game.stat.towers", towersDestroyed);
  state.SetInt("game.stat.time", elapsed);
}

// Only the lives carry over: a level opened again starts its score and
// statistics at 0.
void BattleField::LoadState(OConfig& state) {
  livesAtStart = lives = state.GetInt("game.livesatstart", 0);
  ShowLives();
}

void BattleField::OnChar(int, int) {}
