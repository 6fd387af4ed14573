// The movement step: moves, turns, stops, blocks, contacts and overlaps, in
// the order demos rely on.
#include <gtest/gtest.h>

#include "tests/game/recording_field.h"

namespace {

using D = OMapObject::direction;
// Short names for the five directions used in the tables.
constexpr D kNone = OMapObject::None, kUp = OMapObject::Up, kDown = OMapObject::Down,
            kRight = OMapObject::Right, kLeft = OMapObject::Left;
using Log = std::vector<std::string>;

// A move: direction, pixels per step, and offset in pixels from the cell centre. The offset is
// positive to the right or downward, whatever the direction.
struct Move {
  D dir;
  double speed, offset;
};

// One row of kSteps: a start move, the pending direction and speed set before ticking, the tick
// count, and the expected cell and move.
struct StepCase {
  const char* name;
  Move start;
  D nextDir;
  double nextSpeed;
  int steps;
  int col, row;  // expected after the steps
  Move end;
};

// A mover on an open floor cell (5, 5) of a walled 16 x 12 level, 48-pixel cells.
const StepCase kSteps[] = {
    {"leaving the centre passes it", {kRight, 4, 0}, kRight, 4, 1, 5, 5, {kRight, 4, 4}},
    {"up, turning right, carries the offset negated", {kUp, 4, 2}, kRight, 4, 1, 5, 5, {kRight, 4, 2}},
    {"up, turning left, carries it as it is", {kUp, 4, 2}, kLeft, 4, 1, 5, 5, {kLeft, 4, -2}},
    {"down, turning left, negated", {kDown, 4, -2}, kLeft, 4, 1, 5, 5, {kLeft, 4, -2}},
    {"down, turning right", {kDown, 4, -2}, kRight, 4, 1, 5, 5, {kRight, 4, 2}},
    {"right, turning up, negated", {kRight, 4, -2}, kUp, 4, 1, 5, 5, {kUp, 4, -2}},
    {"right, turning down", {kRight, 4, -2}, kDown, 4, 1, 5, 5, {kDown, 4, 2}},
    {"left, turning down, negated", {kLeft, 4, 2}, kDown, 4, 1, 5, 5, {kDown, 4, 2}},
    {"left, turning up", {kLeft, 4, 2}, kUp, 4, 1, 5, 5, {kUp, 4, -2}},
    {"a turn waits for the centre", {kRight, 4, -10}, kUp, 4, 1, 5, 5, {kRight, 4, -6}},
    {"landing on the centre is no passage", {kRight, 4, -4}, kUp, 4, 1, 5, 5, {kRight, 4, 0}},
    {"leaving it next step is", {kRight, 4, -4}, kUp, 4, 2, 5, 5, {kUp, 4, -4}},
    {"a turn with a new speed takes it", {kRight, 4, -2}, kDown, 6, 1, 5, 5, {kDown, 6, 2}},
    {"exactly half a cell stays", {kRight, 2, 22}, kRight, 2, 1, 5, 5, {kRight, 2, 24}},
    {"past half a cell moves on", {kRight, 2, 23}, kRight, 2, 1, 6, 5, {kRight, 2, -23}},
    {"left past half", {kLeft, 2, -23}, kLeft, 2, 1, 4, 5, {kLeft, 2, 23}},
    {"left at half stays", {kLeft, 2, -22}, kLeft, 2, 1, 5, 5, {kLeft, 2, -24}},
    {"down past half", {kDown, 2, 23}, kDown, 2, 1, 5, 6, {kDown, 2, -23}},
    {"up past half", {kUp, 2, -23}, kUp, 2, 1, 5, 4, {kUp, 2, 23}},
    {"down at half stays", {kDown, 2, 22}, kDown, 2, 1, 5, 5, {kDown, 2, 24}},
    {"up at half stays", {kUp, 2, -22}, kUp, 2, 1, 5, 5, {kUp, 2, -24}},
    {"a pending stop waits for the centre", {kRight, 4, -10}, kRight, 0, 1, 5, 5, {kRight, 4, -6}},
    {"and stops on it", {kRight, 4, -10}, kRight, 0, 3, 5, 5, {kRight, 0, 0}},
    {"a reversal is taken at once", {kRight, 4, 10}, kLeft, 4, 1, 5, 5, {kLeft, 4, 6}},
    {"a reversal to rest stops off-centre", {kRight, 4, 10}, kLeft, 0, 1, 5, 5, {kLeft, 0, 10}},
    {"a new speed is taken at once", {kRight, 4, -10}, kRight, 6, 1, 5, 5, {kRight, 6, -4}},
    {"a start from rest", {kRight, 0, 0}, kUp, 4, 1, 5, 5, {kUp, 4, -4}},
    // Demos replay this jump: the offset off-centre carries onto the new axis.
    {"a turn from rest off-centre keeps the offset", {kLeft, 0, 10}, kUp, 4, 1, 5, 5, {kUp, 4, 6}},
    {"a turn to none keeps the advanced offset", {kRight, 4, -2}, kNone, 0, 1, 5, 5, {kNone, 0, 2}},
};

// Up from 2 at speed 4 reaches -2, crossing the centre with 2 pixels left; on a turn those go
// right (+2) or left (-2). Right from -4 only lands on 0, so the turn waits a step. 22 + 2 = 24 is
// half the 48-pixel cell and stays, while 23 + 2 = 25 moves on to 25 - 48 = -23 in the next cell.
TEST(MapStep, MovesTurnsAndStopsAsTabled) {
  for (const StepCase& t : kSteps) {
    SCOPED_TRACE(t.name);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(16, 12));
    OMapObject* m = f.Mover("m", 5, 5, t.start.dir, t.start.speed, t.start.offset);
    m->nextDir = t.nextDir;
    m->nextSpeed = t.nextSpeed;
    // A pending stop from -10 at 4 goes to -6, then -2, then halts on 0 instead of passing the
    // centre. A turn from rest at 10 moves up by 4 to 6, reusing the horizontal offset as a
    // vertical one.
    for (int i = 0; i < t.steps; ++i) f.Tick(30);
    EXPECT_EQ(m->col, t.col);
    EXPECT_EQ(m->row, t.row);
    EXPECT_EQ(m->dir, t.end.dir);
    EXPECT_DOUBLE_EQ(m->speed, t.end.speed);
    EXPECT_DOUBLE_EQ(m->offset, t.end.offset);
  }
}

TEST(MapStep, TakingTheMoveRaisesDirectionChangedAndCopiesThePendingMove) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  OMapObject* m = f.Mover("m", 5, 5, kUp, 4, 2);
  m->nextDir = kRight;
  f.Tick(30);
  // Exactly one dir report, for taking the turn at the centre.
  EXPECT_EQ(f.Events("dir"), Log{"dir m"});
  // After the step the pending move matches the move taken, offset 2 included, so the next tick
  // finds nothing new.
  EXPECT_EQ(m->nextDir, kRight);
  EXPECT_DOUBLE_EQ(m->nextSpeed, 4);
  EXPECT_DOUBLE_EQ(m->nextOffset, 2);
  f.log.clear();
  f.Tick(30);  // nothing pending now
  EXPECT_EQ(f.Events("dir"), Log{});
}

TEST(MapStep, AMoverWithoutDirectionTakesItsPendingMoveEveryStep) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  // At rest with no direction, so every step takes the pending move again and reports it.
  f.Mover("m", 5, 5, kNone, 0);
  f.Put("noturn", NoTurnFloor, 7, 7);
  f.Mover("held", 7, 7, kNone, 0);  // CanTurn refuses on its cell
  for (int i = 0; i < 3; ++i) f.Tick(30);
  // Only m is reported, three times; held raises none.
  EXPECT_EQ(f.Events("dir"), (Log{"dir m", "dir m", "dir m"}));
}

TEST(MapStep, CentrePassageReportsTheObjectOfTheCell) {
  struct Case {
    double offset;
    bool centre;
  } cases[] = {{0, true}, {-2, true}, {2, false}, {-4, false}, {-10, false}};
  // Moving right at 4, a step passes the centre when it starts on or before it and ends past it. 0
  // -> 4 and -2 -> 2 do; -4 -> 0 only lands on it, 2 -> 6 starts past it, and -10 -> -6 falls
  // short.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.offset);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(16, 12));
    f.Put("part", Chassis1, 5, 5);
    f.Mover("m", 5, 5, kRight, 4, t.offset);
    f.Tick(30);
    // The report names the grid object of the mover's own cell, here the Chassis1 part.
    EXPECT_EQ(f.Events("centre"), t.centre ? Log{"centre m part"} : Log{});
  }
}

TEST(MapStep, ACellThatForbidsTurningKeepsTheCurrentMove) {
  struct Case {
    const char* name;
    Move start;
    D nextDir;
    double nextSpeed;
    Move end;
  } cases[] = {
      {"no reversal", {kRight, 4, 10}, kLeft, 4, {kRight, 4, 14}},
      {"no turn at the centre", {kUp, 4, 2}, kRight, 4, {kUp, 4, -2}},
      {"no stop at the centre", {kRight, 4, -2}, kRight, 0, {kRight, 4, 2}},
      {"no new speed", {kRight, 4, -10}, kRight, 8, {kRight, 4, -6}},
  };
  // Each row shows one change the NoTurnFloor cell refuses: a reversal (10 goes on to 14), a turn
  // (up from 2 to -2), a stop (-2 to 2) and a speed change (-10 to -6 at the old 4).
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(16, 12));
    f.Put("noturn", NoTurnFloor, 5, 5);
    OMapObject* m = f.Mover("m", 5, 5, t.start.dir, t.start.speed, t.start.offset);
    m->nextDir = t.nextDir;
    m->nextSpeed = t.nextSpeed;
    f.Tick(30);
    EXPECT_EQ(m->dir, t.end.dir);
    EXPECT_DOUBLE_EQ(m->speed, t.end.speed);
    EXPECT_DOUBLE_EQ(m->offset, t.end.offset);
    // No pending move is taken, so there is no dir report.
    EXPECT_EQ(f.Events("dir"), Log{});
  }
}

TEST(MapStep, ABlockedMoverStaysOnTheCentreWhileTheHookLeavesItsSpeed) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.Put("wall", Wall, 6, 5);
  // From -2 at speed 4, the step would pass the centre toward the wall at (6, 5).
  OMapObject* m = f.Mover("m", 5, 5, kRight, 4, -2);
  f.Tick(30);
  // Held on the centre, not at -2 or 2.
  EXPECT_DOUBLE_EQ(m->offset, 0);
  // The pending move still points at the wall, so each later tick tries it again and is blocked
  // again.
  EXPECT_EQ(m->nextDir, kRight);
  EXPECT_DOUBLE_EQ(m->nextSpeed, 4);
  f.Tick(30);
  f.Tick(30);
  EXPECT_EQ(f.Events("blocked"), (Log{"blocked m", "blocked m", "blocked m"}));
  EXPECT_EQ(m->col, 5);
  EXPECT_DOUBLE_EQ(m->offset, 0);
}

TEST(MapStep, TheBlockedHookMayChangeTheMoveAndThePendingMoveFollows) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.Put("wall", Wall, 6, 5);
  OMapObject* m = f.Mover("m", 5, 5, kRight, 4, -2);
  // The hook edits the current move, not the pending one.
  f.onBlocked = [](OMapObject* o) {
    o->dir = OMapObject::Down;
    o->speed = 3;
  };
  f.Tick(30);
  EXPECT_EQ(m->dir, kDown);
  EXPECT_DOUBLE_EQ(m->offset, 0);
  // The pending move is set from the hook's result, so the next tick keeps going down.
  EXPECT_EQ(m->nextDir, kDown);
  EXPECT_DOUBLE_EQ(m->nextSpeed, 3);
  f.Tick(30);
  // 0 + 3 downward, with no second block.
  EXPECT_DOUBLE_EQ(m->offset, 3);
  EXPECT_EQ(f.Events("blocked"), Log{"blocked m"});
}

// The centre decision: where the pending and the current way lead.
TEST(MapStep, ATurnAtTheCentreDependsOnWhichWaysAreOpen) {
  struct Case {
    const char* name;
    bool wallAhead, wallUp;
    Move end;
    bool blocked;
  } cases[] = {
      {"both open: turns", false, false, {kUp, 4, -2}, false},
      {"only the turn open: turns", true, false, {kUp, 4, -2}, false},
      {"only ahead open: goes on", false, true, {kRight, 4, 2}, false},
      {"both closed: turns and is blocked", true, true, {kUp, 4, 0}, true},
  };
  // Right from -2 at 4 reaches the centre with 2 pixels left and Up pending. It turns when up is
  // open and goes straight on when only ahead is open. With both closed it turns, stays on 0 and
  // is blocked.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(16, 12));
    if (t.wallAhead) f.Put("ahead", Wall, 6, 5);
    if (t.wallUp) f.Put("up", Wall, 5, 4);
    OMapObject* m = f.Mover("m", 5, 5, kRight, 4, -2);
    m->nextDir = kUp;
    f.Tick(30);
    EXPECT_EQ(m->dir, t.end.dir);
    EXPECT_DOUBLE_EQ(m->offset, t.end.offset);
    EXPECT_EQ(f.Events("blocked").size(), t.blocked ? 1u : 0u);
  }
}

TEST(MapStep, AnotherMoverBlocksOnlyWhenItMayNotBeEntered) {
  // A RobotTank neighbour closes its cell; a Missile1 does not.
  for (int code : {RobotTank, Missile1}) {
    SCOPED_TRACE(code);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(16, 12));
    OMapObject* m = f.Mover("m", 5, 5, kRight, 4, -2);
    f.Mover("other", 6, 5, kRight, 0, 0, code);
    f.Tick(30);
    const bool closed = code == RobotTank;
    // Either blocked on the centre (0) or through to 2.
    EXPECT_DOUBLE_EQ(m->offset, closed ? 0 : 2);
    EXPECT_EQ(f.Events("blocked"), closed ? Log{"blocked m"} : Log{});
  }
}

TEST(MapStep, IsStepFreeLooksAtOtherMoversOnly) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  OMapObject* m = f.Mover("m", 5, 5, kNone, 0);
  f.Mover("tank", 6, 5, kNone, 0, 0, RobotTank);
  f.Mover("missile", 5, 6, kNone, 0, 0, Missile1);
  f.Put("wall", Wall, 4, 5);
  // A RobotTank stands to the right.
  EXPECT_FALSE(f.IsStepFree(m, 1, 0));
  // A Missile1 below does not block.
  EXPECT_TRUE(f.IsStepFree(m, 0, 1));
  EXPECT_TRUE(f.IsStepFree(m, -1, 0));  // the grid is not asked
  // m is made a RobotTank, so the (0, 0) probe would find it if it counted itself.
  m->code = RobotTank;
  EXPECT_TRUE(f.IsStepFree(m, 0, 0));  // not itself
}

// Even a mover that enters every cell (a missile) stops at the map's edge,
// also where the border has been opened.
TEST(MapStep, TheEdgeIsAWallForEveryMover) {
  struct Case {
    int col, row;
    D dir;
  } cases[] = {{15, 5, kRight}, {0, 5, kLeft}, {5, 0, kUp}, {5, 11, kDown}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.dir);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(16, 12));
    // No code closes a cell, so only the edge can stop the missile.
    f.closedCodes.clear();
    // Opens the border cell the missile starts on.
    f.Open(t.col, t.row);
    OMapObject* m = f.Mover("m", t.col, t.row, t.dir, 4, 0, Missile1);
    for (int i = 0; i < 20; ++i) f.Tick(30);
    EXPECT_EQ(m->col, t.col);
    EXPECT_EQ(m->row, t.row);
    // Blocked on each of the 20 ticks.
    EXPECT_EQ(f.Events("blocked").size(), 20u);
  }
}

TEST(MapStep, OffTheMapIsTheEdgeWall) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  // Cells just past each side, and one far away, all give the edge object.
  for (auto [c, r] : {std::pair{-1, 5}, {16, 5}, {5, -1}, {5, 12}, {-100000, 100000}}) {
    OMapObject* edge = f.GridAt(c, r);
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(f.IsEdge(edge));
    EXPECT_EQ(edge->code, kEdgeCode);
    // The edge has no sprite to draw.
    EXPECT_EQ(edge->sprite, nullptr);
  }
  EXPECT_FALSE(f.IsEdge(f.GridAt(0, 0)));  // the border is a wall of the map's own
}

TEST(MapStep, AMoverOffTheMapTouchesNothing) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.closedCodes.clear();
  // Column 16 is one past the right border of the 16-wide level.
  OMapObject* m = f.Mover("m", 16, 5, kRight, 8, 0);
  for (int i = 0; i < 12; ++i) f.Tick(30);
  EXPECT_EQ(m->col, 16);  // held by the edge
  // Nothing off the map starts contacts or overlaps.
  EXPECT_EQ(f.Events("begin"), Log{});
  EXPECT_EQ(f.Events("overlap"), Log{});
  m->nextDir = kLeft;  // back onto the map
  // Six ticks at 8 give -8, -16, -24 (exactly half a cell, stays), -32 (past half, into column 15
  // at 16), 8, 0.
  for (int i = 0; i < 6; ++i) f.Tick(30);
  EXPECT_EQ(m->col, 15);
  EXPECT_DOUBLE_EQ(m->offset, 0);
}

TEST(MapStep, ContactsBeginAndEndWithSideNeighbours) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.Put("wall", Wall, 6, 5);
  OMapObject* m = f.Mover("m", 5, 5, kRight, 4, 6);  // the boxes meet past offset 8
  // 6 -> 10 crosses 8, so the contact begins.
  f.Tick(30);
  EXPECT_EQ(f.Events("begin"), Log{"begin m wall"});
  // 10 -> 14 stays in contact, with no second begin.
  f.Tick(30);
  m->nextDir = kLeft;
  f.Tick(30);  // reverses at once: 14 -> 10
  f.Tick(30);  // 10 -> 6
  EXPECT_EQ(f.Events("begin"), Log{"begin m wall"});
  // The end comes when the offset drops back to 6, below the meeting point.
  EXPECT_EQ(f.Events("end"), Log{"end m wall"});
  EXPECT_EQ(f.Events("overlap"), Log{});  // side neighbours are met through contacts only
}

TEST(MapStep, ContactsAndOverlapsComeInNeighbourOrder) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.Put("R", Chassis1, 6, 5);
  f.Put("L", Chassis1, 4, 5);
  f.Put("B", Chassis1, 5, 6);
  f.Put("A", Chassis1, 5, 4);
  OMapObject* m = f.Mover("m", 5, 5, kRight, 44, -22);
  m->width = m->height = 100;  // reaches every neighbour: half-sum 70
  // The log runs right, left, below, above, and the mover's own tick comes after all its contact
  // and overlap reports.
  f.Tick(30);
  // Right: 70 (not below 70) -> 26; left: 26 -> 70. Below and above stay met.
  EXPECT_EQ(f.log, (Log{"begin m R", "end m L", "overlap m B", "overlap m A", "tick m"}));
}

TEST(MapStep, GridOverlapsAreReportedFromAboveBelowAndTheOwnCell) {
  struct Case {
    const char* name;
    Move start;
    bool above, below, own;
    Log overlaps;
  } cases[] = {
      {"below, met before and after", {kDown, 4, 10}, false, true, false, {"overlap m B"}},
      {"below, only after: a contact", {kDown, 4, 6}, false, true, false, {}},
      {"above", {kUp, 4, -10}, true, false, false, {"overlap m A"}},
      {"above, only after: a contact", {kUp, 4, -6}, true, false, false, {}},
      {"own cell", {kRight, 4, 10}, false, false, true, {"overlap m own"}},
      {"above wins over the own cell", {kUp, 2, -10}, true, false, true, {"overlap m A"}},
      {"below and own", {kDown, 2, 10}, false, true, true, {"overlap m B", "overlap m own"}},
  };
  // With 40-pixel boxes meeting below 40 apart, below at 10 -> 14 is 38 then 34 apart, met before
  // and after, so it is an overlap. At 6 -> 10 it is 42 then 38, a new meeting, so it is a contact
  // instead. With above and the own cell both met, only above is reported; below and own are both
  // reported, below first.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(16, 12));
    if (t.above) f.Put("A", Chassis1, 5, 4);
    if (t.below) f.Put("B", Chassis1, 5, 6);
    if (t.own) f.Put("own", Chassis1, 5, 5);
    f.Mover("m", 5, 5, t.start.dir, t.start.speed, t.start.offset);
    f.Tick(30);
    EXPECT_EQ(f.Events("overlap"), t.overlaps);
  }
}

TEST(MapStep, EachOverlappingPairIsReportedOnceEarlierFirst) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  // a and b share cell (5, 5); c at (6, 5) with offset -20 stands 28 pixels from them.
  f.Mover("a", 5, 5, kRight, 0, 0, Missile1);
  f.Mover("b", 5, 5, kRight, 0, 0, Missile1);
  f.Mover("c", 6, 5, kLeft, 0, -20, Missile1);
  OMapObject* far = f.Mover("far", 7, 5, kLeft, 0, 0, Missile1);
  far->width = 200;  // overlaps a and b by its box, but stands two columns away from them
  f.Tick(30);
  EXPECT_EQ(f.Events("overlap"),
            (Log{"overlap a b", "overlap a c", "overlap b c", "overlap c far"}));
}

TEST(MapStep, ThePairTestSeesTheEarlierMoverMovedAndTheLaterNotYet) {
  for (bool moverFirst : {true, false}) {
    SCOPED_TRACE(moverFirst);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(16, 12));
    OMapObject* a = f.Make("a", Missile1, 5, 5, kRight, 10);
    OMapObject* b = f.Make("b", Missile1, 6, 5, kRight, 0);
    // The mover list is set directly to choose the pass order.
    f.movers = moverFirst ? std::vector<OMapObject*>{a, b} : std::vector<OMapObject*>{b, a};
    f.Tick(30);  // a moves 10 pixels toward b: their boxes meet only after a's step
    // With b first, the pair is tested before a's step, while the two are still 48 apart.
    EXPECT_EQ(f.Events("overlap"), moverFirst ? Log{"overlap a b"} : Log{});
  }
}

TEST(MapStep, AMoverAddedDuringThePassStepsInTheSamePass) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.Mover("a", 3, 3, kNone, 0);
  f.Mover("b", 4, 3, kNone, 0);
  OMapObject* n = f.Make("n", RobotTank, 8, 8, kRight, 4);
  bool added = false;
  f.onTick = [&](OMapObject* o, int) {
    // Adds n once, during a's turn.
    if (o->col == 3 && !added) {
      added = true;
      f.AddMover(n);
    }
  };
  f.Tick(30);
  // n steps in the same pass, after b.
  EXPECT_EQ(f.Events("tick"), (Log{"tick a", "tick b", "tick n"}));
  // 0 + 4 from its one step.
  EXPECT_DOUBLE_EQ(n->offset, 4);
}

// A grid object ticks after the movers' pass, so a mover it adds (a Tower's
// new robot) takes its first step in the next tick.
TEST(MapStep, AMoverAddedByAGridObjectStepsInTheNextTick) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  // Timer 0 counts as running.
  f.Put("tower", Tower, 7, 3)->timer = 0;
  OMapObject* n = f.Make("n", RobotTank, 7, 3, kRight, 4);
  bool added = false;
  f.onTick = [&](OMapObject* o, int) {
    if (o->code != Tower || added) return;
    added = true;
    f.AddMover(n);
  };
  f.Tick(30);
  // n was added after the movers' pass, so only the tower ticks.
  EXPECT_EQ(f.Events("tick"), (Log{"tick tower"}));
  EXPECT_DOUBLE_EQ(n->offset, 0);
  f.log.clear();
  f.Tick(30);
  // Movers tick before grid objects.
  EXPECT_EQ(f.Events("tick"), (Log{"tick n", "tick tower"}));
  EXPECT_DOUBLE_EQ(n->offset, 4);
}

TEST(MapStep, GridObjectsWithATimerTickAfterTheMoversInRowOrder) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.Put("g73", Trap, 7, 3)->timer = 0;
  f.Put("g24", Trap, 2, 4)->timer = 5;
  f.Put("g33", Trap, 3, 3);  // no timer
  f.Mover("m", 5, 5, kRight, 0);
  f.Tick(30);
  // Row 3 comes before row 4 whatever the column. A timer of 5 ticks as 0 does, and g33, with no
  // timer, is skipped.
  EXPECT_EQ(f.Events("tick"), (Log{"tick m", "tick g73", "tick g24"}));
}

// The walk over the grid reads only the cells whose object may run a timer,
// each as its turn comes, whether the level, the commit or a hand put it there.
TEST(MapStep, GridObjectsThatMayRunATimerTickFromWhereverTheyCameIn) {
  RecordingField f;
  // Walls are marked as never running a timer, so the walk skips them.
  f.untimedCodes = {Wall};
  std::vector<int> codes(16 * 12, Floor);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 16; ++c)
      if (r == 0 || c == 0 || r == 11 || c == 15) codes[static_cast<size_t>(r * 16 + c)] = Wall;
  // Two Traps come from the level; objects made this way are logged by code and cell.
  codes[2 * 16 + 1] = codes[2 * 16 + 9] = Trap;
  ASSERT_TRUE(f.LoadCodes(16, codes));
  OMapObject* first = f.GridAt(1, 2);
  first->timer = 0;
  // (3, 1) is in row 1, ahead of first's row 2, and starts with no timer.
  f.Put("earlier", Trap, 3, 1);
  OMapObject* added = f.Make("added", Trap, 5, 6);
  added->timer = 0;
  f.pendingAdditions = {added};
  f.onTick = [&](OMapObject* o, int) {  // the first starts one before it and one after it
    if (o == first) f.GridAt(3, 1)->timer = f.GridAt(9, 2)->timer = 0;
  };
  f.Tick(30);  // the addition comes into the grid at the commit
  // (3, 1) is started after the walk has passed it, so it waits a tick, while (9, 2) is still
  // ahead and ticks at once. added joins the grid only at the commit, after the walk.
  EXPECT_EQ(f.Events("tick"), (Log{"tick code6@1,2", "tick code6@9,2"}));
  f.log.clear();
  f.Tick(30);
  // All four tick in row order: rows 1, 2, 2 and 6.
  EXPECT_EQ(f.Events("tick"), (Log{"tick earlier", "tick code6@1,2", "tick code6@9,2", "tick added"}));

  // Removed at this tick's commit.
  f.pendingRemovals = {f.GridAt(3, 1)};
  f.Tick(30);
  // Opens (1, 2); the Trap there ticks no more.
  f.Open(1, 2);  // by hand
  f.log.clear();
  f.Tick(30);
  EXPECT_EQ(f.Events("tick"), (Log{"tick code6@9,2", "tick added"}));
}

}  // namespace
