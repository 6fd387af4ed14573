// Battles for the tests: small levels written as character grids, enciphered
// with the level key into a scratch folder; sprite sets made in memory (four
// facing states for every battle sprite, the digits, the frame and the
// effect icons); a screen on the headless backend whose keys are scripted
// per tick; the sounds the battle asks for, logged.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/oclip.h"
#include "engine/oengine.h"
#include "game/battlefield.h"
#include "platform/keys.h"
#include "store/oconfig.h"
#include "tests/support/clipfixture.h"
#include "tests/support/datatool.h"

namespace battletest {

// Grid characters of the test levels: the level notation's legend, and a
// character each for what the notation declares with "symbol" lines.
inline int CodeOf(char ch) {
  if (const int code = ElementOfSymbol(ch); code >= 0) return code;
  switch (ch) {
    case 'T': return Tower;
    case 'G': return GunManCell;
    case 'c': return Chassis2;
    case 'g': return Gun2;
    case 'm': return MachineGun2;
    case 'f': return FreezeBonus;
    case 's': return ShieldBonus;
    case 'b': return BombBonus;
    default: return Floor;
  }
}

// A walled level of w x h cells: rows lists the inner rows from the top
// (row 1), each from column 1; missing cells are floor.
struct Level {
  int width = 16, height = 12;
  std::vector<std::string> rows;
  std::map<std::pair<int, int>, std::string> rparams;
  std::string set = "standard";
  int number = 1;
  std::string theme = "main";

  std::vector<int> Codes() const {
    std::vector<int> codes(static_cast<size_t>(width * height), Floor);
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        int code = Floor;
        if (r == 0 || c == 0 || r == height - 1 || c == width - 1)
          code = Wall;
        else if (r - 1 < static_cast<int>(rows.size()) && c - 1 < static_cast<int>(rows[r - 1].size()))
          code = CodeOf(rows[r - 1][c - 1]);
        codes[static_cast<size_t>(r * width + c)] = code;
      }
    return codes;
  }
  OConfig Config() const {
    OConfig cfg;
    cfg.SetInts("level.map", Codes(), ',');
    cfg.SetInt("level.width", width);
    cfg.SetString("level.theme", theme);
    for (const auto& [cell, value] : rparams) cfg.SetString("rparams." + CellKey(cell.first, cell.second), value);
    cfg.SetString("editor.set", set);
    cfg.SetInt("editor.num", number);
    return cfg;
  }
};

inline void WriteLevel(const std::filesystem::path& path, OConfig cfg) {
  ASSERT_TRUE(SaveCryptFile(path.string(), cfg.SaveText(), CryptKey(CryptKind::Level)));
}

// Sprite numbers of the test icon set.
constexpr int kDigits = 7, kTracer = 15, kShieldSparkle = 39, kFreezeSparkle = 40;

// An effect icon: three states of four frames, the last one ending the clip
// unless `endless`; the frames' colours are the sprite number times 0x10000
// plus 1 to 12, so each effect tells which icon it came from.
inline OClip* EffectIcon(int number, bool endless) {
  auto* clip = new OClip;
  std::vector<std::vector<int>> states(3);
  for (int s = 0; s < 3; ++s)
    for (int f = 0; f < 4; ++f) states[static_cast<size_t>(s)].push_back(number * 0x10000 + s * 4 + f + 1);
  fixture::AddStates(*clip, 6, 6, states);
  if (!endless)
    for (int s = 0; s < 3; ++s) clip->SetFrameAction(FrameDie, 0, 0, 3, s);
  return clip;
}

struct Sets {
  std::vector<std::unique_ptr<OClip>> play, icons;
  bool endlessEffects = false;

  void Build() {
    play.clear();
    icons.clear();
    for (int code = 0; code < kElementCount; ++code) {
      auto clip = std::make_unique<OClip>();
      const int side = code == Floor ? 48 : 40;
      if (code == Explosive) {
        for (int f = 0; f < 3; ++f) clip->AddFrame(fixture::Solid(side, side, 0x100 + f));
      } else {
        std::vector<std::vector<int>> states(code == DamageLook ? 5 : 4);
        for (size_t s = 0; s < states.size(); ++s) states[s] = {code * 16 + static_cast<int>(s)};
        fixture::AddStates(*clip, side, side, states);
      }
      play.push_back(std::move(clip));
    }
    for (int n = 0; n <= 41; ++n) {
      auto clip = std::make_unique<OClip>();
      if (n == kDigits) {
        std::vector<std::vector<int>> digits(10);
        for (int d = 0; d < 10; ++d) digits[static_cast<size_t>(d)] = {d};
        fixture::AddStates(*clip, 11, 15, digits);
      } else if (n == kTracer || n == kShieldSparkle || n == kFreezeSparkle) {
        clip.reset(EffectIcon(n, endlessEffects));
      } else if (n == 34 || n == 35) {
        clip->AddFrame(fixture::Solid(784, n == 34 ? 20 : 4, 0x203020));
      } else if (n == 36 || n == 37) {
        clip->AddFrame(fixture::Solid(8, 600, 0x203020));
      } else {
        clip->AddFrame(fixture::Solid(8, 8, n));
      }
      icons.push_back(std::move(clip));
    }
  }
  static std::vector<OClip*> Pointers(const std::vector<std::unique_ptr<OClip>>& v) {
    std::vector<OClip*> out;
    for (const auto& c : v) out.push_back(c.get());
    return out;
  }
};

// Key names of the scripts.
inline constexpr int kBattleKeys[] = {key::Alt, key::Space, key::Left, key::Right, key::Up, key::Down, key::Ctrl};

class BattleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::ScratchDir("battle");
    sets.Build();
    std::vector<int> identity;
    for (int code = 0; code <= DamageLook; ++code) identity.push_back(code);
    game.SetInts("themes.main", identity, ' ');
  }

  // Opens the level as a battle with a seed; as a Field, a BattleField
  // that a test watches.
  template <class Field = BattleField>
  Field& Open(const Level& level, uint32_t seed = 1, DemoMode mode = DemoMode::Off) {
    WriteLevel(dir / "level.cfg", level.Config());
    return OpenFile<Field>((dir / "level.cfg").string(), level.number, level.set, seed, mode);
  }
  template <class Field = BattleField>
  Field& OpenFile(const std::string& path, int number, const std::string& set, uint32_t seed = 1,
                  DemoMode mode = DemoMode::Off) {
    battle.reset();
    BattleSetup setup;
    setup.screen = &screen;
    setup.gameConfig = &game;
    setup.levelPath = path;
    setup.playClips = Sets::Pointers(sets.play);
    setup.iconClips = Sets::Pointers(sets.icons);
    setup.levelNumber = number;
    setup.setName = set;
    setup.demoMode = mode;
    setup.keys = &window.platform;
    setup.seed = seed;
    if (withSound) setup.playSound = [this](int id, bool interrupt) { sounds.push_back({id, interrupt}); };
    auto field = std::make_unique<Field>(setup);
    Field& opened = *field;
    battle = std::move(field);
    return opened;
  }

  // A one-screen level of these inner rows, its Tower far off on (11, 10).
  BattleField& OpenRows(std::vector<std::string> rows, uint32_t seed = 1) {
    Level level;
    rows.resize(10);
    rows[9] = "..........T";
    level.rows = rows;
    return Open(level, seed);
  }

  // Holds exactly these keys for the next ticks.
  void Hold(std::initializer_list<int> held) {
    for (int k : kBattleKeys) {
      bool down = false;
      for (int h : held) down = down || h == k;
      window.platform.SetKeyHeld(k, down);
    }
  }
  // One tick as the game screen runs it: the screen first, then the field.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      screen.OnTick(30);
      battle->Tick(30);
    }
  }
  // Objects of a code among the movers.
  std::vector<OMapObject*> MoversOf(int code) const {
    std::vector<OMapObject*> out;
    for (OMapObject* o : battle->movers)
      if (o->code == code) out.push_back(o);
    return out;
  }
  // A robot tank with its parts, on the map and in the robot list, with
  // 1000 hit points whatever its chassis.
  Robot* AddRobot(int col, int row, OMapObject::direction dir, double speed = 0, double offset = 0) {
    Robot* r = battle->PutRobot(col, row, {Chassis1, Gun1, MachineGun1});
    r->hitPoints = 1000;
    r->dir = r->nextDir = dir;
    r->speed = r->nextSpeed = speed;
    r->offset = offset;
    battle->PlaceSprite(r);
    return r;
  }
  // The lives the level starts with, as the game screen hands them on.
  void SetLives(int lives) {
    OConfig state;
    state.SetInt("game.livesatstart", lives);
    battle->LoadState(state);
  }
  // A demo array as the battle would write it out now.
  std::vector<int> Recorded(const char* key) const {
    OConfig out;
    battle->SaveDemo(out);
    return out.GetInts(key, ' ').value_or(std::vector<int>{});
  }
  // Puts the player on a cell with a move, its parts with it.
  void Place(int col, int row, OMapObject::direction dir, double speed = 0, double offset = 0) {
    Robot* p = battle->Player();
    p->col = col;
    p->row = row;
    p->dir = p->nextDir = dir;
    p->speed = p->nextSpeed = speed;
    p->offset = p->nextOffset = offset;
    battle->SyncTankParts(p);
  }
  // Clips on the screen that are copies of an effect icon (6 x 6 pixels).
  int EffectsOnScreen() const {
    int n = 0;
    for (const OClip* c : screen.clips) n += c->width == 6 && c->height == 6;
    return n;
  }

  std::filesystem::path dir;
  Sets sets;
  OConfig game;
  fixture::Window window;
  OEngine screen{&window.window, 0, 0, 800, 600};
  std::vector<std::pair<int, bool>> sounds;
  bool withSound = true;
  std::unique_ptr<BattleField> battle;

  void TearDown() override { battle.reset(); }
};

// Directions, for short tables.
namespace dirs {
using D = OMapObject::direction;
inline constexpr D kNone = OMapObject::None, kUp = OMapObject::Up, kDown = OMapObject::Down,
                   kRight = OMapObject::Right, kLeft = OMapObject::Left;
}  // namespace dirs

// The game's generator, for expected draws.
struct Lcg {
  uint32_t seed;
  explicit Lcg(uint32_t s) : seed(s) { Next(); }
  int Next() {
    seed = seed * 22695477u + 1u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  }
};

}  // namespace battletest
