// Crowds: the step's two scans of other movers (the blocking test and the
// pairs) look only at the cells round each mover, yet see what the whole
// list would, in its order; and play adds only so many movers.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "tests/game/recording_field.h"

namespace {

using D = OMapObject::direction;
constexpr D kNone = OMapObject::None, kRight = OMapObject::Right, kLeft = OMapObject::Left,
            kDown = OMapObject::Down;
using Log = std::vector<std::string>;

// Every inner cell of a walled w x h level holds a mover, every other one
// moving; a whole-list scan would look at about n x n / 2 of them a step.
TEST(MapCrowd, TheScansLookAtTheNeighboursOfEachMoverOnly) {
  struct Case {
    int w, h;
  } cases[] = {{16, 12}, {61, 45}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.w);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(t.w, t.h));
    f.closedCodes.clear();  // nothing blocks: every moving mover keeps on
    size_t n = 0;
    for (int r = 1; r < t.h - 1; ++r)
      for (int c = 1; c < t.w - 1; ++c, ++n)
        f.Mover("", c, r, n % 2 ? kRight : kNone, n % 2 ? 4 : 0, 0, n % 3 ? Missile1 : RobotTank);
    for (int i = 0; i < 20; ++i) f.Tick(30);
    // Up to eight later neighbours and one blocking look per mover a step.
    EXPECT_LE(f.moversScanned, 9u * n * 20);
    EXPECT_GT(f.moversScanned, n * 20);
  }
}

// A mover that came into a cell earlier in the pass blocks there; one that
// left it earlier in the pass no longer does.
TEST(MapCrowd, TheBlockingTestSeesMovesMadeEarlierInThePass) {
  for (bool arriving : {true, false}) {
    SCOPED_TRACE(arriving);
    RecordingField f;
    ASSERT_TRUE(f.LoadPlain(16, 12));
    // Out of (7, 5) into (6, 5), or out of (6, 5) into (7, 5), in one step.
    if (arriving)
      f.Mover("tank", 7, 5, kLeft, 2, -23);
    else
      f.Mover("tank", 6, 5, kRight, 2, 23);
    OMapObject* m = f.Mover("m", 5, 5, kRight, 4, -2, Missile1);
    m->code = RobotTank;  // a tank may not enter a tank's cell
    f.Tick(30);
    EXPECT_EQ(f.movers[0]->col, arriving ? 6 : 7);
    EXPECT_EQ(f.Events("blocked"), arriving ? Log{"blocked m"} : Log{});
    EXPECT_DOUBLE_EQ(m->offset, arriving ? 0 : 2);
  }
}

// Pairs come in list order wherever the movers stand, and a mover a hook
// adds during the pair scan is met in the same scan, as the whole list
// would give it.
TEST(MapCrowd, PairsComeInListOrderWithThoseAddedMeanwhileLast) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.Mover("a", 5, 5, kNone, 0, 0, Missile1);
  f.Mover("far", 9, 9, kNone, 0, 0, Missile1);
  f.Mover("b", 6, 5, kLeft, 0, -20, Missile1);   // the cell right of a
  f.Mover("c", 5, 5, kNone, 0, 0, Missile1);     // a's own cell
  f.Mover("d", 5, 6, kDown, 0, -20, Missile1);   // the cell below a
  OMapObject* n = f.Make("n", Missile1, 4, 5, kRight, 0, 20);
  f.onOverlap = [&](OMapObject* x, OMapObject* y) {
    if (f.Name(x) == "a" && f.Name(y) == "b") f.AddMover(n);
  };
  f.Tick(30);
  EXPECT_EQ(f.Events("overlap"), (Log{"overlap a b", "overlap a c", "overlap a d", "overlap a n",
                                      "overlap b c", "overlap b d", "overlap c d", "overlap c n",
                                      "overlap d n"}));
}

// A hook that moves a mover the pass has not reached yet, and says so: the
// pair scans meet it where it stands now, in a cell it was not filed on,
// and no longer where it stood.
TEST(MapCrowd, AMoverAHookMovesIsMetWhereItIsNow) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.Mover("a", 5, 5, kNone, 0, 0, Missile1);
  f.Mover("left", 4, 5, kNone, 0, 0, Missile1);  // beside a, apart from it
  OMapObject* b = f.Mover("b", 9, 9, kNone, 0, 0, Missile1);
  f.Mover("c", 9, 9, kNone, 0, 0, Missile1);
  f.onTick = [&](OMapObject* o, int) {
    if (o != f.movers[0] || b->col != 9) return;
    b->col = 5;  // into a's cell, after a's own scan
    b->row = 5;
    b->dir = kRight;
    b->offset = -30;
    f.MoverChanged(b);
  };
  f.Tick(30);
  // b, 30 pixels off a's cell centre toward left, overlaps left; it no
  // longer meets c, which it left.
  EXPECT_EQ(f.Events("overlap"), (Log{"overlap left b"}));
}

// Movers off the map (a hook may put one there) meet those beside them.
TEST(MapCrowd, MoversOffTheMapAreStillScanned) {
  RecordingField f;
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.names[f.GridAt(15, 5)] = "border";
  f.Mover("edge", 15, 5, kNone, 0, 0, Missile1);
  f.Mover("off", 16, 5, kLeft, 0, -20, Missile1);
  f.Mover("off2", 16, 6, OMapObject::Up, 0, -20, Missile1);
  f.Tick(30);
  EXPECT_EQ(f.Events("overlap"), (Log{"overlap edge border", "overlap edge off", "overlap off off2"}));
}

// The kinds follow a list written by hand: a still mover replaced at either
// end of a list of the same length, or one more on it, steps at once.
TEST(MapCrowd, KindsAreReadAgainForAListWrittenByHand) {
  for (int at : {0, 2, 3}) {
    SCOPED_TRACE(at);
    RecordingField f;
    f.kinds = {{Overlay, OMap::MoverKind::Still}};
    ASSERT_TRUE(f.LoadPlain(16, 12));
    for (int i = 0; i < 3; ++i) f.Mover("o" + std::to_string(i), 2 + i, 2, kNone, 0, 0, Overlay);
    f.Tick(30);
    OMapObject* t = f.Make("t", RobotTank, 5, 5, kRight, 4);
    if (at < 3)
      f.DeleteObject(std::exchange(f.movers[static_cast<size_t>(at)], t));
    else
      f.movers.push_back(t);
    f.log.clear();
    f.Tick(30);
    EXPECT_EQ(f.Events("tick"), (Log{"tick t"}));
    EXPECT_DOUBLE_EQ(t->offset, 4);
  }
}

// A field that says which movers stand still (here the Overlays) and which
// meet others (the tanks) is given every call that can act, in the same
// order, as one that says nothing: only the calls of a still mover and the
// meetings of two movers neither of which meets are left out. Missiles
// bounce between the walls through a crowd of Overlays and tanks; a missile
// that meets a tank is removed and a few meetings add a tank or a missile.
TEST(MapCrowd, KindsLeaveOutOnlyTheCallsThatCannotAct) {
  auto play = [](bool kinds) {
    RecordingField f;
    if (kinds) f.kinds = {{Overlay, OMap::MoverKind::Still}, {Missile1, OMap::MoverKind::Plain}};
    constexpr int w = 31, h = 23;
    std::vector<int> codes(static_cast<size_t>(w * h), Floor);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        codes[static_cast<size_t>(r * w + c)] =
            r == 0 || c == 0 || r == h - 1 || c == w - 1 ? Wall : (c * 7 + r * 3) % 5 == 0 ? Overlay : Floor;
    EXPECT_TRUE(f.LoadCodes(w, codes));
    for (size_t i = 0; i < f.movers.size(); ++i) f.names[f.movers[i]] = "o" + std::to_string(i);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % n);
    };
    for (int i = 0; i < 80; ++i) {
      const bool tank = i % 6 == 0;
      const auto dir = static_cast<D>(1 + next(4));
      f.Mover((tank ? "t" : "m") + std::to_string(i), 1 + next(w - 2), 1 + next(h - 2), dir, tank ? 4 : 8,
              next(40) - 20, tank ? RobotTank : Missile1);
    }
    f.onBlocked = [](OMapObject* m) {
      m->dir = m->nextDir = m->dir == OMapObject::Up     ? OMapObject::Down
                            : m->dir == OMapObject::Down ? OMapObject::Up
                            : m->dir == OMapObject::Left ? kRight
                                                         : kLeft;
    };
    int added = 0;
    f.onOverlap = [&](OMapObject* a, OMapObject* b) {
      const std::string x = f.Name(a), y = f.Name(b);
      if (x[0] == 'o' || y[0] == 'o') return;  // nothing acts with a still mover
      if (x[0] == 'm' && y[0] == 't') f.pendingRemovals.push_back(a);
      if (x[0] == 't' && y[0] == 'm') f.pendingRemovals.push_back(b);
      if ((x[0] == 't' || y[0] == 't') && added < 30) {
        const bool tank = added % 3 == 0;
        const std::string name = (tank ? "t+" : "m+") + std::to_string(added++);
        f.AddMover(f.Make(name, tank ? RobotTank : Missile1, a->col, a->row, kRight, tank ? 4 : 8));
      }
    };
    for (int i = 0; i < 40; ++i) f.Tick(30);
    EXPECT_EQ(added, 30);
    Log kept;
    for (const std::string& e : f.log) {
      std::istringstream in(e);
      std::string kind, x, y;
      in >> kind >> x >> y;
      if (x[0] == 'o' || y[0] == 'o') continue;  // a still mover's, or with one
      if (kind == "overlap" && x[0] == 'm' && y[0] == 'm') continue;
      kept.push_back(e);
    }
    return std::make_pair(kept, f.log.size());
  };
  const auto [told, toldCalls] = play(true);
  const auto [reference, referenceCalls] = play(false);
  EXPECT_EQ(told, reference);
  EXPECT_LT(toldCalls, referenceCalls);  // the field was told: there was something to leave out
}

// Play adds at most moverBudget movers to what the level brought (its
// Overlays); what would go beyond is refused and reported, and room made by
// a removal is taken again.
TEST(MapCrowd, PlayAddsNoMoreMoversThanTheBudget) {
  RecordingField f;
  std::vector<int> codes(16 * 12, Floor);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 16; ++c)
      codes[static_cast<size_t>(r * 16 + c)] = r == 0 || c == 0 || r == 11 || c == 15 ? Wall : Overlay;
  ASSERT_TRUE(f.LoadCodes(16, codes));
  const size_t overlays = f.movers.size();
  ASSERT_EQ(overlays, 140u);
  f.moverBudget = 2;
  OMapObject* m1 = f.Make("m1", Missile1, 3, 3);
  OMapObject* part = f.Make("part", Gun1, 4, 4);
  OMapObject* m2 = f.Make("m2", Missile1, 3, 4);
  OMapObject* m3 = f.Make("m3", Missile1, 3, 5);
  f.pendingAdditions = {m1, part, m2, m3};
  f.Commit();
  EXPECT_EQ(f.movers.size(), overlays + 2);
  EXPECT_EQ(f.movers.back(), m2);
  EXPECT_EQ(f.GridAt(4, 4), part);  // the grid is not the budget's
  EXPECT_EQ(f.Events("refused"), Log{"refused m3"});
  OMapObject* m4 = f.Make("m4", Missile1, 3, 6);
  f.pendingRemovals = {m1};
  f.pendingAdditions = {m4};
  f.Commit();
  EXPECT_EQ(f.movers.size(), overlays + 2);
  EXPECT_EQ(f.movers.back(), m4);
}

}  // namespace
