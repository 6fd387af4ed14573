/*
 * Runs a BattleField with no visible window. The constructor ties the headless host to an OWindow
 * and builds an 800x600 OEngine screen. LoadData loads the data folder, and Open builds a battle
 * from a level file with its set and number, after which Play steps it tick by tick with a key
 * script and Lines reports its state. Open must succeed before Play, Lines or Battle are called,
 * because each of them dereferences battle_.
 */
#include "tools/headlessbattle.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/levelsets.h"
#include "platform/keys.h"

namespace {

// Only these keys are driven by the script; every script entry sets each of them either held or
// released.
constexpr int kBattleKeys[] = {key::Left, key::Right, key::Up, key::Down, key::Ctrl, key::Alt, key::Space};

// The set and number a level file is opened as: its folder and name in the
// game's layout, else the file's own (read only then: a large level takes
// a while to decipher).
void ExpectedSetAndNumber(const std::string& path, std::string& set, int& number) {
  // The set comes from the parent folder's name and the number from the file name.
  const std::filesystem::path p(path);
  const std::string folder = p.parent_path().filename().string();
  const LevelSet* placed = nullptr;
  for (const LevelSet* s : {&kStandardSet, &kCustomSet, &kDemoSet})
    if (folder == s->folder) placed = s;
  int n = 0;
  char tail = 0;
  // %d accepts any count of digits, so "map4.cfg" and "map004.cfg" both give 4; the tail check
  // rejects other extensions that begin ".cf".
  const bool named = std::sscanf(p.filename().string().c_str(), "map%d.cf%c", &n, &tail) == 2 && tail == 'g';
  // The file is deciphered only when its folder or name does not give the answer. A failed load
  // leaves own empty, so the set defaults to "" and the number to 0.
  if (!named || !placed) {
    std::string text;
    OConfig own;
    if (LoadCryptFile(path, text, CryptKey(CryptKind::Level))) own.LoadString(text);
    set = own.GetString("editor.set", "");
    number = own.GetInt("editor.num", 0);
  }
  // The folder and the file name take precedence over editor.set and editor.num inside the file.
  if (placed) set = placed->name;
  if (named) number = n;
}

}  // namespace

tools::HeadlessBattle::HeadlessBattle() {
  window_.SetPlatform(&host_);
  window_.SetTickInterval(kTickMs);
  window_.hasWindow = host_.CreateWindow("battle", 800, 600, 0);
  screen_ = std::make_unique<OEngine>(&window_, 0, 0, 800, 600);
  screen_->redrawMode = RedrawMode::Dirty;
  screen_->Activate(&current_);
}

bool tools::HeadlessBattle::LoadData(const std::string& dir, std::string& error) {
  if (data_.Load(dir)) return true;
  error = data_.configFault;
  return false;
}

bool tools::HeadlessBattle::Open(const std::string& path, DemoMode mode, uint32_t seed, std::string& error) {
  // The old battle is dropped and the tick count reset first, so a failed Open leaves no battle
  // behind.
  battle_.reset();
  done_ = 0;
  BattleSetup setup;
  setup.screen = screen_.get();
  setup.gameConfig = &data_.config;
  setup.levelPath = path;
  setup.playClips = data_.play.clips;
  setup.iconClips = data_.icons.clips;
  ExpectedSetAndNumber(path, setup.setName, setup.levelNumber);
  setup.demoMode = mode;
  setup.keys = &host_;
  setup.seed = seed;
  // A playback demo is vetted with DemoFault before any field is built.
  if (mode == DemoMode::Playback) {
    error = BattleField::DemoFault(path, setup.levelNumber);
    if (!error.empty()) return false;
  }
  battle_ = std::make_unique<BattleField>(setup);
  error = battle_->LoadFault();
  return battle_->Loaded();
}

int tools::HeadlessBattle::Play(const std::vector<KeyChange>& script, int ticks,
                                const std::function<void(int)>& afterTick) {
  size_t next = 0;
  // done_ carries over between Play calls until the next Open, so ticks is a running total, not a
  // count for this call.
  while (done_ < ticks && battle_->State() == Running) {
    ++done_;
    // Every entry due by this tick is applied in order, and each one replaces the whole key state.
    // With entries at ticks 3 and 5, tick 5 holds only the keys of the tick-5 entry; keys it does
    // not list are released.
    for (; next < script.size() && script[next].tick <= done_; ++next) {
      for (int vk : kBattleKeys) {
        bool held = false;
        for (int k : script[next].keys) held = held || k == vk;
        host_.SetKeyHeld(vk, held);
      }
    }
    // The screen ticks before the field, the same order the game screen uses.
    screen_->SortByDepth();
    screen_->OnTick(kTickMs);
    battle_->Tick(kTickMs);
    if (afterTick) afterTick(done_);
  }
  return done_;
}

std::string tools::HeadlessBattle::Lines() {
  BattleField& b = *battle_;
  const int state = b.State();
  char buf[512];
  std::string player = "- -";
  // "- -" stands for no player robot.
  if (const Robot* p = b.Player()) player = std::to_string(p->col) + " " + std::to_string(p->row);
  std::snprintf(buf, sizeof buf,
                "ticks %d\nstate %s\nscore %d\nlives %d\nrobots %d\ntowers %d\ntowers-left %zu\nplayer %s\n"
                "checksum %016" PRIx64 "\nrobots-alive %zu\nbonuses %zu\n",
                done_, state == Won ? "won" : state == Lost ? "lost" : "running", b.Score(), b.Lives(),
                b.RobotsDestroyed(), b.TowersDestroyed(), b.Towers().size(), player.c_str(), b.Checksum(),
                b.Robots().size(), b.Bonuses().size());
  std::string lines = buf;
  // The demo-tick line is added only when a demo is recording or playing.
  if (b.Demo().Mode() != DemoMode::Off) lines += "demo-tick " + std::to_string(b.Demo().Tick()) + "\n";
  return lines;
}
