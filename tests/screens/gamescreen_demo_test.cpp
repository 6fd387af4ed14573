// Demos and saved games on the game screen: which demo levels play and
// what follows them, the demo look and the options copy, and what a save
// keeps and a load brings back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "screens/sharedaudio.h"
#include "tests/screens/gamescreen_fixture.h"

namespace {

using namespace gamescreen;

using DemoScreenTest = GameScreenTest;

// A demo level with one Tower; `last` < 0 leaves "demo.last" out.
void AddDemo(int number, int last) {
  battletest::Level level;
  level.set = kDemoSet.name;
  level.number = number;
  level.rows = {"", "", "", "", "          T"};
  OConfig config = level.Config();
  if (last >= 0) config.SetInt("demo.last", last);
  fs::create_directories(kDemoSet.folder);
  battletest::WriteLevel(LevelPath(kDemoSet, number), config);
}

int Listed(const OEngine& screen, const OClip* clip) {
  return clip ? static_cast<int>(std::count(screen.clips.begin(), screen.clips.end(), clip)) : 0;
}

// Clips on the screen that look like an overlay (a copy of one of the
// shared backgrounds at the overlays' depth); a freed one's address may
// come back, so pointers alone cannot tell.
long Overlays(const OEngine& screen, double depth, std::initializer_list<int> backgrounds) {
  return std::count_if(screen.clips.begin(), screen.clips.end(), [&](const OClip* clip) {
    if (clip->depth != depth) return false;
    for (int n : backgrounds) {
      const OClip* b = g_SharedBackgrounds[static_cast<size_t>(n)];
      if (clip->width == b->width && clip->height == b->height) return true;
    }
    return false;
  });
}
long DemoOverlays(const OEngine& screen) { return Overlays(screen, -1000000, {5, 19}); }

// Demo levels 1, 2 and 5 can play; 3 has no recording, 4 records no tick.
// Each start picks one of the three, each about as often.
TEST_F(DemoScreenTest, ADemoPlaysARandomLevelThatCanPlay) {
  AddLevel(kStandardSet, 1, true);
  for (auto [number, last] : {std::pair{1, 50}, {2, 50}, {3, -1}, {4, 0}, {5, 50}}) AddDemo(number, last);
  ControlCenter& c = Start();
  EXPECT_EQ(c.PlayableDemos(), (std::vector<std::string>{"demo/map001.cfg", "demo/map002.cfg", "demo/map005.cfg"}));
  c.BeginDemo(true);
  EXPECT_TRUE(c.demoMode);
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->Demo().Mode(), DemoMode::Playback);
  EXPECT_EQ(Battle()->LevelPath(), c.currentMap);
  EXPECT_EQ(c.mapFormat, "demo/map%03d.cfg");
  EXPECT_EQ(c.setName, "demo");
  std::map<std::string, int> picks;
  for (int i = 0; i < 150; ++i) {
    hp.Advance(37);  // the next pick draws from a generator seeded by the clock
    c.StartDemo();
    ASSERT_NE(Battle(), nullptr);
    EXPECT_EQ(c.CurrentMapNumber(), LevelNumberOf(kDemoSet, Battle()->LevelPath()));
    ++picks[Battle()->LevelPath()];
  }
  EXPECT_EQ(picks.size(), 3u);
  for (const auto& [path, count] : picks) {
    EXPECT_TRUE(path == "demo/map001.cfg" || path == "demo/map002.cfg" || path == "demo/map005.cfg") << path;
    EXPECT_GT(count, 25) << path;
  }
  EXPECT_TRUE(hp.Messages().empty());
}

// A demo level that reaches its last tick is followed by another at once;
// the look, the copy of the options and the total stay, nothing is scored.
TEST_F(DemoScreenTest, ADemoLevelThatEndsIsFollowedByAnother) {
  AddLevel(kStandardSet, 1, true);
  for (int n : {1, 2}) AddDemo(n, 4);
  ControlCenter& c = Start();
  c.Score = 250;
  c.BeginDemo(true);
  OClip* upper = c.demoClip;
  std::vector<int> ticks;
  for (int i = 0; i < 12; ++i) {
    Tick();
    ASSERT_NE(Battle(), nullptr);
    ticks.push_back(Battle()->Demo().Tick());
  }
  // Ticks 1-3 play, the fourth ends the level and the next one opens.
  EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}));
  EXPECT_TRUE(c.demoMode);
  EXPECT_EQ(c.demoClip, upper);
  EXPECT_EQ(Listed(c, upper), 1);
  EXPECT_EQ(DemoOverlays(c), 2);
  EXPECT_EQ(c.Score, 250);
  EXPECT_FALSE(c.stopped);
  EXPECT_EQ(g_PendingScreen, nullptr);
  EXPECT_EQ(c.snapshot.GetInt("Score", -1), 250);
}

// Choosing the demo again while one runs opens a new demo level with the
// same overlays and the copy of the options taken the first time.
TEST_F(DemoScreenTest, ChoosingTheDemoAgainKeepsTheFirstSnapshot) {
  AddLevel(kStandardSet, 1, true);
  for (int n : {1, 2, 5}) AddDemo(n, 500);
  ControlCenter& c = Start();
  c.Score = 700;
  c.BeginDemo(true);
  OClip *upper = c.demoClip, *lower = c.lowerClip;
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  Tick(5);
  EXPECT_EQ(Battle()->Demo().Tick(), 5);
  c.Score = 5;
  c.BeginDemo(true);
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->Demo().Tick(), 0);  // a level from its beginning
  EXPECT_EQ(Battle()->Demo().Mode(), DemoMode::Playback);
  EXPECT_EQ(c.demoClip, upper);
  EXPECT_EQ(c.lowerClip, lower);
  EXPECT_EQ(Listed(c, upper) + Listed(c, lower), 2);
  EXPECT_EQ(DemoOverlays(c), 2);
  c.EndDemo(true);
  EXPECT_EQ(c.Score, 700);
}

// The demo overlays: shared backgrounds 5 and 19 on the right edge over
// everything, blinking every 600 ms; a pause gives way to them, and the end
// of the demo takes them away.
TEST_F(DemoScreenTest, TheDemoOverlaysBlinkOnTheRightEdge) {
  AddLevel(kStandardSet, 1, true);
  AddDemo(1, 500);
  ControlCenter& c = Start();
  c.Pause();
  EXPECT_EQ(Overlays(c, -100000, {7, 4}), 2);
  c.BeginDemo(true);
  EXPECT_FALSE(c.Paused);
  EXPECT_EQ(c.pauseClip, nullptr);
  EXPECT_EQ(Overlays(c, -100000, {7, 4}), 0);
  ASSERT_NE(c.demoClip, nullptr);
  ASSERT_NE(c.lowerClip, nullptr);
  EXPECT_EQ(c.demoClip->width, g_SharedBackgrounds[5]->width);
  EXPECT_EQ(c.lowerClip->width, g_SharedBackgrounds[19]->width);
  EXPECT_EQ(c.demoClip->x, 776 + (24 - c.demoClip->width) / 2);
  EXPECT_EQ(c.lowerClip->x, 776 + (24 - c.lowerClip->width) / 2);
  EXPECT_EQ(c.demoClip->y, 100);
  EXPECT_EQ(c.lowerClip->y, 100 + c.demoClip->height + 20);
  EXPECT_EQ(c.demoClip->depth, -1000000);
  EXPECT_EQ(c.lowerClip->depth, -1000000);
  std::vector<bool> seen;
  for (int i = 0; i < 42; ++i) {
    Tick();
    seen.push_back(c.demoClip->visible);
    EXPECT_EQ(c.lowerClip->visible, c.demoClip->visible);
  }
  for (int i = 0; i < 42; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i < 20 || i == 41) << i;
  EXPECT_EQ(DemoOverlays(c), 2);
  c.EndDemo(false);
  EXPECT_FALSE(c.demoMode);
  EXPECT_EQ(c.demoClip, nullptr);
  EXPECT_EQ(c.lowerClip, nullptr);
  EXPECT_EQ(DemoOverlays(c), 0);
}

// The demo's music: a random track when music is on, nothing when it is off.
TEST_F(DemoScreenTest, ADemoStartsARandomTrackWhenMusicIsOn) {
  SharedAudio audio(hp);
  AddLevel(kStandardSet, 1, true);
  AddDemo(1, 500);
  for (bool music : {false, true}) {
    Start();
    g_MusicEnabled = music;
    g_Music->Stop();
    cc->BeginDemo(true);
    EXPECT_EQ(g_Music->playing, music) << music;
    Drop();
  }
  g_MusicEnabled = false;
}

// With no demo level that can play, choosing the demo does nothing: the
// game in progress goes on, with no overlays and no copy of the options.
TEST_F(DemoScreenTest, NoDemoThatCanPlayLeavesTheGameAsItWas) {
  AddLevel(kStandardSet, 1, true);
  const std::vector<std::pair<int, int>> sets[] = {{}, {{1, -1}, {2, 0}}};
  for (const auto& demos : sets) {
    fs::remove_all(kDemoSet.folder);
    for (auto [number, last] : demos) AddDemo(number, last);
    ControlCenter& c = Start();
    Tick(2);
    BattleField* game = Battle();
    const int elapsed = game->Elapsed();
    c.BeginDemo(true);
    EXPECT_FALSE(c.demoMode);
    EXPECT_EQ(c.field, game);
    EXPECT_EQ(c.demoClip, nullptr);
    EXPECT_EQ(c.lowerClip, nullptr);
    EXPECT_FALSE(c.snapshotValid);
    EXPECT_EQ(c.currentMap, "maps/map001.cfg");
    EXPECT_EQ(c.setName, "standard");
    Tick(3);
    EXPECT_EQ(Battle()->Elapsed(), elapsed + 90);
    Drop();
  }
}

// When the demo levels are gone by the time one ends, the screen stays
// without a field: nothing is started again tick after tick.
TEST_F(DemoScreenTest, DemoLevelsThatAreGoneLeaveTheScreenWithoutAField) {
  AddLevel(kStandardSet, 1, true);
  AddDemo(1, 3);
  ControlCenter& c = Start();
  c.BeginDemo(true);
  fs::remove_all(kDemoSet.folder);
  Tick(3);
  EXPECT_EQ(c.field, nullptr);
  EXPECT_TRUE(c.demoMode);
  EXPECT_EQ(c.FieldState(), Lost);
  Tick(20);
  EXPECT_EQ(c.field, nullptr);
  EXPECT_TRUE(c.currentMap.empty());
  c.OnKeyDown(key::Space, 0);  // input reaches only the screen
  EXPECT_EQ(c.field, nullptr);
}

// The options from before the demo come back when it is left for the
// editor or at shutdown (EndDemo with restore), sound switch included; a
// new game drops them; loading a game ends the demo as well.
TEST_F(DemoScreenTest, WaysOutOfADemo) {
  SharedAudio audio(hp);
  AddLevel(kStandardSet, 1, true);
  AddDemo(1, 500);
  struct Case {
    const char* name;
    std::function<void(ControlCenter&)> leave;
    bool restored;
  };
  const Case cases[] = {
      {"editor or shutdown", [](ControlCenter& c) { c.EndDemo(true); }, true},
      {"new game", [](ControlCenter& c) { c.NewGame(); }, false},
      // No game was saved: the demo level stays until the next tick's new
      // game, and is never saved as a game.
      {"load",
       [](ControlCenter& c) {
         c.LoadState();
         c.SaveGame();
         EXPECT_EQ(ReadOptions().GetString("game.clevel", ""), "");
       },
       false},
  };
  for (const Case& t : cases) {
    ControlCenter& c = Start();
    c.Score = 400;
    c.CustomMode = false;
    c.Sound = true;
    c.BeginDemo(true);
    EXPECT_TRUE(c.snapshotValid);
    EXPECT_FALSE(c.snapshot.GetInt("EditMode", 1));
    // As the options dialog would during the demo.
    c.Sound = false;
    g_Sound->enabled = false;
    c.Score = 9;
    t.leave(c);
    EXPECT_FALSE(c.demoMode) << t.name;
    EXPECT_EQ(c.demoClip, nullptr) << t.name;
    EXPECT_EQ(c.lowerClip, nullptr) << t.name;
    if (t.restored) {
      EXPECT_TRUE(c.Sound) << t.name;
      EXPECT_TRUE(g_Sound->enabled) << t.name;
      EXPECT_EQ(c.Score, 400) << t.name;
    } else if (std::string(t.name) == "new game") {
      EXPECT_FALSE(c.snapshotValid);
      EXPECT_FALSE(c.Sound);
      EXPECT_EQ(c.Score, 0);
      EXPECT_EQ(Battle()->Demo().Mode(), DemoMode::Off);
    }
    Drop();
  }
}

// A saved game keeps the total it had at the start of its level, apart
// from "Game.Options.Score", which every later options save changes (the
// menu's close writes the options, never the game); a file saved before
// that key existed brings back "Game.Options.Score".
TEST_F(DemoScreenTest, ASavedGameBringsBackItsLivesAndTotal) {
  for (int n : {1, 2, 3}) AddLevel(kStandardSet, n, true);
  for (bool oldFile : {false, true}) {
    ControlCenter& c = Start();
    c.currentMap = "maps/map002.cfg";
    OConfig lives;
    lives.SetInt("game.livesatstart", 3);
    c.field->LoadState(lives);
    Tick(10);  // the level goes on: its score and time are not what comes back
    c.Score = 1500;
    c.SaveGame();
    EXPECT_EQ(ReadOptions().GetInt("game.cscore", -1), 1500);
    c.Score = 2200;
    CloseMenu();
    if (oldFile) {
      OConfig saved = ReadOptions();
      saved.values.erase("game.cscore");
      WriteOptions(saved);
    }
    c.currentMap = "maps/map003.cfg";
    c.LoadState();
    EXPECT_FALSE(g_NewGameNeeded);
    ASSERT_NE(Battle(), nullptr);
    EXPECT_EQ(Battle()->LevelPath(), "maps/map002.cfg");
    EXPECT_EQ(Battle()->Lives(), 3);
    EXPECT_EQ(Battle()->LivesAtStart(), 3);
    EXPECT_EQ(Battle()->Score(), 0);
    EXPECT_EQ(Battle()->Elapsed(), 0);
    EXPECT_EQ(c.Score, oldFile ? 2200 : 1500) << oldFile;
    Drop();
  }
}

// Nothing replaces a saved game while the game is over, without a field,
// with a demo level as the field (a load that found no game ends the demo
// but leaves its level until the next tick), or once the level has ended;
// the options are written.
TEST_F(DemoScreenTest, OnlyALevelInPlayIsSaved) {
  for (int n : {1, 2}) AddLevel(kStandardSet, n, true);
  AddDemo(1, 500);
  ControlCenter& c = Start();
  Tick();  // in front of the player: a game to save
  c.currentMap = "maps/map002.cfg";
  c.Score = 80;
  c.SaveGame();
  ASSERT_EQ(ReadOptions().GetString("game.clevel", ""), "maps/map002.cfg");
  c.currentMap = "maps/map001.cfg";
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"game over", [&] { c.stopped = true; }},
      {"demo level left",
       [&] {
         c.BeginDemo(true);
         c.EndDemo(true);
         ASSERT_EQ(Battle()->Demo().Mode(), DemoMode::Playback);
       }},
      {"no field",
       [&] {
         delete c.field;
         c.field = nullptr;
       }},
      {"won", [&] { Fake()->state = Won; }},
      {"lost", [&] { Fake()->state = Lost; }},
  };
  int score = 100;
  for (const auto& [name, make] : cases) {
    c.stopped = false;
    c.currentMap = "maps/map001.cfg";
    Fake();
    make();
    c.Score = ++score;
    c.SaveGame();
    OConfig saved = ReadOptions();
    EXPECT_EQ(saved.GetString("game.clevel", ""), "maps/map002.cfg") << name;
    EXPECT_EQ(saved.GetInt("game.cscore", -1), 80) << name;
    EXPECT_EQ(saved.GetInt("Game.Options.Score", -1), score) << name;
  }
  c.stopped = false;
  Fake();
  c.SaveGame();
  EXPECT_EQ(ReadOptions().GetString("game.clevel", ""), "maps/map001.cfg");
}

// Saving draws filler bytes for the options file from the program's
// generator; the battle draws from its own, so a save mid-battle changes
// nothing the battle does next.
TEST_F(DemoScreenTest, ASaveMidBattleLeavesTheBattlesDrawsAlone) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  bool robots = false;
  auto run = [&](bool save) {
    hp.SetTime(1000);
    c.NewGame();  // the same seed for both runs
    std::vector<uint64_t> sums;
    for (int i = 0; i < 400; ++i) {
      Tick();
      if (save && i == 150) {
        // One of these texts is a whole number of blocks: filler is drawn.
        for (int n = 0; n < 8; ++n) {
          c.PlayerName = std::string(static_cast<size_t>(n), 'a');
          c.SaveGame();
        }
        c.PlayerName.clear();
      }
      sums.push_back(Battle()->Checksum());
      robots = robots || !Battle()->Robots().empty();
    }
    rng::Generator after = Battle()->Draws();
    for (int i = 0; i < 8; ++i) sums.push_back(static_cast<uint64_t>(after.Next()));
    return sums;
  };
  const std::vector<uint64_t> quiet = run(false);
  const std::vector<uint64_t> saved = run(true);
  EXPECT_EQ(saved, quiet);
  EXPECT_TRUE(robots);  // robots came and steered by the battle's draws
}

}  // namespace
