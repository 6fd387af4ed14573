// Demos, the typed codes and the battle state: replayed keys, records that
// cannot apply, recorded set-up values and their fallbacks, the end of a
// demo and of a level, a recording played back to the same state, the
// battle's generator kept apart from the thread's, the hidden codes and the
// "game." keys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/random.h"
#include "tests/game/battle_fixture.h"
#include "text/aclipnum.h"

namespace {

using battletest::BattleTest;
using battletest::Lcg;
using battletest::Level;
using namespace battletest::dirs;

using Arrays = std::map<std::string, std::vector<int>>;

class BattleDemo : public BattleTest {
 protected:
  // Opens the level as a demo with these "demo." arrays.
  BattleField& OpenDemo(const Level& level, const Arrays& arrays, int last = 100, uint32_t seed = 1) {
    OConfig cfg = level.Config();
    for (const auto& [name, values] : arrays) cfg.SetInts("demo." + name, values, ' ');
    if (last) cfg.SetInt("demo.last", last);
    battletest::WriteLevel(dir / "demo.cfg", cfg);
    return OpenFile((dir / "demo.cfg").string(), level.number, level.set, seed, DemoMode::Playback);
  }
  static Level Open16() {
    Level level;
    level.rows = {"@", "", "", "", "", "", "", "", "..........T"};
    return level;
  }
  static std::string Shown(const AClipNum* d) {
    std::string s;
    for (const OClip* digit : d->digits) s += static_cast<char>('0' + digit->currentState);
    return s;
  }
  void Type(const std::string& text) {
    for (char c : text) battle->OnChar(c, 0);
  }
};

// Each tick at most one machine-gun shot, one gun shot and one move, in
// the order the live keys act; what cannot apply goes.
TEST_F(BattleDemo, ReplayedKeySequences) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    D dir;
    double speed;
    size_t sparks, missiles;
    size_t left;  // ints still waiting after the first tick
  } cases[] = {
      {"an arrow moves", {1, 40}, kDown, 4, 0, 0, 0},
      {"an arrow with Ctrl turns on the spot and stops", {1, 40, 1, 17}, kDown, 0, 0, 0, 0},
      {"Ctrl alone stops", {1, 17}, kRight, 0, 0, 0, 0},
      {"Alt and Space fire both", {1, 18, 1, 32}, kRight, 4, 1, 1, 0},
      {"Alt, Space and an arrow in one tick", {1, 18, 1, 32, 1, 38}, kUp, 4, 1, 1, 0},
      {"Space before Alt: the gun, Alt waits", {1, 32, 1, 18}, kRight, 4, 0, 1, 2},
      {"Ctrl before an arrow stops, the arrow waits", {1, 17, 1, 37}, kRight, 0, 0, 0, 2},
      {"two arrows: the first", {1, 37, 1, 38}, kLeft, 4, 0, 0, 2},
      {"a key the battle does not poll is skipped", {1, 65, 1, 40}, kDown, 4, 0, 0, 0},
      {"a pair of a tick gone by is dropped", {0, 40, 1, 38}, kUp, 4, 0, 0, 0},
      {"a later tick waits", {2, 40}, kRight, 4, 0, 0, 2},
      {"a lone int at the end is dropped", {1, 40, 1}, kDown, 4, 0, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = OpenDemo(Open16(), {{"keys", t.keys}});
    ASSERT_TRUE(b.Loaded()) << b.LoadFault();
    Place(5, 5, kRight, 4, 0);
    b.Player()->machineGunReload = 0;
    Step();
    EXPECT_EQ(b.Player()->dir, t.dir);
    EXPECT_DOUBLE_EQ(b.Player()->speed, t.speed);
    EXPECT_EQ(MoversOf(Spark).size(), t.sparks);
    EXPECT_EQ(MoversOf(Missile1).size(), t.missiles);
    EXPECT_EQ(Recorded("demo.keys").size(), t.left);
    Step();
    EXPECT_TRUE(Recorded("demo.keys").empty()) << "a pair left behind is dropped the tick after";
  }
}

// A record that cannot apply when its tick comes is dropped the tick after,
// and the records behind it still play.
TEST_F(BattleDemo, AStalledRecordNoLongerBlocksTheRest) {
  // Keys: an Alt behind a Space waits a tick, then goes; the arrow at 3 plays.
  BattleField& b = OpenDemo(Open16(), {{"keys", {1, 32, 1, 18, 3, 40}},
                                       // a turn for robot 5, which does not exist
                                       {"turns", {2, 5, 2, 1, 4, 0, 3, 1}},
                                       // out of order: tick 4 behind tick 5
                                       {"goodies", {5, 35, 3, 3, 4, 34, 4, 4, 7, 36, 5, 5}}});
  ASSERT_TRUE(b.Loaded()) << b.LoadFault();
  Place(5, 5, kRight, 4, 0);
  Robot* robot = AddRobot(9, 9, kNone);
  Step(4);
  EXPECT_EQ(b.Player()->nextDir, kDown);
  EXPECT_EQ(robot->nextDir, kRight);
  Step(3);
  EXPECT_EQ(b.GridAt(3, 3)->code, ShieldBonus);
  EXPECT_EQ(b.GridAt(4, 4), nullptr);  // its tick had passed
  EXPECT_EQ(b.GridAt(5, 5)->code, BombBonus);
  EXPECT_TRUE(Recorded("demo.keys").empty());
  EXPECT_TRUE(Recorded("demo.turns").empty());
  EXPECT_TRUE(Recorded("demo.goodies").empty());
}

// Recorded Tower, Trap and turret values replace the draws; a short array
// or a value out of range leaves the rest to the generator.
TEST_F(BattleDemo, RecordedSetUpValuesAndTheirFallbacks) {
  Level level;
  level.rows = {"@.^^", "", ".G", ".G", "", "", "", "", "..........TT"};
  const uint32_t seed = 77;
  struct Case {
    const char* name;
    Arrays arrays;
    std::vector<int> trap0, trap1;  // state, timer; empty: drawn
    std::vector<int> turret0, turret1;  // direction, timer; empty: drawn
    int tower0, tower1;                 // -1: drawn
  } cases[] = {
      {"all recorded",
       {{"traptimers", {300, 2, 700, 3}}, {"gunmans", {2, 100, 3, 200}}, {"guidetimers", {5, 6}}},
       {2, 300}, {3, 700}, {2, 100}, {3, 200}, 5, 6},
      {"short arrays",
       {{"traptimers", {300, 2}}, {"gunmans", {2, 100, 3}}, {"guidetimers", {5}}},
       {2, 300}, {}, {2, 100}, {}, 5, -1},
      {"out of range: a Trap state 4, a direction 7",
       {{"traptimers", {300, 4, 700, 3}}, {"gunmans", {7, 100, 3, 200}}},
       {}, {3, 700}, {}, {3, 200}, -1, -1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = OpenDemo(level, t.arrays, 100, seed);
    ASSERT_TRUE(b.Loaded()) << b.LoadFault();
    // The draws that are still made, in their order: Traps, Towers (always), turrets.
    Lcg r(seed);
    auto trap = [&](const OMapObject* o, const std::vector<int>& rec) {
      if (rec.empty()) {
        const int state = r.Next() % 2 == 0 ? 2 : 3;
        EXPECT_EQ(o->state, state);
        EXPECT_EQ(o->timer, r.Next() % (state == 2 ? 500 : 1000));
      } else {
        EXPECT_EQ(o->state, rec[0]);
        EXPECT_EQ(o->timer, rec[1]);
      }
    };
    trap(b.GridAt(3, 1), t.trap0);
    trap(b.GridAt(4, 1), t.trap1);
    const int drawn0 = r.Next() % 13333, drawn1 = r.Next() % 13333;
    EXPECT_EQ(b.Towers()[0]->timer, t.tower0 < 0 ? drawn0 : t.tower0);
    EXPECT_EQ(b.Towers()[1]->timer, t.tower1 < 0 ? drawn1 : t.tower1);
    const auto guide = t.arrays.find("guidetimers");
    EXPECT_EQ(Recorded("demo.guidetimers").size(), guide == t.arrays.end() ? 0 : guide->second.size())
        << "not consumed";
    auto turret = [&](const OMapObject* o, const std::vector<int>& rec) {
      const int dir = rec.empty() ? r.Next() % 4 + 1 : rec[0];
      const int timer = rec.empty() ? r.Next() % 1000 : rec[1];
      EXPECT_EQ(o->dir, dir);
      EXPECT_EQ(o->nextDir, dir);
      EXPECT_EQ(o->timer, timer);
    };
    turret(b.GridAt(2, 3), t.turret0);  // column by column
    turret(b.GridAt(2, 4), t.turret1);
  }
}

TEST_F(BattleDemo, StateRunsDuringTheEndDelay) {
  struct Case {
    const char* name;
    bool lose;
    int state;
  } cases[] = {{"the last Tower falls", false, Won}, {"the last life goes", true, Lost}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    BattleField& b = Open(Open16());
    if (t.lose) {
      SetLives(0);
      b.Player()->state = 0;
      b.DamageTank(b.Player(), 100000);
    } else {
      b.DestroyTower(b.Towers()[0]);
    }
    EXPECT_EQ(b.EndState(), t.lose ? Lost : Running);
    EXPECT_EQ(b.EndDelay(), 1000);
    for (int tick = 1; tick <= 33; ++tick) {
      Step();
      ASSERT_EQ(b.State(), Running) << tick;
    }
    Step();  // 34 x 30 ms: the delay is over
    EXPECT_EQ(b.State(), t.state);
  }
}

TEST_F(BattleDemo, ADemoEndsAtItsLastTick) {
  BattleField& b = OpenDemo(Open16(), {}, 5);
  for (int tick = 1; tick <= 4; ++tick) {
    Step();
    ASSERT_EQ(b.State(), Running) << tick;
  }
  Step();
  EXPECT_EQ(b.Demo().Tick(), 5);
  EXPECT_EQ(b.State(), Lost);

  // Without a last tick it ends at once; the game screen asks first.
  BattleField& none = OpenDemo(Open16(), {{"keys", {1, 40}}}, 0);
  Step();
  EXPECT_EQ(none.State(), Lost);

  // A recording ends only once it has been given its last tick.
  BattleField& rec = Open(Open16(), 1, DemoMode::Recording);
  Step(3);
  EXPECT_EQ(rec.State(), Running);
  rec.EndRecordingAt(5);
  Step();
  EXPECT_EQ(rec.State(), Running);
  Step();
  EXPECT_EQ(rec.Demo().Tick(), 5);
  EXPECT_EQ(rec.State(), Lost);
}

TEST_F(BattleDemo, DemoFaultSaysWhichDemoLevelsCannotPlay) {
  Level good = Open16();
  good.set = "demo";
  good.number = 2;
  auto write = [&](const std::string& name, OConfig cfg) {
    battletest::WriteLevel(dir / name, cfg);
    return (dir / name).string();
  };
  OConfig withLast = good.Config();
  withLast.SetInt("demo.last", 900);
  OConfig zero = good.Config();
  zero.SetInt("demo.last", 0);
  Level standard = Open16();
  standard.number = 2;
  OConfig standardCfg = standard.Config();
  standardCfg.SetInt("demo.last", 900);
  OConfig badMap = withLast;
  badMap.SetInt("level.width", 17);
  struct Case {
    std::string path;
    int number;
    std::string fault;  // the start of it; "" plays
  } cases[] = {
      {write("good.cfg", withLast), 2, ""},
      {write("nolast.cfg", good.Config()), 2, "no recording"},
      {write("zero.cfg", zero), 2, "no recording"},
      {(dir / "good.cfg").string(), 3, "editor.num is 2, expected 3"},
      {write("standard.cfg", standardCfg), 2, "editor.set is \"standard\", expected \"demo\""},
      {write("badmap.cfg", badMap), 2, "the map breaks the level rules"},
      {(dir / "missing.cfg").string(), 2, "cannot read the level file"},
      {(dir / "cut.cfg").string(), 2, "the level text does not parse"},
  };
  // The Tower's robot parameters, the text's last value, cut off after
  // their "=": the demo would play with other robots than it recorded.
  OConfig towered = withLast;
  towered.SetString("rparams.0011x0009", "13-18-23");
  const std::string text = towered.SaveText();
  ASSERT_TRUE(SaveCryptFile((dir / "cut.cfg").string(), text.substr(0, text.rfind('=') + 1),
                            CryptKey(CryptKind::Level)));
  for (const Case& t : cases) {
    SCOPED_TRACE(t.path);
    const std::string fault = BattleField::DemoFault(t.path, t.number);
    if (t.fault.empty())
      EXPECT_EQ(fault, "");
    else
      EXPECT_EQ(fault.rfind(t.fault, 0), 0u) << fault;
  }
}

// Live keys in a recording land in "demo.keys" in the order playback reads
// them, every tick they are held.
TEST_F(BattleDemo, ARecordingListsTheKeysAsPlaybackReadsThem) {
  Open(Open16(), 1, DemoMode::Recording);
  Hold({key::Ctrl, key::Up, key::Space, key::Left, key::Alt});
  Step();
  Hold({key::Ctrl});
  Step();
  Hold({});
  Step();
  Hold({key::Down});
  Step(2);
  EXPECT_EQ(Recorded("demo.keys"),
            (std::vector<int>{1, 18, 1, 32, 1, 37, 1, 17, 2, 17, 4, 40, 5, 40}));
}

// A game recorded with keys, Traps, turrets, Towers spawning robots that
// steer, bonuses and shots plays back to the very same state, tick by tick,
// whatever the generator's seed in playback.
TEST_F(BattleDemo, ARecordingPlaysBackToTheSameState) {
  Level level;
  level.rows = {"@...^....^", "", "..G.....*", "", "...~~", "", "....3", "", ".....T....T"};
  level.rparams[{3, 3}] = "09-14-19";
  level.rparams[{6, 9}] = "09-15-20";
  level.rparams[{11, 9}] = "10-14-19";
  struct Change {
    int tick;
    std::initializer_list<int> keys;
  };
  const Change script[] = {{1, {key::Right}},           {30, {key::Down, key::Space}},
                           {80, {key::Ctrl, key::Alt}}, {120, {key::Right, key::Alt, key::Space}},
                           {200, {key::Up}},            {260, {key::Ctrl, key::Left}},
                           {300, {key::Down, key::Space}}, {420, {}}};
  const int kTicks = 700;
  std::vector<uint64_t> recorded;
  BattleField& rec = Open(level, 31, DemoMode::Recording);
  ASSERT_TRUE(rec.Loaded()) << rec.LoadFault();
  size_t next = 0;
  for (int tick = 1; tick <= kTicks; ++tick) {
    if (next < std::size(script) && script[next].tick == tick) Hold(script[next++].keys);
    Step();
    recorded.push_back(rec.Checksum());
  }
  EXPECT_GT(rec.RobotsDestroyed() + static_cast<int>(rec.Robots().size()), 0) << "no robot came";
  EXPECT_FALSE(Recorded("demo.turns").empty());
  EXPECT_FALSE(Recorded("demo.goodies").empty()) << "no bonus was placed";
  EXPECT_EQ(Recorded("demo.guidetimers").size(), 2u);
  EXPECT_EQ(Recorded("demo.traptimers").size(), 4u);
  EXPECT_EQ(Recorded("demo.gunmans").size(), 2u);
  const int score = rec.Score(), lives = rec.Lives();
  OConfig demo = rec.LevelConfig();
  rec.SaveDemo(demo);
  EXPECT_EQ(demo.GetInt("demo.last", 0), kTicks);
  battletest::WriteLevel(dir / "recorded.cfg", demo);
  Hold({});

  BattleField& play = OpenFile((dir / "recorded.cfg").string(), 1, "standard", 999, DemoMode::Playback);
  ASSERT_TRUE(play.Loaded()) << play.LoadFault();
  for (int tick = 1; tick <= kTicks; ++tick) {
    Step();
    ASSERT_EQ(play.Checksum(), recorded[static_cast<size_t>(tick - 1)]) << "tick " << tick;
  }
  EXPECT_EQ(play.Score(), score);
  EXPECT_EQ(play.Lives(), lives);
  EXPECT_EQ(play.State(), Lost);  // the demo is over
}

// Saving a game enciphers a text, whose filler bytes come from the thread's
// generator: it must not change what the battle does next.
TEST_F(BattleDemo, DrawsOutsideTheBattleChangeNothingInIt) {
  Level level = Open16();
  level.rows[2] = "..G.....^";
  auto run = [&](bool drawBetween) {
    BattleField& b = Open(level, 5);
    Hold({key::Right, key::Alt});
    for (int tick = 1; tick <= 300; ++tick) {
      if (drawBetween) {
        EXPECT_TRUE(SaveCryptFile((dir / "save.dat").string(), "8 bytes!", CryptKey(CryptKind::Options)));
        rng::rand();
      }
      Step();
    }
    return b.Checksum();
  };
  EXPECT_EQ(run(true), run(false));
}

TEST_F(BattleDemo, ACodeIsRecognisedAtItsFourthLetter) {
  BattleField& b = OpenRows({"@"});
  b.Player()->state = 0;
  b.Player()->timer = 0;
  Type("xyzir");
  EXPECT_EQ(b.Typed(), "yzir");
  Type("o");
  EXPECT_EQ(b.Player()->state, 0);
  Type("n");
  EXPECT_EQ(b.Typed(), BattleField::kShieldCode);
  EXPECT_EQ(b.Player()->state, objstate::Shielded);
  EXPECT_EQ(b.Player()->timer, 5000000);

  AddRobot(5, 5, kNone);
  AddRobot(7, 7, kNone);
  Type("bo");
  Type("xom");  // broken off: only the last four count
  EXPECT_EQ(b.Robots().size(), 2u);
  Type("boom");
  EXPECT_TRUE(b.Robots().empty());
  EXPECT_EQ(b.Score(), 20);
  EXPECT_EQ(b.RobotsDestroyed(), 2);
}

TEST_F(BattleDemo, CodesDoNothingInADemoOrARecording) {
  for (DemoMode mode : {DemoMode::Playback, DemoMode::Recording}) {
    SCOPED_TRACE(static_cast<int>(mode));
    BattleField& b = mode == DemoMode::Playback ? OpenDemo(Open16(), {}) : Open(Open16(), 1, mode);
    b.Player()->state = 0;
    AddRobot(5, 5, kNone);
    Type(BattleField::kShieldCode);
    Type(BattleField::kBombCode);
    EXPECT_EQ(b.Player()->state, 0);
    EXPECT_EQ(b.Robots().size(), 1u);
    EXPECT_EQ(b.Typed(), "none");
  }
}

// The six "game." keys written; of them only the lives at the start come
// back, as the lives of a level begun anew.
TEST_F(BattleDemo, TheBattleStateKeysRoundTrip) {
  // Four lives at the start and two deaths; seven robots (70 points) and
  // the Tower destroyed: every key its own value.
  BattleField& first = Open(Open16());
  SetLives(4);
  for (int death = 0; death < 2; ++death) {
    first.Player()->state = 0;
    first.DamageTank(first.Player(), 100000);
  }
  for (int robot = 0; robot < 7; ++robot) first.DamageTank(AddRobot(5, 5, kNone), 100000);
  ASSERT_TRUE(first.DestroyTower(first.Towers()[0]));
  Step(10);
  OConfig state;
  first.SaveState(state);
  OConfig back;
  ASSERT_EQ(back.LoadString(state.SaveText()), 0);
  EXPECT_EQ(back.GetInt("game.livesatstart", -1), 4);
  EXPECT_EQ(back.GetInt("game.lives", -1), 2);
  EXPECT_EQ(back.GetInt("game.score", -1), 70);
  EXPECT_EQ(back.GetInt("game.stat.robots", -1), 7);
  EXPECT_EQ(back.GetInt("game.stat.towers", -1), 1);
  EXPECT_EQ(back.GetInt("game.stat.time", -1), 300);

  struct Case {
    const char* name;
    const char* text;
    int lives;
    std::string shown;
  } cases[] = {
      {"the saved state", nullptr, 4, "04"},
      {"no key: no lives", "", 0, "00"},
      {"below 0", "game.livesatstart=-3\n", 0, "00"},
      {"more than the display shows", "game.livesatstart=123\n", 123, "23"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    OConfig in;
    if (t.text) {
      ASSERT_EQ(in.LoadString(t.text), 0);
    }
    BattleField& b = Open(Open16());
    b.LoadState(t.text ? in : back);
    EXPECT_EQ(b.Lives(), t.lives);
    EXPECT_EQ(b.LivesAtStart(), t.lives);
    EXPECT_EQ(Shown(b.LivesDisplay()), t.shown);
    EXPECT_EQ(b.Score(), 0);
    EXPECT_EQ(b.RobotsDestroyed(), 0);
    EXPECT_EQ(b.Elapsed(), 0);
  }
}

}  // namespace
