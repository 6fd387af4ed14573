// Level rules and loading a level into the map.
#include <gtest/gtest.h>

#include "game/levelrules.h"
#include "store/oconfig.h"
#include "tests/game/recording_field.h"

namespace {

// Builds a flat, row-major list of w x h copies of one code, Floor unless another is given. Both
// sides are cast to size_t before multiplying.
std::vector<int> Codes(int w, int h, int fill = Floor) {
  return std::vector<int>(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
}

// The passing sizes in this table fit width = 15k + 1 and height = 11k + 1 for k pages. So 16 x 12
// is one page, 31 x 23 two, 61 x 45 four and 241 x 177 sixteen, while 256 = 15 x 17 + 1 and 188 =
// 11 x 17 + 1 are one page over the limit.
TEST(LevelRules, SizesCountsAndCodes) {
  struct Case {
    const char* name;
    int width, height, extra;  // extra codes beyond width x height
    int badCode, badAt;        // a code to put at one cell, -1 for none
    // The fault CheckLevel is expected to name; None means the level passes.
    LevelFault fault;
  } cases[] = {
      {"one page", 16, 12, 0, -1, -1, LevelFault::None},
      {"two by two pages", 31, 23, 0, -1, -1, LevelFault::None},
      {"four by four pages", 61, 45, 0, -1, -1, LevelFault::None},
      {"too narrow", 15, 12, 0, -1, -1, LevelFault::BadWidth},
      {"not whole pages across", 17, 12, 0, -1, -1, LevelFault::BadWidth},
      {"width 1", 1, 12, 0, -1, -1, LevelFault::BadWidth},
      {"width 0", 0, 12, 0, -1, -1, LevelFault::BadWidth},
      {"negative width", -14, 0, 0, -1, -1, LevelFault::BadWidth},
      {"too low", 16, 11, 0, -1, -1, LevelFault::BadHeight},
      {"not whole pages down", 16, 13, 0, -1, -1, LevelFault::BadHeight},
      {"no codes", 16, 0, 0, -1, -1, LevelFault::BadHeight},
      {"a part row", 16, 12, 3, -1, -1, LevelFault::BadCount},
      {"a row short", 16, 12, -1, -1, -1, LevelFault::BadCount},
      {"last level code 23", 16, 12, 0, MachineGun5, 17, LevelFault::None},
      {"codes 33 to 39", 16, 12, 0, GunManCell, 17, LevelFault::None},
      {"a missile", 16, 12, 0, Missile1, 17, LevelFault::BadCode},
      {"a player tank", 16, 12, 0, PlayerTank, 17, LevelFault::BadCode},
      {"a damage look", 16, 12, 0, DamageLook, 191, LevelFault::BadCode},
      {"negative code", 16, 12, 0, -1, 0, LevelFault::BadCode},
      {"far too large", 16, 12, 0, 1000, 3, LevelFault::BadCode},
      {"sixteen pages each way", 241, 177, 0, -1, -1, LevelFault::None},
      {"seventeen pages across", 256, 12, 0, -1, -1, LevelFault::TooLarge},
      {"seventeen pages down", 16, 188, 0, -1, -1, LevelFault::TooLarge},
      {"floor on the top border", 16, 12, 0, Floor, 5, LevelFault::OpenBorder},
      {"a Base on the left border", 16, 12, 0, Base, 16 * 4, LevelFault::OpenBorder},
      {"a breakable wall on the bottom-right corner", 16, 12, 0, BWall1, 191, LevelFault::OpenBorder},
      {"floor inside", 16, 12, 0, Floor, 16 * 6 + 14, LevelFault::None},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Every cell starts as Wall, so only the one placed code can open the border. Height is never
    // passed, so for width 16 a count of 195 (three extra) or 191 (one short) must give BadCount.
    // The max(0, ...) keeps the size from going negative.
    std::vector<int> codes(static_cast<size_t>(std::max(0, t.width * t.height + t.extra)), Wall);
    // A badAt of -1 leaves the all-wall grid untouched.
    if (t.badAt >= 0) codes[static_cast<size_t>(t.badAt)] = t.badCode;
    const LevelCheck check = CheckLevel(t.width, codes);
    EXPECT_EQ(check.fault, t.fault);
    // The check is expected to convert to true exactly when no fault was found.
    EXPECT_EQ(static_cast<bool>(check), t.fault == LevelFault::None);
    // Cells 0, 3 and 191 lie on the border, so the bad-code cases placed there expect a bad code
    // to be reported ahead of an open border.
    if (t.fault == LevelFault::BadCode || t.fault == LevelFault::OpenBorder) {
      // For these two faults, cell holds the flat index of the offending code, e.g. 16 * 4 = 64
      // for the Base at column 0, row 4.
      EXPECT_EQ(check.cell, t.badAt);
    }
  }
}

// Fixture holding one RecordingField, f, shared by the Load calls of each test.
class Load : public ::testing::Test {
 protected:
  // Builds a level config under the "level" prefix: the codes as a comma-separated "level.map"
  // list and the width as "level.width". The height is left for the loader to derive.
  OConfig Level(int w, const std::vector<int>& codes) {
    OConfig c;
    c.SetInts("level.map", codes, ',');
    c.SetInt("level.width", w);
    return c;
  }
  RecordingField f;
};

// Floor inside a wall border.
std::vector<int> Walled(int w, int h) {
  // Starts all Wall, then floors every cell off the outer ring.
  std::vector<int> codes = Codes(w, h, Wall);
  // Rows 1 to h - 2 and columns 1 to w - 2 are floored, so a 16 x 12 level keeps a ring of 2 * 16
  // + 2 * 10 = 52 wall cells.
  for (int r = 1; r < h - 1; ++r)
    for (int c = 1; c < w - 1; ++c) codes[static_cast<size_t>(r * w + c)] = Floor;
  return codes;
}

TEST_F(Load, StaticCodesFillTheGridAndMoverCodesTheMovers) {
  std::vector<int> codes = Walled(16, 12);
  codes[16 * 2 + 3] = Tower;
  codes[16 * 4 + 5] = Overlay;  // a mover in these rules
  // This Overlay at column 1 of row 4 lies left of the one at column 5, so the loader is expected
  // to make it movers[0].
  codes[16 * 4 + 1] = Overlay;
  codes[16 * 10 + 14] = GunManCell;
  OConfig level = Level(16, codes);
  ASSERT_TRUE(f.Load(level, "level"));
  EXPECT_EQ(f.width, 16);
  EXPECT_EQ(f.height, 12);
  // One slot per cell: 16 * 12 = 192, including the empty floor slots.
  ASSERT_EQ(f.grid.size(), 192u);
  struct Cell {
    int c, r, code;
  } filled[] = {{0, 0, Wall}, {3, 2, Tower}, {14, 10, GunManCell}};
  int count = 0;
  // Counts only filled slots; the two Overlay cells must stay null here, as they become movers
  // instead.
  for (OMapObject* o : f.grid) count += o != nullptr;
  EXPECT_EQ(count, 2 * 16 + 2 * 10 + 2);  // the border, the Tower and the turret: floor makes none
  for (const Cell& cell : filled) {
    OMapObject* o = f.GridAt(cell.c, cell.r);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->code, cell.code);
    EXPECT_EQ(o->col, cell.c);
    EXPECT_EQ(o->row, cell.r);
  }
  ASSERT_EQ(f.movers.size(), 2u);  // row by row, each from the left
  EXPECT_EQ(f.movers[0]->col, 1);
  EXPECT_EQ(f.movers[1]->col, 5);
  EXPECT_EQ(f.movers[0]->row, 4);
  EXPECT_EQ(f.tiles.size(), 16u * 12u);  // one per drawn cell of the battle view
  // Every tile carries the Floor code, also those of the wall, Tower and turret cells.
  for (OMapObject* t : f.tiles) EXPECT_EQ(t->code, Floor);
}

TEST_F(Load, TheTextFormOfALevelLoads) {
  OConfig level;
  // The text form nests width and map inside a "level" block, matching the keys Level writes.
  std::string map = "level = {\n  width = 16\n  map = [";
  // Writes 192 = 16 x 12 entries, the first without a leading comma.
  for (int i = 0; i < 192; ++i) map += i ? ", 1" : "1";
  map += "]\n}\n";
  // LoadString is expected to report success as 0.
  ASSERT_EQ(level.LoadString(map), 0);
  ASSERT_TRUE(f.Load(level, "level"));
  // An inner cell, so its Wall code can only have come from the parsed list.
  EXPECT_EQ(f.GridAt(7, 7)->code, Wall);
}

// Each case lacks a key or breaks one CheckLevel rule: width 20 is not 15k + 1, 11 rows are too
// few, RobotTank is not a level code, and all-Floor leaves the border open.
TEST_F(Load, ABadLevelIsRefusedAndLeavesTheMapEmpty) {
  struct Case {
    const char* name;
    bool hasMap, hasWidth;
    int width;
    std::vector<int> codes;
  } cases[] = {
      {"no map", false, true, 16, {}},
      {"no width", true, false, 0, Codes(16, 12)},
      {"odd width", true, true, 20, Codes(20, 12)},
      {"short", true, true, 16, Codes(16, 11)},
      {"a mover code", true, true, 16, Codes(16, 12, RobotTank)},
      {"an open border", true, true, 16, Codes(16, 12)},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // A fresh field per case, so nothing from an earlier case can hide what a refusal leaves
    // behind.
    RecordingField field;
    OConfig level;
    if (t.hasMap) level.SetInts("level.map", t.codes, ',');
    if (t.hasWidth) level.SetInt("level.width", t.width);
    EXPECT_FALSE(field.Load(level, "level"));
    EXPECT_EQ(field.width, 0);
    EXPECT_EQ(field.height, 0);
    EXPECT_TRUE(field.grid.empty());
    EXPECT_TRUE(field.movers.empty());
    EXPECT_TRUE(field.tiles.empty());
    // Probes the empty map with a mover at (1, 1) moving right at 4 per step.
    field.Mover("m", 1, 1, OMapObject::Right, 4);
    field.Tick(30);  // every cell reads as a wall: blocked, never out of bounds
    // One tick gives one blocked report, so lookups on an emptied map must answer with a blocking
    // cell.
    EXPECT_EQ(field.Events("blocked").size(), 1u);
  }
}

TEST_F(Load, ARefusedLevelAlsoClearsTheLevelLoadedBefore) {
  struct Case {
    const char* name;
    bool hasMap;
    int width;
  } cases[] = {{"no map", false, 16}, {"odd width", true, 20}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    RecordingField field;
    // A two-by-two-page level plus a mover gives the refusal something to clear.
    ASSERT_TRUE(field.LoadPlain(31, 23));
    field.Mover("m", 3, 3, OMapObject::None, 0);
    OConfig level;
    // Without hasMap only the width is set, so the map key is missing.
    if (t.hasMap) level.SetInts("level.map", Codes(t.width, 12), ',');
    level.SetInt("level.width", t.width);
    EXPECT_FALSE(field.Load(level, "level"));
    EXPECT_EQ(field.width, 0);
    EXPECT_TRUE(field.grid.empty());
    EXPECT_TRUE(field.movers.empty());
    EXPECT_TRUE(field.tiles.empty());
  }
}

TEST_F(Load, LoadingAgainReplacesTheLevel) {
  ASSERT_TRUE(f.LoadPlain(31, 23));
  f.Mover("m", 3, 3, OMapObject::None, 0);
  ASSERT_TRUE(f.LoadPlain(16, 12));  // the first level must not leak
  EXPECT_EQ(f.width, 16);
  EXPECT_TRUE(f.movers.empty());
  // Column 15 is the right border of the new 16-wide level.
  EXPECT_EQ(f.GridAt(15, 0)->code, Wall);
  // Column 16 lay inside the old 31-wide level; it must now return the same edge object as column
  // -1.
  EXPECT_EQ(f.GridAt(16, 1), f.GridAt(-1, 1));  // the new edge
  // Still 192 tiles, as the drawn area keeps its 16 x 12 size.
  EXPECT_EQ(f.tiles.size(), 192u);
}

TEST_F(Load, ClearEmptiesTheMapForTheNextLoad) {
  ASSERT_TRUE(f.LoadPlain(31, 23));
  f.Mover("m", 3, 3, OMapObject::None, 0);
  // Clear is expected to drop the grid, movers and tiles and zero the width, without loading
  // anything new.
  f.Clear();
  EXPECT_TRUE(f.grid.empty());
  EXPECT_TRUE(f.movers.empty());
  EXPECT_TRUE(f.tiles.empty());
  EXPECT_EQ(f.width, 0);
  EXPECT_TRUE(f.IsEdge(f.GridAt(0, 0)));  // no cells left: all edge
  // A load after Clear must work as on a fresh field.
  ASSERT_TRUE(f.LoadPlain(16, 12));
  EXPECT_EQ(f.GridAt(15, 11)->code, Wall);
}

}  // namespace
