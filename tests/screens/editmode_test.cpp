// The game screen in edit mode, on the built data: the editor as its field,
// the yes/no question through the clear-top-ten dialog, test play and the
// way back, the references to custom levels kept in range, and a level the
// editor wrote as the data tool sees it.
#include <gtest/gtest.h>

#include "engine/oclipbutton.h"
#include "game/customset.h"
#include "game/editfield.h"
#include "game/imagelist.h"
#include "screens/aframedwnd.h"
#include "tests/screens/gamescreen_fixture.h"
#include "tests/support/datatool.h"

namespace {

using namespace gamescreen;

class EditModeTest : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    fs::create_directories("custom");
  }
  ControlCenter& StartEditor() {
    ControlCenter& c = Start();
    c.EditMode = true;
    g_NewGameNeeded = true;
    Tick();
    return c;
  }
  EditField* Editor() const { return dynamic_cast<EditField*>(cc->field); }
  // A press and a release on the middle of a control, through the screen.
  void Click(OClip* control) {
    ASSERT_NE(control, nullptr);
    const int px = static_cast<int>(control->x) + control->width / 2;
    const int py = static_cast<int>(control->y) + control->height / 2;
    cc->OnLButtonDown(px, py);
    cc->OnLButtonUp(px, py);
  }
  void ClickCell(int c, int r) {
    EditField* e = Editor();
    const int px = kEditorViewX + (c - e->viewCol) * 24 + 12, py = kEditorViewY + (r - e->viewRow) * 24 + 12;
    cc->OnLButtonDown(px, py);
    cc->OnLButtonUp(px, py);
  }
  // Picks a palette entry by a click on its cell.
  void Pick(int index) {
    cc->OnLButtonDown(652 + (index % 4) * 30 + 15, 18 + (index / 4) * 30 + 15);
    cc->OnLButtonUp(652 + (index % 4) * 30 + 15, 18 + (index / 4) * 30 + 15);
    ASSERT_EQ(Editor()->elementPalette->selected, index);
  }
};

constexpr int kBaseIndex = 9, kTowerIndex = 10;

TEST_F(EditModeTest, EditModeOpensTheEditorOnTheFirstCustomLevel) {
  AddLevel(kStandardSet, 1, true);
  AddLevel(kCustomSet, 1, true);
  ControlCenter& c = StartEditor();
  EditField* e = Editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->levelPath, "custom/map001.cfg");
  EXPECT_EQ(c.FieldState(), Running);
  EXPECT_TRUE(hp.Messages().empty());
  // Keys reach the editor: Shift+Right grows the map.
  c.OnKeyDown(key::Right, mod::Shift);
  EXPECT_EQ(e->width, 31);
  // Another window in front does not pause the editor.
  c.Pause();
  EXPECT_FALSE(c.Paused);
}

// Shrink and delete ask through the clear-top-ten dialog; a yes over the
// game screen in edit mode runs what was asked, a no leaves it.
TEST_F(EditModeTest, TheQuestionGoesThroughTheClearTopTenDialog) {
  AddLevel(kStandardSet, 1, true);
  DummyDialog question;
  g_ClearTop10Wnd = &question;
  ControlCenter& c = StartEditor();
  EditField* e = Editor();
  Click(e->growRightButton);
  ASSERT_EQ(e->width, 31);
  Click(e->shrinkRightButton);
  EXPECT_EQ(g_PendingScreen, &question);
  EXPECT_EQ(e->pendingAction, PendingShrinkRight);
  c.OnChildClosed(&question, DialogCancel);
  EXPECT_EQ(e->width, 31);
  c.OnChildClosed(&question, DialogOk);
  EXPECT_EQ(e->width, 16);
  // Another dialog's yes is not the answer.
  Click(e->growRightButton);
  Click(e->shrinkRightButton);
  DummyDialog other;
  c.OnChildClosed(&other, DialogOk);
  EXPECT_EQ(e->width, 31);
  g_PendingScreen = nullptr;
}

// A press in the view, then a dialog: the release never reaches the game
// screen, and painting ends when the dialog closes.
TEST_F(EditModeTest, PaintingEndsWhenADialogWasCurrent) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = StartEditor();
  EditField* e = Editor();
  c.OnLButtonDown(100, 100);
  EXPECT_TRUE(e->painting);
  DummyDialog menu;
  c.OnChildClosed(&menu, DialogOk);
  EXPECT_FALSE(e->painting);
  const size_t objects = std::count_if(e->grid.begin(), e->grid.end(), [](OMapObject* o) { return o; });
  c.OnMouseMove(150, 150);
  EXPECT_EQ(std::count_if(e->grid.begin(), e->grid.end(), [](OMapObject* o) { return o; }), objects);
}

// The play button saves and plays the level; its end (here at once, it has
// no Tower) brings the editor back on the same level, the score untouched.
TEST_F(EditModeTest, TestPlayAndBackToTheEditor) {
  AddLevel(kStandardSet, 1, true);
  ControlCenter& c = StartEditor();
  Pick(kBaseIndex);
  ClickCell(3, 3);
  Click(Editor()->playButton);
  Tick();
  ASSERT_NE(Battle(), nullptr);
  EXPECT_TRUE(c.testPlay);
  EXPECT_EQ(Battle()->LevelPath(), "custom/map001.cfg");
  EXPECT_EQ(Battle()->BaseObject()->col, 3);
  EXPECT_TRUE(c.editorButton->visible);
  Tick(3);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_FALSE(c.testPlay);
  EXPECT_FALSE(c.editorButton->visible);
  EXPECT_EQ(Editor()->levelPath, "custom/map001.cfg");
  EXPECT_EQ(Editor()->grid[3 * 16 + 3]->code, Base);
  EXPECT_EQ(c.Score, 0);
  EXPECT_TRUE(hp.Messages().empty());

  // With a Tower the level plays on, and the side button goes back.
  Pick(kTowerIndex);
  ClickCell(10, 3);
  Click(Editor()->playButton);
  Tick(5);
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->State(), Running);
  Click(c.editorButton);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->grid[3 * 16 + 10]->code, Tower);
  EXPECT_FALSE(c.editorButton->visible);
  // The menu's Back in edit mode: the editor goes on as it is, and a test
  // play ends in the editor on the tested level, as the side button does.
  EditField* editing = Editor();
  c.ResumeEditor();
  EXPECT_EQ(Editor(), editing);
  EXPECT_FALSE(g_NewGameNeeded);
  Click(Editor()->playButton);
  Tick();
  ASSERT_TRUE(c.testPlay);
  c.ResumeEditor();
  ASSERT_NE(Editor(), nullptr);
  EXPECT_FALSE(c.testPlay);
  EXPECT_EQ(Editor()->levelPath, "custom/map001.cfg");
  EXPECT_FALSE(c.editorButton->visible);
  // A new game from the menu ends the editor too when edit mode is off.
  c.EditMode = false;
  c.NewGame();
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->LevelPath(), "maps/map001.cfg");
}

// The editor's menu button saves the level as it stands, then shows the
// main menu.
TEST_F(EditModeTest, TheMenuButtonSavesThenShowsTheMenu) {
  AddLevel(kStandardSet, 1, true);
  StartEditor();
  DummyDialog menu;  // after the start, which shows the menu itself
  g_MenuWnd = &menu;
  EditField* e = Editor();
  Click(e->growRightButton);
  EXPECT_EQ(g_PendingScreen, nullptr);
  Click(e->menuButton);
  EXPECT_EQ(g_PendingScreen, &menu);
  std::string text;
  ASSERT_TRUE(LoadCryptFile("custom/map001.cfg", text, CryptKey(CryptKind::Level)));
  OConfig level;
  level.LoadString(text);
  EXPECT_EQ(level.GetInt("level.width", 0), 31);
  g_PendingScreen = nullptr;
}

// Deleting custom levels keeps the start level and a saved custom game on a
// level that is there.
TEST_F(EditModeTest, DeletingLevelsKeepsTheReferencesInRange) {
  AddLevel(kStandardSet, 1, true);
  for (int n = 1; n <= 4; ++n) AddLevel(kCustomSet, n, true);
  DummyDialog question;
  g_ClearTop10Wnd = &question;
  ControlCenter& c = StartEditor();
  c.CustomLevelNum = 4;
  c.options.SetString("game.cset", "custom");
  c.options.SetString("game.clevel", "custom/map004.cfg");
  Click(Editor()->lastButton);
  ASSERT_EQ(Editor()->CurrentLevelNumber(), 4);
  Click(Editor()->deleteButton);
  c.OnChildClosed(&question, DialogOk);
  EXPECT_EQ(customset::Numbers().size(), 3u);
  EXPECT_EQ(c.CustomLevelNum, 3);
  EXPECT_EQ(c.options.GetString("game.clevel", ""), "custom/map003.cfg");
  c.options.SetString("game.clevel", "custom/map002.cfg");
  Click(Editor()->firstButton);
  Click(Editor()->deleteButton);
  c.OnChildClosed(&question, DialogOk);
  EXPECT_EQ(c.CustomLevelNum, 2);
  EXPECT_EQ(c.options.GetString("game.clevel", ""), "custom/map002.cfg");  // still a level
  for (int i = 0; i < 2; ++i) {
    Click(Editor()->deleteButton);
    c.OnChildClosed(&question, DialogOk);
  }
  EXPECT_TRUE(customset::Numbers().empty());
  EXPECT_EQ(c.CustomLevelNum, 1);
  EXPECT_EQ(c.options.GetString("game.clevel", "?"), "");  // no saved game left
  g_PendingScreen = nullptr;
}

// What the editor writes is a level the data tool accepts and plays.
TEST_F(EditModeTest, ASavedLevelPassesTheDataToolsCheckAndPlays) {
  AddLevel(kStandardSet, 1, true);
  StartEditor();
  Pick(kBaseIndex);
  ClickCell(2, 2);
  Pick(kTowerIndex);
  ClickCell(11, 6);
  Click(Editor()->saveButton);
  const std::string level = (dir / "custom/map001.cfg").string();
  const testsupport::ToolRun check = testsupport::RunDatatool("level-check " + testsupport::Quote(level), dir);
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out, "level 1: 16 x 12 cells, 1 pages, 1 towers, 0 turrets\n");
  const testsupport::ToolRun run = testsupport::RunDatatool(
      "battle-run " + testsupport::Quote(level) + " --ticks 100 --data " + testsupport::Quote(dir.string()), dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("ticks 100\nstate running\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("towers-left 1\n"), std::string::npos) << run.out;
}

}  // namespace
