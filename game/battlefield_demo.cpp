// Demo playback and recording, the typed codes and the battle state handed
// to the game screen.
//
// A demo level carries the recorded input of one game under "demo." keys:
// the keys held each tick, every robot's steering pick, the Tower, Trap and
// turret start values, the parts and bonuses that landed, and the last tick.
// Playback takes each record at the tick it was made; a record that cannot
// apply (its tick has passed, an unknown key or direction) is dropped, so
// one bad record never holds back the rest of its array.
#include <algorithm>
#include <vector>

#include "game/battlefield.h"
#include "game/levelfile.h"
#include "platform/keys.h"

namespace {

using Dir = OMapObject::direction;

constexpr int kKeyRecord = 2;          // tick, virtual key
constexpr int kCodeShieldTime = 5000000;  // ms
constexpr int kCodeBombDamage = 100000;

struct DemoArray {
  const char* key;
  std::deque<int> BattleField::*member;
};
// In the order the set-up reads them.
constexpr DemoArray kDemoArrays[] = {
    {"demo.keys", &BattleField::demoKeys},          {"demo.guidetimers", &BattleField::demoGuideTimers},
    {"demo.turns", &BattleField::demoTurns},        {"demo.traptimers", &BattleField::demoTrapTimers},
    {"demo.gunmans", &BattleField::demoGunMans},    {"demo.goodies", &BattleField::demoGoodies},
};

bool IsArrowKey(int vk) { return vk >= key::Left && vk <= key::Down; }
bool IsReplayedKey(int vk) { return vk == key::Alt || vk == key::Space || vk == key::Ctrl || IsArrowKey(vk); }

Dir ArrowDirection(int vk) {
  switch (vk) {
    case key::Left: return OMapObject::Left;
    case key::Right: return OMapObject::Right;
    case key::Up: return OMapObject::Up;
    default: return OMapObject::Down;
  }
}

int ArrowKey(Dir d) {
  switch (d) {
    case OMapObject::Left: return key::Left;
    case OMapObject::Right: return key::Right;
    case OMapObject::Up: return key::Up;
    default: return key::Down;
  }
}

}  // namespace

void BattleField::ReadDemo() {
  for (const DemoArray& a : kDemoArrays)
    if (auto values = levelConfig->GetInts(a.key, ' ')) (this->*a.member).assign(values->begin(), values->end());
  demoLast = levelConfig->GetInt("demo.last", 0);
}

void BattleField::SaveDemo(OConfig& level) const {
  for (const DemoArray& a : kDemoArrays) {
    const std::deque<int>& d = this->*a.member;
    const std::vector<int> values(d.begin(), d.end());
    level.SetInts(a.key, values, ' ');
  }
  level.SetInt("demo.last", demoTick);
}

std::string BattleField::DemoFault(const std::string& path, int number) {
  OConfig level;
  if (std::string fault = levelfile::Read(path, "demo", number, level); !fault.empty()) return fault;
  if (level.GetInt("demo.last", 0) < 1) return "no recording: demo.last is missing or below 1";
  return "";
}

void BattleField::DropPassedRecords(std::deque<int>& records, size_t size) {
  while (!records.empty() && (records.size() < size || records[0] < demoTick))
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(std::min(size, records.size())));
}

void BattleField::Record(std::deque<int>& to, std::initializer_list<int> values) {
  to.insert(to.end(), values.begin(), values.end());
}

void BattleField::RecordKeys(bool alt, bool space, int dir, bool ctrl) {
  if (alt) Record(demoKeys, {demoTick, key::Alt});
  if (space) Record(demoKeys, {demoTick, key::Space});
  if (dir != OMapObject::None) {
    Record(demoKeys, {demoTick, ArrowKey(static_cast<Dir>(dir))});
    if (ctrl) Record(demoKeys, {demoTick, key::Ctrl});
  } else if (ctrl) {
    Record(demoKeys, {demoTick, key::Ctrl});
  }
}

void BattleField::ReplayKeys() {
  // The key of the front pair when it is this tick's; 0 otherwise.
  auto front = [this] {
    for (;;) {
      DropPassedRecords(demoKeys, kKeyRecord);
      if (demoKeys.empty() || IsReplayedKey(demoKeys[1])) break;
      demoKeys.erase(demoKeys.begin(), demoKeys.begin() + kKeyRecord);
    }
    return !demoKeys.empty() && demoKeys[0] == demoTick ? demoKeys[1] : 0;
  };
  auto pop = [this] { demoKeys.erase(demoKeys.begin(), demoKeys.begin() + kKeyRecord); };
  if (!player) return;
  // As the live keys act: the machine gun, the gun, then one move.
  if (front() == key::Alt) {
    FirePlayerMachineGun();
    pop();
  }
  if (front() == key::Space) {
    FirePlayerGun();
    pop();
  }
  if (const int vk = front(); IsArrowKey(vk)) {
    pop();
    const bool stop = front() == key::Ctrl;  // turn on the spot
    if (stop) pop();
    SetPlayerMove(ArrowDirection(vk), stop ? 0 : ChassisSpeed(player->chassis->code));
  } else if (front() == key::Ctrl) {
    SetPlayerMove(player->dir, 0);
    pop();
  }
}

void BattleField::OnChar(int character, int) {
  // A demo or a recording must play as it was recorded.
  if (demoMode != DemoMode::Off || !Loaded()) return;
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
