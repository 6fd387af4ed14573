// The level editor's construction, painting, controls, keys and tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "game/battlerules.h"
#include "platform/keys.h"
#include "tests/game/editor_fixture.h"
#include "text/aclipnum.h"

namespace {

using namespace editortest;

TEST_F(EditorTest, AnEmptySetOpensANewWalledLevelWithTheToolsInPlace) {
  EditField& e = Open();
  EXPECT_EQ(e.width, 16);
  EXPECT_EQ(e.height, 12);
  EXPECT_TRUE(e.levelPath.empty());
  EXPECT_EQ(e.CurrentLevelNumber(), 0);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 16; ++c) EXPECT_EQ(CodeAt(c, r), IsBorderCell(c, r, 16, 12) ? Wall : -1) << c << "," << r;
  EXPECT_EQ(e.State(), Running);
  EXPECT_TRUE(e.movers.empty());

  // The half sprites: one 24 x 24 picture (26 with its clear border) each.
  ASSERT_EQ(e.halfSprites.size(), edit.size());
  ASSERT_NE(e.halfSprites[Wall], nullptr);
  EXPECT_EQ(e.halfSprites[Wall]->frameCount, 1);
  EXPECT_EQ(e.halfSprites[Wall]->frames[0]->Width(), 26);
  // A wall's sprite sits on its cell, depth -10.
  OMapObject* wall = e.grid[0];
  EXPECT_DOUBLE_EQ(wall->sprite->x, kEditorViewX - 1);
  EXPECT_DOUBLE_EQ(wall->sprite->y, kEditorViewY - 1);
  EXPECT_DOUBLE_EQ(wall->sprite->depth, -10);
  EXPECT_TRUE(OnScreen(wall->sprite));

  // The palette: 24 codes on its one page, the first chosen and framed.
  EXPECT_EQ(e.elementCodes, std::vector<int>(std::begin(kElements), std::end(kElements)));
  EXPECT_EQ(e.elementPalette->pageClips.size(), 24u);
  EXPECT_EQ(e.elementPalette->selected, 0);
  EXPECT_TRUE(e.elementPalette->selectionFrame->visible);
  EXPECT_FALSE(e.elementPalette->prevButton->visible);
  EXPECT_FALSE(e.elementPalette->nextButton->visible);
  // The selectors show one part each and never a frame.
  for (const ImageList* s : {e.chassisSelector.get(), e.gunSelector.get(), e.machineGunSelector.get()}) {
    EXPECT_EQ(s->pageClips.size(), 1u);
    EXPECT_FALSE(s->selectionFrame->visible);
  }
  EXPECT_EQ(e.gunSelector->prevButton->x, 669);
  EXPECT_EQ(e.gunSelector->nextButton->y, 246);

  const std::pair<OClipButton*, std::pair<int, int>> buttons[] = {
      {e.menuButton, {675, 580}},        {e.saveButton, {634, 386}},        {e.newButton, {673, 386}},
      {e.deleteButton, {712, 386}},      {e.playButton, {751, 386}},        {e.firstButton, {650, 414}},
      {e.prevButton, {682, 414}},        {e.nextButton, {714, 414}},        {e.lastButton, {746, 414}},
      {e.growUpButton, {660, 440}},      {e.growLeftButton, {640, 460}},    {e.growRightButton, {680, 460}},
      {e.growDownButton, {660, 480}},    {e.shrinkTopButton, {735, 440}},   {e.shrinkLeftButton, {715, 460}},
      {e.shrinkRightButton, {755, 460}}, {e.shrinkBottomButton, {735, 480}}, {e.scrollUpButton, {698, 515}},
      {e.scrollLeftButton, {678, 535}},  {e.scrollRightButton, {718, 535}}, {e.scrollDownButton, {698, 555}}};
  for (auto [button, at] : buttons) {
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(OnScreen(button));
    EXPECT_EQ(button->x, at.first);
    EXPECT_EQ(button->y, at.second);
  }
  EXPECT_TRUE(e.drawBox->checked);
  EXPECT_FALSE(e.eraseBox->checked);
  EXPECT_TRUE(OnScreen(e.panel));
  EXPECT_DOUBLE_EQ(e.panel->depth, 100);
  ASSERT_EQ(e.levelDisplay->digits.size(), 3u);
  EXPECT_DOUBLE_EQ(e.levelDisplay->digits[0]->x, 67);
}

// A control or panel whose icon did not load is not made (the check boxes
// and the panel were made, never shown and never freed); without the boxes
// painting draws.
TEST_F(EditorTest, WhatHasNoIconIsNotMade) {
  for (int n : {3, 4, 8, 38}) icons[static_cast<size_t>(n)] = std::make_unique<OClip>();
  EditField& e = Open();
  EXPECT_EQ(e.drawBox, nullptr);
  EXPECT_EQ(e.eraseBox, nullptr);
  EXPECT_EQ(e.saveButton, nullptr);
  EXPECT_EQ(e.panel, nullptr);
  ASSERT_NE(e.newButton, nullptr);
  EXPECT_TRUE(OnScreen(e.newButton));
  Choose(kWallIndex);
  PaintCell(3, 3);
  EXPECT_EQ(CodeAt(3, 3), Wall);
}

// The editor takes everything it showed with it; the screen keeps nothing.
TEST_F(EditorTest, DeletingTheEditorEmptiesTheScreen) {
  Open();
  EXPECT_GT(screen.clips.size(), 300u);
  editor.reset();
  EXPECT_TRUE(screen.clips.empty());
  EXPECT_TRUE(fs::exists("custom/map001.cfg"));  // and it saved on the way out
}

// The drawn area runs from (5, 19) to (629, 595), its right and bottom edges
// excluded; only inner cells of the map are painted.
TEST_F(EditorTest, PaintBoundsAreTheDrawnAreaWithoutItsFarEdges) {
  EditField& e = Open();
  e.GrowRight();
  e.GrowDown();
  e.GrowDown();  // 31 x 34: the view is filled
  ViewAtOrigin();
  Choose(kWallIndex);
  struct Case {
    int x, y;
    int col, row;  // -1: nothing painted
  };
  const Case cases[] = {{628, 594, 25, 23}, {629, 300, -1, -1}, {300, 595, -1, -1}, {4, 300, -1, -1},
                        {300, 18, -1, -1},  {29, 43, 1, 1},     {28, 42, -1, -1},   {5 + 24 * 12, 19 + 24 * 5, 12, 5}};
  for (const Case& k : cases) {
    const size_t before = std::count_if(e.grid.begin(), e.grid.end(), [](OMapObject* o) { return o; });
    e.PaintAt(k.x, k.y);
    const size_t after = std::count_if(e.grid.begin(), e.grid.end(), [](OMapObject* o) { return o; });
    if (k.col < 0) {
      EXPECT_EQ(after, before) << k.x << "," << k.y;
    } else {
      EXPECT_EQ(after, before + 1) << k.x << "," << k.y;
      EXPECT_EQ(CodeAt(k.col, k.row), Wall) << k.x << "," << k.y;
    }
  }
}

TEST_F(EditorTest, ADragPaintsEveryCellCrossedAndTheReleaseCellOnceMore) {
  EditField& e = Open();
  Choose(1);  // BWall1
  const int y = kEditorViewY + 3 * 24 + 5;
  e.OnLButtonDown(kEditorViewX + 2 * 24 + 5, y, nullptr);
  EXPECT_EQ(CodeAt(2, 3), -1);  // nothing on the press itself
  for (int c = 2; c <= 6; ++c) e.OnMouseMove(kEditorViewX + c * 24 + 5, y, nullptr);
  e.grid[static_cast<size_t>(3 * 16 + 6)]->state = 99;  // a mark a new object does not have
  e.OnLButtonUp(kEditorViewX + 6 * 24 + 5, y, nullptr);
  for (int c = 2; c <= 6; ++c) EXPECT_EQ(CodeAt(c, 3), BWall1) << c;
  EXPECT_EQ(e.grid[static_cast<size_t>(3 * 16 + 6)]->state, 0);  // painted again
  EXPECT_FALSE(e.painting);
  e.OnMouseMove(kEditorViewX + 8 * 24 + 5, y, nullptr);
  EXPECT_EQ(CodeAt(8, 3), -1);  // the button is up

  // A press on a button, then a drag into the view, paints as well.
  e.OnLButtonDown(static_cast<int>(e.saveButton->x) + 2, static_cast<int>(e.saveButton->y) + 2, e.saveButton);
  e.OnMouseMove(kEditorViewX + 9 * 24 + 5, y, nullptr);
  EXPECT_EQ(CodeAt(9, 3), BWall1);
  e.StopPainting();
  e.OnMouseMove(kEditorViewX + 10 * 24 + 5, y, nullptr);
  EXPECT_EQ(CodeAt(10, 3), -1);
}

TEST_F(EditorTest, TheBorderIsNeverPaintedNotEvenWithFloor) {
  Open();
  Choose(kFloorIndex);
  for (auto [c, r] : {std::pair{0, 5}, {15, 5}, {7, 0}, {7, 11}}) {
    PaintCell(c, r);
    EXPECT_EQ(CodeAt(c, r), Wall) << c << "," << r;
  }
  PaintCell(7, 5);
  EXPECT_EQ(CodeAt(7, 5), Floor);  // an object of its own, saved as 0
}

TEST_F(EditorTest, ALevelHasOneBaseAndErasingWithBaseRemovesThemAll) {
  EditField& e = Open();
  Choose(kBaseIndex);
  PaintCell(2, 2);
  PaintCell(5, 5);
  EXPECT_EQ(CodeAt(2, 2), -1);
  EXPECT_EQ(CodeAt(5, 5), Base);
  EXPECT_EQ(e.robotParams.count(CellKey(2, 2)), 1u);  // the old Base's entry stays
  Choose(kTowerIndex);
  PaintCell(8, 8);
  Choose(kBaseIndex);
  Click(e.eraseBox);
  EXPECT_TRUE(e.eraseBox->checked);
  EXPECT_FALSE(e.drawBox->checked);
  PaintCell(8, 8);
  EXPECT_EQ(CodeAt(5, 5), -1);
  EXPECT_EQ(CodeAt(8, 8), -1);
  EXPECT_EQ(e.robotParams.count(CellKey(8, 8)), 0u);
  Click(e.drawBox);
  EXPECT_TRUE(e.drawBox->checked);
  EXPECT_FALSE(e.eraseBox->checked);
}

TEST_F(EditorTest, RobotPartsAreWrittenWhenPaintedAndErasedWithTheCell) {
  EditField& e = Open();
  Choose(kTowerIndex);
  PaintCell(3, 4);
  EXPECT_EQ(e.robotParams.at(CellKey(3, 4)), "09-14-19");
  Click(e.chassisSelector->nextButton);
  Click(e.gunSelector->nextButton);
  Click(e.gunSelector->nextButton);
  Click(e.machineGunSelector->nextButton);
  EXPECT_EQ(e.chassisSelector->first, 1);
  Choose(kTurretIndex);
  PaintCell(6, 4);
  EXPECT_EQ(e.robotParams.at(CellKey(6, 4)), "10-16-20");
  EXPECT_EQ(e.robotParams.at(CellKey(3, 4)), "09-14-19");  // placed before: unchanged
  Choose(kWallIndex);
  PaintCell(6, 4);  // a wall over the turret
  EXPECT_EQ(e.robotParams.count(CellKey(6, 4)), 0u);
  Click(e.eraseBox);
  PaintCell(3, 4);
  EXPECT_EQ(CodeAt(3, 4), -1);
  EXPECT_TRUE(e.robotParams.empty());
}

// Arrows scroll, Shift grows on the arrow's side, Ctrl moves the opposite
// edge the arrow's way, at once; other modifiers do nothing.
TEST_F(EditorTest, TheKeyTableWithItsModifiers) {
  EditField& e = Open();
  struct Case {
    int key, mods;
    int width, height;
  };
  const Case cases[] = {
      {key::Right, mod::Shift, 31, 12}, {key::Left, mod::Ctrl, 16, 12},  {key::Down, mod::Shift, 16, 23},
      {key::Up, mod::Ctrl, 16, 12},     {key::Left, mod::Shift, 31, 12}, {key::Right, mod::Ctrl, 16, 12},
      {key::Up, mod::Shift, 16, 23},    {key::Down, mod::Ctrl, 16, 12},  {key::Left, mod::Ctrl, 16, 12},
      {key::Right, mod::Shift | mod::Ctrl, 16, 12}, {key::Right, mod::Alt, 16, 12},
      {key::Right, mod::Shift | mod::Alt, 16, 12},  {'A', mod::Shift, 16, 12}};
  for (const Case& k : cases) {
    e.OnKeyDown(k.key, k.mods);
    EXPECT_EQ(e.width, k.width) << k.key << " " << k.mods;
    EXPECT_EQ(e.height, k.height) << k.key << " " << k.mods;
  }
  EXPECT_EQ(e.pendingAction, PendingNothing);  // no question was asked

  e.OnKeyDown(key::Right, mod::Shift);
  e.OnKeyDown(key::Right, 0);
  EXPECT_EQ(e.viewCol, 5);  // grown right: the view shows the far edge already
  e.OnKeyDown(key::Left, 0);
  EXPECT_EQ(e.viewCol, 4);
  e.OnKeyDown(key::Left, mod::Alt);
  EXPECT_EQ(e.viewCol, 4);

  EXPECT_FALSE(fs::exists("custom/map001.cfg"));
  e.OnKeyDown(key::F2, 0);
  EXPECT_TRUE(fs::exists("custom/map001.cfg"));
  fs::remove("custom/map001.cfg");
  e.OnKeyDown(key::Esc, mod::Ctrl | mod::Shift);
  EXPECT_TRUE(fs::exists("custom/map001.cfg"));
}

// A keyboard shrink asks the shrink buttons' question when the lines it
// would take hold anything painted: its block, or the page line that becomes
// the new border (a Tower there, or an opening in the page wall); with
// nothing there it goes at once. Each case on a fresh 31 x 23 map, whose
// page lines are column 15 and row 11.
TEST_F(EditorTest, AKeyboardShrinkOverPaintedWorkAsksFirst) {
  EditField& e = Open();
  int asked = 0;
  e.onAsk = [&] { ++asked; };
  struct Case {
    const char* name;
    int key;
    PendingAction side;
    int col, row, code;
    bool asks;
  };
  const Case cases[] = {
      {"right block", key::Left, PendingShrinkRight, 20, 5, Tower, true},
      {"right edge line", key::Left, PendingShrinkRight, 15, 5, Tower, true},
      {"an opening in the right edge line", key::Left, PendingShrinkRight, 15, 5, Floor, true},
      {"right, the kept part", key::Left, PendingShrinkRight, 14, 5, Tower, false},
      {"right, a Floor in the block", key::Left, PendingShrinkRight, 20, 5, Floor, false},
      {"left block", key::Right, PendingShrinkLeft, 3, 5, Wall, true},
      {"left, the kept part", key::Right, PendingShrinkLeft, 16, 5, Tower, false},
      {"bottom block", key::Up, PendingShrinkBottom, 5, 15, Tower, true},
      {"top block", key::Down, PendingShrinkTop, 5, 3, Tower, true},
      {"top, the kept part", key::Down, PendingShrinkTop, 5, 12, Tower, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e.Clear();
    e.NewLevel();
    e.GrowRight();
    e.GrowDown();
    e.SetCell(c.col, c.row, c.code);
    asked = 0;
    e.pendingAction = PendingNothing;
    const bool across = c.side == PendingShrinkLeft || c.side == PendingShrinkRight;
    e.OnKeyDown(c.key, mod::Ctrl);
    if (c.asks) {
      EXPECT_EQ(asked, 1);
      EXPECT_EQ(e.pendingAction, c.side);
      EXPECT_EQ(e.width, 31);  // nothing goes before the answer
      EXPECT_EQ(e.height, 23);
      e.OnConfirm();
    } else {
      EXPECT_EQ(asked, 0);
    }
    EXPECT_EQ(e.width, across ? 16 : 31);
    EXPECT_EQ(e.height, across ? 23 : 12);
  }
}

// On the smallest map the shrink buttons do not ask; on a wider one they do,
// and the answer runs the shrink.
TEST_F(EditorTest, TheShrinkButtonsAskOnlyAboveTheMinimum) {
  EditField& e = Open();
  for (OClipButton* b : {e.shrinkTopButton, e.shrinkLeftButton, e.shrinkRightButton, e.shrinkBottomButton}) {
    Click(b);
    EXPECT_EQ(e.pendingAction, PendingNothing);
  }
  Click(e.deleteButton);  // a level never saved is not deleted
  EXPECT_EQ(e.pendingAction, PendingNothing);
  Click(e.growRightButton);
  Click(e.growDownButton);
  EXPECT_EQ(e.width, 31);
  EXPECT_EQ(e.height, 23);
  const std::pair<OClipButton*, PendingAction> asks[] = {{e.shrinkLeftButton, PendingShrinkLeft},
                                                        {e.shrinkRightButton, PendingShrinkRight},
                                                        {e.shrinkTopButton, PendingShrinkTop},
                                                        {e.shrinkBottomButton, PendingShrinkBottom}};
  for (auto [button, action] : asks) {
    Click(button);
    EXPECT_EQ(e.pendingAction, action);
  }
  EXPECT_EQ(e.width, 31);  // nothing happens before the answer
  e.OnConfirm();
  EXPECT_EQ(e.height, 12);
  Click(e.shrinkLeftButton);
  e.OnConfirm();
  EXPECT_EQ(e.width, 16);
  e.pendingAction = static_cast<PendingAction>(9);
  e.OnConfirm();  // an unknown action does nothing
  EXPECT_EQ(e.width, 16);
}

// The screen above hears of the menu button and of a question through two
// hooks: the menu is asked for once the level is saved, a question before
// the action it asks about is noted, and only where one is due.
TEST_F(EditorTest, TheMenuAndTheQuestionGoThroughTheScreensHooks) {
  EditField& e = Open();
  std::vector<std::string> told;
  e.onMenu = [&] { told.push_back(fs::exists("custom/map001.cfg") ? "menu, saved" : "menu, unsaved"); };
  e.onAsk = [&] { told.push_back("ask, pending " + std::to_string(e.pendingAction)); };
  Click(e.shrinkLeftButton);  // the smallest map: nothing to ask
  Click(e.menuButton);
  Click(e.growRightButton);
  Click(e.shrinkRightButton);
  Click(e.deleteButton);
  EXPECT_EQ(told, (std::vector<std::string>{"menu, saved", "ask, pending -1", "ask, pending 3"}));
  EXPECT_EQ(e.pendingAction, PendingDeleteLevel);
}

// A held scroll button scrolls one cell every second tick.
TEST_F(EditorTest, AHeldScrollButtonScrollsEverySecondTick) {
  EditField& e = Open();
  for (int i = 0; i < 3; ++i) e.GrowRight();  // 61 columns: the view can go to 35
  ViewAtOrigin();
  g_EditorTickCount = 0;
  e.scrollRightButton->SetFrame(0, 1);  // pressed
  std::vector<int> cols;
  for (int i = 0; i < 8; ++i) {
    e.Tick(30);
    cols.push_back(e.viewCol);
  }
  EXPECT_EQ(cols, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4}));
  for (int i = 0; i < 100; ++i) e.Tick(30);
  EXPECT_EQ(e.viewCol, 35);  // and no further
  e.scrollRightButton->SetFrame(0, 0);
  e.Tick(30);
  e.Tick(30);
  EXPECT_EQ(e.viewCol, 35);
  g_EditorTickCount = 30000;
  e.Tick(30);
  EXPECT_EQ(g_EditorTickCount, 0);
}

TEST_F(EditorTest, ThePlayButtonSavesAndAsksForATestPlay) {
  EditField& e = Open();
  EXPECT_FALSE(e.WantsTestPlay());
  Click(e.playButton);
  EXPECT_TRUE(e.WantsTestPlay());
  EXPECT_EQ(e.MapPath(), "custom/map001.cfg");
  EXPECT_TRUE(fs::exists("custom/map001.cfg"));
}

// A level that cannot be written is not played, and the new-level button
// keeps it open rather than drop it.
TEST_F(EditorTest, ALevelThatCannotBeSavedIsNeitherPlayedNorDropped) {
  EditField& e = Open();
  Choose(kBaseIndex);
  PaintCell(4, 4);
  std::ofstream("custom") << "a file where the folder belongs";
  Click(e.playButton);
  EXPECT_FALSE(e.WantsTestPlay());
  EXPECT_TRUE(e.levelPath.empty());
  ASSERT_EQ(hp.Messages().size(), 1u);
  EXPECT_EQ(hp.Messages()[0], "custom/map001.cfg cannot be written.\nThe level was not saved.");
  Click(e.newButton);
  EXPECT_EQ(CodeAt(4, 4), Base);
  fs::remove("custom");
}

}  // namespace
