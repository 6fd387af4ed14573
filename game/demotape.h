// DemoTape: the recorded input of one game, and the one place where the
// battle's chance decisions meet it. A demo level carries it under "demo."
// keys: the keys held each tick, every robot's steering pick, the Tower,
// Trap and turret start values, the parts and bonuses that landed, and the
// last tick.
//
// Each kind of decision is one call here. In playback it gives the recorded
// value (or nothing, where the recording holds nothing for this tick); in a
// recording it gives the live value and keeps it; otherwise it gives the
// live value. So no decision is replayed without being recorded, nor
// recorded without being replayed. The live value comes from a callable
// that is run only when the value is live, so playback draws nothing from
// the battle's generator for what it replays.
//
// Playback takes each record at the tick it was made; a record that cannot
// apply (its tick has passed, an unknown key or direction) is dropped, so
// one bad record never holds back the rest of its array.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <optional>
#include <utility>

#include "game/battlerules.h"
#include "game/omapobject.h"

class OConfig;

// Playback replays a demo level's recording; Recording (the data tool's
// only) plays live and fills the same arrays, counting the ticks as
// playback does.
enum class DemoMode { Off = 0, Playback = 1, Recording = 2 };

// The player's keys of one step, as the battle acts on them.
struct PlayerKeys {
  bool machineGun = false;                        // Alt
  bool gun = false;                               // Space
  OMapObject::direction move = OMapObject::None;  // the arrow that counts
  bool stop = false;                              // Ctrl: with an arrow a turn on the spot, alone a stop
  bool operator==(const PlayerKeys&) const = default;
};

// Something that landed on a cell by chance: a dropped part or a bonus.
struct Goodie {
  int code = 0, col = 0, row = 0;
  bool operator==(const Goodie&) const = default;
};

class DemoTape {
 public:
  // Records of "demo.turns" and "demo.goodies": tick and three ints.
  static constexpr size_t kTurnRecord = 4, kGoodieRecord = 4;

  explicit DemoTape(DemoMode mode = DemoMode::Off) : demoMode(mode) {}

  DemoMode Mode() const { return demoMode; }
  // The ticks counted: 0 before the first, 1 from the start of the first on.
  int Tick() const { return demoTick; }

  // Playback: the arrays and the last tick from the level.
  void Read(OConfig& level);
  // The arrays as they stand and "demo.last" = the ticks counted.
  void Write(OConfig& level) const;
  // A recording ends at this tick, as its demo will.
  void EndAt(int tick) { demoLast = tick; }
  // At the start of each tick of a demo or a recording: counts it; true
  // once a demo (a recording that has been given one) reaches its last.
  bool CountTick();

  // The decisions, one call per kind.
  // A Tower's time to its first robot, by its place in the Tower list;
  // `drawn` is drawn in every mode. Each start value replayed is one the
  // battle could have drawn; any other is left to the live draw.
  int TowerStart(size_t tower, int drawn);
  // A turret's (direction 1-4, timer), turrets taken column by column.
  template <class Live>
  std::pair<int, int> TurretStart(Live live);
  // A Trap's (timer, state active or idle), in the order the map makes them.
  template <class Live>
  std::pair<int, int> TrapStart(Live live);
  // The player's keys of this tick.
  template <class Live>
  PlayerKeys Keys(Live live);
  // Robot k's steering pick, when it makes one; `robots` alive with it.
  template <class Live>
  std::optional<OMapObject::direction> Turn(int k, int robots, Live live);
  // A destroyed robot's part, placed by `live` when it returns one. Nothing
  // in playback: the parts come back with the bonuses.
  template <class Live>
  void Drop(Live live);
  // The bonus spawner of this tick: in playback every recorded part and
  // bonus of the tick goes to `place`; otherwise `live` may place a bonus.
  template <class Live, class Place>
  void Bonuses(Live live, Place place);

 private:
  struct Array {
    const char* key;
    std::deque<int> DemoTape::*member;
  };
  static const Array kArrays[];

  bool Replays() const { return demoMode == DemoMode::Playback; }
  // A timer the battle could have drawn: from 0 up to, not including, spread.
  static bool InSpread(int timer, int spread) { return timer >= 0 && timer < spread; }
  bool Records() const { return demoMode == DemoMode::Recording; }
  static void Record(std::deque<int>& to, std::initializer_list<int> values);
  // Drops the records at the front whose tick has passed, and a last one
  // cut short.
  void DropPassedRecords(std::deque<int>& records, size_t size);
  // The front pair, when there is one that `usable` takes. Values are
  // taken off as they are read, also those of a pair that is not used.
  template <class Usable>
  std::optional<std::pair<int, int>> TakePair(std::deque<int>& from, Usable usable);
  template <class Live, class Usable>
  std::pair<int, int> StartPair(std::deque<int>& array, Live live, Usable usable);
  PlayerKeys ReplayKeys();
  void RecordKeys(const PlayerKeys& keys);
  std::optional<OMapObject::direction> ReplayTurn(int k);
  bool NextGoodie(Goodie& goodie);  // the next recorded one of this tick
  void RecordGoodie(const Goodie& goodie);

  DemoMode demoMode;
  int demoTick = 0;
  int demoLast = 0;
  std::deque<int> demoKeys, demoTurns, demoGuideTimers, demoTrapTimers, demoGoodies, demoGunMans;
};

template <class Usable>
std::optional<std::pair<int, int>> DemoTape::TakePair(std::deque<int>& from, Usable usable) {
  if (from.empty()) return std::nullopt;
  const int first = from.front();
  from.pop_front();
  if (from.empty()) return std::nullopt;
  const int second = from.front();
  from.pop_front();
  if (!usable(first, second)) return std::nullopt;
  return std::pair{first, second};
}

template <class Live, class Usable>
std::pair<int, int> DemoTape::StartPair(std::deque<int>& array, Live live, Usable usable) {
  // A recording that runs short, or holds a value it cannot, leaves the rest to the live draw.
  if (Replays()) {
    if (auto recorded = TakePair(array, usable)) return *recorded;
    return live();
  }
  const std::pair<int, int> value = live();
  if (Records()) Record(array, {value.first, value.second});
  return value;
}

template <class Live>
std::pair<int, int> DemoTape::TurretStart(Live live) {
  return StartPair(demoGunMans, live, [](int dir, int timer) {
    return dir >= OMapObject::Up && dir <= OMapObject::Left && InSpread(timer, kTurretStartSpread);
  });
}

template <class Live>
std::pair<int, int> DemoTape::TrapStart(Live live) {
  return StartPair(demoTrapTimers, live, [](int timer, int state) {
    return (state == objstate::TrapActive && InSpread(timer, kTrapActiveSpread)) ||
           (state == objstate::TrapIdle && InSpread(timer, kTrapIdleSpread));
  });
}

template <class Live>
PlayerKeys DemoTape::Keys(Live live) {
  if (Replays()) return ReplayKeys();
  const PlayerKeys keys = live();
  if (Records()) RecordKeys(keys);
  return keys;
}

template <class Live>
std::optional<OMapObject::direction> DemoTape::Turn(int k, int robots, Live live) {
  if (Replays()) return ReplayTurn(k);
  const std::optional<OMapObject::direction> turn = live();
  if (turn && Records()) Record(demoTurns, {demoTick, k, *turn, robots});
  return turn;
}

template <class Live>
void DemoTape::Drop(Live live) {
  if (Replays()) return;
  const std::optional<Goodie> dropped = live();
  if (dropped && Records()) RecordGoodie(*dropped);
}

template <class Live, class Place>
void DemoTape::Bonuses(Live live, Place place) {
  if (Replays()) {
    for (Goodie g; NextGoodie(g);) place(g);
    return;
  }
  const std::optional<Goodie> placed = live();
  if (placed && Records()) RecordGoodie(*placed);
}
