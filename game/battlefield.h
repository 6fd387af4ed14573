// BattleField: the playing field of one level. A cell map that carries the
// rules of the battle, driven by the game screen through ActionField: one
// step per 30 ms tick, the player's keys polled each step.
//
//   BattleSetup setup;  // screen, configuration, level, sprite sets, ...
//   BattleField battle(setup);
//   if (!battle.Loaded()) { show kCorruptLevelMessage; end the program, not with 0 }
//   each tick: screen->OnTick(ms); battle.Tick(30); battle.State() ...
//
// Every random draw comes from the battle's own generator, seeded when the
// battle opens, in a fixed order: demos replay it, and nothing outside the
// battle (a save's filler bytes) moves it. Sounds go through the setup's
// playSound, which may be empty.
//
// Every chance decision a demo records and replays (start timers, keys,
// robot turns, drops and bonuses) goes through the battle's demo tape, one
// call per kind (game/demotape.h).
//
// The work is spread over one file per job: set-up and the object factory
// (battlefield.cpp), the step and the player (battlefield_tick.cpp), the
// digit displays (battlefield_displays.cpp), robots (battlefield_robots.cpp),
// contacts and damage (battlefield_contacts.cpp), demos, the typed codes and
// the battle state (battlefield_demo.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sounds.h"
#include "engine/random.h"
#include "game/actionfield.h"
#include "game/battlerules.h"
#include "game/demotape.h"
#include "game/omap.h"
#include "store/oconfig.h"

class AClipNum;
class OClip;
class OEngine;
struct OClipFrames;
namespace plat {
class Platform;
}

// Everything a battle opens with, in one record so no two arguments can be
// swapped.
struct BattleSetup {
  OEngine* screen = nullptr;      // every sprite of the battle is shown here
  OConfig* gameConfig = nullptr;  // the theme tables; not owned
  std::string levelPath;
  std::vector<OClip*> playClips;  // battle sprites by number; not owned
  std::vector<OClip*> iconClips;  // digits, frame, effects, tracer; not owned
  int levelNumber = 0;            // the number and set the level was opened as
  std::string setName;            // "standard", "custom" or "demo"
  DemoMode demoMode = DemoMode::Off;
  bool testPlay = false;               // a level played from the editor
  plat::Platform* keys = nullptr;      // polled each step; none: no key is down
  std::optional<uint32_t> seed;        // none: the keys' millisecond clock
  std::function<void(int id, bool interrupt)> playSound;  // none: silent
};

class BattleField : public OMap, public ActionField {
 public:
  static constexpr const char* kCorruptLevelMessage =
      "corrupted levels set was found!\n\nplease reinstall the game!";

  explicit BattleField(const BattleSetup& setup);
  ~BattleField() override;

  // A level that did not open (unreadable, another set or number, a map the
  // level rules refuse) leaves an empty battle that does nothing and reports
  // Lost; LoadFault says why, for logs and tools.
  bool Loaded() const { return fault_.empty(); }
  const std::string& LoadFault() const { return fault_; }

  // OMap and ActionField.
  void Tick(int ms) override;
  OMapObject* CreateObject(int code) override;
  bool CanEnter(OMapObject* mover, OMapObject* object) override;
  bool CanTurn(OMapObject* mover, OMapObject* cellObject) override;
  bool IsStaticElement(int code) override;
  bool IsMover(int code) override;
  int EmptyCode() override { return Floor; }
  MoverKind KindOfMover(int code) override;
  bool RunsTimer(int code) override;
  void OnContactBegin(OMapObject* mover, OMapObject* object) override;
  void OnCellCentre(OMapObject*, OMapObject*) override {}
  void OnContactEnd(OMapObject*, OMapObject*) override {}
  // `mover` is the one stepping; `other` the grid object of the cell below,
  // above or its own, or a later mover (see OMap::OnOverlap).
  void OnOverlap(OMapObject* mover, OMapObject* other) override;
  void OnDirectionChanged(OMapObject* mover) override;
  void OnBlocked(OMapObject* mover) override;
  void TickObject(OMapObject* object, int ms) override;
  void OnAdditionRefused(OMapObject* object) override;
  void OnAdditionAccepted(OMapObject* object) override;
  void SaveState(OConfig& state) override;
  void LoadState(OConfig& state) override;
  void OnChar(int character, int modifiers) override;
  int State() override;
  bool CanBeSaved() override {
    return Loaded() && demo_.Mode() != DemoMode::Playback && !testPlay && State() == Running;
  }

  // What the battle stands at, for the game screen, tools and tests. The
  // objects are the map's; the lists and counts change only through the
  // battle's own operations.
  Robot* Player() const { return player; }
  OMapObject* BaseObject() const { return base; }
  const std::vector<Robot*>& Robots() const { return robots; }       // alive, in spawn order
  const std::vector<OMapObject*>& Towers() const { return towers; }  // standing, in creation order
  const std::vector<OMapObject*>& Bonuses() const { return bonuses; }  // lying on the map
  int Score() const { return score; }
  int Lives() const { return lives; }
  int LivesAtStart() const { return livesAtStart; }
  int RobotsDestroyed() const { return robotsDestroyed; }
  int TowersDestroyed() const { return towersDestroyed; }
  int Elapsed() const { return elapsed; }  // ms
  int EndState() const { return endState; }
  int EndDelay() const { return endDelay; }  // ms
  int BonusTimer() const { return bonusTimer; }  // ms to the next bonus
  int FreezeTimer() const { return freezeTimer; }  // ms the robots stand still
  const std::string& Typed() const { return typed; }
  const DemoTape& Demo() const { return demo_; }
  const std::string& LevelPath() const { return levelPath; }
  const OConfig& LevelConfig() const { return *levelConfig; }
  const std::vector<int>& ThemeTable() const { return themeTable; }
  const std::vector<int>& BaseDistance() const { return baseDistance; }
  const std::vector<int>& PlayerDistance() const { return playerDistance; }
  const AClipNum* LivesDisplay() const { return livesDisplay; }
  const AClipNum* ArmourDisplay() const { return armourDisplay; }
  const AClipNum* ScoreDisplay() const { return scoreDisplay; }
  const AClipNum* LevelDisplay() const { return levelDisplay; }
  // The frame round the view: top, bottom, left, right.
  std::vector<const OClip*> FrameClips() const { return {frameTop, frameBottom, frameLeft, frameRight}; }
  // A hash of every object's code, cell, direction, offset and hit points,
  // grid first (row by row), then the movers in list order.
  uint64_t Checksum() const;

  // The rules, one operation each: the step runs them, and tests run them
  // one at a time.
  // The factory (battlefield.cpp).
  Missile* CreateMissile(int code, int owner, int sideOffset);
  Explosion* CreateExplosion(int code, int damage, int source);
  static bool CanEnterCode(int moverCode, const OMapObject* cellObject);
  static bool IsPathObstacle(int code);
  // The player's tank (battlefield_tick.cpp).
  void SpawnPlayer();
  void SyncTankParts(Robot* tank);
  // The cell a machine-gun shot along the shooter's facing hits: the first
  // that closes to a Spark, or the last on the map; returns its distance in
  // cells (0: the shooter's own cell).
  int ScanLine(const OMapObject* shooter, int& col, int& row) const;
  bool IsPlayer(const OMapObject* o) const { return o && o == player; }
  bool IsRemoving(const OMapObject* o) const;  // queued for removal this step
  // A tank queued for removal takes no more contacts or damage this step.
  bool TakesContacts(const OMapObject* o) const { return !(IsTank(o->code) && IsRemoving(o)); }
  // Robots (battlefield_robots.cpp).
  // A robot of these parts on the cell, on the map at once and last in the
  // robot list, as a Tower makes one.
  Robot* PutRobot(int col, int row, const RobotParams& params);
  void BuildDistanceToBase();
  void BuildDistanceToPlayer();
  void UpdateRobots(int ms);
  void SteerRobotToBase(int k);  // k: index in the robot list
  // Robot k's new pending move one step nearer on `distance` (cells row by
  // row), or anywhere with a `chance` in 100; `hunting` fires ahead.
  void SteerRobot(int k, const std::vector<int>& distance, int chance, bool hunting);
  void RobotFireAt(Robot* robot, int col, int row);
  void FireRobotMachineGun(Robot* robot);
  // Every robot stops at its next move and stands still for `ms`.
  void Freeze(int ms);
  void RemoveRobot(Robot* robot);
  // Contacts, damage, bonuses (battlefield_contacts.cpp); reached only for
  // pairs that TakesContacts lets through.
  void UpdateBonuses(int ms);
  // A part or bonus queued for its cell with a bonus's lifetime, a bonus
  // also listed, as the spawner and demos place them.
  OMapObject* PlaceGoodie(const Goodie& goodie);
  void DamageTank(Robot* tank, int amount);
  void SpawnBlast(int col, int row, int radius, int damage, int source);
  bool DestroyTower(OMapObject* tower);  // false when it had already fallen
  // A copy of the battle's generator as it stands: the draws to come.
  rng::Generator Draws() const { return generator; }
  // Draws from here on come from a generator seeded anew.
  void Reseed(uint32_t seed) { generator.Seed(seed); }
  void SetBonusTimer(int ms) { bonusTimer = ms; }

  // Demos, the typed codes and the battle state (battlefield_demo.cpp).
  // Why a demo level cannot be played, "" when it can: it must open as
  // number `number` of the set "demo", hold a map the level rules accept and
  // a recording ("demo.last" of 1 or more). The game screen skips the rest.
  static std::string DemoFault(const std::string& path, int number);
  // Recording: the arrays filled so far, and "demo.last" = the ticks played.
  void SaveDemo(OConfig& level) const;
  // Recording: ends at this tick, as its demo will.
  void EndRecordingAt(int tick) { demo_.EndAt(tick); }
  // Typed in play (not in a demo or a recording): a long shield, and every
  // robot destroyed.
  static constexpr const char* kShieldCode = "iron";
  static constexpr const char* kBombCode = "boom";
  static constexpr int kBonusCodes[] = {FreezeBonus, ShieldBonus, BombBonus};

 private:
  bool Fail(std::string why);
  // Set-up (battlefield.cpp).
  void SetupLevel();
  void LoadThemeSprites();
  Robot* CreateRobot(int body, int chassis, int gun, int machineGun);
  BWall* CreateWall(int code);
  bool IsOnNoTurnFloor(const OMapObject* object) const;
  RobotParams RobotParamsAt(int col, int row) const;
  // A new object of the code with the code's theme sprite, which shares its
  // pictures with every object of that sprite.
  template <class T>
  T* Make(int code);
  // The same without its sprite yet: the shots, blasts and sparks queued for
  // the commit, which the mover budget may refuse; the commit has the ones
  // it takes dressed (OnAdditionAccepted), so a refused one costs no sprite.
  template <class T>
  T* MakeBare(int code) {
    T* o = NewObject<T>();
    o->code = code;
    o->width = o->height = BoxSize(code);
    return o;
  }
  void Dress(OMapObject* object);  // the sprite Make gives
  OMapObject* BareObject(int code) { return MakeBare<OMapObject>(code); }
  Missile* BareMissile(int code, int owner, int sideOffset);
  Explosion* BareExplosion(int code, int damage, int source);
  const OClip* Icon(int number) const;
  OClip* CopyIcon(int number) const;  // empty when the icon is missing
  void AddFrameClip(OClip* clip, double x, double y);
  void RemoveFrameClip(OClip*& clip);
  void ForgetObject(OMapObject* object);  // drop every pointer the battle keeps to it
  // The step and the player (battlefield_tick.cpp).
  void ReadKeyboard();
  PlayerKeys PollKeys();
  bool KeyDown(int vk);
  void SetPlayerMove(int dir, double speed);  // the player's pending move, offset 0
  void FirePlayerGun();
  void FirePlayerMachineGun();
  // How many cells ahead of the shooter, along its facing, the cell lies;
  // 0 when it is not in line on that side (or the shooter faces nowhere).
  static int CellsAhead(const OMapObject* shooter, int col, int row);
  // A missile of the gun's kind from the shooter's cell along its move,
  // queued for addition; null for a gun without one.
  Missile* LaunchMissile(const OMapObject* shooter, int gun, int owner, int sideOffset);
  // A Spark's displacement: back toward a shooter facing `firing`, jittered across.
  void DisplaceSpark(OMapObject* spark, int firing);
  void DrawTracer(OMapObject* shooter, OMapObject* spark);
  // Puts an effect sprite (sparkle, tracer) on the screen, which owns it
  // then; it also dies of age should its frames never end it.
  void AddEffect(OClip* clip);
  void AddSparkle(int icon);
  void Sound(int id, bool interrupt);
  // Robots (battlefield_robots.cpp).
  void BuildDistance(std::vector<int>& distance, const OMapObject* target);
  std::optional<OMapObject::direction> LiveTurn(Robot* robot, const std::vector<int>& distance, int chance);
  void SteerRobotToPlayer(int k);
  void RobotAim(int k);
  void FireEnemyGun(GunMan* turret);
  void FreezeRobots();
  bool BaseStands() const;  // the Base is there and not yet destroyed
  void TickTower(OMapObject* tower, int ms);
  void TickTurret(GunMan* turret, int ms);
  // Contacts (battlefield_contacts.cpp).
  void ContactBegin(OMapObject* mover, OMapObject* object);
  void Overlap(OMapObject* mover, OMapObject* other);
  void MoversMeet(OMapObject* a, OMapObject* b);
  void MoverOnCell(OMapObject* mover, OMapObject* cell);
  void PlayerTouches(OMapObject* object);
  void TakePart(OMapObject* pickup);
  void MissileTouches(Missile* missile, OMapObject* object);
  void BlowUp(OMapObject* explosive);
  static bool StopsBlast(const OMapObject* object);
  void DamageWall(BWall* wall, int amount);
  void DamageGunMan(GunMan* turret, int amount);
  void Fade(OMapObject* dying, int ms);  // a breakable wall or turret on its way out
  std::optional<Goodie> DropPart(const Robot* tank);
  std::optional<Goodie> SpawnBonus(int ms);  // the spawner: a bonus it placed, if any
  // The digit displays (battlefield_displays.cpp).
  void MakeDisplays(int levelNumber);
  void FreeDisplays();
  void ShowLives();
  void ShowArmour();
  void ShowScore(bool animate);

  int endState = Running;
  AClipNum* livesDisplay = nullptr;  // owned; see battlefield_displays.cpp
  AClipNum* armourDisplay = nullptr;
  AClipNum* scoreDisplay = nullptr;
  AClipNum* levelDisplay = nullptr;
  int score = 0;
  int robotsDestroyed = 0;
  int towersDestroyed = 0;
  int elapsed = 0;  // ms
  OClip* frameTop = nullptr;  // owned, shown on the screen
  OClip* frameBottom = nullptr;
  OClip* frameLeft = nullptr;
  OClip* frameRight = nullptr;
  DemoTape demo_;  // the mode, the ticks counted and the recording
  bool testPlay = false;  // no game to save: the editor comes back at its end
  std::string levelPath;
  std::string typed = "none";
  Robot* player = nullptr;     // a mover, owned by the map
  OMapObject* base = nullptr;  // a grid object, owned by the map
  int lives = 5;
  int livesAtStart = 5;
  int freezeTimer = 0;  // ms
  std::vector<int> themeTable;  // sprite number by element code
  OConfig* gameConfig = nullptr;
  std::unique_ptr<OConfig> levelConfig;
  std::vector<OClip*> playClips;
  std::vector<std::shared_ptr<const OClipFrames>> playFrames_;  // playClips' pictures, frozen as first shown
  std::vector<OClip*> iconClips;
  std::vector<int> baseDistance;  // width x height
  int baseGridTimer = 0;
  std::vector<int> playerDistance;
  int playerGridTimer = 0;
  std::vector<Robot*> robots;       // alive, in spawn order
  std::vector<OMapObject*> towers;  // standing, in creation order
  int endDelay = 0;                 // ms
  std::vector<RobotParams> cellParams_;  // the level's "rparams." by cell, row by row
  std::vector<OMapObject*> bonuses;  // lying on the map
  int bonusTimer = 10000;
  rng::Generator generator;  // every draw of the battle

  std::string fault_;
  std::vector<int> distanceQueue_;  // cells of the search, width x height
  // Of pendingRemovals, for IsRemoving: the entries looked through so far.
  struct RemovalIndex {
    PointerSet set;
    size_t count = 0;  // entries of the queue in the set
    const OMapObject* last = nullptr;
    uint64_t commits = 0;
  };
  mutable RemovalIndex removalIndex_;
  plat::Platform* keys_ = nullptr;
  std::function<void(int, bool)> playSound_;
};
