/*
 * Implements DemoTape's parts that are not templates: reading and writing the six arrays through
 * the kArrays table, counting ticks, and the replay and record halves of the key, turn and goodie
 * decisions. Each of those three arrays is a flat run of ints, cut into fixed-size records whose
 * first value is the tick. Playback first drops stale records with DropPassedRecords, then takes
 * the front record only when its tick is the current one. Records carry demoTick, so CountTick has
 * to run at the start of a tick, before that tick's decisions.
 */
#include "game/demotape.h"

#include <algorithm>
#include <vector>

#include "platform/keys.h"
#include "store/oconfig.h"

namespace {

using Dir = OMapObject::direction;

constexpr size_t kKeyRecord = 2;  // tick, virtual key

bool IsArrowKey(int vk) { return vk >= key::Left && vk <= key::Down; }
// Only these five keys are written by RecordKeys; any other key in a level's array is skipped on
// replay.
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

// In the order the set-up reads them.
const DemoTape::Array DemoTape::kArrays[] = {
    {"demo.keys", &DemoTape::demoKeys},       {"demo.guidetimers", &DemoTape::demoGuideTimers},
    {"demo.turns", &DemoTape::demoTurns},     {"demo.traptimers", &DemoTape::demoTrapTimers},
    {"demo.gunmans", &DemoTape::demoGunMans}, {"demo.goodies", &DemoTape::demoGoodies},
};

void DemoTape::Read(OConfig& level) {
  for (const Array& a : kArrays)
    if (auto values = level.GetInts(a.key, ' ')) (this->*a.member).assign(values->begin(), values->end());
  demoLast = level.GetInt("demo.last", 0);
}

void DemoTape::Write(OConfig& level) const {
  for (const Array& a : kArrays) {
    const std::deque<int>& d = this->*a.member;
    level.SetInts(a.key, std::vector<int>(d.begin(), d.end()), ' ');
  }
  // The ticks counted are written, not demoLast, so the stored length is how far the tape ran.
  level.SetInt("demo.last", demoTick);
}

bool DemoTape::CountTick() {
  if (demoMode == DemoMode::Off) return false;
  ++demoTick;
  // A recording without EndAt keeps demoLast at 0 and never ends here. Playback ends once demoTick
  // reaches demoLast, so a demoLast of 0 or less ends it on the first tick.
  const bool hasLast = Replays() || demoLast > 0;
  return hasLast && demoTick >= demoLast;
}

void DemoTape::Record(std::deque<int>& to, std::initializer_list<int> values) {
  to.insert(to.end(), values.begin(), values.end());
}

void DemoTape::DropPassedRecords(std::deque<int>& records, size_t size) {
  // Whole records leave the front while the front's tick is below the current one, or while fewer
  // values remain than one record holds; for example, 3 values left with a size of 4 are erased
  // together.
  while (!records.empty() && (records.size() < size || records[0] < demoTick))
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(std::min(size, records.size())));
}

int DemoTape::TowerStart(size_t tower, int drawn) {
  // Guide timers are indexed by the Tower's place, not taken off the front. A missing value, or
  // one outside kTowerStartSpread, falls back to `drawn`.
  if (Replays())
    return tower < demoGuideTimers.size() && InSpread(demoGuideTimers[tower], kTowerStartSpread)
               ? demoGuideTimers[tower]
               : drawn;
  if (Records()) demoGuideTimers.push_back(drawn);
  return drawn;
}

PlayerKeys DemoTape::ReplayKeys() {
  // The key of the front pair when it is this tick's; 0 otherwise.
  auto front = [this] {
    for (;;) {
      // After the stale pairs are dropped, a pair whose key is not replayed is erased and the loop
      // starts again, so a stray key cannot block the pairs behind it. DropPassedRecords leaves at
      // least a whole pair, so demoKeys[1] exists.
      DropPassedRecords(demoKeys, kKeyRecord);
      if (demoKeys.empty() || IsReplayedKey(demoKeys[1])) break;
      demoKeys.erase(demoKeys.begin(), demoKeys.begin() + kKeyRecord);
    }
    return !demoKeys.empty() && demoKeys[0] == demoTick ? demoKeys[1] : 0;
  };
  auto pop = [this] { demoKeys.erase(demoKeys.begin(), demoKeys.begin() + kKeyRecord); };
  // In the order the live keys act: the machine gun, the gun, then one move.
  PlayerKeys keys;
  // Each check looks at the front again after the last pop, so keys of one tick are taken in the
  // order RecordKeys writes them: Alt, Space, arrow, Ctrl. A key out of that order is left at the
  // front, and on the next call its tick has passed and it is dropped.
  if (front() == key::Alt) {
    keys.machineGun = true;
    pop();
  }
  if (front() == key::Space) {
    keys.gun = true;
    pop();
  }
  if (const int vk = front(); IsArrowKey(vk)) {
    pop();
    keys.move = ArrowDirection(vk);
    keys.stop = front() == key::Ctrl;  // turn on the spot
    if (keys.stop) pop();
  } else if (front() == key::Ctrl) {
    keys.stop = true;
    pop();
  }
  return keys;
}

void DemoTape::RecordKeys(const PlayerKeys& keys) {
  if (keys.machineGun) Record(demoKeys, {demoTick, key::Alt});
  if (keys.gun) Record(demoKeys, {demoTick, key::Space});
  if (keys.move != OMapObject::None) Record(demoKeys, {demoTick, ArrowKey(keys.move)});
  if (keys.stop) Record(demoKeys, {demoTick, key::Ctrl});
}

std::optional<Dir> DemoTape::ReplayTurn(int k) {
  // Only the recorded turn, when its tick and robot come up.
  DropPassedRecords(demoTurns, kTurnRecord);
  // A record for another robot at this tick stays at the front until that robot asks. The record's
  // fourth value, the robot count, is not used in replay.
  if (demoTurns.empty() || demoTurns[0] != demoTick || demoTurns[1] != k) return std::nullopt;
  const int dir = demoTurns[2];
  demoTurns.erase(demoTurns.begin(), demoTurns.begin() + kTurnRecord);
  // The record is already taken off, so a direction outside Up to Left is lost and gives no turn.
  if (dir < OMapObject::Up || dir > OMapObject::Left) return std::nullopt;
  return static_cast<Dir>(dir);
}

bool DemoTape::NextGoodie(Goodie& goodie) {
  DropPassedRecords(demoGoodies, kGoodieRecord);
  if (demoGoodies.empty() || demoGoodies[0] != demoTick) return false;
  goodie = {demoGoodies[1], demoGoodies[2], demoGoodies[3]};
  demoGoodies.erase(demoGoodies.begin(), demoGoodies.begin() + kGoodieRecord);
  return true;
}

void DemoTape::RecordGoodie(const Goodie& goodie) {
  Record(demoGoodies, {demoTick, goodie.code, goodie.col, goodie.row});
}
