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
// The work is spread over one file per job: set-up and the object factory
// (battlefield.cpp), the step and the player (battlefield_tick.cpp), the
// digit displays (battlefield_displays.cpp), robots (battlefield_robots.cpp),
// contacts and damage (battlefield_contacts.cpp), demo playback and the
// battle state (battlefield_demo.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/random.h"
#include "game/actionfield.h"
#include "game/battlerules.h"
#include "game/omap.h"
#include "store/oconfig.h"

class AClipNum;
class OClip;
class OEngine;
namespace plat {
class Platform;
}

// Playback replays a demo level's recorded input; Recording (the data tool's
// only) plays live and fills the same arrays, counting demoTick as playback
// does.
enum class DemoMode { Off = 0, Playback = 1, Recording = 2 };

// Sound effect ids the battle plays.
namespace battlesound {
inline constexpr int PlayerDestroyed = 4;
inline constexpr int GunShot = 6;
inline constexpr int PowerUp = 7;
inline constexpr int MachineGun = 8;  // one of 8, 9 and 10
inline constexpr int PartPickup = 11;
}  // namespace battlesound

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
  void OnContactBegin(OMapObject* mover, OMapObject* object) override;
  void OnCellCentre(OMapObject*, OMapObject*) override {}
  void OnContactEnd(OMapObject*, OMapObject*) override {}
  void OnOverlap(OMapObject* a, OMapObject* b) override;
  void OnDirectionChanged(OMapObject* mover) override;
  void OnBlocked(OMapObject* mover) override;
  void TickObject(OMapObject* object, int ms) override;
  void OnAdditionRefused(OMapObject* object) override;
  void SaveState(OConfig& state) override;
  void LoadState(OConfig& state) override;
  void OnChar(int character, int modifiers) override;
  int State() override;
  bool CanBeSaved() override {
    return Loaded() && demoMode != DemoMode::Playback && !testPlay && State() == Running;
  }

  // Set-up and the factory (battlefield.cpp).
  void SetupLevel();
  void LoadThemeSprites();
  Robot* CreateRobot(int body, int chassis, int gun, int machineGun);
  Missile* CreateMissile(int code, int owner, int sideOffset);
  BWall* CreateWall(int code);
  Explosion* CreateExplosion(int code, int damage, int source);
  static bool CanEnterCode(int moverCode, const OMapObject* cellObject);
  static bool IsPathObstacle(int code);
  bool IsOnNoTurnFloor(const OMapObject* object) const;
  RobotParams RobotParamsAt(int col, int row) const;
  // A hash of every object's code, cell, direction, offset and hit points,
  // grid first (row by row), then the movers in list order.
  uint64_t Checksum() const;

  // The step and the player (battlefield_tick.cpp).
  void ReadKeyboard();
  void FirePlayerGun();
  void FirePlayerMachineGun();
  void DrawTracer(OMapObject* shooter, OMapObject* spark);
  void SpawnPlayer();
  void SyncTankParts(Robot* tank);
  // The cell a machine-gun shot along the shooter's facing hits: the first
  // that closes to a Spark, or the last on the map; returns its distance in
  // cells (0: the shooter's own cell).
  int ScanLine(const OMapObject* shooter, int& col, int& row) const;
  // How many cells ahead of the shooter, along its facing, the cell lies;
  // 0 when it is not in line on that side (or the shooter faces nowhere).
  static int CellsAhead(const OMapObject* shooter, int col, int row);
  bool IsPlayer(const OMapObject* o) const { return o && o == player; }
  bool IsRemoving(const OMapObject* o) const;  // queued for removal this step
  // A tank queued for removal takes no more contacts or damage this step.
  bool TakesContacts(const OMapObject* o) const { return !(IsTank(o->code) && IsRemoving(o)); }

  // Robots (battlefield_robots.cpp).
  void BuildDistanceToBase();
  void BuildDistanceToPlayer();
  void UpdateRobots(int ms);
  void SteerRobotToBase(int k);  // k: index in robots
  void SteerRobotToPlayer(int k);
  void RobotAim(int k);
  void RobotFireAt(Robot* robot, int col, int row);
  void FireRobotMachineGun(Robot* robot);
  void FireEnemyGun(GunMan* turret);
  void FreezeRobots();
  void RemoveRobot(Robot* robot);
  bool BaseStands() const;  // the Base is there and not yet destroyed

  // Contacts, damage, bonuses (battlefield_contacts.cpp); reached only for
  // pairs that TakesContacts lets through.
  void ContactBegin(OMapObject* mover, OMapObject* object);
  void Overlap(OMapObject* a, OMapObject* b);
  void UpdateBonuses(int ms);
  void DamageTank(Robot* tank, int amount);
  void DamageWall(BWall* wall, int amount);
  void DamageGunMan(GunMan* turret, int amount);
  void SpawnBlast(int col, int row, int radius, int damage, int source);
  static bool StopsBlast(const OMapObject* object);
  bool DestroyTower(OMapObject* tower);  // false when it had already fallen

  // Demos, the typed codes and the battle state (battlefield_demo.cpp).
  void ReplayKeys();
  // Why a demo level cannot be played, "" when it can: it must open as
  // number `number` of the set "demo", hold a map the level rules accept and
  // a recording ("demo.last" of 1 or more). The game screen skips the rest.
  static std::string DemoFault(const std::string& path, int number);
  // Recording: the arrays filled so far, and "demo.last" = the ticks played.
  void SaveDemo(OConfig& level) const;
  // Typed in play (not in a demo or a recording): a long shield, and every
  // robot destroyed.
  static constexpr const char* kShieldCode = "iron";
  static constexpr const char* kBombCode = "boom";
  // Records of "demo.turns" and "demo.goodies": tick and three ints.
  static constexpr size_t kTurnRecord = 4, kGoodieRecord = 4;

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
  DemoMode demoMode = DemoMode::Off;
  bool testPlay = false;  // no game to save: the editor comes back at its end
  int demoTick = 0;
  std::deque<int> demoTurns, demoKeys, demoGuideTimers, demoTrapTimers, demoGoodies, demoGunMans;
  std::string levelPath;
  int demoLast = 0;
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
  std::vector<OClip*> iconClips;
  std::vector<int> baseDistance;  // width x height
  int baseGridTimer = 0;
  std::vector<int> playerDistance;
  int playerGridTimer = 0;
  std::vector<Robot*> robots;       // alive, in spawn order
  std::vector<OMapObject*> towers;  // standing, in creation order
  int endDelay = 0;                 // ms
  std::map<std::string, std::string> robotParams;  // by cell key "%04dx%04d"
  std::vector<int> bonusCodes = {FreezeBonus, ShieldBonus, BombBonus};
  std::vector<OMapObject*> bonuses;  // lying on the map
  int bonusTimer = 10000;
  rng::Generator generator;  // every draw of the battle

 private:
  bool Fail(std::string why);
  void SetPlayerMove(int dir, double speed);  // the player's pending move, offset 0
  // Demos (battlefield_demo.cpp).
  void ReadDemo();
  // Drops the records at the front whose tick has passed, and a last one
  // cut short.
  void DropPassedRecords(std::deque<int>& records, size_t size);
  static void Record(std::deque<int>& to, std::initializer_list<int> values);
  void RecordKeys(bool alt, bool space, int dir, bool ctrl);
  // A new object of the code with its own copy of the code's theme sprite.
  template <class T>
  T* Make(int code);
  const OClip* Icon(int number) const;
  OClip* CopyIcon(int number) const;  // empty when the icon is missing
  // Puts an effect sprite (sparkle, tracer) on the screen, which owns it
  // then; it also dies of age should its frames never end it.
  void AddEffect(OClip* clip);
  void AddSparkle(int icon);
  // A missile of the gun's kind from the shooter's cell along its move,
  // queued for addition; null for a gun without one.
  Missile* LaunchMissile(const OMapObject* shooter, int gun, int owner, int sideOffset);
  // A Spark's displacement: back toward a shooter facing `firing`, jittered across.
  void DisplaceSpark(OMapObject* spark, int firing);
  // Robots (battlefield_robots.cpp).
  void BuildDistance(std::vector<int>& distance, const OMapObject* target);
  void SteerRobot(int k, const std::vector<int>& distance, int chance, bool hunting);
  void TickTower(OMapObject* tower, int ms);
  void TickTurret(GunMan* turret, int ms);
  // Contacts (battlefield_contacts.cpp).
  void PlayerTouches(OMapObject* object);
  void TakePart(OMapObject* pickup);
  void MissileTouches(Missile* missile, OMapObject* object);
  void BlowUp(OMapObject* explosive);
  void Fade(OMapObject* dying, int ms);  // a breakable wall or turret on its way out
  void Sound(int id, bool interrupt);
  bool KeyDown(int vk);
  void ForgetObject(OMapObject* object);  // drop every pointer the battle keeps to it
  void AddFrameClip(OClip* clip, double x, double y);
  void RemoveFrameClip(OClip*& clip);
  // The digit displays (battlefield_displays.cpp).
  void MakeDisplays(int levelNumber);
  void FreeDisplays();
  void ShowLives();
  void ShowArmour();
  void ShowScore(bool animate);

  std::string fault_;
  std::vector<int> distanceQueue_;  // cells of the search, width x height
  plat::Platform* keys_ = nullptr;
  std::function<void(int, bool)> playSound_;
};
