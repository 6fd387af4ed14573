// The editor's view scrolling and the map's growing and shrinking.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/battlerules.h"
#include "tests/game/editor_fixture.h"

namespace {

using namespace editortest;

class ResizeTest : public EditorTest {
 protected:
  // Every code of the map, -1 for an empty cell, row by row.
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const OMapObject* o : editor->grid) codes.push_back(o ? o->code : -1);
    return codes;
  }
  // Each object knows its cell; a drawn one is on the screen where its cell
  // is drawn, any other is off it.
  void ExpectConsistent() const {
    const EditField& e = *editor;
    ASSERT_EQ(e.grid.size(), static_cast<size_t>(e.width * e.height));
    for (int r = 0; r < e.height; ++r)
      for (int c = 0; c < e.width; ++c) {
        const OMapObject* o = e.grid[static_cast<size_t>(r * e.width + c)];
        if (!o) continue;
        ASSERT_EQ(o->col, c);
        ASSERT_EQ(o->row, r);
        ASSERT_EQ(OnScreen(o->sprite), e.IsInView(c, r)) << c << "," << r;
        if (!e.IsInView(c, r)) continue;
        ASSERT_DOUBLE_EQ(o->sprite->x, kEditorViewX + (c - e.viewCol) * 24 - 1) << c << "," << r;
        ASSERT_DOUBLE_EQ(o->sprite->y, kEditorViewY + (r - e.viewRow) * 24 - 1) << c << "," << r;
      }
  }
  bool AllWall(int c0, int r0, int c1, int r1) const {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (CodeAt(c, r) != Wall) return false;
    return true;
  }
  bool AllEmpty(int c0, int r0, int c1, int r1) const {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (CodeAt(c, r) != -1) return false;
    return true;
  }
};

TEST_F(ResizeTest, NoScrollMovesASmallMap) {
  EditField& e = Open();
  for (void (EditField::*scroll)() :
       {&EditField::ScrollDown, &EditField::ScrollUp, &EditField::ScrollRight, &EditField::ScrollLeft}) {
    (e.*scroll)();
    EXPECT_EQ(e.viewCol, 0);
    EXPECT_EQ(e.viewRow, 0);
  }
  ExpectConsistent();
}

TEST_F(ResizeTest, AWideMapScrollsToItsEdgeAndBack) {
  EditField& e = Open();
  e.GrowRight();
  Choose(1);
  for (int c = 1; c < 30; c += 3) e.SetCell(c, 5, BWall1);
  ViewAtOrigin();
  std::vector<int> cols;
  for (int i = 0; i < 7; ++i) {
    e.ScrollRight();
    cols.push_back(e.viewCol);
    ExpectConsistent();
  }
  EXPECT_EQ(cols, (std::vector<int>{1, 2, 3, 4, 5, 5, 5}));
  e.ScrollDown();
  EXPECT_EQ(e.viewRow, 0);
  for (int i = 0; i < 3; ++i) e.ScrollLeft();
  EXPECT_EQ(e.viewCol, 2);
  ExpectConsistent();
}

TEST_F(ResizeTest, AHighMapScrollsDownAndUp) {
  EditField& e = Open();
  e.GrowDown();
  e.GrowDown();  // 34 rows: the view goes down to row 10
  ViewAtOrigin();
  for (int i = 0; i < 12; ++i) e.ScrollDown();
  EXPECT_EQ(e.viewRow, 10);
  ExpectConsistent();
  e.ScrollUp();
  e.ScrollUp();
  EXPECT_EQ(e.viewRow, 8);
  ExpectConsistent();
}

TEST_F(ResizeTest, GrowingRightAddsAWalledBlockAndKeepsTheOldBorder) {
  EditField& e = Open();
  e.GrowRight();
  EXPECT_EQ(e.width, 31);
  EXPECT_EQ(e.height, 12);
  EXPECT_TRUE(AllWall(16, 0, 30, 0));
  EXPECT_TRUE(AllWall(16, 11, 30, 11));
  EXPECT_TRUE(AllWall(30, 0, 30, 11));
  EXPECT_TRUE(AllWall(15, 0, 15, 11));  // the old border, now a page wall
  EXPECT_TRUE(AllEmpty(16, 1, 29, 10));
  EXPECT_EQ(e.viewCol, 5);  // the far edge in view: columns 5 to 30
  ExpectConsistent();
}

TEST_F(ResizeTest, GrowingDownAddsAWalledBlockAndKeepsTheOldBorder) {
  EditField& e = Open();
  e.GrowDown();
  EXPECT_EQ(e.width, 16);
  EXPECT_EQ(e.height, 23);
  EXPECT_TRUE(AllWall(0, 22, 15, 22));
  EXPECT_TRUE(AllWall(0, 12, 0, 22));
  EXPECT_TRUE(AllWall(15, 12, 15, 22));
  EXPECT_TRUE(AllWall(0, 11, 15, 11));
  EXPECT_TRUE(AllEmpty(1, 12, 14, 21));
  EXPECT_EQ(e.viewRow, 0);  // 23 rows fit the view
  ExpectConsistent();
}

TEST_F(ResizeTest, ATowerAndItsPartsMoveWithTheCellsAndGoWithTheBlock) {
  EditField& e = Open();
  Choose(kTowerIndex);
  e.SetCell(3, 4, Tower);
  e.GrowLeft();
  EXPECT_EQ(CodeAt(18, 4), Tower);
  EXPECT_EQ(CodeAt(3, 4), -1);
  EXPECT_EQ(e.robotParams.count(CellKey(18, 4)), 1u);
  EXPECT_EQ(e.robotParams.count(CellKey(3, 4)), 0u);
  EXPECT_TRUE(AllWall(0, 0, 0, 11));
  EXPECT_TRUE(AllWall(15, 0, 15, 11));
  ExpectConsistent();
  e.ShrinkLeft();
  EXPECT_EQ(e.width, 16);
  EXPECT_EQ(CodeAt(3, 4), Tower);
  EXPECT_EQ(e.robotParams.count(CellKey(3, 4)), 1u);
  ExpectConsistent();

  e.GrowLeft();
  e.SetCell(5, 6, Tower);  // in the block about to go
  e.ShrinkLeft();
  EXPECT_EQ(e.robotParams.size(), 1u);
  EXPECT_EQ(e.robotParams.count(CellKey(3, 4)), 1u);

  e.GrowUp();
  EXPECT_EQ(CodeAt(3, 15), Tower);
  EXPECT_EQ(e.robotParams.count(CellKey(3, 15)), 1u);
  ExpectConsistent();
}

// The right side and the bottom alike; (c, r) maps a cell of the right
// side's case to the bottom's.
TEST_F(ResizeTest, ShrinkingRightRebuildsTheNewBorderAndDropsTheKeysBeyond) {
  for (const bool bottom : {false, true}) {
    SCOPED_TRACE(bottom ? "bottom" : "right");
    auto at = [bottom](int along, int across) { return bottom ? std::pair{across, along} : std::pair{along, across}; };
    auto set = [&](int along, int across, int code) {
      const auto [c, r] = at(along, across);
      editor->SetCell(c, r, code);
    };
    auto keyed = [&](int along, int across) {
      const auto [c, r] = at(along, across);
      return editor->robotParams.count(CellKey(c, r));
    };
    EditField& e = Open();
    bottom ? e.GrowDown() : e.GrowRight();
    set(bottom ? 11 : 15, 4, Tower);  // on the page wall
    set(bottom ? 12 : 16, 4, Tower);
    set(bottom ? 21 : 29, 8, GunManCell);
    set(bottom ? 10 : 14, 4, Tower);
    bottom ? e.ShrinkBottom() : e.ShrinkRight();
    EXPECT_EQ(e.width, 16);
    EXPECT_EQ(e.height, 12);
    EXPECT_TRUE(bottom ? AllWall(0, 11, 15, 11) : AllWall(15, 0, 15, 11));
    const auto [c, r] = at(bottom ? 10 : 14, 4);
    EXPECT_EQ(CodeAt(c, r), Tower);
    EXPECT_EQ(keyed(bottom ? 11 : 15, 4), 1u);  // inside the new size
    EXPECT_EQ(keyed(bottom ? 12 : 16, 4), 0u);
    EXPECT_EQ(keyed(bottom ? 21 : 29, 8), 0u);
    EXPECT_EQ(keyed(bottom ? 10 : 14, 4), 1u);
    ExpectConsistent();
    fs::remove("custom/map001.cfg");
  }
}

TEST_F(ResizeTest, GrowingAndShrinkingOneSideGivesTheMapBack) {
  struct Side {
    void (EditField::*grow)();
    void (EditField::*shrink)();
    int blockCol, blockRow;  // an inner cell of the added block
  };
  const Side sides[] = {{&EditField::GrowRight, &EditField::ShrinkRight, 20, 5},
                        {&EditField::GrowLeft, &EditField::ShrinkLeft, 3, 5},
                        {&EditField::GrowDown, &EditField::ShrinkBottom, 5, 15},
                        {&EditField::GrowUp, &EditField::ShrinkTop, 5, 3}};
  for (const Side& side : sides) {
    EditField& e = Open();
    for (int c = 1; c < 15; ++c) e.SetCell(c, 1 + c % 10, c % 2 ? BWall1 : Explosive);
    const std::vector<int> before = Codes();
    (e.*side.grow)();
    e.SetCell(side.blockCol, side.blockRow, BWall2);
    (e.*side.shrink)();
    EXPECT_EQ(e.width, 16);
    EXPECT_EQ(e.height, 12);
    EXPECT_EQ(Codes(), before);
    ExpectConsistent();
    fs::remove("custom/map001.cfg");
  }
}

// Sixteen pages each way at most: a held grow key stops there.
// Grown by the right and bottom or by the left and top, each way stops at
// the same size and refuses the other side too.
TEST_F(ResizeTest, GrowingStopsAtSixteenPagesEachWay) {
  for (const bool leftAndTop : {true, false}) {
    SCOPED_TRACE(leftAndTop ? "left and top" : "right and bottom");
    EditField& e = Open();
    for (int i = 0; i < 20; ++i) leftAndTop ? (e.GrowLeft(), e.GrowUp()) : (e.GrowRight(), e.GrowDown());
    EXPECT_EQ(e.width, 241);
    EXPECT_EQ(e.height, 177);
    leftAndTop ? (e.GrowRight(), e.GrowDown()) : (e.GrowLeft(), e.GrowUp());
    EXPECT_EQ(e.width, 241);
    EXPECT_EQ(e.height, 177);
    if (leftAndTop) fs::remove("custom/map001.cfg");
  }
  EditField& e = *editor;
  for (int c = 0; c < e.width; c += kPageStepCols) EXPECT_EQ(CodeAt(c, 100), Wall) << c;
  for (int r = 0; r < e.height; r += kPageStepRows) EXPECT_EQ(CodeAt(100, r), Wall) << r;
  ExpectConsistent();
  EXPECT_TRUE(e.Save());
  EXPECT_EQ(ReadCustom(1).GetInt("level.width", 0), 241);
}

}  // namespace
