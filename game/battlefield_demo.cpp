// Demos, the typed codes and the battle state handed to the game screen.
// The recording itself and its playback are the demo tape's
// (game/demotape.h).
#include <algorithm>
#include <vector>

#include "game/battlefield.h"
#include "game/levelfile.h"

namespace {

constexpr int kCodeShieldTime = 5000000;  // ms
constexpr int kCodeBombDamage = 100000;

}  // namespace

void BattleField::SaveDemo(OConfig& level) const { demo_.Write(level); }

std::string BattleField::DemoFault(const std::string& path, int number) {
  OConfig level;
  if (std::string fault = levelfile::Read(path, "demo", number, level); !fault.empty()) return fault;
  if (level.GetInt("demo.last", 0) < 1) return "no recording: demo.last is missing or below 1";
  return "";
}

void BattleField::OnChar(int character, int) {
  // A demo or a recording must play as it was recorded.
  if (demo_.Mode() != DemoMode::Off || !Loaded()) return;
  typed.erase(0, 1);
  typed.push_back(static_cast<char>(character));
  if (typed == kShieldCode) {
    if (player) {
      player->state = objstate::Shielded;
      player->timer = kCodeShieldTime;
    }
  } else if (typed == kBombCode) {
    const std::vector<Robot*> alive = robots;  // the list shrinks as they go
    for (Robot* robot : alive) DamageTank(robot, kCodeBombDamage);
  }
}

void BattleField::SaveState(OConfig& state) {
  state.SetInt("game.livesatstart", livesAtStart);
  state.SetInt("game.lives", lives);
  state.SetInt("game.score", score);
  state.SetInt("game.stat.robots", robotsDestroyed);
  state.SetInt("game.stat.towers", towersDestroyed);
  state.SetInt("game.stat.time", elapsed);
}

void BattleField::LoadState(OConfig& state) {
  // The state may come from the options file: no lives below none.
  lives = livesAtStart = std::max(state.GetInt("game.livesatstart", 0), 0);
  ShowLives();
}
