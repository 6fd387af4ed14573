// The game controller: resources, the level flow with its bonus and lives,
// the fallbacks of a new game, the saved game, and what reaches the field.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>

#include "engine/oclipbutton.h"
#include "game/editfield.h"
#include "screens/aframedwnd.h"
#include "tests/screens/gamescreen_fixture.h"

namespace {

using namespace gamescreen;

TEST(TimeBonus, OnePointPerFull60MsUnderTwoMinutes) {
  const std::pair<int, int> cases[] = {{60000, 1000}, {119940, 1}, {119941, 0}, {120000, 0},
                                       {130000, 0},   {0, 2000},   {30, 1999},  {INT32_MAX, 0}};
  for (auto [ms, bonus] : cases) EXPECT_EQ(ControlCenter::TimeBonus(ms), bonus) << ms;
}

using ControlCenterTest = GameScreenTest;

TEST_F(ControlCenterTest, StartOpensTheFirstStandardLevelWithItsSideButtons) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  EXPECT_TRUE(hp.Messages().empty());
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->LevelPath(), "maps/map001.cfg");
  EXPECT_EQ(c.currentMap, "maps/map001.cfg");
  EXPECT_EQ(c.mapFormat, "maps/map%03d.cfg");
  EXPECT_EQ(c.setName, "standard");
  EXPECT_EQ(c.CurrentMapNumber(), 1);
  EXPECT_EQ(c.playClips.clips.size(), 41u);
  EXPECT_EQ(c.editClips.clips.size(), 41u);
  EXPECT_EQ(c.iconClips.clips.size(), 42u);
  const std::pair<OClipButton*, std::pair<int, int>> buttons[] = {{c.exitButton, {780, 5}},
                                                                  {c.minimiseButton, {780, 25}},
                                                                  {c.windowButton, {780, 45}},
                                                                  {c.helpButton, {780, 65}},
                                                                  {c.editorButton, {700, 3}}};
  for (auto [button, at] : buttons) {
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(std::count(c.controls.begin(), c.controls.end(), button), 1);
    EXPECT_EQ(button->x, at.first);
    EXPECT_EQ(button->y, at.second);
  }
  EXPECT_FALSE(c.editorButton->visible);
  EXPECT_TRUE(c.exitButton->visible);
  EXPECT_TRUE(hp.FullScreen());  // the first start plays in full screen
}

// The level's sprites belong to its objects: the screen lists and draws
// them but must never free one, not on a die frame nor on ClearAll (true).
TEST_F(ControlCenterTest, MapSpritesAreLentToTheScreen) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  BattleField* battle = Battle();
  ASSERT_NE(battle, nullptr);
  ASSERT_FALSE(battle->movers.empty());
  int shown = 0;
  for (OMapObject* o : battle->movers) {
    ASSERT_NE(o->sprite, nullptr);
    if (std::count(c.clips.begin(), c.clips.end(), o->sprite) == 0) continue;
    EXPECT_TRUE(o->sprite->lent);
    ++shown;
  }
  for (const std::vector<OMapObject*>* list : {&battle->grid, &battle->tiles})
    for (OMapObject* o : *list)
      if (o && std::count(c.clips.begin(), c.clips.end(), o->sprite)) {
        EXPECT_TRUE(o->sprite->lent);
        ++shown;
      }
  EXPECT_GT(shown, 200);
  // A die frame on the player's sprite: the screen drops it, the tank keeps it.
  OClip* tank = battle->Player()->sprite;
  for (int s = 0; s < tank->stateCount; ++s) tank->SetFrameAction(FrameDie, 0, 0, -1, s);
  for (int i = 0; i < 10; ++i) c.OEngine::OnTick(30);
  EXPECT_EQ(std::count(c.clips.begin(), c.clips.end(), tank), 0);
  EXPECT_GT(tank->stateCount, 0);  // still the tank's, still whole
  c.ClearAll(true);  // nothing the map owns is freed here (the sanitizers would see it)
  tank->x += 1;
  Tick(3);
}

// Levels 1, 2 and 4: the count is 3, and after 2 comes 4.
TEST_F(ControlCenterTest, LevelFilesAreCountedAndFollowedOverGaps) {
  for (int n : {1, 2, 4}) AddLevel(kStandardSet, n);
  AddLevel(kCustomSet, 3);
  ControlCenter& c = Build();
  EXPECT_EQ(c.CountStandardMaps(), 3);
  EXPECT_EQ(c.CountCustomMaps(), 1);
  EXPECT_EQ(c.NextMapPath("", kStandardSet.pattern), "maps/map001.cfg");
  EXPECT_EQ(c.NextMapPath("maps/map002.cfg", kStandardSet.pattern), "maps/map004.cfg");
  EXPECT_EQ(c.NextMapPath("maps/map004.cfg", kStandardSet.pattern), "");
  EXPECT_EQ(c.NextMapPath("", kDemoSet.pattern), "");
  EXPECT_EQ(c.NextMapPath("", "maps/%s%s%s.cfg"), "");  // no pattern but the table's
  c.currentMap = "maps/map1000.cfg";
  c.mapFormat = kStandardSet.pattern;
  EXPECT_EQ(c.CurrentMapNumber(), 1000);  // every digit counts
  EXPECT_EQ(c.MapNumberOf(kCustomSet.pattern), 0);
}

// Won with 250 points and 2 lives in 60 s: a bonus of 1000, and the next
// level starts with 2 + 250 div 100 = 4 lives; the statistics dialog is
// asked for.
TEST_F(ControlCenterTest, AWonLevelAddsTheBonusAndCarriesTheLivesOver) {
  for (int n : {1, 2}) AddLevel(kStandardSet, n, true);
  ControlCenter& c = Start();
  DummyDialog statistics;
  g_StatisticsWnd = &statistics;
  c.Score = 700;
  FakeField* fake = Fake();
  fake->state = Won;
  fake->result.SetInt("game.score", 250);
  fake->result.SetInt("game.lives", 2);
  fake->result.SetInt("game.livesatstart", 5);
  fake->result.SetInt("game.stat.time", 60000);
  fake->result.SetInt("game.stat.robots", 12);
  fake->result.SetInt("game.stat.towers", 3);
  Tick();
  EXPECT_EQ(log, std::vector<std::string>{"tick 30"});  // always 30 ms, whatever the screen's tick
  EXPECT_EQ(c.Score, 700 + 250 + 1000);
  EXPECT_EQ(g_PendingScreen, &statistics);
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->LevelPath(), "maps/map002.cfg");
  EXPECT_EQ(Battle()->Lives(), 4);
  EXPECT_EQ(Battle()->LivesAtStart(), 4);
  EXPECT_EQ(c.currentMap, "maps/map002.cfg");
  EXPECT_FALSE(c.stopped);
}

// A crafted options file can start the total and the lives anywhere: the
// sums stop at the int range.
TEST_F(ControlCenterTest, ScoresAndLivesStopAtTheIntRange) {
  for (int n : {1, 2}) AddLevel(kStandardSet, n, true);
  ControlCenter& c = Start();
  c.Score = INT_MAX - 5;
  FakeField* fake = Fake();
  fake->state = Won;
  fake->result.SetInt("game.score", 250);
  fake->result.SetInt("game.lives", INT_MAX);
  fake->result.SetInt("game.stat.time", 0);
  Tick();
  EXPECT_EQ(c.Score, INT_MAX);
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->LivesAtStart(), INT_MAX);
}

// The last level of the set won: no statistics, the game is over at once
// and nothing is ticked any more.
TEST_F(ControlCenterTest, WinningTheLastLevelEndsTheGame) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  DummyDialog statistics, gameOver;
  g_StatisticsWnd = &statistics;
  g_GameOverWnd = &gameOver;
  FakeField* fake = Fake();
  fake->state = Won;
  fake->result.SetInt("game.score", 40);
  fake->result.SetInt("game.stat.time", 130000);
  Tick();
  EXPECT_EQ(c.Score, 40);  // no bonus after two minutes
  EXPECT_EQ(g_PendingScreen, &gameOver);
  EXPECT_TRUE(c.stopped);
  EXPECT_EQ(c.field, fake);
  Tick(3);
  EXPECT_EQ(fake->ticks, 1);
}

TEST_F(ControlCenterTest, ALostLevelAddsItsScoreAndEndsTheGame) {
  for (int n : {1, 2}) AddLevel(kStandardSet, n, true);
  ControlCenter& c = Start();
  c.Score = 100;
  FakeField* fake = Fake();
  fake->state = Lost;
  fake->result.SetInt("game.score", 55);
  fake->result.SetInt("game.stat.time", 1000);  // no bonus for a lost level
  Tick();
  EXPECT_EQ(c.Score, 155);
  EXPECT_TRUE(c.stopped);
  EXPECT_EQ(c.FieldState(), Lost);
  Tick();
  EXPECT_EQ(fake->ticks, 1);
}

// Nothing steps while the game is paused; without a field the tick does
// nothing after the redraw and the state reads Lost.
TEST_F(ControlCenterTest, PausedOrWithoutAFieldNothingSteps) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  FakeField* fake = Fake();
  c.Pause();
  Tick(2);
  EXPECT_EQ(fake->ticks, 0);
  c.OnKeyDown('A', 0);  // any key ends the pause; the field hears it too
  Tick();
  EXPECT_EQ(fake->ticks, 1);
  delete c.field;
  c.field = nullptr;
  Tick();
  EXPECT_EQ(c.FieldState(), Lost);
  c.OnKeyDown('B', 0);
  c.OnLButtonDown(50, 50);
}

// Keys with their modifiers, characters and the mouse reach the field after
// the screen, with the control that took them.
TEST_F(ControlCenterTest, InputReachesTheField) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  Fake();
  c.OnKeyDown(key::Left, mod::Ctrl | mod::Shift);
  c.OnChar('x', 0);
  c.OnMouseMove(300, 200);
  c.OnLButtonDown(300, 200);
  c.OnLButtonUp(300, 200);
  c.OnLButtonDown(785, 30);  // on the minimise button
  c.OnLButtonUp(785, 30);
  EXPECT_EQ(log, (std::vector<std::string>{"key 37 3", "char 120", "move 300,200", "ldown 300,200", "lup 300,200",
                                           "ldown 785,30 control", "lup 785,30 control"}));
  EXPECT_TRUE(hp.WindowMinimised());
}

// The window button switches full screen for now; the option stays, so the
// next start uses it.
TEST_F(ControlCenterTest, SideButtons) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  ASSERT_TRUE(hp.FullScreen());
  c.OnLButtonDown(785, 50);
  c.OnLButtonUp(785, 50);
  EXPECT_FALSE(hp.FullScreen());
  EXPECT_TRUE(c.WindowMode);
  c.OnLButtonDown(785, 50);
  c.OnLButtonUp(785, 50);
  EXPECT_TRUE(hp.FullScreen());
  DummyDialog help, exitDialog;
  g_HelpWnd = &help;
  g_ExitWnd = &exitDialog;
  c.OnLButtonDown(785, 70);
  c.OnLButtonUp(785, 70);
  EXPECT_EQ(g_PendingScreen, &help);
  c.OnLButtonDown(785, 10);
  c.OnLButtonUp(785, 10);
  EXPECT_EQ(g_PendingScreen, &exitDialog);
  c.OnKeyDown(key::F1, 0);
  EXPECT_EQ(g_PendingScreen, &help);
  // The hidden back-to-editor button takes no click.
  g_PendingScreen = nullptr;
  c.OnLButtonDown(705, 8);
  c.OnLButtonUp(705, 8);
  ASSERT_NE(Battle(), nullptr);
}

// A start level that is gone gives way to the first level there is; an
// empty custom set to the standard set. Each says so once and the options
// then name what is played.
TEST_F(ControlCenterTest, NewGameFallsBackToLevelsThatExist) {
  for (int n : {2, 4}) AddLevel(kStandardSet, n);
  OConfig options;
  options.SetInt("Game.Options.CustomMode", 1);
  options.SetInt("Game.Options.CustomLevelNum", 2);
  options.SetInt("Game.Options.StandardLevelNum", 7);
  WriteOptions(options);
  ControlCenter& c = Start();
  ASSERT_EQ(hp.Messages().size(), 2u);
  EXPECT_EQ(hp.Messages()[0], "No custom level was found.\nThe game plays the standard set.");
  EXPECT_EQ(hp.Messages()[1], "Level 7 of the standard set was not found.\nThe game starts at level 2.");
  EXPECT_FALSE(c.CustomMode);
  EXPECT_EQ(c.StandardLevelNum, 2);
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->LevelPath(), "maps/map002.cfg");

  AddLevel(kCustomSet, 3);
  AddLevel(kCustomSet, 5);
  c.CustomMode = true;
  c.NewGame();
  EXPECT_EQ(hp.Messages().back(), "Level 2 of the custom set was not found.\nThe game starts at level 3.");
  EXPECT_EQ(c.CustomLevelNum, 3);
  EXPECT_EQ(Battle()->LevelPath(), "custom/map003.cfg");
  EXPECT_EQ(c.setName, "custom");
  c.NewGame();  // now it is there: no message
  EXPECT_EQ(hp.Messages().size(), 3u);
}

// A link named as a custom level (here to a file outside the data folder)
// is no level to the game, as to the editor: not counted, not followed, not
// started, so it cannot end the program.
TEST_F(ControlCenterTest, ALinkInTheCustomSetIsNoLevel) {
  AddLevel(kCustomSet, 1);
  std::ofstream("outside.txt") << "a system file";
  fs::create_symlink(fs::absolute("outside.txt"), "custom/map007.cfg");
  OConfig options;
  options.SetInt("Game.Options.CustomMode", 1);
  options.SetInt("Game.Options.CustomLevelNum", 7);
  WriteOptions(options);
  ControlCenter& c = Start();
  ASSERT_EQ(hp.Messages().size(), 1u);
  EXPECT_EQ(hp.Messages()[0], "Level 7 of the custom set was not found.\nThe game starts at level 1.");
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->LevelPath(), "custom/map001.cfg");
  EXPECT_EQ(c.CountCustomMaps(), 1);
  EXPECT_EQ(c.NextMapPath("custom/map001.cfg", kCustomSet.pattern), "");
}

// A level that fails its checks (here: another number inside) is named, the
// options are kept, and the program ends with a code that is not 0.
TEST_F(ControlCenterTest, ABrokenLevelEndsTheProgramAfterSavingTheOptions) {
  battletest::Level level;
  level.number = 9;
  fs::create_directories("maps");
  battletest::WriteLevel("maps/map001.cfg", level.Config());
  OConfig options;
  options.SetInt("Game.Options.WindowMode", 0);
  options.SetString("Game.Scores.Table", "1-1-2026\tAnn\t0\t900\n");
  WriteOptions(options);
  try {
    Start();
    FAIL() << "the program went on";
  } catch (const headless::ExitCalled& e) {
    EXPECT_NE(e.code, 0);
  }
  EXPECT_EQ(hp.Messages(), std::vector<std::string>{BattleField::kCorruptLevelMessage});
  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetString("Game.Scores.Table", ""), "1-1-2026\tAnn\t0\t900\n");
  EXPECT_EQ(saved.GetInt("Game.Options.WindowMode", -1), 0);
}

// A configuration that is no enciphered file, or a named pipe in its place
// (refused without waiting for a writer), ends the program.
TEST_F(ControlCenterTest, AConfigurationThatDoesNotReadEndsTheProgram) {
  for (bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "a named pipe" : "not enciphered");
    fs::remove("velmoquin.cfg");
    if (pipe) ASSERT_EQ(mkfifo("velmoquin.cfg", 0600), 0);
    else std::ofstream("velmoquin.cfg") << "not enciphered";
    Build();
    try {
      cc->Layout();
      FAIL() << "the program went on";
    } catch (const headless::ExitCalled& e) {
      EXPECT_EQ(e.code, 255);
    }
    EXPECT_EQ(hp.Messages(), std::vector<std::string>(pipe ? 2 : 1, "Error loading confiruration.\n Please reinstall."));
  }
}

// A configuration that deciphers and parses but has no theme table or
// editor palette that can draw anything gave a battle drawn all black and an
// empty palette, without a word: it ends the program as an unreadable one
// does, with a line saying what is wrong. A table with only some entries out
// of range still draws the rest and is taken.
TEST_F(ControlCenterTest, AConfigurationWithoutUsableTablesEndsTheProgram) {
  const std::string main = "themes = {\n\tmain=[0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24]\n}\n";
  const std::string palettes = "elements=[1 4 0 3]\nchassis=[9 10]\nguns=[14 15]\nmguns=[19 20]\n";
  struct Case {
    const char* name;
    std::string text;
    const char* fault;  // null: the game goes on
  } cases[] = {
      {"nothing", "a=1\n", "no theme table \"themes.main\""},
      {"no theme table", palettes, "no theme table \"themes.main\""},
      {"main out of range", "themes = {\n\tmain=[41 99 -1]\n}\n" + palettes, "\"themes.main\" is a sprite number"},
      {"main empty", "themes = {\n\tmain=[]\n}\n" + palettes, "\"themes.main\" is a sprite number"},
      {"another theme out of range", "themes = {\n\tmain=[0 1]\n\tice=[50 60]\n}\n" + palettes,
       "\"themes.ice\" is a sprite number"},
      {"no palettes", main, "no editor palette \"elements\""},
      {"no gun palette", main + "elements=[1]\nchassis=[9]\nmguns=[19]\n", "no editor palette \"guns\""},
      {"palette without sprites", main + "elements=[30 99 -4]\nchassis=[9]\nguns=[14]\nmguns=[19]\n",
       "palette \"elements\" has a sprite"},
      {"some entries out of range", "themes = {\n\tmain=[0 1 77 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20]\n}\n" +
                                        palettes,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t shown = hp.Messages().size();
    fs::remove("velmoquin.cfg");
    ASSERT_TRUE(SaveCryptFile("velmoquin.cfg", c.text, CryptKey(CryptKind::Config)));
    AddLevel(kStandardSet, 1, true);
    testing::internal::CaptureStderr();
    int code = -1;
    try {
      Start();
    } catch (const headless::ExitCalled& e) {
      code = e.code;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::vector<std::string> messages(hp.Messages().begin() + static_cast<std::ptrdiff_t>(shown),
                                            hp.Messages().end());
    if (c.fault) {
      EXPECT_EQ(code, 255);
      EXPECT_EQ(messages, std::vector<std::string>{"Error loading confiruration.\n Please reinstall."});
      EXPECT_NE(err.find("velmoquin.cfg: "), std::string::npos) << err;
      EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    } else {
      EXPECT_EQ(code, -1);
      EXPECT_TRUE(messages.empty());
      EXPECT_NE(Battle(), nullptr);
    }
    Drop();
  }
}

// Sprite files that do not load are named together in one message and stay
// empty clips; the game goes on.
TEST_F(ControlCenterTest, MissingSpriteFilesAreNamedInOneMessage) {
  for (const char* name : {"clp/set03/clp005.clp", "clp/set03/clp040.clp"}) ASSERT_TRUE(fs::remove(name)) << name;
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  EXPECT_EQ(hp.Messages(),
            std::vector<std::string>{"error loading files\nclp/set03/clp005.clp\nclp/set03/clp040.clp\nplease reinstall the game"});
  EXPECT_EQ(c.iconClips.clips.size(), 42u);
  EXPECT_EQ(c.iconClips.clips[5]->frameCount + c.iconClips.clips[5]->stateCount, 0);
  EXPECT_NE(Battle(), nullptr);
}

// A side button whose icon did not load is not made (nothing is left
// unlisted and unfreed); the other side buttons stand, and a test play's
// end without the back-to-editor button still works.
TEST_F(ControlCenterTest, ASideButtonWithoutItsIconIsNotMade) {
  for (const char* name : {"clp/set03/clp030.clp", "clp/set03/clp029.clp"}) ASSERT_TRUE(fs::remove(name)) << name;
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  EXPECT_EQ(c.exitButton, nullptr);
  EXPECT_EQ(c.editorButton, nullptr);
  for (OClipButton* b : {c.minimiseButton, c.windowButton, c.helpButton}) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::count(c.controls.begin(), c.controls.end(), b), 1);
  }
  c.NewGame();  // hides the back-to-editor button, which is not there
  EXPECT_NE(Battle(), nullptr);
}

// Saved on the second level with 3 lives at its start and a total of 1500:
// reopened from its beginning with 3 lives and the total, whatever the
// pattern kept in the file says.
TEST_F(ControlCenterTest, ASavedGameReopensItsLevel) {
  for (int n : {1, 2}) AddLevel(kStandardSet, n, true);
  ControlCenter& c = Start();
  Tick();  // in front of the player: a game to save
  c.Score = 1500;
  c.currentMap = "maps/map002.cfg";
  c.field->LoadState(*[] {
    static OConfig lives;
    lives.SetInt("game.livesatstart", 3);
    return &lives;
  }());
  c.SaveGame();
  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetString("game.clevel", ""), "maps/map002.cfg");
  EXPECT_EQ(saved.GetString("game.cstamp", ""), "maps/map%03d.cfg");
  EXPECT_EQ(saved.GetString("game.cset", ""), "standard");
  OConfig state;
  state.LoadString(saved.GetString("game.curent", ""));
  EXPECT_EQ(state.GetInt("game.livesatstart", -1), 3);
  EXPECT_EQ(state.GetInt("game.score", -1), 0);

  // The pattern in the file is never used as a format: it cannot make the
  // path, nor read what it likes.
  saved.SetString("game.cstamp", "%s%s%s%n%n");
  WriteOptions(saved);
  c.Score = 0;
  c.currentMap = "maps/map001.cfg";
  c.LoadState();
  EXPECT_FALSE(g_NewGameNeeded);
  EXPECT_EQ(c.Score, 1500);
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->LevelPath(), "maps/map002.cfg");
  EXPECT_EQ(Battle()->Lives(), 3);
  EXPECT_EQ(c.mapFormat, "maps/map%03d.cfg");
  EXPECT_EQ(c.CurrentMapNumber(), 2);
  EXPECT_TRUE(hp.Messages().empty());
}

// The game a start or a game over opens behind the menu is nobody's: it is
// no game to save until a step of it has run with the screen in front and
// no dialog on its way. A won level's next level is the same game.
TEST_F(ControlCenterTest, AGameOpenedBehindTheMenuIsNoGameToSaveUntilPlayed) {
  for (int n : {1, 2}) AddLevel(kStandardSet, n, true);
  DummyDialog menu;
  g_MenuWnd = &menu;
  ControlCenter& c = Start();  // a new game, the menu on its way
  ASSERT_EQ(g_PendingScreen, &menu);
  const std::pair<const char*, bool> steps[] = {{"opened", false}, {"a step behind the menu", false},
                                                {"a step in front", true}, {"the next game", false},
                                                {"its step behind the menu", false}, {"its level won", true}};
  for (auto [name, savable] : steps) {
    const std::string step = name;
    if (step == "a step behind the menu" || step == "its step behind the menu") {
      Tick();  // as the main window ticks the screen before the menu comes
    } else if (step == "a step in front") {
      g_PendingScreen = nullptr;
      Tick();
    } else if (step == "the next game") {
      g_PendingScreen = &menu;  // as after the game-over dialog
      g_NewGameNeeded = true;
      Tick();
    } else if (step == "its level won") {
      g_PendingScreen = nullptr;
      Tick();
      Fake()->state = Won;
      Tick();
      ASSERT_EQ(Battle()->LevelPath(), "maps/map002.cfg");
    }
    EXPECT_EQ(c.CanSaveGame(), savable) << name;
  }
  c.Score = 40;
  c.SaveGame();
  EXPECT_EQ(ReadOptions().GetString("game.clevel", ""), "maps/map002.cfg");
  g_MenuWnd = nullptr;
}

// A saved game whose level is gone, or that names no set of the game,
// starts a new game with a message instead of ending the program.
TEST_F(ControlCenterTest, ASavedGameWithoutItsLevelStartsANewGame) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  const std::pair<const char*, const char*> saves[] = {
      {"maps/map003.cfg", "standard"}, {"custom/map001.cfg", "custom"}, {"maps/map001.cfg", "demo"},
      {"maps/map001.cfg", "nonsense"}, {"../maps/map001.cfg", "standard"}};
  for (auto [level, set] : saves) {
    OConfig options = ReadOptions();
    options.SetString("game.clevel", level);
    options.SetString("game.cset", set);
    WriteOptions(options);
    ActionField* before = c.field;
    c.LoadState();
    EXPECT_TRUE(g_NewGameNeeded) << level << " " << set;
    EXPECT_EQ(c.field, before);
    EXPECT_EQ(hp.Messages().back(), "The level of the saved game was not found.\nA new game starts.");
  }
  Tick();  // the new game
  EXPECT_FALSE(g_NewGameNeeded);
  EXPECT_EQ(Battle()->LevelPath(), "maps/map001.cfg");
}

// In the editor or in a test play a save keeps the game saved before, and
// writes the options; the field says whether it can be saved, whatever the
// screen's flags say.
TEST_F(ControlCenterTest, SavingOutsidePlayKeepsTheSavedGame) {
  for (int n : {1, 2}) AddLevel(kStandardSet, n, true);
  AddLevel(kCustomSet, 1, true);
  ControlCenter& c = Start();
  Tick();
  c.currentMap = "maps/map002.cfg";
  c.SaveGame();
  ASSERT_EQ(ReadOptions().GetString("game.clevel", ""), "maps/map002.cfg");
  c.EditMode = true;
  c.NewGame();
  ASSERT_NE(dynamic_cast<EditField*>(c.field), nullptr);
  for (const char* mode : {"editor", "test play"}) {
    if (std::string(mode) == "test play") {
      dynamic_cast<EditField*>(c.field)->testPlay = true;  // as its play button, once saved
      Tick();
      ASSERT_TRUE(c.testPlay);
      ASSERT_NE(Battle(), nullptr);
    }
    for (bool editMode : {true, false}) {
      c.EditMode = editMode;
      c.Score = editMode ? 10 : 11;
      c.SaveGame();
      OConfig saved = ReadOptions();
      EXPECT_EQ(saved.GetString("game.clevel", ""), "maps/map002.cfg") << mode << " " << editMode;
      EXPECT_EQ(saved.GetInt("Game.Options.Score", 0), c.Score) << mode;
    }
    c.EditMode = true;
  }
}

// The editor is no game. Left by the menu's Play, or by a Load that finds
// no game it can open, it leaves the saved game as it was; and once the
// load has turned edit mode off over the editor, a save saves nothing.
TEST_F(ControlCenterTest, TheEditorIsNeverSavedAsAGame) {
  for (int n : {1, 2}) AddLevel(kStandardSet, n, true);
  fs::create_directories("custom");
  ControlCenter& c = Start();
  Tick();
  c.currentMap = "maps/map002.cfg";
  OConfig lives;
  lives.SetInt("game.livesatstart", 3);
  c.field->LoadState(lives);
  c.Score = 1500;
  c.SaveGame();
  OConfig withGame = ReadOptions();
  ASSERT_EQ(withGame.GetString("game.clevel", ""), "maps/map002.cfg");
  OConfig withoutGame = withGame, withLostLevel = withGame;
  for (const char* key : {"game.curent", "game.clevel", "game.cstamp", "game.cset", "game.cscore"})
    withoutGame.values.erase(key);
  withLostLevel.SetString("game.clevel", "maps/map009.cfg");
  struct Case {
    const char* name;
    OConfig file;
    std::function<void()> leave;
  };
  Case cases[] = {
      {"play", withGame,
       [&] {
         c.EditMode = false;
         g_NewGameNeeded = true;
         CloseMenu();
       }},
      {"load without a game", withoutGame,
       [&] {
         c.LoadState();
         CloseMenu();
       }},
      {"load of a level that is gone", withLostLevel,
       [&] {
         c.LoadState();
         CloseMenu();
       }},
      {"save after a load without a game", withoutGame,
       [&] {
         c.LoadState();
         EXPECT_FALSE(c.EditMode);
         c.SaveGame();
       }},
  };
  for (Case& t : cases) {
    WriteOptions(t.file);
    c.EditMode = true;
    c.NewGame();
    ASSERT_NE(dynamic_cast<EditField*>(c.field), nullptr) << t.name;
    t.leave();
    EXPECT_NE(dynamic_cast<EditField*>(c.field), nullptr) << t.name;  // until the next tick
    OConfig saved = ReadOptions();
    for (const char* key : {"game.curent", "game.clevel", "game.cstamp", "game.cset", "game.cscore"})
      EXPECT_EQ(saved.GetString(key, "none"), t.file.GetString(key, "none")) << t.name << " " << key;
  }
}

// The clear-top-ten answer goes to the editor's field only in edit mode.
TEST_F(ControlCenterTest, AConfirmationReachesTheEditorsField) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = Start();
  DummyDialog confirm;
  g_ClearTop10Wnd = &confirm;
  Fake();
  c.OnChildClosed(&confirm, DialogOk);
  c.EditMode = true;
  c.OnChildClosed(&confirm, DialogCancel);
  c.OnChildClosed(&confirm, DialogOk);
  EXPECT_EQ(log, std::vector<std::string>{"confirm"});
}

}  // namespace
