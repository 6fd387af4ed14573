// The view: clamping, the drawn and near windows, and the page arithmetic.
#include <gtest/gtest.h>

#include "tests/game/recording_field.h"

namespace {

using D = OMapObject::direction;

// A 16 x 12 map is exactly as large as the 16 x 12 cells the default view draws (viewCols + 2 by
// viewRows + 2), so 0,0 is the only origin that fits and ShowPage(0) lands there too.
TEST(MapView, AOnePageMapClampsToItsOrigin) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  // ShowAt takes the column and row by reference and writes the clamped origin back into them, so
  // both c, r and viewCol, viewRow are checked.
  int c = 5, r = 5;
  f.ShowAt(c, r);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(f.viewCol, 0);
  EXPECT_EQ(f.viewRow, 0);
  f.ShowPage(0);
  EXPECT_EQ(f.page, 0);
  EXPECT_EQ(f.viewCol, 0);
}

// The highest origin is the map size less the drawn size: 61 - 16 = 45 and 45 - 12 = 33. A
// negative result, such as 16 - 26 in the editor case or 23 - 24 for the low map, is then clamped
// to 0.
TEST(MapView, TheOriginIsClampedToTheFarEdgeThenToZero) {
  struct Case {
    const char* name;
    int viewCols, viewRows, cell, w, h, col, row, wantCol, wantRow;
  } cases[] = {
      {"battle, inside", 14, 10, 48, 61, 45, 15, 11, 15, 11},
      {"battle, beyond the far edge", 14, 10, 48, 61, 45, 50, 40, 45, 33},
      {"battle, negative", 14, 10, 48, 31, 23, -3, -1, 0, 0},
      {"editor, map narrower than the view", 24, 22, 24, 16, 12, 3, 3, 0, 0},
      {"editor, wide but low map", 24, 22, 24, 31, 23, 10, 10, 5, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    RecordingField f(t.viewCols, t.viewRows, t.cell);
    ASSERT_TRUE(f.LoadPlain(t.w, t.h));
    int c = t.col, r = t.row;
    f.ShowAt(c, r);
    EXPECT_EQ(c, t.wantCol);
    EXPECT_EQ(r, t.wantRow);
    EXPECT_EQ(f.viewCol, t.wantCol);
    EXPECT_EQ(f.viewRow, t.wantRow);
  }
}

// Pages step by the drawn size less one, 15 columns and 11 rows, so neighbouring pages share one
// column or row. The last page is clamped like any origin: 31 - 16 = 15.
TEST(MapView, ThePagesOfA31By23MapShareTheirEdges) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(31, 23));
  struct Page {
    int p, col, row;
  } pages[] = {{0, 0, 0}, {1, 15, 0}, {2, 0, 11}, {3, 15, 11}};
  for (const Page& t : pages) {
    SCOPED_TRACE(t.p);
    f.HideView();
    f.ShowPage(t.p);
    EXPECT_EQ(f.page, t.p);
    EXPECT_EQ(f.viewCol, t.col);
    EXPECT_EQ(f.viewRow, t.row);
  }
  struct Where {
    int col, row;
    D dir;
    double offset;
    int page;
  } places[] = {
      {15, 5, OMapObject::None, 0, 1},    {15, 5, OMapObject::Right, -1, 0},
      {15, 5, OMapObject::Left, 0, 1},    {15, 5, OMapObject::Up, -1, 1},
      {14, 5, OMapObject::Right, 47, 0},  {5, 11, OMapObject::Down, 0, 2},
      {5, 11, OMapObject::Up, -0.5, 0},   {15, 11, OMapObject::None, 0, 3},
      {29, 21, OMapObject::Right, 20, 3}, {1, 1, OMapObject::Left, -30, 0},
  };
  // A Right mover at column 15 with offset -1 has not yet reached the shared column and counts on
  // page 0, while offset 0 keeps it on page 1. At 29,21 the object is on page 3, since 29 / 15 and
  // 21 / 11 both give 1.
  for (const Where& t : places) {
    SCOPED_TRACE(testing::Message() << t.col << "," << t.row << " offset " << t.offset);
    OMapObject* o = f.Make("o", RobotTank, t.col, t.row, t.dir, 0, t.offset);
    EXPECT_EQ(f.PageOf(o), t.page);
    // Make never puts the object on the grid, so the test deletes it itself.
    delete o;
  }
  // Column 15 is drawn on both pages across.
  f.ShowPage(0);
  EXPECT_TRUE(f.IsInView(15, 3));
  f.HideView();
  f.ShowPage(1);
  EXPECT_TRUE(f.IsInView(15, 3));
}

// 61 columns give (61 - 1) / 15 = 4 pages across. Page 5 is therefore row 1, column 1, with its
// origin at 15,11, and cell 50,40 lies on page 3 * 4 + 3 = 15.
TEST(MapView, PagesOfALargeMapRunRowByRow) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(61, 45));
  f.ShowPage(5);  // four pages across
  EXPECT_EQ(f.viewCol, 15);
  EXPECT_EQ(f.viewRow, 11);
  OMapObject* o = f.Make("o", RobotTank, 50, 40);
  EXPECT_EQ(f.PageOf(o), 15);
  delete o;
}

// The near window reaches one cell past the drawn one on each side and at the corners too, as
// 14,10 shows.
TEST(MapView, DrawnAndNearWindows) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(61, 45));
  int c = 15, r = 11;
  f.ShowAt(c, r);  // drawn 15..30 x 11..22, near one more all round
  struct Case {
    int col, row;
    bool drawn, near;
  } cases[] = {
      {15, 11, true, true},  {30, 22, true, true},   {14, 11, false, true},
      {31, 22, false, true}, {30, 23, false, true},  {14, 10, false, true},
      {13, 11, false, false}, {32, 11, false, false}, {20, 9, false, false},
      {20, 24, false, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.col << "," << t.row);
    EXPECT_EQ(f.IsInView(t.col, t.row), t.drawn);
    EXPECT_EQ(f.IsNearView(t.col, t.row), t.near);
  }
}

}  // namespace
