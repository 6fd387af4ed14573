// Opening a level for play: the checks, the objects and their data, the
// random draws in their order, the theme sprites, the frame and the
// displays, and what the battle leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "game/battledata.h"
#include "tests/game/battle_fixture.h"
#include "tests/support/clpfixtures.h"
#include "text/aclipnum.h"

namespace {

using battletest::BattleTest;
using battletest::Lcg;
using battletest::Level;
using namespace battletest::dirs;

using BattleSetUp = BattleTest;

TEST_F(BattleSetUp, ALevelWithoutABaseGetsOneWhereItsTowerStood) {
  Level level;
  level.rows = {"T.........T"};  // one Tower on (1, 1), one on (11, 1)
  BattleField& b = Open(level);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  ASSERT_NE(b.BaseObject(), nullptr);
  EXPECT_EQ(b.BaseObject()->code, Base);
  EXPECT_EQ(b.BaseObject()->col, 1);
  EXPECT_EQ(b.BaseObject()->row, 1);
  ASSERT_EQ(b.Towers().size(), 1u);  // the replaced Tower is not kept
  EXPECT_EQ(b.Towers()[0]->col, 11);
  EXPECT_EQ(b.Player()->col, 1);
  EXPECT_EQ(b.Player()->row, 1);
  EXPECT_EQ(b.page, 0);
  Step();
  EXPECT_EQ(b.GridAt(1, 1), b.BaseObject());  // joins the grid at the first commit
  EXPECT_EQ(b.State(), Running);
}

TEST_F(BattleSetUp, TheFirstPageIsTheBases) {
  Level level;
  level.width = 31;
  level.height = 23;
  level.rows.assign(21, "");
  level.rows[15] = std::string(19, '.') + "@" + "....T";  // Base on (20, 16)
  BattleField& b = Open(level);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  EXPECT_EQ(b.page, 3);
  EXPECT_EQ(b.viewCol, 15);
  EXPECT_EQ(b.viewRow, 11);
  EXPECT_EQ(b.Player()->col, 20);
  EXPECT_EQ(b.Player()->row, 16);
}

TEST_F(BattleSetUp, ObjectsGetTheirData) {
  Level level;
  level.rows = {"@123..gmc.T", "...=*^~...G"};
  level.rparams[{11, 2}] = "13-17-23";
  BattleField& b = Open(level);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  struct Case {
    int col, row, code, hitPoints, dy, box;
    double depth;
  } cases[] = {
      {2, 1, BWall1, 500, 0, 40, -5},   {3, 1, BWall2, 1000, 0, 40, -5}, {4, 1, BWall3, 1500, 0, 40, -5},
      {7, 1, Gun2, -1, 20, 40, -5},     {8, 1, MachineGun2, -1, -20, 40, -5}, {9, 1, Chassis2, -1, 0, 40, -5},
      {4, 2, NoTurnFloor, -1, 0, 40, -5}, {6, 2, Trap, -1, 0, 40, -25}, {11, 2, GunManCell, 1000, 0, 48, -5},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.code);
    OMapObject* o = b.GridAt(t.col, t.row);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->code, t.code);
    EXPECT_EQ(o->dy, t.dy);
    EXPECT_EQ(o->width, t.box);
    EXPECT_EQ(o->height, t.box);
    EXPECT_DOUBLE_EQ(o->sprite->depth, t.depth);
    if (auto* w = dynamic_cast<BWall*>(o)) {
      EXPECT_EQ(w->hitPoints, t.hitPoints);
      EXPECT_EQ(w->maxHitPoints, t.hitPoints);
    }
    if (auto* g = dynamic_cast<GunMan*>(o)) {
      EXPECT_EQ(g->hitPoints, t.hitPoints);
      EXPECT_EQ(g->gunCode, Gun4);
    }
  }
  // The player: a tank of its own four parts, each a mover, at the Base.
  Robot* p = b.Player();
  EXPECT_EQ(p->code, PlayerTank);
  EXPECT_EQ(p->hitPoints, 250);
  EXPECT_EQ(p->machineGunReload, 125);
  EXPECT_EQ(p->state, 4);  // shielded
  EXPECT_EQ(p->timer, 10000);
  const std::vector<OMapObject*> tank{p, p->chassis, p->gun, p->machineGun, p->damageLook};
  EXPECT_EQ(std::vector<OMapObject*>(b.movers.end() - 5, b.movers.end()), tank);
  struct Part {
    OMapObject* o;
    int code;
    double depth;
  } parts[] = {{p, PlayerTank, -15}, {p->chassis, Chassis1, -10}, {p->gun, Gun1, -20},
               {p->machineGun, MachineGun1, -20}, {p->damageLook, DamageLook, -30}};
  for (const Part& t : parts) {
    EXPECT_EQ(t.o->code, t.code);
    EXPECT_DOUBLE_EQ(t.o->sprite->depth, t.depth);
    EXPECT_EQ(t.o->col, 1);
  }
  EXPECT_FALSE(p->damageLook->sprite->visible);
}

// The rule tables, row by row, through what they decide. Each gun fires
// its own missile (the codes are not consecutive) at its speed, the
// missile takes its damage off a robot, and the gun reloads: the player's
// in two thirds of its time, a robot's in twice. A code the tables lack is
// worth nothing: no missile and no reload.
TEST_F(BattleSetUp, EveryGunFiresItsMissile) {
  struct Case {
    const char* name;
    int gun, missile;
    double speed;
    int damage, playerReload, robotReload;
  } cases[] = {
      {"Gun1", Gun1, Missile1, 7.0, 500, 833, 2500},
      {"Gun2", Gun2, Missile2, 8.0, 750, 666, 2000},
      {"Gun3", Gun3, Missile3, 10.0, 1000, 500, 1500},
      {"Gun4", Gun4, Missile4, 12.0, 1000, 333, 1000},
      {"Gun5", Gun5, Missile5, 13.0, 1600, 133, 400},
      {"below the guns", Chassis5, 0, 0, 0, 0, 0},
      {"above the guns", MachineGun1, 0, 0, 0, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = OpenRows({"@"});
    Place(5, 5, kRight);
    b.Player()->gun->code = t.gun;
    sounds.clear();
    Hold({key::Space});
    Step();
    std::vector<Missile*> fired;
    for (OMapObject* o : b.movers)
      if (auto* m = dynamic_cast<Missile*>(o)) fired.push_back(m);
    EXPECT_EQ(b.Player()->gunReload, t.playerReload);
    if (!t.missile) {
      EXPECT_TRUE(fired.empty());
      EXPECT_TRUE(sounds.empty());
    } else {
      EXPECT_EQ(sounds, (std::vector<std::pair<int, bool>>{{SoundGunShot, true}}));
      ASSERT_EQ(fired.size(), 1u);
      EXPECT_EQ(fired[0]->code, t.missile);
      EXPECT_DOUBLE_EQ(fired[0]->speed, t.speed);
      Robot* target = AddRobot(9, 9, kNone);
      target->hitPoints = 5000;
      b.OnOverlap(fired[0], target);
      EXPECT_EQ(target->hitPoints, 5000 - t.damage);
    }

    Robot* r = AddRobot(2, 3, kRight);
    r->gun->code = t.gun;
    Place(4, 3, kNone);
    const size_t before = b.pendingAdditions.size();
    b.RobotFireAt(r, 4, 3);
    EXPECT_EQ(r->gunReload, t.robotReload);
    if (!t.missile) {
      EXPECT_EQ(b.pendingAdditions.size(), before);
      continue;
    }
    ASSERT_EQ(b.pendingAdditions.size(), before + 1);
    EXPECT_EQ(b.pendingAdditions.back()->code, t.missile);
    EXPECT_DOUBLE_EQ(b.pendingAdditions.back()->speed, t.speed);
  }
}

// Each machine gun's reload: the player's is halved (truncated), a robot's
// is the full value.
TEST_F(BattleSetUp, EveryMachineGunReloads) {
  struct Case {
    const char* name;
    int machineGun, playerReload, robotReload;
  } cases[] = {
      {"MachineGun1", MachineGun1, 62, 125}, {"MachineGun2", MachineGun2, 50, 100},
      {"MachineGun3", MachineGun3, 37, 75},  {"MachineGun4", MachineGun4, 25, 50},
      {"MachineGun5", MachineGun5, 25, 50},  {"below the machine guns", Gun5, 0, 0},
      {"above the machine guns", Missile1, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = OpenRows({"@"});
    Place(5, 5, kRight);
    b.Player()->machineGun->code = t.machineGun;
    b.Player()->machineGunReload = 0;
    Hold({key::Alt});
    Step();
    EXPECT_EQ(b.Player()->machineGunReload, t.playerReload);
    EXPECT_EQ(MoversOf(Spark).size(), 1u);  // it fires whatever its code

    Robot* r = AddRobot(2, 3, kRight);
    r->machineGun->code = t.machineGun;
    b.FireRobotMachineGun(r);
    EXPECT_EQ(r->machineGunReload, t.robotReload);
  }
}

// Each chassis: the speed the player drives at and a robot steers at, and
// the hit points a robot is born with and the player is repaired to by a
// pickup of its own chassis.
TEST_F(BattleSetUp, EveryChassisHasItsSpeedAndHitPoints) {
  struct Case {
    const char* name;
    int chassis;
    double speed;
    int hitPoints;
  } cases[] = {
      {"Chassis1", Chassis1, 4.0, 250}, {"Chassis2", Chassis2, 4.0, 500}, {"Chassis3", Chassis3, 4.0, 750},
      {"Chassis4", Chassis4, 4.0, 1000}, {"Chassis5", Chassis5, 4.0, 1000},
      {"below the chassis", NoTurnFloor, 0, 0}, {"above the chassis", Gun1, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const bool isChassis = t.chassis >= Chassis1 && t.chassis <= Chassis5;
    BattleField& b = OpenRows({"@"});
    if (isChassis) {  // a pickup of the same chassis, on the map after the step
      OMapObject* pickup = b.CreateObject(t.chassis);
      pickup->col = 9;
      pickup->row = 3;
      b.pendingAdditions.push_back(pickup);
    }
    Place(5, 5, kUp, 4);
    b.Player()->chassis->code = t.chassis;
    Hold({key::Right});
    Step();
    EXPECT_DOUBLE_EQ(b.Player()->nextSpeed, t.speed);

    Robot* r = b.PutRobot(8, 8, {t.chassis, Gun1, MachineGun1});
    EXPECT_EQ(r->hitPoints, t.hitPoints);
    std::vector<int> nearer(static_cast<size_t>(b.width * b.height), 0);
    nearer[static_cast<size_t>(8 * b.width + 8)] = 2;
    nearer[static_cast<size_t>(8 * b.width + 9)] = 1;  // right leads nearer
    b.Reseed(2);  // a roll of 82: no random turn
    const auto k = std::find(b.Robots().begin(), b.Robots().end(), r) - b.Robots().begin();
    b.SteerRobot(static_cast<int>(k), nearer, 40, false);
    EXPECT_EQ(r->nextDir, kRight);
    EXPECT_DOUBLE_EQ(r->nextSpeed, t.speed);

    if (!isChassis) continue;
    b.Player()->hitPoints = 1;
    ASSERT_NE(b.GridAt(9, 3), nullptr);
    b.OnContactBegin(b.Player(), b.GridAt(9, 3));
    EXPECT_EQ(b.Player()->hitPoints, t.hitPoints);
  }
}

// Robot parameters are read whole or not at all: anything but a chassis
// 09-13, a gun 14-18 and a machine gun 19-23 is 09-14-19.
TEST(RobotParams, AnythingButThreeValidCodesIsTheWeakestRobot) {
  const RobotParams weakest{Chassis1, Gun1, MachineGun1};
  struct Case {
    const char* text;
    RobotParams params;
  } cases[] = {
      {"13-18-23", {Chassis5, Gun5, MachineGun5}},
      {"10-15-20", {Chassis2, Gun2, MachineGun2}},
      {"01-01-01", weakest},  // what a missing entry used to name
      {"", weakest},
      {"9-14-19", weakest},
      {"09-14-19 ", weakest},
      {"08-14-19", weakest},
      {"09-19-19", weakest},
      {"09-14-24", weakest},
      {"13-18-2x", weakest},
      {"13/18/23", weakest},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(ParseRobotParams(t.text), t.params);
  }
}

TEST_F(BattleSetUp, TurretsTakeTheirRobotParameters) {
  Level level;
  level.rows = {"@GGGG", ".....T"};
  level.rparams[{2, 1}] = "12-16-21";
  level.rparams[{3, 1}] = "12-19-21";  // gun out of range
  level.rparams[{4, 1}] = "nonsense";
  BattleField& b = Open(level);  // (5, 1) has no entry
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  struct Case {
    int col, gun, hitPoints;
  } cases[] = {{2, Gun3, 1000}, {3, Gun1, 250}, {4, Gun1, 250}, {5, Gun1, 250}};
  for (const Case& t : cases) {
    auto* g = dynamic_cast<GunMan*>(b.GridAt(t.col, 1));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gunCode, t.gun) << t.col;
    EXPECT_EQ(g->hitPoints, t.hitPoints) << t.col;
  }
}

// Demos replay these draws: every one in its place, in the order of the
// level's objects, then the Towers, then the turrets column by column, then
// the first tick's shield sparkle.
TEST_F(BattleSetUp, RandomDrawsComeInTheirOrder) {
  Level level;
  level.rows = {"@.*...G", "..^..T", "..~G.T"};
  const uint32_t seed = 4242;
  BattleField& b = Open(level, seed);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  Lcg r(seed);
  // Row 1: the Explosive at (3, 1): its frame time, then its frame.
  const OClip* explosive = b.GridAt(3, 1)->sprite;
  EXPECT_EQ(explosive->frameDelay, r.Next() % 150 + 100);
  EXPECT_EQ(explosive->currentFrame, r.Next() % 3);
  // Row 2: the Trap at (3, 2): its state, then its timer.
  const OMapObject* trap = b.GridAt(3, 2);
  const bool active = r.Next() % 2 == 0;
  EXPECT_EQ(trap->state, active ? 2 : 3);
  EXPECT_EQ(trap->timer, r.Next() % (active ? 500 : 1000));
  EXPECT_EQ(trap->sprite->currentState, active ? 1 : 0);
  // Row 3: the Hazard at (3, 3): its frame time.
  EXPECT_EQ(b.GridAt(3, 3)->sprite->FrameDelay(0), r.Next() % 50 + 50);
  // The Towers, (6, 2) then (6, 3).
  ASSERT_EQ(b.Towers().size(), 2u);
  EXPECT_EQ(b.Towers()[0]->row, 2);
  EXPECT_EQ(b.Towers()[0]->timer, r.Next() % 13333);
  EXPECT_EQ(b.Towers()[1]->timer, r.Next() % 13333);
  // The turrets column by column: (4, 3) before (7, 1); direction, then timer.
  const int facing[] = {-1, 2, 3, 1, 0};  // sprite state by direction
  for (auto [c, row] : {std::pair{4, 3}, {7, 1}}) {
    const OMapObject* g = b.GridAt(c, row);
    const int dir = r.Next() % 4 + 1;
    EXPECT_EQ(g->dir, dir);
    EXPECT_EQ(g->nextDir, dir);
    EXPECT_EQ(g->timer, r.Next() % 1000);
    EXPECT_EQ(g->sprite->currentState, facing[dir]);
  }
  // The first tick: the shielded player's sparkle, y first, then x, then its state.
  const double px = b.Player()->sprite->x, py = b.Player()->sprite->y;
  const size_t before = screen.clips.size();
  battle->Tick(30);
  ASSERT_EQ(screen.clips.size(), before + 1);
  const OClip* sparkle = screen.clips.back();
  const int dy = r.Next() % 48, dx = r.Next() % 48;
  EXPECT_DOUBLE_EQ(sparkle->y, py + dy);
  EXPECT_DOUBLE_EQ(sparkle->x, px + dx);
  EXPECT_EQ(sparkle->currentState, r.Next() % 3);
  EXPECT_DOUBLE_EQ(sparkle->depth, -45);
}

TEST_F(BattleSetUp, AMissingThemeIsTheMainOneAndBadEntriesShowNothing) {
  Level level;
  level.rows = {"@..1", "...T"};
  level.theme = "nosuchtheme";
  std::vector<int> shortTable = {0, 1, 2, 3, 99, -1};  // BWall1 (4) out of the set; nothing past 5
  game.SetInts("themes.short", shortTable, ' ');
  BattleField& b = Open(level);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  EXPECT_EQ(b.ThemeTable().size(), 41u);
  EXPECT_EQ(b.GridAt(4, 1)->sprite->stateCount, 4);

  level.theme = "short";
  BattleField& s = Open(level);
  ASSERT_TRUE(s.Loaded()) << s.LoadFault();
  EXPECT_EQ(s.ThemeTable().size(), 6u);
  EXPECT_EQ(s.GridAt(0, 0)->sprite->stateCount, 4);  // Wall: entry 1
  for (OMapObject* o : {s.GridAt(4, 1), s.GridAt(4, 2), static_cast<OMapObject*>(s.Player())}) {
    EXPECT_NE(o->sprite, nullptr);
    EXPECT_EQ(o->sprite->stateCount + o->sprite->frameCount, 0) << o->code;
  }
  Step(3);  // empty sprites move and turn like any other
}

TEST_F(BattleSetUp, BonusesPaintedIntoTheLevelJoinTheBonusList) {
  Level level;
  level.rows = {"@.f", "..sb.T"};
  BattleField& b = Open(level);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  ASSERT_EQ(b.Bonuses().size(), 3u);
  EXPECT_EQ(b.Bonuses()[0]->code, FreezeBonus);  // row by row
  EXPECT_EQ(b.Bonuses()[1]->code, ShieldBonus);
  EXPECT_EQ(b.Bonuses()[2]->code, BombBonus);
  for (OMapObject* o : b.Bonuses()) EXPECT_EQ(o->timer, 20000);
}

TEST_F(BattleSetUp, ARefusedAdditionLeavesNoPointerBehind) {
  Level level;
  level.rows = {"@.1", ".....T"};
  BattleField& b = Open(level);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  EXPECT_FALSE(b.IsFreeForAddition(3, 1));
  b.PlaceGoodie({ShieldBonus, 3, 1});  // onto the breakable wall
  ASSERT_EQ(b.Bonuses().size(), 1u);
  Step();
  EXPECT_TRUE(b.Bonuses().empty());
  EXPECT_EQ(b.GridAt(3, 1)->code, BWall1);
}

TEST_F(BattleSetUp, FrameAndDisplaysStandAroundTheView) {
  Level level;
  level.number = 7;
  level.rows = {"@....T"};
  BattleField& b = Open(level);
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  EXPECT_EQ(b.viewX, 8);  // the left frame's width
  EXPECT_EQ(b.viewY, 20);  // the top frame's height
  struct Frame {
    const OClip* clip;
    double x, y;
  } frames[] = {{b.FrameClips()[0], 8, 0}, {b.FrameClips()[1], 8, 596}, {b.FrameClips()[2], 0, 0},
                {b.FrameClips()[3], 792, 0}};
  for (const Frame& f : frames) {
    EXPECT_DOUBLE_EQ(f.clip->x, f.x);
    EXPECT_DOUBLE_EQ(f.clip->y, f.y);
    EXPECT_DOUBLE_EQ(f.clip->depth, -50000);
  }
  auto shown = [](const AClipNum* d) {
    std::string s;
    for (const OClip* digit : d->digits) s += static_cast<char>('0' + digit->currentState);
    return s;
  };
  EXPECT_EQ(shown(b.LivesDisplay()), "05");
  EXPECT_EQ(shown(b.ArmourDisplay()), "0250");
  EXPECT_EQ(shown(b.ScoreDisplay()), "00000");
  EXPECT_EQ(shown(b.LevelDisplay()), "007");
  EXPECT_DOUBLE_EQ(b.LevelDisplay()->x, 422);
  EXPECT_DOUBLE_EQ(b.LevelDisplay()->digits[0]->depth, -100000);
}

TEST_F(BattleSetUp, AClosedBattleTakesEverythingOffTheScreen) {
  Level level;
  level.rows = {"@.1*^~G", "cgm...T"};
  Open(level);
  Hold({key::Right, key::Alt, key::Space});
  Step(20);
  battle.reset();
  // The effects that have not ended yet belong to the screen.
  for (const OClip* c : screen.clips) EXPECT_TRUE(c->width == 6 && c->height == 6);
}

TEST_F(BattleSetUp, ALevelThatDoesNotOpenLeavesAnEmptyBattle) {
  struct Case {
    const char* name;
    std::function<void(Level&, OConfig&)> edit;
    int number;
    const char* set;
    const char* fault;
  } cases[] = {
      {"another number", nullptr, 2, "standard", "editor.num is 1, expected 2"},
      {"another set", nullptr, 1, "custom", "editor.set is \"standard\", expected \"custom\""},
      {"an open border",
       [](Level& l, OConfig& cfg) {
         std::vector<int> codes = l.Codes();
         codes[5] = Floor;
         cfg.SetInts("level.map", codes, ',');
       },
       1, "standard", "the map breaks the level rules: the border is not all Wall"},
      {"seventeen pages across",
       [](Level& l, OConfig& cfg) {
         l.width = 256;
         cfg = l.Config();
       },
       1, "standard", "the map breaks the level rules: map is larger than 16 pages each way (241 x 177 cells)"},
      {"no map", [](Level&, OConfig& cfg) { cfg.values.erase("level.map"); }, 1, "standard",
       "the level has no map: \"level.map\" is missing"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Level level;
    level.rows = {"@...T"};
    OConfig cfg = level.Config();
    if (t.edit) t.edit(level, cfg);
    battletest::WriteLevel(dir / "bad.cfg", cfg);
    BattleField& b = OpenFile((dir / "bad.cfg").string(), t.number, t.set);
    EXPECT_FALSE(b.Loaded());
    EXPECT_EQ(b.LoadFault(), t.fault);
    EXPECT_EQ(b.State(), Lost);
    EXPECT_EQ(b.Player(), nullptr);
    EXPECT_TRUE(b.grid.empty());
    Step(3);  // does nothing
    EXPECT_EQ(b.Elapsed(), 0);
    battle.reset();
    EXPECT_TRUE(screen.clips.empty());
  }
}

TEST_F(BattleSetUp, AFileThatIsNoLevelFileIsRefused) {
  {
    std::ofstream out(dir / "plain.cfg", std::ios::binary);
    out << "level = { width = 16 }\n";
  }
  // The Tower's robot parameters cut off after their "=": the level would
  // play with the weakest robots.
  Level towered;
  towered.rows = {"@...T"};
  towered.rparams[{5, 1}] = "13-18-23";
  const std::string text = towered.Config().SaveText();
  ASSERT_TRUE(SaveCryptFile((dir / "cut.cfg").string(), text.substr(0, text.rfind('=') + 1),
                            CryptKey(CryptKind::Level)));
  struct Case {
    std::string path;
    const char* fault;
  } cases[] = {
      {(dir / "missing.cfg").string(), "cannot read the level file: "},
      {(dir / "plain.cfg").string(), "cannot read the level file: "},
      {(dir / "cut.cfg").string(), "the level text does not parse"},
  };
  for (const Case& t : cases) {
    BattleField& b = OpenFile(t.path, 1, "standard");
    EXPECT_FALSE(b.Loaded());
    EXPECT_EQ(b.LoadFault().rfind(t.fault, 0), 0u) << b.LoadFault();
    EXPECT_EQ(b.State(), Lost);
  }
}

// A battle's data comes from its folder: the enciphered configuration, the
// 41 play sprites of "clp/set01" and the 42 icons of "clp/set03" (never the
// editor's "clp/set02"); sprite files that do not load are listed.
TEST(BattleData, PlaySpritesAndIconsComeFromTheirOwnFolders) {
  const std::filesystem::path dir = testsupport::ScratchDir("battledata");
  auto sprite = [&](const char* set, const char* file, int width) {
    std::filesystem::create_directories(dir / "clp" / set);
    const std::vector<std::uint8_t> bytes = fixtures::ClpBytes().Header(1, 0).Raw(width, 1, 0, 0x102030).bytes;
    std::ofstream(dir / "clp" / set / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  sprite("set01", "clp000.clp", 1);
  sprite("set02", "clp000.clp", 2);
  sprite("set02", "clp001.clp", 2);
  sprite("set03", "clp041.clp", 3);
  BattleData data;
  EXPECT_FALSE(data.Load(dir.string()));  // no configuration yet
  EXPECT_EQ(data.configFault.rfind((dir / "velmoquin.cfg").string(), 0), 0u) << data.configFault;

  ASSERT_TRUE(SaveCryptFile((dir / "velmoquin.cfg").string(), "themes = {\n\tmain=[0 1 2]\n}\n",
                            CryptKey(CryptKind::Config)));
  ASSERT_TRUE(data.Load(dir.string())) << data.configFault;
  EXPECT_EQ(data.config.GetInts("themes.main", ' ').value_or(std::vector<int>{}), (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(data.play.clips.size(), 41u);
  ASSERT_EQ(data.icons.clips.size(), 42u);
  EXPECT_EQ(data.play.clips[0]->width, 1);
  EXPECT_EQ(data.play.clips[1]->frameCount, 0);
  EXPECT_EQ(data.icons.clips[41]->width, 3);
  ASSERT_EQ(data.missing.size(), 40u + 41u);
  EXPECT_EQ(data.missing.front(), (dir / "clp/set01/clp001.clp").string());
  EXPECT_EQ(data.missing.back(), (dir / "clp/set03/clp040.clp").string());
}

TEST(BattleRules, ElementClasses) {
  for (int code = 0; code <= DamageLook; ++code)
    EXPECT_EQ(BattleField::IsPathObstacle(code),
              code == Wall || code == Explosive || code == Hazard || code == GunManCell)
        << code;
  OMapObject cell;
  auto enter = [&cell](int mover, int code, bool visible = true) {
    OClip sprite;
    sprite.visible = visible;
    cell.code = code;
    cell.sprite = code == Base ? &sprite : nullptr;
    const bool open = BattleField::CanEnterCode(mover, &cell);
    cell.sprite = nullptr;
    return open;
  };
  struct Case {
    int code;
    bool tank, spark, missile;
  } cases[] = {
      {Floor, true, true, true},        {Wall, false, false, true},      {NoTurnFloor, true, true, true},
      {BWall1, false, false, true},     {BWall2, false, false, true},    {BWall3, false, false, true},
      {Explosive, false, false, true},  {Trap, true, true, true},        {Base, false, false, true},
      {Tower, false, false, true},      {Chassis3, true, true, true},    {Gun2, true, true, true},
      {Hazard, true, true, true},       {FreezeBonus, true, true, true}, {GunManCell, false, false, true},
      {PlayerTank, false, true, true},  {RobotTank, false, true, true},  {Missile1, true, true, true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.code);
    for (int mover : {PlayerTank, RobotTank, Chassis1, Gun5, MachineGun3}) EXPECT_EQ(enter(mover, t.code), t.tank);
    EXPECT_EQ(enter(Spark, t.code), t.spark);
    for (int mover : {Missile1, Missile5, Blast, DamageLook, Overlay}) EXPECT_EQ(enter(mover, t.code), t.missile);
  }
  // A fallen Base (its sprite hidden) lets tanks over it; a Spark still stops there.
  EXPECT_TRUE(enter(PlayerTank, Base, false));
  EXPECT_TRUE(enter(Chassis1, Base, false));
  EXPECT_FALSE(enter(Spark, Base, false));
}

TEST(BattleRules, DamageStateStaysWithinTheSpritesStates) {
  struct Case {
    int full, left, states, state;
  } cases[] = {
      {1000, 1000, 4, 0}, {1000, 750, 4, 1}, {1000, 251, 4, 2}, {1000, 250, 4, 3},
      {1000, 1, 4, 3},    {1000, 0, 4, 3},   {1000, -500, 4, 3}, {1000, 1200, 4, 0},
      {250, 0, 3, 2},     // 250 / 3 = 83: 250 / 83 = 3, one past the last state
      {750, -1, 5, 4},    {0, 0, 4, 0},      {1000, 0, 0, 0},    {1000, 500, -1, 0},
      {3, 0, 5, 4},       {3, 3, 5, 0},  // more states than points
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.full << " " << t.left << " " << t.states);
    EXPECT_EQ(DamageState(t.full, t.left, t.states), t.state);
  }
}

}  // namespace
