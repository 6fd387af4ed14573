// What the player made, through the whole program on levels of the test's
// own: a saved game across the menu's other buttons and a restart, the
// top-ten row of a finished game across a load, and the editor across a
// demo button that finds no demo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/oclipbutton.h"
#include "game/editfield.h"
#include "game/imagelist.h"
#include "game/mapelements.h"
#include "screens/agameoverwnd.h"
#include "screens/amenuwnd.h"
#include "screens/atop10wnd.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "tests/app/e2e_fixture.h"
#include "tests/screens/gamescreen_fixture.h"
#include "tests/support/playfolder.h"

namespace {

using e2e::GameRun;
using gamescreen::AddLevel;
using gamescreen::ReadOptions;
using gamescreen::WriteOptions;

AMenuWnd* Menu() { return dynamic_cast<AMenuWnd*>(g_MenuWnd); }

// Saved on level 3 with 7 lives and a total of 1234; then Play (a new game
// on level 1), Esc and Back, Esc and Exit: the file still holds level 3.
// Started again, the program's Load brings back level 3 with its lives and
// total.
TEST_F(GameRun, ASavedGameOutlivesTheMenuAndARestart) {
  testsupport::EnterPlayCopy("e2e-saved-game", {"maps"});
  for (int n : {1, 2, 3}) AddLevel(kStandardSet, n, true);
  OConfig options;
  options.SetInt("Game.Options.StandardLevelNum", 3);
  WriteOptions(options);

  enum Step { Begin, ToSave, Saved, ToPlay, Playing, ToBack, Back, ToExit, ExitQuestion, Quitting };
  Step step = Begin;
  std::string newGame;
  auto at = [&](Step s, uint32_t now, OEngine* screen, const OClip* control) {
    if (!Idle(screen)) return;
    Click(now, screen, control);
    step = s;
  };
  auto esc = [&](Step s, uint32_t now) {
    if (g_CurrentScreen != g_ControlCenter || g_NewGameNeeded || !Battle()) return;
    if (newGame.empty() && s == ToBack) newGame = Battle()->LevelPath();
    Press(now + 10, key::Esc);
    step = s;
  };
  EXPECT_EQ(Run(60000,
                [&](uint32_t now) {
                  ControlCenter& c = *g_ControlCenter;
                  switch (step) {
                    case Begin: {
                      if (now < 300 || g_CurrentScreen != g_ControlCenter || !Battle()) return;
                      ASSERT_EQ(Battle()->LevelPath(), "maps/map003.cfg");
                      // As if levels 1 and 2 had been won.
                      c.StandardLevelNum = 1;
                      c.Score = 1234;
                      OConfig lives;
                      lives.SetInt("game.livesatstart", 7);
                      Battle()->LoadState(lives);
                      esc(ToSave, now);
                      return;
                    }
                    case ToSave: return at(Saved, now, g_MenuWnd, Menu()->saveButton);
                    case Saved: return esc(ToPlay, now);
                    case ToPlay: return at(Playing, now, g_MenuWnd, Menu()->playButton);
                    case Playing: return esc(ToBack, now);
                    case ToBack: return at(Back, now, g_MenuWnd, Menu()->resumeButton);
                    case Back: return esc(ToExit, now);
                    case ToExit: return at(ExitQuestion, now, g_MenuWnd, Menu()->exitButton);
                    case ExitQuestion: return at(Quitting, now, g_ExitWnd, FramedDialog(g_ExitWnd)->okButton);
                    case Quitting: return;
                  }
                }),
            0);
  EXPECT_EQ(step, Quitting);
  EXPECT_EQ(newGame, "maps/map001.cfg");
  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetString("game.clevel", ""), "maps/map003.cfg");
  EXPECT_EQ(saved.GetInt("game.cscore", -1), 1234);
  OConfig state;
  state.LoadString(saved.GetString("game.curent", ""));
  EXPECT_EQ(state.GetInt("game.livesatstart", -1), 7);

  // The program again, in the same folder.
  g_QuitRequested = false;
  enum Again { Started, ToLoad, Loading, Done };
  Again again = Started;
  std::string level;
  int lives = -1, total = -1;
  const uint32_t start = hp.Milliseconds();
  EXPECT_EQ(Run(start + 20000,
                [&](uint32_t now) {
                  switch (again) {
                    case Started:
                      if (now < start + 300 || g_CurrentScreen != g_ControlCenter || g_NewGameNeeded) return;
                      Press(now + 10, key::Esc);
                      again = ToLoad;
                      return;
                    case ToLoad:
                      if (!Idle(g_MenuWnd)) return;
                      Click(now, g_MenuWnd, Menu()->loadButton);
                      again = Loading;
                      return;
                    case Loading:
                      if (g_CurrentScreen != g_ControlCenter || g_NewGameNeeded || !Battle()) return;
                      level = Battle()->LevelPath();
                      lives = Battle()->Lives();
                      total = g_ControlCenter->Score;
                      hp.QuitAt(now + 100, 0);
                      again = Done;
                      return;
                    case Done:
                      return;
                  }
                }),
            0);
  EXPECT_EQ(level, "maps/map003.cfg");
  EXPECT_EQ(lives, 7);
  EXPECT_EQ(total, 1234);
  EXPECT_TRUE(hp.Messages().empty());
}

// A game saved on level 4 with a total of 5586, then a fresh start: the
// game that the start opens behind the menu is nobody's.
// DEMO or EDITOR, with a Return where "Save the running game?" would stand
// (SAVE has the focus there), and the menu's SAVE, leave the saved game as
// it was; SAVE says there is nothing to save.
enum class Fresh { DemoAtStart, EditorAtStart, SaveAtStart };

void PrintTo(Fresh f, std::ostream* os) {
  const char* names[] = {"DemoAtStart", "EditorAtStart", "SaveAtStart"};
  *os << names[static_cast<int>(f)];
}

class FreshGame : public GameRun, public ::testing::WithParamInterface<Fresh> {};

TEST_P(FreshGame, NeverReplacesTheSavedGame) {
  const Fresh way = GetParam();
  testsupport::EnterPlayCopy("e2e-fresh-game-" + std::to_string(static_cast<int>(way)));
  OConfig options;
  options.SetString("game.clevel", "maps/map004.cfg");
  options.SetString("game.cstamp", "maps/map%03d.cfg");
  options.SetString("game.cset", "standard");
  options.SetInt("game.cscore", 5586);
  OConfig state;
  state.SetInt("game.livesatstart", 4);
  options.SetString("game.curent", state.SaveText());
  WriteOptions(options);
  skipStartMenu = false;  // the start's own menu

  enum Step { AtMenu, Chosen, Left, Done };
  Step step = AtMenu;
  bool asked = false;
  uint32_t chosenAt = 0;
  std::string leftTo;  // what the game screen holds once the menu is gone
  EXPECT_EQ(Run(30000,
                [&](uint32_t now) {
                  ControlCenter& c = *g_ControlCenter;
                  switch (step) {
                    case AtMenu: {
                      if (!Idle(g_MenuWnd)) return;
                      AMenuWnd& m = *Menu();
                      Click(now, g_MenuWnd,
                            way == Fresh::EditorAtStart ? m.editorButton
                            : way == Fresh::SaveAtStart ? m.saveButton
                                                        : m.demoButton);
                      chosenAt = now;
                      step = Chosen;
                      return;
                    }
                    case Chosen:
                      if (Idle(g_SaveGameWnd) && !asked) {
                        asked = true;
                        Press(now + 10, key::Enter);
                      } else if (g_CurrentScreen == g_ControlCenter && !g_NewGameNeeded) {
                        leftTo = c.demoMode ? "demo" : dynamic_cast<EditField*>(c.field) ? "editor" : "game";
                        step = Left;
                      } else if (way == Fresh::SaveAtStart && now > chosenAt + 1500) {
                        step = Left;  // the menu stayed
                      }
                      return;
                    case Left:
                      hp.QuitAt(now + 100, 0);
                      step = Done;
                      return;
                    case Done:
                      return;
                  }
                }),
            0);
  EXPECT_EQ(step, Done);
  EXPECT_FALSE(asked);
  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetString("game.clevel", ""), "maps/map004.cfg");
  EXPECT_EQ(saved.GetInt("game.cscore", -1), 5586);
  OConfig kept;
  kept.LoadString(saved.GetString("game.curent", ""));
  EXPECT_EQ(kept.GetInt("game.livesatstart", -1), 4);
  const char* expected = way == Fresh::SaveAtStart ? "" : way == Fresh::EditorAtStart ? "editor" : "demo";
  EXPECT_EQ(leftTo, expected);
  if (way == Fresh::SaveAtStart) {
    EXPECT_EQ(hp.Messages(), std::vector<std::string>{"There is no game to save."});
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, FreshGame,
                         ::testing::Values(Fresh::DemoAtStart, Fresh::EditorAtStart, Fresh::SaveAtStart));

// A loaded game plays in the set it was saved in, whatever the custom box
// last chose: a custom game loaded with the box unchecked ends without a
// name for the top ten, a standard game loaded with the box checked asks
// for one. The saved level is won at its first tick, the last of its set.
TEST_F(GameRun, ALoadedGamePlaysInItsOwnSet) {
  skipStartMenu = false;
  for (const LevelSet* set : {&kCustomSet, &kStandardSet}) {
    SCOPED_TRACE(set->name);
    testsupport::EnterPlayCopy(std::string("e2e-loaded-set-") + set->name, {"maps", "custom"});
    for (const LevelSet* each : {&kStandardSet, &kCustomSet}) {
      AddLevel(*each, 1, true);  // the start's game goes on behind the menu
      AddLevel(*each, 2);
    }
    const std::string level = LevelPath(*set, 2);
    OConfig options;
    options.SetString("game.clevel", level);
    options.SetString("game.cstamp", set->pattern);
    options.SetString("game.cset", set->name);
    options.SetInt("game.cscore", 100);
    options.SetInt("Game.Options.CustomMode", set == &kStandardSet);  // the other set
    WriteOptions(options);
    g_QuitRequested = false;
    bool loaded = false, over = false, nameAsked = false;
    std::string played;
    const uint32_t start = hp.Milliseconds();
    EXPECT_EQ(Run(start + 20000,
                  [&](uint32_t now) {
                    if (!loaded && Idle(g_MenuWnd)) {
                      loaded = true;
                      Click(now, g_MenuWnd, Menu()->loadButton);
                    } else if (loaded && played.empty() && Battle() && Battle()->LevelPath() == level) {
                      played = level;
                    } else if (loaded && !over && Idle(g_GameOverWnd)) {
                      over = true;
                      nameAsked = static_cast<AGameOverWnd*>(g_GameOverWnd)->nameEdit != nullptr;
                      hp.QuitAt(now + 100, 0);
                    }
                  }),
              0);
    EXPECT_TRUE(over);
    EXPECT_EQ(played, level);
    EXPECT_EQ(nameAsked, set == &kStandardSet);
  }
}

// A finished game's row, typed name and all, is in the table a Load reads
// back at once; the next start finds it in the file.
TEST_F(GameRun, AFinishedGamesRowSurvivesALoad) {
  testsupport::EnterPlayCopy("e2e-row-load", {"maps"});
  AddLevel(kStandardSet, 1);  // won at its first tick: the game is over
  skipStartMenu = false;      // the game-over dialog takes its place
  bool asked = false, shown = false, loaded = false;
  std::vector<std::string> afterLoad;
  EXPECT_EQ(Run(20000,
                [&](uint32_t now) {
                  auto* over = static_cast<AGameOverWnd*>(g_GameOverWnd);
                  if (!asked && Idle(over) && over->nameEdit) {
                    asked = true;
                    AddLevel(kStandardSet, 1, true);  // the next game waits at the menu
                    Press(now + 30, key::End);
                    for (int i = 0; i < 9; ++i) hp.CharAt(now + 40 + i, 8);  // Backspace over "Anonymous"
                    for (char ch : std::string("Eve")) hp.CharAt(now + 100, ch);
                    Press(now + 200, key::Enter);
                  } else if (asked && !shown && Idle(g_Top10Wnd)) {
                    shown = true;
                    Press(now + 30, key::Enter);
                  } else if (shown && !loaded && Idle(g_MenuWnd)) {
                    loaded = true;
                    Click(now, g_MenuWnd, Menu()->loadButton);
                  } else if (loaded && afterLoad.empty() && g_CurrentScreen == g_ControlCenter) {
                    for (auto row : g_ControlCenter->scores.Best("0", 10)) afterLoad.push_back(row->second.name);
                    hp.QuitAt(now + 100, 0);
                  }
                }),
            0);
  EXPECT_TRUE(loaded);
  ASSERT_FALSE(afterLoad.empty());
  EXPECT_EQ(afterLoad[0], "Eve");
  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetString("Game.Options.PlayerName", ""), "Eve");
  const std::string table = saved.GetString("Game.Scores.Table", "");
  EXPECT_NE(table.find("\tEve\t0\t1999\n"), std::string::npos) << table;
}

// The level text as the editor last wrote it (the file itself differs at
// each save: its filler bytes are random).
std::string LevelText(const std::string& path) {
  std::string text;
  LoadCryptFile(path, text, CryptKey(CryptKind::Level));
  return text;
}

// In the editor a level 2 of 31 x 23 cells is made and saved, the view
// scrolled one column, an element chosen; then the left button held in the
// view, Esc (which saves), the button let go over the menu, and BACK. The
// editor is the one left, on level 2 with its view and element, and the
// level is as Esc saved it: closing the menu painted the cell under BACK,
// and BACK opened level 1 in a new editor. A stroke from the view let go on
// the grow-left button then grows nothing.
TEST_F(GameRun, EscAndBackLeaveTheEditorAndItsLevelAsTheyWere) {
  testsupport::EnterPlayCopy("e2e-editor-back", {"custom"});
  AddLevel(kCustomSet, 1, true);
  auto mouse = [&](uint32_t at, plat::EventType type, int x, int y) {
    plat::Event e;
    e.type = type;
    e.x = x;
    e.y = y;
    hp.At(at, e);
  };
  auto centre = [](const OClip* c) {
    return std::pair{static_cast<int>(c->x) + c->width / 2, static_cast<int>(c->y) + c->height / 2};
  };
  enum Step { Begin, Editing, Made, Holding, Released, Back, Stroke, Done };
  Step step = Begin;
  uint32_t waitUntil = 0;
  const void* editor = nullptr;
  std::string escSaved, pathAfter;
  int selectedAfter = -1, viewColAfter = -1, widthAfterStroke = -1;
  bool sameEditor = false;
  EXPECT_EQ(Run(30000,
                [&](uint32_t now) {
                  ControlCenter& c = *g_ControlCenter;
                  auto* e = dynamic_cast<EditField*>(c.field);
                  if (now < waitUntil) return;
                  switch (step) {
                    case Begin:
                      if (now < 300) return;
                      c.EditMode = true;  // as the menu's editor button does
                      g_NewGameNeeded = true;
                      step = Editing;
                      return;
                    case Editing: {
                      if (!e || g_CurrentScreen != g_ControlCenter || g_NewGameNeeded) return;
                      editor = e;
                      const auto [nx, ny] = centre(e->newButton);
                      hp.ClickAt(now + 10, nx, ny);  // level 1 saved, a new level
                      hp.KeyDownAt(now + 60, key::Shift);
                      Press(now + 70, key::Down);  // 23 rows
                      Press(now + 90, key::Right);  // 31 columns
                      hp.KeyUpAt(now + 110, key::Shift);
                      Press(now + 130, key::Left);  // the view one column back from the right edge
                      hp.ClickAt(now + 160, 652 + 5 % 4 * 30 + 15, 18 + 5 / 4 * 30 + 15);  // element 5
                      Press(now + 190, key::F2);  // saved as level 2
                      waitUntil = now + 300;
                      step = Made;
                      return;
                    }
                    case Made:
                      if (!e || e->levelPath != "custom/map002.cfg" || e->height != 23 || e->viewCol != 4) return;
                      mouse(now + 10, plat::EventType::LButtonDown, kEditorViewX + 3 * 24 + 12, kEditorViewY + 3 * 24 + 12);
                      mouse(now + 40, plat::EventType::MouseMove, kEditorViewX + 4 * 24 + 12, kEditorViewY + 3 * 24 + 12);
                      Press(now + 70, key::Esc);  // saves, then the menu
                      step = Holding;
                      return;
                    case Holding:
                      if (!Idle(g_MenuWnd)) return;
                      escSaved = LevelText("custom/map002.cfg");
                      mouse(now + 10, plat::EventType::LButtonUp, 780, 300);  // over the menu
                      waitUntil = now + 100;
                      step = Released;
                      return;
                    case Released:
                      Click(now, g_MenuWnd, Menu()->resumeButton);
                      step = Back;
                      return;
                    case Back: {
                      if (g_CurrentScreen != g_ControlCenter || g_NewGameNeeded || !e) return;
                      sameEditor = e == editor;
                      pathAfter = e->levelPath;
                      selectedAfter = e->elementPalette ? e->elementPalette->selected : -1;
                      viewColAfter = e->viewCol;
                      mouse(now + 10, plat::EventType::MouseMove, kEditorViewX + 6 * 24 + 12, kEditorViewY + 6 * 24 + 12);
                      const auto [gx, gy] = centre(e->growLeftButton);
                      mouse(now + 40, plat::EventType::LButtonDown, kEditorViewX + 5 * 24 + 12, kEditorViewY + 5 * 24 + 12);
                      mouse(now + 70, plat::EventType::MouseMove, gx, gy);
                      mouse(now + 100, plat::EventType::LButtonUp, gx, gy);
                      waitUntil = now + 200;
                      step = Stroke;
                      return;
                    }
                    case Stroke:
                      widthAfterStroke = e ? e->width : -1;
                      hp.QuitAt(now + 100, 0);
                      step = Done;
                      return;
                    case Done:
                      return;
                  }
                }),
            0);
  EXPECT_EQ(step, Done);
  EXPECT_TRUE(sameEditor);
  EXPECT_EQ(pathAfter, "custom/map002.cfg");
  EXPECT_EQ(selectedAfter, 5);
  EXPECT_EQ(viewColAfter, 4);
  EXPECT_EQ(widthAfterStroke, 31);
  ASSERT_FALSE(escSaved.empty());
  EXPECT_EQ(LevelText("custom/map002.cfg"), escSaved);  // saved again as the program ended
}

// With no demo that can play, the menu's demo button in the editor closes
// the menu on the same editor: still in edit mode, so a right click does
// not pause it and the menu hides its save button.
TEST_F(GameRun, TheDemoButtonWithoutADemoLeavesTheEditorAsItWas) {
  testsupport::EnterPlayCopy("e2e-editor-demo", {"custom", "demo"});
  enum Step { Begin, Editing, ToDemo, Back, Again, Done };
  Step step = Begin;
  const EditField* editor = nullptr;
  uint32_t clickedAt = 0;
  bool sameEditor = false, editMode = false, paused = true, saveShown = true;
  EXPECT_EQ(Run(20000,
                [&](uint32_t now) {
                  ControlCenter& c = *g_ControlCenter;
                  switch (step) {
                    case Begin:
                      if (now < 300) return;
                      c.EditMode = true;  // as the menu's editor button does
                      g_NewGameNeeded = true;
                      step = Editing;
                      return;
                    case Editing:
                      editor = dynamic_cast<EditField*>(c.field);
                      if (!editor || g_CurrentScreen != g_ControlCenter) return;
                      Press(now + 10, key::Esc);
                      step = ToDemo;
                      return;
                    case ToDemo:
                      if (!Idle(g_MenuWnd)) return;
                      Click(now, g_MenuWnd, Menu()->demoButton);
                      step = Back;
                      return;
                    case Back:
                      if (g_CurrentScreen != g_ControlCenter) return;
                      sameEditor = c.field == editor && !c.demoMode;
                      editMode = c.EditMode;
                      for (auto type : {plat::EventType::RButtonDown, plat::EventType::RButtonUp}) {
                        plat::Event e;
                        e.type = type;
                        e.x = e.y = 300;
                        hp.At(now + 10, e);
                      }
                      clickedAt = now;
                      step = Again;
                      return;
                    case Again:
                      if (now < clickedAt + 100) return;
                      paused = c.Paused;
                      Press(now + 40, key::Esc);
                      step = Done;
                      return;
                    case Done:
                      if (!Idle(g_MenuWnd)) return;
                      saveShown = Menu()->saveButton->visible;
                      hp.QuitAt(now + 100, 0);
                      return;
                  }
                }),
            0);
  EXPECT_TRUE(sameEditor);
  EXPECT_TRUE(editMode);
  EXPECT_FALSE(paused);
  EXPECT_FALSE(saveShown);
}

}  // namespace
