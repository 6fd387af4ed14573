// The battle's set-up: reading the level for play, the theme sprites, the
// frame, the object factory and the element classes the step asks about.
#include "game/battlefield.h"

#include <algorithm>
#include <cmath>

#include "engine/oclip.h"
#include "engine/oengine.h"
#include "engine/random.h"
#include "game/clipids.h"
#include "game/levelfile.h"
#include "game/mapsprite.h"
#include "platform/platform.h"

namespace {

constexpr double kFrameDepth = -50000;
// The bottom and right frame pieces are pushed against the far edges of this 800 x 600 screen.
constexpr int kScreenWidth = 800, kScreenHeight = 600;
// In ms: both painted and spawned bonuses are given this lifetime.
constexpr int kBonusLifetime = 20000;

// The cell of a key under "rparams.", as CellKey writes it ("%04dx%04d");
// false for any other text.
bool ParseCellKey(std::string_view key, int& col, int& row) {
  // Only nine characters with 'x' at index 4 get through. Each half must be four decimal digits,
  // so "0012x0003" gives col 12 and row 3, while a sign or a blank in a half is refused.
  if (key.size() != 9 || key[4] != 'x') return false;
  int v[2] = {0, 0};
  for (int part = 0; part < 2; ++part)
    for (size_t i = 0; i < 4; ++i) {
      const char ch = key[static_cast<size_t>(part) * 5 + i];
      if (ch < '0' || ch > '9') return false;
      v[part] = v[part] * 10 + (ch - '0');
    }
  col = v[0];
  row = v[1];
  return true;
}

}  // namespace

// The order of steps matters: the seed is set before any draw, the level is read before the
// sprites and the map, and SetupLevel's draws come before those of any object the constructor adds
// later.
BattleField::BattleField(const BattleSetup& setup)
    : demo_(setup.demoMode),
      testPlay(setup.testPlay),
      levelPath(setup.levelPath),
      gameConfig(setup.gameConfig),
      levelConfig(std::make_unique<OConfig>()),
      playClips(setup.playClips),
      iconClips(setup.iconClips),
      keys_(setup.keys),
      playSound_(setup.playSound) {
  playFrames_.resize(playClips.size());
  // Takes the setup's seed if it has one, else the platform's clock, else 0; with neither a seed
  // nor keys, every battle makes the same draws.
  const uint32_t seed = setup.seed ? *setup.seed : keys_ ? keys_->Milliseconds() : 0;
  // The global generator and the battle's own are given the same seed.
  rng::srand(seed);  // the program's own draws (the next demo's pick) start anew too
  generator.Seed(seed);
  screen = setup.screen;

  // A level that fails to read stops the constructor here, with no frame, displays or distance
  // grids made; fault_ stays set, so State reports Lost.
  fault_ = levelfile::Read(levelPath, setup.setName, setup.levelNumber, *levelConfig);
  if (!Loaded()) return;

  // Playback reads the recorded arrays before SetupLevel asks the tape for start timers.
  if (demo_.Mode() == DemoMode::Playback) demo_.Read(*levelConfig);
  LoadThemeSprites();

  // Each frame piece is a new copy of its icon, kept by the battle and deleted in the destructor.
  frameTop = CopyIcon(icon::FrameTop);
  frameBottom = CopyIcon(icon::FrameBottom);
  frameLeft = CopyIcon(icon::FrameLeft);
  frameRight = CopyIcon(icon::FrameRight);
  // Top and bottom start right of the left piece, and the battle view starts inside the left and
  // top pieces.
  AddFrameClip(frameTop, frameLeft->width, 0);
  AddFrameClip(frameBottom, frameLeft->width, kScreenHeight - frameBottom->height);
  AddFrameClip(frameLeft, 0, 0);
  AddFrameClip(frameRight, kScreenWidth - frameRight->width, 0);
  SetView(screen, frameLeft->width, frameTop->height, kBattleView);

  // CreateObject sets base again when the map being loaded holds a Base.
  base = nullptr;
  SetupLevel();
  if (!Loaded()) return;

  // A map with no Base gets one at cell (1,1): whatever stood there is queued for removal and
  // dropped from the battle's lists, and the new Base is queued for addition rather than placed at
  // once.
  if (!base) {
    if (OMapObject* old = GridAt(1, 1)) {
      pendingRemovals.push_back(old);
      ForgetObject(old);  // a Tower there must not stay in the list
    }
    OMapObject* b = CreateObject(Base);
    b->col = 1;
    b->row = 1;
    pendingAdditions.push_back(b);
    base = b;
  }
  GoToPageOf(base);
  MakeDisplays(setup.levelNumber);
  score = 0;
  SpawnPlayer();
  // One entry per cell, row by row, for each grid and for the search queue; they can only be sized
  // once SetupLevel has set width and height.
  baseDistance.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  playerDistance.assign(baseDistance.size(), 0);
  distanceQueue_.assign(baseDistance.size(), 0);
  baseGridTimer = playerGridTimer = 0;
  // The first bonus is due 10 s into the battle.
  bonusTimer = 10000;
  freezeTimer = 0;
}

BattleField::~BattleField() {
  // The displays and frame clips belong to the battle, not to the map, so they are freed here;
  // each frame clip is hidden from the screen before it is deleted.
  FreeDisplays();
  RemoveFrameClip(frameTop);
  RemoveFrameClip(frameBottom);
  RemoveFrameClip(frameLeft);
  RemoveFrameClip(frameRight);
  // The map's own destructor deletes every object and its sprite.
}

// Records why the level did not open, after which Loaded() is false; it always returns false.
bool BattleField::Fail(std::string why) {
  fault_ = std::move(why);
  return false;
}

void BattleField::SetupLevel() {
  // On failure, loadCheck.fault holds the level rule that the map broke.
  if (!OMap::Load(*levelConfig, "level")) {
    Fail(std::string("the map breaks the level rules: ") + LevelFaultText(loadCheck.fault));
    return;
  }
  // Each cell's robot parameters, read once.
  cellParams_.assign(grid.size(), RobotParams{});
  for (const std::string& key : levelConfig->ListSubKeys("rparams")) {
    int c = 0, r = 0;
    // Keys that are not cell keys, and cells off the map, are skipped.
    if (!ParseCellKey(key, c, r) || !IsOnMap(c, r)) continue;  // no cell asks for it
    cellParams_[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)] =
        ParseRobotParams(levelConfig->GetString("rparams." + key, "01-01-01"));
  }

  // The draw is an argument, so it is made for each tower whatever the tape does with it, and the
  // generator moves on the same way in play and in playback.
  for (size_t j = 0; j < towers.size(); ++j)
    towers[j]->timer = demo_.TowerStart(j, generator.Next() % kTowerStartSpread);

  // Columns outer, rows inner: turret draws come in this fixed order.
  for (int c = 0; c < width; ++c) {
    for (int r = 0; r < height; ++r) {
      OMapObject* cell = GridAt(c, r);
      auto* turret = cell && cell->code == GunManCell ? dynamic_cast<GunMan*>(cell) : nullptr;
      if (!turret) continue;
      const RobotParams params = RobotParamsAt(c, r);
      turret->gunCode = params.gun;
      turret->hitPoints = ChassisHitPoints(params.chassis);
      // Here TurretStart is handed the lambda, so the tape decides whether the two draws, a
      // direction from 1 to 4 and then a timer below kTurretStartSpread, happen at all.
      const auto [dir, timer] = demo_.TurretStart([this] {
        const int drawn = generator.Next() % 4 + 1;
        return std::pair{drawn, generator.Next() % kTurretStartSpread};
      });
      turret->dir = turret->nextDir = static_cast<OMapObject::direction>(dir);
      turret->speed = turret->offset = 0;
      turret->nextSpeed = turret->nextOffset = 0;
      turret->timer = timer;
      OnDirectionChanged(turret);
    }
  }

  // Bonuses painted into the level lie and expire like the spawned ones.
  for (OMapObject* o : grid) {
    if (!o || !IsBonus(o->code)) continue;
    o->timer = kBonusLifetime;
    bonuses.push_back(o);
  }
}

void BattleField::LoadThemeSprites() {
  themeTable.clear();
  // A level with no theme asks for "themes.", and a missing table falls back to themes.main; with
  // no gameConfig, or no table at all, themeTable stays empty, and Dress then gives every object
  // an empty sprite.
  const std::string name = levelConfig->GetString("level.theme", "");
  std::optional<std::vector<int>> table;
  if (gameConfig) {
    table = gameConfig->GetInts("themes." + name, ' ');
    if (!table) table = gameConfig->GetInts("themes.main", ' ');
  }
  if (table) themeTable = std::move(*table);
}

RobotParams BattleField::RobotParamsAt(int col, int row) const {
  // Off the map, or before cellParams_ is filled, a cell gives the default RobotParams; the bounds
  // test comes before the index is used.
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col);
  return IsOnMap(col, row) && i < cellParams_.size() ? cellParams_[i] : RobotParams{};
}

const OClip* BattleField::Icon(int number) const {
  // Null for a number outside the icon list.
  return number >= 0 && static_cast<size_t>(number) < iconClips.size() ? iconClips[static_cast<size_t>(number)]
                                                                        : nullptr;
}

OClip* BattleField::CopyIcon(int number) const {
  // The new clip belongs to the caller; the constructor keeps its frame pieces, and
  // RemoveFrameClip deletes them.
  auto* clip = new OClip;
  clip->CopyFrom(Icon(number));
  return clip;
}

void BattleField::AddFrameClip(OClip* clip, double x, double y) {
  clip->x = x;
  clip->y = y;
  clip->depth = kFrameDepth;
  mapsprite::Show(screen, clip);
}

// Takes the pointer by reference and sets it to null after the delete.
void BattleField::RemoveFrameClip(OClip*& clip) {
  mapsprite::Hide(screen, clip);
  delete clip;
  clip = nullptr;
}

template <class T>
T* BattleField::Make(int code) {
  T* o = MakeBare<T>(code);
  Dress(o);
  return o;
}

// Code to theme entry to play clip: code 4 with themeTable[4] = 17 and 30 play clips copies clip
// 17 together with its frozen frames playFrames_[17]. The depth follows the code, whether or not a
// clip was copied.
void BattleField::Dress(OMapObject* o) {
  o->sprite = NewSprite();
  const int code = o->code;
  const int number =
      code >= 0 && static_cast<size_t>(code) < themeTable.size() ? themeTable[static_cast<size_t>(code)] : -1;
  // A theme entry outside the sprite set leaves the object an empty sprite.
  if (number >= 0 && static_cast<size_t>(number) < playClips.size())
    mapsprite::CopyShared(o->sprite, playClips[static_cast<size_t>(number)], playFrames_[static_cast<size_t>(number)]);
  o->sprite->depth = BattleDepth(code);
}

// Queued bare, it gets the sprite it would have had: made now, facing its move.
void BattleField::OnAdditionAccepted(OMapObject* object) {
  // An object that already has a sprite is left alone, so one made by Make is never dressed twice.
  if (object->sprite) return;
  Dress(object);
  OnDirectionChanged(object);
}

OMapObject* BattleField::CreateObject(int code) {
  // Breakable walls take the wall path, for their hit points, before any other case is looked at.
  if (IsBreakableWall(code)) return CreateWall(code);
  if (code == GunManCell) {
    GunMan* turret = Make<GunMan>(code);
    // Turrets found on the map have this timer overwritten by SetupLevel.
    turret->timer = 10;
    return turret;
  }
  OMapObject* o = Make<OMapObject>(code);
  switch (code) {
    case Explosive: {
      // Explosives, Traps and Hazards draw when they are made, so the order of creation shapes
      // every draw after it.
      const int frameTime = generator.Next() % 150 + 100;
      o->sprite->SetFrameDelay(frameTime, -1);
      o->sprite->SetFrame(generator.Next() % 3, -1);
      break;
    }
    case Trap: {
      const auto [timer, state] = demo_.TrapStart([this] {
        const int drawn = generator.Next() % 2 == 0 ? objstate::TrapActive : objstate::TrapIdle;
        return std::pair{generator.Next() % (drawn == objstate::TrapActive ? kTrapActiveSpread : kTrapIdleSpread), drawn};
      });
      o->state = state;  // 2 active, 3 idle
      o->timer = timer;
      o->sprite->SetFrame(0, state == 2 ? 1 : 0);
      break;
    }
    // A later Base replaces base; each Tower is appended, which gives towers its creation order.
    case Base: base = o; break;
    case Tower: towers.push_back(o); break;
    case Hazard: o->sprite->SetFrameDelay(generator.Next() % 50 + 50, -1); break;
    // Every other code takes its dy from PickupDy.
    default: o->dy = PickupDy(code); break;
  }
  return o;
}

Robot* BattleField::CreateRobot(int body, int chassis, int gun, int machineGun) {
  // The body, its three parts and its damage look are five separate objects, each made through
  // CreateObject; the damage look starts hidden.
  Robot* tank = Make<Robot>(body);
  tank->hitPoints = 1000;
  tank->chassis = CreateObject(chassis);
  tank->chassis->sprite->depth = depth::Chassis;
  tank->gun = CreateObject(gun);
  tank->gun->sprite->depth = depth::TankGun;
  tank->machineGun = CreateObject(machineGun);
  tank->machineGun->sprite->depth = depth::TankGun;
  tank->damageLook = CreateObject(DamageLook);
  tank->damageLook->sprite->visible = false;
  return tank;
}

Missile* BattleField::CreateMissile(int code, int owner, int sideOffset) {
  // The same object as BareMissile makes, given its sprite at once.
  Missile* m = BareMissile(code, owner, sideOffset);
  Dress(m);
  return m;
}

Missile* BattleField::BareMissile(int code, int owner, int sideOffset) {
  Missile* m = MakeBare<Missile>(code);
  m->owner = owner;
  m->sideOffset = sideOffset;
  return m;
}

BWall* BattleField::CreateWall(int code) {
  BWall* w = Make<BWall>(code);
  // A breakable wall holds as many Missile1 hits as its element's strength: strength 3 with a
  // Missile1 damage of 10 gives 30 hit points. Any other code gets one hit's worth.
  const int missiles = IsBreakableWall(code) ? ElementOf(code).part.strength : 1;
  w->hitPoints = w->maxHitPoints = MissileDamage(Missile1) * missiles;
  return w;
}

Explosion* BattleField::CreateExplosion(int code, int damage, int source) {
  Explosion* e = BareExplosion(code, damage, source);
  Dress(e);
  return e;
}

Explosion* BattleField::BareExplosion(int code, int damage, int source) {
  Explosion* e = MakeBare<Explosion>(code);
  e->damage = damage;
  e->source = source;
  return e;
}

// Grid elements are static, and everything else is a mover.
bool BattleField::IsStaticElement(int code) { return ElementOf(code).grid; }

bool BattleField::IsMover(int code) { return !IsStaticElement(code); }

// Every rule of two movers needs a tank (MoversMeet); an Overlay only lies
// over the map, stops nothing and meets nothing.
OMap::MoverKind BattleField::KindOfMover(int code) {
  if (code == Overlay) return MoverKind::Still;
  return IsTank(code) ? MoverKind::Meets : MoverKind::Plain;
}

// A wall, an Explosive, a Base, a Hazard or a no-turn floor keeps no time of
// its own: the step's walk over the grid passes them by.
bool BattleField::RunsTimer(int code) {
  switch (code) {
    case Wall:
    case NoTurnFloor:
    case Explosive:
    case Base:
    case Hazard: return false;
    default: return true;
  }
}

bool BattleField::CanEnterCode(int moverCode, const OMapObject* cell) {
  const int k = cell->code;
  if (IsTankPart(moverCode) || IsTank(moverCode)) {
    // A Base blocks tanks while its sprite is visible; with no sprite, or a hidden one, it lets
    // them through.
    if (k == Base) return !(cell->sprite && cell->sprite->visible);  // a fallen Base lets tanks pass
    return !(ElementOf(k).stopsTank || IsTank(k));
  }
  // A Spark stops where a tank would, at a fallen Base too.
  if (moverCode == Spark) return !ElementOf(k).stopsTank;
  // Any other mover may enter any cell.
  return true;
}

bool BattleField::CanEnter(OMapObject* mover, OMapObject* object) { return CanEnterCode(mover->code, object); }

bool BattleField::CanTurn(OMapObject* mover, OMapObject* cellObject) {
  // Only a moving tank on a NoTurnFloor can be refused a turn. It turns only when its chassis
  // allows it; a tank that is not a Robot, or has no chassis, cannot.
  if (!IsTank(mover->code) || cellObject->code != NoTurnFloor || mover->speed == 0) return true;
  const auto* tank = MadeAs<Robot>(mover);
  return tank && tank->chassis && TurnsOnNoTurnFloor(tank->chassis->code);
}

bool BattleField::IsPathObstacle(int code) { return ElementOf(code).pathObstacle; }

bool BattleField::IsOnNoTurnFloor(const OMapObject* object) const {
  const OMapObject* cell = GridAt(object->col, object->row);
  return cell && cell->code == NoTurnFloor;
}

// The queue only grows until a commit empties it: what was looked through
// stays in the set, and a commit, or a queue that is not the one seen,
// starts it anew. A queue grown past the set's room is read again into a
// larger one.
bool BattleField::IsRemoving(const OMapObject* o) const {
  RemovalIndex& seen = removalIndex_;
  // The cache is dropped after a commit, when the queue is shorter than what was seen, or when the
  // last entry seen is no longer in its place.
  if (seen.commits != Commits() || seen.count > pendingRemovals.size() ||
      (seen.count > 0 && pendingRemovals[seen.count - 1] != seen.last)) {
    seen.count = 0;
    seen.commits = Commits();
  }
  if (seen.count < pendingRemovals.size()) {
    // A fresh cache, or a set too small for the queue, is rebuilt at twice the queue's length and
    // at least 32: a queue of 40 gives a set of 80 with all 40 entries put in again.
    if (seen.count == 0 || !seen.set.Holds(pendingRemovals.size())) {
      seen.set.Reset(std::max<size_t>(32, 2 * pendingRemovals.size()));
      seen.count = 0;
    }
    // Only the entries added since the last call are put in.
    for (; seen.count < pendingRemovals.size(); ++seen.count) seen.set.Insert(pendingRemovals[seen.count]);
    seen.last = pendingRemovals[seen.count - 1];
  }
  // An empty queue answers false without looking in the set.
  return seen.count > 0 && seen.set.Has(o);
}

void BattleField::OnAdditionRefused(OMapObject* object) { ForgetObject(object); }

// Takes every copy of the pointer out of towers, bonuses and robots, and clears base or player
// when they point to it; the object itself is not deleted here.
void BattleField::ForgetObject(OMapObject* object) {
  auto drop = [object](auto& list) {
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
  };
  drop(towers);
  drop(bonuses);
  drop(robots);
  if (base == object) base = nullptr;
  if (player == object) player = nullptr;
}

int BattleField::State() {
  if (!Loaded()) return Lost;
  // While endDelay counts down, the battle reports Running even though endState is already set.
  return endDelay > 0 ? Running : endState;
}

uint64_t BattleField::Checksum() const {
  // FNV-1a over 64 bits: each value goes in as 8 bytes, low byte first, so a negative int
  // sign-extends to eight 0xFF-filled high bytes.
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](int64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ static_cast<uint8_t>(v >> (8 * i))) * 1099511628211ull;
  };
  auto addObject = [&](const OMapObject* o) {
    // Only Robot, GunMan and BWall objects add their hit points; every other object adds 0.
    int hp = 0;
    if (auto* t = dynamic_cast<const Robot*>(o)) hp = t->hitPoints;
    else if (auto* g = dynamic_cast<const GunMan*>(o)) hp = g->hitPoints;
    else if (auto* w = dynamic_cast<const BWall*>(o)) hp = w->hitPoints;
    add(o->code);
    add(o->col);
    add(o->row);
    // The offset is hashed in thousandths, rounded, so a change smaller than half a thousandth can
    // leave the hash as it was.
    add(std::llround(o->offset * 1000));
    add(o->dir);
    add(hp);
  };
  for (const OMapObject* o : grid)
    if (o) addObject(o);
  for (const OMapObject* o : movers) addObject(o);
  return h;
}
