// Fuzzes opening a level for play: the input is the level file's text,
// enciphered into a file the battle opens under the set and number it names,
// then stepped for a while with the keys the first input bytes hold down and
// typed as characters. An input of odd length is opened as a demo, so its
// recorded keys, Tower timers, Trap and turret values, robot turns, drops and
// bonuses are played back too; one of a length divisible by 4 records. The
// demo check and the battle state keys read it as well. The battle must open
// exactly what the one level reader takes, and whatever it reads must give a
// battle that steps and closes cleanly.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/oengine.h"
#include "engine/owindow.h"
#include "game/battlefield.h"
#include "game/datafolder.h"
#include "game/levelfile.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace {

// A sprite set of plain four-state clips, kept for the whole run.
struct Sprites {
  std::vector<std::unique_ptr<OClip>> owned;
  std::vector<OClip*> clips;
  explicit Sprites(int count) {
    for (int i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<OClip>());
      for (int s = 0; s < 4; ++s) owned.back()->AddState()->AddFrame(new OBitmap(8, 8, nullptr));
      clips.push_back(owned.back().get());
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = "/tmp/fuzz_battlelevel." + std::to_string(getpid()) + ".cfg";
  if (!SaveCryptFile(path, text, CryptKey(CryptKind::Level))) return 0;
  OConfig level;
  level.LoadString(text);

  static OConfig game;
  if (game.values.empty()) {
    std::vector<int> identity;
    for (int code = 0; code < kElementCount; ++code) identity.push_back(code);
    game.SetInts("themes.main", identity, ' ');
  }
  headless::Headless platform;
  OWindow window;
  window.SetPlatform(&platform);
  window.SetTickInterval(30);
  OEngine screen(&window, 0, 0, 800, 600);
  {
    BattleSetup setup;
    setup.screen = &screen;
    setup.gameConfig = &game;
    setup.levelPath = path;
    static const Sprites play(datafolder::kPlaySprites.count), icons(datafolder::kIconSprites.count);
    setup.playClips = play.clips;
    setup.iconClips = icons.clips;
    setup.levelNumber = level.GetInt("editor.num", 0);
    setup.setName = level.GetString("editor.set", "");
    setup.keys = &platform;
    setup.seed = size;
    setup.demoMode = size % 2 ? DemoMode::Playback : size % 4 == 0 ? DemoMode::Recording : DemoMode::Off;
    const bool demo = BattleField::DemoFault(path, setup.levelNumber).empty();
    BattleField battle(setup);
    // One reader: the battle opens what it takes, and a playable demo is a
    // level of the demo set it takes.
    OConfig read;
    const std::string fault = levelfile::Read(path, setup.setName, setup.levelNumber, read);
    if (fault.empty() != battle.Loaded() || (demo && !levelfile::Read(path, "demo", setup.levelNumber, read).empty()))
      std::abort();
    battle.LoadState(level);
    const int keys[] = {key::Alt, key::Space, key::Left, key::Right, key::Up, key::Down, key::Ctrl};
    for (int t = 0; t < 90 && battle.Loaded(); ++t) {
      const uint8_t held = size ? data[t % size] : 0;
      for (int k = 0; k < 7; ++k) platform.SetKeyHeld(keys[k], held >> k & 1);
      battle.OnChar(static_cast<char>(held), 0);
      screen.OnTick(30);
      battle.Tick(30);
      battle.State();
    }
    OConfig state;
    battle.SaveState(state);
    battle.SaveDemo(state);
  }
  unlink(path.c_str());
  return 0;
}
