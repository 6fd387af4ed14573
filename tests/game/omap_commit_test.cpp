// Pending additions and removals, and the box test behind every overlap.
#include <gtest/gtest.h>

#include "tests/game/recording_field.h"

namespace {

using D = OMapObject::direction;
using Log = std::vector<std::string>;

class Commit : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f.LoadPlain(16, 12)); }
  RecordingField f;
};

TEST_F(Commit, RemovalsLeaveTheListsAndAreDeletedOnceEach) {
  OMapObject* a = f.Mover("a", 3, 3, OMapObject::None, 0);
  OMapObject* b = f.Mover("b", 4, 3, OMapObject::None, 0);
  OMapObject* c = f.Mover("c", 5, 3, OMapObject::None, 0);
  OMapObject* wall = f.GridAt(0, 0);
  f.pendingRemovals = {b, wall, b, wall};
  f.Commit();  // a double delete would stop the test under the sanitizer
  EXPECT_EQ(f.movers, (std::vector<OMapObject*>{a, c}));
  EXPECT_EQ(f.GridAt(0, 0), nullptr);
  EXPECT_TRUE(f.pendingRemovals.empty());
}

TEST_F(Commit, AdditionsGoToTheGridOrToTheEndOfTheMovers) {
  OMapObject* a = f.Mover("a", 3, 3, OMapObject::None, 0);
  OMapObject* part = f.Make("part", Gun2, 6, 6);
  OMapObject* missile = f.Make("missile", Missile1, 7, 7);
  f.pendingAdditions = {part, missile};
  f.Commit();
  EXPECT_EQ(f.GridAt(6, 6), part);
  EXPECT_EQ(f.movers, (std::vector<OMapObject*>{a, missile}));
  EXPECT_TRUE(f.pendingAdditions.empty());
}

TEST_F(Commit, AnObjectIsReplacedInItsCellInOneCommit) {
  OMapObject* old = f.Put("old", BWall1, 6, 6);
  OMapObject* floor = f.Make("floor", NoTurnFloor, 6, 6);
  f.pendingRemovals = {old};
  f.pendingAdditions = {floor};
  f.Commit();
  EXPECT_EQ(f.GridAt(6, 6), floor);
}

// An addition never overwrites a cell: the occupant stays, the newcomer is
// deleted (a leak or a lost occupant would show under the sanitizer).
TEST_F(Commit, AnAdditionOntoATakenCellIsDropped) {
  OMapObject* first = f.Make("first", Gun1, 6, 6);
  OMapObject* second = f.Make("second", Gun2, 6, 6);
  OMapObject* onWall = f.Make("onWall", Gun3, 0, 0);
  OMapObject* offMap = f.Make("offMap", Gun4, 16, 3);
  OMapObject* wall = f.GridAt(0, 0);
  f.pendingAdditions = {first, second, onWall, offMap};
  f.Commit();
  EXPECT_EQ(f.GridAt(6, 6), first);
  EXPECT_EQ(f.GridAt(0, 0), wall);
}

// A repeat would list a mover twice (two steps a tick) and free it twice.
TEST_F(Commit, AnObjectQueuedTwiceForAdditionIsAddedOnce) {
  OMapObject* m = f.Make("m", Missile1, 7, 7, OMapObject::Right, 4);
  OMapObject* part = f.Make("part", Gun1, 6, 6);
  f.pendingAdditions = {m, part, m, part, m};
  f.Commit();
  EXPECT_EQ(f.movers, (std::vector<OMapObject*>{m}));
  EXPECT_EQ(f.GridAt(6, 6), part);
  EXPECT_EQ(f.Events("refused"), Log{});  // a repeat is no refusal
  f.Tick(30);
  EXPECT_EQ(f.Events("tick"), Log{"tick m"});
  EXPECT_DOUBLE_EQ(m->offset, 4);
}

TEST_F(Commit, ARefusedAdditionIsReportedBeforeItGoes) {
  OMapObject* first = f.Make("first", Gun1, 6, 6);
  OMapObject* second = f.Make("second", Gun2, 6, 6);
  OMapObject* offMap = f.Make("offMap", Gun4, 3, 12);
  f.pendingAdditions = {first, second, offMap};
  f.Commit();
  EXPECT_EQ(f.Events("refused"), (Log{"refused second", "refused offMap"}));
  EXPECT_EQ(f.GridAt(6, 6), first);
}

TEST_F(Commit, FreeForAdditionCountsTheGridAndWhatIsPending) {
  OMapObject* part = f.Make("part", Gun1, 6, 6);
  OMapObject* missile = f.Make("missile", Missile1, 7, 7);
  EXPECT_TRUE(f.IsFreeForAddition(6, 6));
  f.pendingAdditions = {part, missile};
  EXPECT_FALSE(f.IsFreeForAddition(6, 6));  // claimed by a pending part
  EXPECT_TRUE(f.IsFreeForAddition(7, 7));   // a mover claims no cell
  EXPECT_FALSE(f.IsFreeForAddition(0, 0));  // a wall
  EXPECT_FALSE(f.IsFreeForAddition(-1, 3));
  EXPECT_FALSE(f.IsFreeForAddition(16, 3));
  f.Commit();
  EXPECT_FALSE(f.IsFreeForAddition(6, 6));
}

// A grid object whose cell fields name another cell is still taken off the
// grid where it stands, so no freed pointer is left in a cell.
TEST_F(Commit, AGridObjectIsRemovedWhereItStands) {
  OMapObject* wall = f.Put("wall", BWall1, 6, 6);
  wall->col = 9;
  wall->row = 2;
  OMapObject* other = f.Put("other", BWall2, 9, 2);
  f.pendingRemovals = {wall};
  f.Commit();
  EXPECT_EQ(f.GridAt(6, 6), nullptr);
  EXPECT_EQ(f.GridAt(9, 2), other);
  f.Tick(30);  // walks the grid: a freed object there would show under the sanitizer
}

TEST_F(Commit, AnObjectNotOnTheMapIsLeftAlone) {
  OMapObject* stray = f.Make("stray", BWall1, 6, 6);
  OMapObject* wall = f.GridAt(0, 0);
  f.pendingRemovals = {stray, f.GridAt(-1, -1), wall};
  f.Commit();
  EXPECT_EQ(f.GridAt(6, 6), nullptr);
  EXPECT_EQ(f.GridAt(0, 0), nullptr);
  EXPECT_TRUE(f.IsEdge(f.GridAt(-1, -1)));
  EXPECT_EQ(stray->code, BWall1);  // not freed by the map
  delete stray;
}

TEST_F(Commit, AnObjectBothAddedAndRemovedIsDeletedAndNotPlaced) {
  OMapObject* o = f.Make("o", Gun1, 6, 6);
  OMapObject* m = f.Make("m", Missile1, 6, 6);
  f.pendingAdditions = {o, m};
  f.pendingRemovals = {o, m};
  f.Commit();
  EXPECT_EQ(f.GridAt(6, 6), nullptr);
  EXPECT_TRUE(f.movers.empty());
}

TEST_F(Commit, QueuedObjectsTakePartInTheRestOfTheStep) {
  OMapObject* a = f.Mover("a", 3, 3, OMapObject::None, 0);
  OMapObject* b = f.Mover("b", 4, 3, OMapObject::Right, 4);
  OMapObject* fresh = f.Make("fresh", Missile1, 8, 8, OMapObject::Right, 4);
  f.onTick = [&](OMapObject* o, int) {
    if (o == a) {
      f.pendingRemovals.push_back(b);
      f.pendingAdditions.push_back(fresh);
    }
  };
  f.Tick(30);
  EXPECT_EQ(f.Events("tick"), (Log{"tick a", "tick b"}));  // b still steps; fresh waits
  EXPECT_EQ(f.movers, (std::vector<OMapObject*>{a, fresh}));
  EXPECT_DOUBLE_EQ(fresh->offset, 0);
}

TEST(MapLifetime, TheMapDeletesWhatIsStillPendingForAddition) {
  // Nothing to check but the sanitizer's leak report at exit.
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.pendingAdditions = {f.Make("a", Gun1, 6, 6), f.Make("b", Missile1, 6, 6)};
}

TEST(MapOverlap, BoxesOverlapOnlyWhenStrictlyCloserThanTheirHalfSizes) {
  struct Case {
    const char* name;
    int bCol;
    D bDir;
    double bOffset;
    int bWidth;
    bool overlap;
  } cases[] = {
      {"next cell, 40 apart", 6, OMapObject::Left, -8, 40, false},
      {"next cell, 39 apart", 6, OMapObject::Left, -9, 40, true},
      {"a vertical offset moves no box sideways", 6, OMapObject::Up, -9, 40, false},
      {"no direction ignores the offset", 6, OMapObject::None, -20, 40, false},
      {"half sums truncate: (40 + 57) / 2 = 48", 6, OMapObject::Left, 0, 57, false},
      {"(40 + 58) / 2 = 49", 6, OMapObject::Left, 0, 58, true},
  };
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  OMapObject* a = f.Make("a", Missile1, 5, 5);
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    OMapObject* b = f.Make("b", Missile1, t.bCol, 5, t.bDir, 0, t.bOffset);
    b->width = t.bWidth;
    EXPECT_EQ(f.Overlaps(a, b), t.overlap);
    EXPECT_EQ(f.Overlaps(b, a), t.overlap);
    delete b;
  }
  delete a;
}

}  // namespace
