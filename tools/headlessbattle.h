// A level played as a battle on the headless backend, with the sprites of a
// built data folder, stepped as the game screen steps it: the screen's tick,
// then the field's, one game tick each, with keys from a script. battle-run,
// record-demo and build-data's demos are made with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/oengine.h"
#include "engine/owindow.h"
#include "game/battledata.h"
#include "game/battlefield.h"
#include "game/tick.h"
#include "platform/headless/headless.h"
#include "tools/battlerun.h"

namespace tools {

class HeadlessBattle {
 public:
  static constexpr int kTickMs = kGameTickMs;

  HeadlessBattle();
  // The data folder's configuration and sprites; false with a message when
  // the configuration cannot be read. Sprite files that do not load are
  // listed in `missing`.
  bool LoadData(const std::string& dir, std::string& error);
  // Opens a level (the set and number from its place in a data folder,
  // "maps/map004.cfg" being standard level 4, else from the file); false
  // with the reason when it does not open.
  bool Open(const std::string& path, DemoMode mode, uint32_t seed, std::string& error);
  // Steps until `ticks` are done or the level has ended, the keys of the
  // script held from their tick on; `afterTick` sees each tick done.
  // Returns the ticks done.
  int Play(const std::vector<KeyChange>& script, int ticks, const std::function<void(int)>& afterTick = {});
  // One line each: ticks, state, score, lives, robots, towers, towers-left,
  // player, checksum, robots-alive, bonuses, and demo-tick in a demo.
  std::string Lines();

  BattleField& Battle() { return *battle_; }
  OEngine& Screen() { return *screen_; }
  const std::vector<std::string>& Missing() const { return data_.missing; }

 private:
  BattleData data_;
  headless::Headless host_;
  OWindow window_;
  OEngine* current_ = nullptr;
  std::unique_ptr<OEngine> screen_;
  std::unique_ptr<BattleField> battle_;
  int done_ = 0;
};

}  // namespace tools
