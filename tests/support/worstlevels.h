// The levels the editor allows that ask the most of a battle tick, written
// as level files on the fly (the largest is a megabyte: no file in git).
// Each is walled in, with the Base in the top left corner, a Tower in the
// bottom right and the 2 x 2 cells by the Base clear; every other cell holds
// the level's element, or what its `cell` pattern says. The Explosives are
// set off by one shot of the player (`keys`, a battle-run keys script); the
// others are left to themselves.
#pragma once

#include <string>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/battlerules.h"
#include "game/elementcode.h"
#include "game/levelrules.h"
#include "store/oconfig.h"

namespace worstlevels {

struct Level {
  const char* name;
  int width, height;
  int element;       // of every cell but the border, the Base, the Tower and the clear corner
  const char* keys;  // what the player does
  int (*cell)(int c, int r) = nullptr;  // when set, the cells instead of `element`
};

inline constexpr const char* kOneShotRight = "1 ctrl right\n2 ctrl right space\n3\n";

inline constexpr Level kTurrets{"turrets", kMaxLevelWidth, kMaxLevelHeight, GunManCell, ""};
inline constexpr Level kSmallTurrets{"small-turrets", 61, 45, GunManCell, ""};
inline constexpr Level kExplosives{"explosives", kMaxLevelWidth, kMaxLevelHeight, Explosive, kOneShotRight};
inline constexpr Level kOverlays{"overlays", kMaxLevelWidth, kMaxLevelHeight, Overlay, ""};
inline constexpr Level kAll[] = {kTurrets, kSmallTurrets, kExplosives, kOverlays};

// Crowds on the largest map: 40 x 35 turrets whose missiles fill the mover
// budget, under Floor, 28,000 Overlays or an Overlay on every other cell;
// 39,000 Overlays round Wall pillars, where 36 Towers send out the robots;
// 28,000 Explosives in diagonal stripes, set off by one shot.
namespace crowd {
inline int Turrets(int c, int r) { return c % 6 == 3 && r % 5 == 2 ? GunManCell : Floor; }
inline int TurretsAndOverlays(int c, int r) {
  const int t = Turrets(c, r);
  return t == Floor && (c + 2 * r) % 10 < 7 ? Overlay : t;
}
inline int TurretsUnderOverlays(int c, int r) {
  const int t = Turrets(c, r);
  return t == Floor ? Overlay : t;
}
inline int OverlayPillars(int c, int r) {
  if (c % 4 == 0 && r % 4 == 0) return Wall;
  return c % 40 == 20 && r % 30 == 15 ? Tower : Overlay;
}
inline int ExplosiveStripes(int c, int r) { return (c + r) % 3 != 0 ? Explosive : Floor; }
}  // namespace crowd

inline constexpr int kW = kMaxLevelWidth, kH = kMaxLevelHeight;
inline constexpr Level kCrowdTurrets{"crowd-turrets", kW, kH, Floor, "", crowd::Turrets};
inline constexpr Level kCrowdOverlays{"crowd-overlays", kW, kH, Floor, "", crowd::TurretsAndOverlays};
inline constexpr Level kCrowdFull{"crowd-full", kW, kH, Floor, "", crowd::TurretsUnderOverlays};
inline constexpr Level kCrowdPillars{"crowd-pillars", kW, kH, Floor, "", crowd::OverlayPillars};
inline constexpr Level kCrowdExplosives{"crowd-explosives", kW, kH, Floor, kOneShotRight, crowd::ExplosiveStripes};
inline constexpr Level kCrowded[] = {kCrowdTurrets, kCrowdOverlays, kCrowdFull, kCrowdPillars, kCrowdExplosives};

// A w x h level of the given cells, walled in, Base and Tower placed; every
// turret and Tower gets "09-14-19".
template <class Inner>
OConfig MakeLevel(int w, int h, Inner inner) {
  std::vector<int> codes(static_cast<size_t>(w * h), Floor);
  OConfig level;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int code = IsBorderCell(c, r, w, h) ? Wall : inner(c, r);
      codes[static_cast<size_t>(r * w + c)] = code;
      if (code == GunManCell || code == Tower) level.SetString("rparams." + CellKey(c, r), "09-14-19");
    }
  codes[static_cast<size_t>(1 * w + 1)] = Base;
  codes[static_cast<size_t>((h - 2) * w + (w - 2))] = Tower;
  level.SetString("rparams." + CellKey(w - 2, h - 2), "09-14-19");
  level.SetInts("level.map", codes, ',');
  level.SetInt("level.width", w);
  level.SetString("level.theme", "main");
  level.SetString("editor.set", "standard");
  level.SetInt("editor.num", 1);
  return level;
}

inline OConfig MakeLevel(const Level& l) {
  return MakeLevel(l.width, l.height, [&l](int c, int r) {
    if (c <= 2 && r <= 2) return static_cast<int>(Floor);
    return l.cell ? l.cell(c, r) : l.element;
  });
}

// Writes the level file; false when it cannot.
inline bool Write(OConfig level, const std::string& path) {
  return SaveCryptFile(path, level.SaveText(), CryptKey(CryptKind::Level));
}

}  // namespace worstlevels
