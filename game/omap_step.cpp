// The movement step. Demos replay recorded input against it, so the order of
// the tests and hook calls, the strict comparisons and the list order below
// are part of the game's behaviour: change nothing here without re-recording
// the demos.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "game/mapsprite.h"
#include "game/omap.h"

namespace {

using Dir = OMapObject::direction;

bool IsMove(Dir d) { return IsHorizontal(d) || IsVertical(d); }

// What a still mover must be: its step would take no move and change nothing.
[[maybe_unused]] bool AtRest(const OMapObject* o) {
  return o->dir == OMapObject::None && o->nextDir == OMapObject::None && o->speed == 0 && o->nextSpeed == 0;
}

Dir Opposite(Dir d) {
  switch (d) {
    case OMapObject::Up: return OMapObject::Down;
    case OMapObject::Down: return OMapObject::Up;
    case OMapObject::Right: return OMapObject::Left;
    case OMapObject::Left: return OMapObject::Right;
    default: return OMapObject::None;
  }
}

// A turn keeps the distance past the centre; these four flip its sign
// because the new axis counts the other way round.
bool TurnNegatesOffset(Dir from, Dir to) {
  return (from == OMapObject::Down && to == OMapObject::Left) ||
         (from == OMapObject::Up && to == OMapObject::Right) ||
         (from == OMapObject::Right && to == OMapObject::Up) ||
         (from == OMapObject::Left && to == OMapObject::Down);
}

}  // namespace

OMap::Box OMap::BoxOf(const OMapObject* o) const {
  return {(o->col + 0.5) * cellWidth + (IsHorizontal(o->dir) ? o->offset : 0),
          (o->row + 0.5) * cellHeight + (IsVertical(o->dir) ? o->offset : 0), o->width, o->height};
}

bool OMap::Overlap(const Box& a, const Box& b) {
  const double hw = (a.width + b.width) / 2;
  const double hh = (a.height + b.height) / 2;
  const double ddx = a.x - b.x, ddy = a.y - b.y;
  return ddx * ddx < hw * hw && ddy * ddy < hh * hh;
}

bool OMap::Overlaps(const OMapObject* a, const OMapObject* b) const { return Overlap(BoxOf(a), BoxOf(b)); }

// A grid object keeps its box while it stands in the grid: the box is read
// when the map puts it there (or first meets it there, for a cell written
// by hand), so the side tests never touch the objects round a mover.
const OMap::Box& OMap::GridBox(size_t cell) {
  CellBox& b = gridBoxes_[cell];
  if (b.object != grid[cell]) b = {grid[cell], BoxOf(grid[cell])};
  assert(b.box == BoxOf(b.object) && "a grid object's cell, move or size changed while it stood in the grid");
  return b.box;
}

void OMap::ReadGrid() {
  gridBoxes_.assign(grid.size(), CellBox{});
  timedCells_.assign((grid.size() + 63) / 64, 0);
  for (size_t i = 0; i < grid.size(); ++i) MarkTimed(i, grid[i]);
}

void OMap::PutInGrid(size_t cell, OMapObject* object) {
  grid[cell] = object;
  if (cell < gridBoxes_.size()) gridBoxes_[cell] = {object, object ? BoxOf(object) : Box{}};
  MarkTimed(cell, object);
}

void OMap::MarkTimed(size_t cell, const OMapObject* object) {
  if (cell / 64 >= timedCells_.size()) return;
  const uint64_t bit = uint64_t{1} << (cell % 64);
  if (object && RunsTimer(object->code))
    timedCells_[cell / 64] |= bit;
  else
    timedCells_[cell / 64] &= ~bit;
}

void OMap::SetCell(int c, int r, OMapObject* object) {
  if (!IsOnMap(c, r) || grid.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  PutInGrid(static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c), object);
}

// The cells whose object may run its timer, rising, each read as its turn
// comes (a hook may start the timer of one further on). Most cells are
// empty or hold a wall: they are passed by without being read.
void OMap::TickTimedCells(int ms) {
  for (size_t w = 0; w < timedCells_.size(); ++w) {
    uint64_t bits = timedCells_[w];
    while (bits) {
      const int b = __builtin_ctzll(bits);
      const size_t cell = w * 64 + static_cast<size_t>(b);
      OMapObject* o = cell < grid.size() ? grid[cell] : nullptr;
      if (const uint64_t rest = bits & (bits - 1)) {  // the next one is fetched meanwhile
        const size_t next = w * 64 + static_cast<size_t>(__builtin_ctzll(rest));
        if (next < grid.size() && grid[next]) __builtin_prefetch(&grid[next]->timer);
      }
      if (o && o->timer >= 0) TickObject(o, ms);
      bits = timedCells_[w] & (~uint64_t{1} << b);
    }
  }
  assert(UntimedAreOff() && "a grid object of a code that runs no timer has one running, or a cell written by hand");
}

bool OMap::UntimedAreOff() const {
  for (size_t i = 0; i < grid.size(); ++i)
    if (grid[i] && grid[i]->timer >= 0 && !(i / 64 < timedCells_.size() && timedCells_[i / 64] >> (i % 64) & 1))
      return false;
  return true;
}

bool OMap::Closed(OMapObject* mover, OMapObject* cellObject) {
  return cellObject == &edge_ || !CanEnter(mover, cellObject);
}

uint32_t& OMap::FirstOn(int c, int r) {
  if (!IsOnMap(c, r)) return firstOffMap_;
  return firstOn_[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
}

// Into the chain at its place by index: each chain falls, so a scan for the
// movers after one stops where they end.
void OMap::File(uint32_t index, uint32_t& first) {
  uint32_t* link = &first;
  while (*link != kNoMover && *link > index) link = &nextOn_[*link];
  nextOn_[index] = *link;
  *link = index;
}

void OMap::Unfile(uint32_t index, uint32_t& first) {
  uint32_t* link = &first;
  while (*link != kNoMover && *link != index) link = &nextOn_[*link];
  if (*link == index) *link = nextOn_[index];
}

void OMap::KeepKind(OMapObject* added) {
  if (kindsFor_.size() + 1 != movers.size()) return;  // a list written by hand: read again at the step
  kindsFor_.push_back(added);
  kinds_.push_back(KindOfMover(added->code));
  assert((kinds_.back() != MoverKind::Still || AtRest(added)) && "a still mover that moves");
}

// The map keeps the kinds in step with each change it makes to the list; a
// list written by hand (a test's) shows by its length or its ends.
void OMap::SyncKinds() {
  if (kindsFor_.size() == movers.size() && kinds_.size() == movers.size() &&
      (movers.empty() || (kindsFor_.front() == movers.front() && kindsFor_.back() == movers.back()))) {
    assert(kindsFor_ == movers && "the list of movers written by hand, its length and ends kept");
    return;
  }
  kinds_.resize(movers.size(), MoverKind::Meets);
  kindsFor_.resize(movers.size(), nullptr);
  for (size_t i = 0; i < movers.size(); ++i) {
    if (kindsFor_[i] == movers[i]) continue;
    kindsFor_[i] = movers[i];
    kinds_[i] = KindOfMover(movers[i]->code);
    assert((kinds_[i] != MoverKind::Still || AtRest(movers[i])) && "a still mover that moves");
  }
}

// Only the movers that step are filed. The chains' heads are left empty as
// each step ends, so a step touches the cells of its movers only.
void OMap::FileMovers() {
  SyncKinds();
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (firstOn_.size() != cells) firstOn_.assign(cells, kNoMover);
  firstOffMap_ = kNoMover;
  if (nextOn_.size() < movers.size()) nextOn_.resize(movers.size(), kNoMover);
  if (moverBoxes_.size() < movers.size()) moverBoxes_.resize(movers.size());
  boxedMovers_ = movers.size();
  steppers_.clear();
  meeters_.clear();
  for (size_t i = 0; i < movers.size(); ++i) {
    if (kinds_[i] == MoverKind::Still) continue;
    steppers_.push_back(static_cast<uint32_t>(i));
    if (kinds_[i] == MoverKind::Meets) meeters_.push_back(static_cast<uint32_t>(i));
  }
  // From the first, each in front: every chain falls. The movers lie
  // scattered in memory: those a few ahead are fetched meanwhile.
  constexpr size_t kAhead = 8;
  for (size_t k = 0; k < steppers_.size(); ++k) {
    if (k + kAhead < steppers_.size()) {
      const OMapObject* a = movers[steppers_[k + kAhead]];
      __builtin_prefetch(&a->col);
      __builtin_prefetch(&a->offset);
    }
    const uint32_t i = steppers_[k];
    const OMapObject* o = movers[i];
    uint32_t& first = FirstOn(o->col, o->row);
    nextOn_[i] = first;
    first = i;
    moverBoxes_[i] = {BoxOf(o), o->col, o->row};
  }
  cellsLive_ = true;
}

void OMap::UnfileMovers() {
  for (const uint32_t i : steppers_) {
    const MoverBox& b = moverBoxes_[i];
    if (IsOnMap(b.col, b.row)) firstOn_[static_cast<size_t>(b.row) * static_cast<size_t>(width) + static_cast<size_t>(b.col)] = kNoMover;
  }
  firstOffMap_ = kNoMover;
  cellsLive_ = false;
}

// One a hook adds during the pass: it steps in this pass too, after the others.
void OMap::FileMover(size_t index) {
  const MoverKind kind = index < kinds_.size() ? kinds_[index] : MoverKind::Meets;
  if (kind == MoverKind::Still) return;
  if (nextOn_.size() <= index) nextOn_.resize(index + 1, kNoMover);
  if (moverBoxes_.size() <= index) moverBoxes_.resize(index + 1);
  const OMapObject* o = movers[index];
  File(static_cast<uint32_t>(index), FirstOn(o->col, o->row));
  moverBoxes_[index] = {BoxOf(o), o->col, o->row};
  steppers_.push_back(static_cast<uint32_t>(index));
  if (kind == MoverKind::Meets) meeters_.push_back(static_cast<uint32_t>(index));
}

// From the cell it is filed on to the one it stands on.
void OMap::RefileMover(size_t index) {
  MoverBox& b = moverBoxes_[index];
  const OMapObject* o = movers[index];
  Unfile(static_cast<uint32_t>(index), FirstOn(b.col, b.row));
  File(static_cast<uint32_t>(index), FirstOn(o->col, o->row));
  b.col = o->col;
  b.row = o->row;
}

void OMap::MoverChanged(const OMapObject* object) {
  if (!cellsLive_) return;
  ++moverChanges_;
  for (size_t i = 0; i < moverBoxes_.size() && i < movers.size(); ++i) {
    if (movers[i] != object) continue;
    if (i < kinds_.size() && kinds_[i] == MoverKind::Still) return;  // never filed
    if (moverBoxes_[i].col != object->col || moverBoxes_[i].row != object->row) RefileMover(i);
    moverBoxes_[i].box = BoxOf(object);
    return;
  }
}

bool OMap::IsStepFree(OMapObject* mover, int colStep, int rowStep) {
  const int c = mover->col + colStep, r = mover->row + rowStep;
  auto refuses = [&](size_t i) {
    ++moversScanned;
    OMapObject* o = movers[i];
    return o != mover && o->col == c && o->row == r && !CanEnter(mover, o);
  };
  if (!cellsLive_) {  // outside the step nothing is filed
    for (size_t i = 0; i < movers.size(); ++i)
      if (refuses(i)) return false;
    return true;
  }
  for (uint32_t i = FirstOn(c, r); i != kNoMover; i = nextOn_[i])
    if (refuses(i)) return false;
  return true;
}

void OMap::AddMover(OMapObject* object) {
  if (IsObjectNearView(object)) {
    mapsprite::Show(screen, object->sprite);
    PlaceSprite(object);
  }
  movers.push_back(object);
  KeepKind(object);
  if (cellsLive_) FileMover(movers.size() - 1);
}

void OMap::Tick(int ms) {
  if (gridBoxes_.size() != grid.size()) ReadGrid();  // a grid made anew by hand
  // Hooks may append movers (and FileMover steppers): re-read the length,
  // address by index.
  FileMovers();
  for (size_t k = 0; k < steppers_.size(); ++k) {
    FetchAhead(k + 1);
    MoverStep(steppers_[k], ms);
  }
  UnfileMovers();
  TickTimedCells(ms);
  Commit();
  PlaceMovingSprites();
}

// A still mover's sprite stays where it was placed when shown.
void OMap::PlaceMovingSprites() {
  const bool kept = kinds_.size() == movers.size();
  steppers_.clear();  // the step is over: its list serves as scratch
  for (size_t i = 0; i < movers.size(); ++i)
    if (!kept || kinds_[i] != MoverKind::Still) steppers_.push_back(static_cast<uint32_t>(i));
  constexpr size_t kAhead = 8;
  for (size_t k = 0; k < steppers_.size(); ++k) {
    if (k + kAhead < steppers_.size()) __builtin_prefetch(&movers[steppers_[k + kAhead]]->col);
    OMapObject* o = movers[steppers_[k]];
    if (IsObjectNearView(o)) PlaceSprite(o);
  }
  steppers_.clear();
}

// Movers lie scattered in memory and so do their cells: the mover after
// next, and what the next one's step reads round its cell, are fetched
// while this one steps.
void OMap::FetchAhead(size_t k) {
  if (k + 1 < steppers_.size()) __builtin_prefetch(movers[steppers_[k + 1]]);
  if (k >= steppers_.size()) return;
  const OMapObject* o = movers[steppers_[k]];
  if (o->col < 1 || o->row < 1 || o->col >= width - 1 || o->row >= height - 1 ||
      static_cast<size_t>(width) * static_cast<size_t>(height) > gridBoxes_.size())
    return;
  const size_t cell = static_cast<size_t>(o->row) * static_cast<size_t>(width) + static_cast<size_t>(o->col);
  for (const size_t at : {cell - width, cell, cell + width}) {
    __builtin_prefetch(&grid[at]);
    __builtin_prefetch(&gridBoxes_[at - 1]);
    __builtin_prefetch(&gridBoxes_[at + 1]);
    __builtin_prefetch(&firstOn_[at]);
  }
}

// One mover's step. Every neighbour is one of the cell (c, r) the step
// starts in, whatever happens to the mover's cell meanwhile.
void OMap::MoverStep(size_t index, int ms) {
  OMapObject* m = movers[index];
  const int c = m->col, r = m->row;

  OMapObject* cellObject = GridAt(c, r);
  __builtin_prefetch(cellObject);  // the hooks read it once the mover has moved
  const bool turnAllowed = !cellObject || CanTurn(m, cellObject);
  TakeMoveAtOnce(m, turnAllowed);

  // Most movers have nothing in the grid round them: without a side or an
  // own cell object there is nothing to test or report.
  Sides sides;
  const bool sided = LookRound(c, r, sides);
  bool before[kSides] = {};
  if (sided) {
    TestSides(BoxOf(m), sides, before);
    for (const int s : {Below, Above})  // the hooks read those it still overlaps after its move
      if (before[s]) __builtin_prefetch(sides.object[s]);
  }

  const double old = m->offset;
  if (m->dir == OMapObject::Right || m->dir == OMapObject::Down)
    m->offset = old + m->speed;
  else if (m->dir == OMapObject::Left || m->dir == OMapObject::Up)
    m->offset = old - m->speed;
  const bool passed = (m->offset > 0 && old < 0) || (m->offset < 0 && old > 0) || (old == 0 && m->speed != 0);
  if (passed) PassCentre(m, c, r, turnAllowed);

  // Whether it is near the view changes only with its cell.
  const int wasCol = m->col, wasRow = m->row;
  ChangeCell(m, c, r);
  if (m->col != c || m->row != r) RefileMover(index);
  if (m->col != wasCol || m->row != wasRow) {
    const bool wasNear = IsNearView(wasCol, wasRow);
    const bool isNear = IsObjectNearView(m);
    if (wasNear && !isNear)
      mapsprite::Hide(screen, m->sprite);
    else if (!wasNear && isNear)
      mapsprite::Show(screen, m->sprite);
  }

  // No hook runs between here and the reports: one box for both.
  if (OMapObject* own = CellObject(c, r); sided || own) {
    const Box moved = BoxOf(m);
    bool after[kSides];
    TestSides(moved, sides, after);
    ReportGrid(m, moved, own, c, r, passed, sides, before, after);
  }
  VisitLaterMovers(index, m);
  TickObject(m, ms);
}

// A reversal, a new speed, a start from rest or a mover without a direction
// takes the pending move at once, wherever it stands.
void OMap::TakeMoveAtOnce(OMapObject* m, bool turnAllowed) {
  if (turnAllowed && (m->nextDir == Opposite(m->dir) ||
                      (m->nextDir == m->dir && m->nextSpeed != m->speed && m->nextSpeed != 0) ||
                      (m->nextDir != m->dir && m->speed == 0) || m->dir == OMapObject::None)) {
    m->dir = m->nextDir;
    m->speed = m->nextSpeed;
    m->nextOffset = m->offset;
    OnDirectionChanged(m);
  }
}

// Contacts are with objects on the map only, never with the edge. True when
// a side holds an object.
bool OMap::LookRound(int c, int r, Sides& sides) {
  const int at[kSides][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
  const bool inside = c > 0 && r > 0 && c < width - 1 && r < height - 1 &&
                      static_cast<size_t>(width) * static_cast<size_t>(height) <= grid.size();
  bool any = false;
  for (int s = 0; s < kSides; ++s) {
    const size_t cell = static_cast<size_t>(at[s][1]) * static_cast<size_t>(width) + static_cast<size_t>(at[s][0]);
    OMapObject* o = inside ? grid[cell] : CellObject(at[s][0], at[s][1]);
    sides.object[s] = o;
    if (o) {
      sides.box[s] = GridBox(cell);
      any = true;
    }
  }
  return any;
}

void OMap::TestSides(const Box& box, const Sides& sides, bool overlaps[kSides]) const {
  for (int s = 0; s < kSides; ++s) overlaps[s] = sides.object[s] && Overlap(box, sides.box[s]);
}

// At the centre the pending move is taken when it may be, a pending stop
// stops there, and a mover that cannot go on is blocked.
void OMap::PassCentre(OMapObject* m, int c, int r, bool turnAllowed) {
  if (m->nextDir != m->dir) {
    auto open = [&](Dir d) {
      if (!IsMove(d)) return true;
      OMapObject* n = GridAt(c + StepCol(d), r + StepRow(d));
      return !n || !Closed(m, n);
    };
    const bool pendingOpen = open(m->nextDir);
    const bool currentOpen = open(m->dir);
    if ((pendingOpen || !currentOpen) && turnAllowed) {
      const double o = TurnNegatesOffset(m->dir, m->nextDir) ? -m->offset : m->offset;
      m->dir = m->nextDir;
      m->speed = m->nextSpeed;
      m->offset = o;
      m->nextOffset = o;
      OnDirectionChanged(m);
    }
  } else if (m->nextSpeed == 0 && turnAllowed) {
    m->speed = 0;
    m->offset = 0;
    m->nextSpeed = 0;
    m->nextOffset = 0;
    OnDirectionChanged(m);
  }
  if (m->speed == 0 || !IsMove(m->dir)) return;
  const int sc = StepCol(m->dir), sr = StepRow(m->dir);
  bool blocked = !IsStepFree(m, sc, sr);
  if (!blocked) {
    OMapObject* n = GridAt(c + sc, r + sr);
    blocked = n && Closed(m, n);
  }
  if (blocked) {
    OnBlocked(m);  // may set dir and speed
    m->offset = 0;
    m->nextDir = m->dir;
    m->nextSpeed = m->speed;
    m->nextOffset = 0;
  }
}

// Exactly half a cell stays in the cell; at most one cell change per step.
void OMap::ChangeCell(OMapObject* m, int c, int r) const {
  if (IsVertical(m->dir)) {
    const int half = cellHeight / 2;
    if (m->offset < -half) {
      m->row = r - 1;
      m->offset += cellHeight;
    } else if (m->offset > half) {
      m->row = r + 1;
      m->offset -= cellHeight;
    }
  } else if (IsHorizontal(m->dir)) {
    const int half = cellWidth / 2;
    if (m->offset < -half) {
      m->col = c - 1;
      m->offset += cellWidth;
    } else if (m->offset > half) {
      m->col = c + 1;
      m->offset -= cellWidth;
    }
  }
}

void OMap::ReportGrid(OMapObject* m, const Box& box, OMapObject* own, int c, int r, bool passed, const Sides& sides,
                      const bool before[kSides], const bool after[kSides]) {
  const bool ownAfter =
      own && Overlap(box, GridBox(static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)));
  if (passed && own) OnCellCentre(m, own);
  for (int s = 0; s < kSides; ++s) {
    if (!before[s] && after[s])
      OnContactBegin(m, sides.object[s]);
    else if (before[s] && !after[s])
      OnContactEnd(m, sides.object[s]);
  }
  // Side neighbours are met through OnContactBegin only; the battle's damage
  // rules are built on exactly these reports.
  if (before[Below] && after[Below]) OnOverlap(m, sides.object[Below]);
  if (before[Above] && after[Above])
    OnOverlap(m, sides.object[Above]);
  else if (ownAfter)
    OnOverlap(m, own);
}

// Whether later mover j, within a cell of m, overlaps m's box: by the box
// kept as the step began while j still waits for its own step.
inline bool OMap::MeetsMover(const OMapObject* m, const Box& box, uint32_t j) const {
  if (j < boxedMovers_) {
    const MoverBox& o = moverBoxes_[j];
    assert(o.box == BoxOf(movers[j]) && o.col == movers[j]->col && o.row == movers[j]->row &&
           "a hook moved a mover the step had not reached without MoverChanged");
    return std::abs(o.col - m->col) <= 1 && std::abs(o.row - m->row) <= 1 && Overlap(box, o.box);
  }
  const OMapObject* o = movers[j];
  return std::abs(o->col - m->col) <= 1 && std::abs(o->row - m->row) <= 1 && Overlap(box, BoxOf(o));
}

// Every later mover within a cell of the mover that overlaps it, in list
// order, as the whole list read again before each would give them: those
// filed on the nine cells round it, then those the hooks append meanwhile.
// Those filed as the step began are tested by the boxes kept beside the
// chains: none of them has stepped yet, and a hook that moves one says so.
void OMap::VisitLaterMovers(size_t index, OMapObject* m) {
  if (kinds_[index] == MoverKind::Plain) {
    // Most plain movers come after every mover that meets: nothing to
    // visit, and no hook runs that could append one.
    if (!meeters_.empty() && meeters_.back() > index) VisitLaterMeeters(index, m);
    return;
  }
  // Scratch written through pointers of its own (a store through a vector
  // reloads it at each push); each mover is filed once, so the filed count
  // bounds both lists.
  if (nearby_.size() < nextOn_.size()) nearby_.resize(nextOn_.size());
  if (hits_.size() < nextOn_.size()) hits_.resize(nextOn_.size());
  uint32_t* nearby = nearby_.data();
  uint32_t* hits = hits_.data();
  size_t found = 0, hit = 0;
  runEnds_.clear();
  hitEnds_.clear();

  // The front of each falling chain, down to the mover itself; kNoMover,
  // the end, is above every index, so one unsigned test stops at either.
  const uint32_t after = static_cast<uint32_t>(index) + 1, span = kNoMover - after;
  const uint32_t* next = nextOn_.data();
  uint32_t heads[10];
  size_t chains = 0;
  const int mc = m->col, mr = m->row;
  const bool inside = mc > 0 && mr > 0 && mc < width - 1 && mr < height - 1;
  if (inside) {  // all nine on the map
    const uint32_t* first =
        firstOn_.data() + (static_cast<size_t>(mr - 1) * static_cast<size_t>(width) + static_cast<size_t>(mc - 1));
    for (int r = 0; r < 3; ++r, first += width)
      for (int c = 0; c < 3; ++c) heads[chains++] = first[c];
  } else {
    bool offMap = false;
    for (int r = mr - 1; r <= mr + 1; ++r)
      for (int c = mc - 1; c <= mc + 1; ++c) {
        if (IsOnMap(c, r))
          heads[chains++] = FirstOn(c, r);
        else
          offMap = true;
      }
    if (offMap) heads[chains++] = firstOffMap_;
  }
  // A hook may move one tested by itself (a mover added during the pass)
  // without saying so. Each chain falls: its first is its highest.
  bool boxed = true;
  for (size_t k = 0; k < chains; ++k) boxed = boxed && (heads[k] - after >= span || heads[k] < boxedMovers_);

  Box box = BoxOf(m);
  auto overlaps = [&](uint32_t j) { return MeetsMover(m, box, j); };
  const size_t appended = movers.size();

  // Until a hook runs nothing changes: those that overlap now are met, in
  // list order, for as long as the hooks move neither the mover nor any
  // other. Most movers meet none.
  const MoverBox* boxes = moverBoxes_.data();
  for (size_t k = 0; k < chains; ++k) {
    uint32_t j = heads[k];
    if (j - after >= span) continue;
    if (boxed && inside) {  // every one filed on the nine cells, where its box stands
      for (; j - after < span; j = next[j]) {
        nearby[found++] = j;
        if (Overlap(box, boxes[j].box)) {
          hits[hit++] = j;
          __builtin_prefetch(movers[j]);  // the hooks read it
        }
      }
    } else {
      for (; j - after < span; j = next[j]) {
        nearby[found++] = j;
        if (overlaps(j)) hits[hit++] = j;
      }
    }
    runEnds_.push_back(found);
    if (hitEnds_.empty() ? hit > 0 : hit > hitEnds_.back()) hitEnds_.push_back(hit);
  }
  moversScanned += found;

  size_t last = index;
  bool settled = boxed;
  if (settled && hit > 0) {
    hits = MergeRuns(hits, hit, hitEnds_);
    const uint64_t changes = moverChanges_;
    const int col = m->col, row = m->row;
    for (size_t k = 0; k < hit; ++k) {
      const uint32_t j = hits[k];
      OnOverlap(m, movers[j]);
      last = j;
      const Box now = BoxOf(m);
      if (moverChanges_ != changes || !(now == box) || m->col != col || m->row != row) {
        settled = false;  // what the hooks moved is tested again, from here on
        box = now;
        break;
      }
    }
  }
  if (!settled) {
    nearby = MergeRuns(nearby, found, runEnds_);
    for (size_t k = 0; k < found; ++k) {  // no hook runs a step, so nearby stays as it is
      const uint32_t j = nearby[k];
      if (j <= last || !overlaps(j)) continue;
      OnOverlap(m, movers[j]);
      box = BoxOf(m);
    }
  }
  for (size_t j = appended; j < movers.size(); ++j) {
    if (kinds_[j] == MoverKind::Still) continue;
    ++moversScanned;
    box = BoxOf(m);
    if (overlaps(static_cast<uint32_t>(j))) OnOverlap(m, movers[j]);
  }
}

// A mover that meets no other: of the later movers VisitLaterMovers would
// give it, only those that meet others can act with it, and they are few.
// The same ones in the same order: those filed on the nine cells round it
// as its scan starts (on one of them, or off the map when the nine reach
// off it), each as it stands when its turn comes, then those the hooks
// append meanwhile.
void OMap::VisitLaterMeeters(size_t index, OMapObject* m) {
  const int mc = m->col, mr = m->row;
  const bool offMap = !(mc > 0 && mr > 0 && mc < width - 1 && mr < height - 1);
  const size_t known = meeters_.size();
  if (nearby_.size() < known) nearby_.resize(known);
  uint32_t* nearby = nearby_.data();
  size_t found = 0;
  for (auto it = std::upper_bound(meeters_.begin(), meeters_.end(), static_cast<uint32_t>(index));
       it != meeters_.end(); ++it) {
    const MoverBox& b = moverBoxes_[*it];
    if (IsOnMap(b.col, b.row) ? std::abs(b.col - mc) <= 1 && std::abs(b.row - mr) <= 1 : offMap)
      nearby[found++] = *it;
  }
  moversScanned += found;

  Box box = BoxOf(m);
  auto overlaps = [&](uint32_t j) { return MeetsMover(m, box, j); };
  const size_t appended = movers.size();
  for (size_t k = 0; k < found; ++k) {
    const uint32_t j = nearby[k];
    if (!overlaps(j)) continue;
    OnOverlap(m, movers[j]);
    box = BoxOf(m);
  }
  for (size_t j = appended; j < movers.size(); ++j) {
    if (kinds_[j] != MoverKind::Meets) continue;
    ++moversScanned;
    box = BoxOf(m);
    if (overlaps(static_cast<uint32_t>(j))) OnOverlap(m, movers[j]);
  }
}

// Falling runs of a[0, n) (their ends in `ends`), left as one rising list,
// the runs merged two by two; returns where the list ends up, a or the
// merge's scratch.
uint32_t* OMap::MergeRuns(uint32_t* a, size_t n, std::vector<size_t>& ends) {
  size_t begin = 0;
  for (size_t end : ends) {
    std::reverse(a + begin, a + end);
    begin = end;
  }
  if (ends.size() <= 1) return a;
  if (mergeScratch_.size() < n) mergeScratch_.resize(n);
  uint32_t* b = mergeScratch_.data();
  while (ends.size() > 1) {
    size_t from = 0, kept = 0;
    for (size_t k = 0; k < ends.size(); k += 2) {
      const size_t mid = ends[k], to = k + 1 < ends.size() ? ends[k + 1] : mid;
      std::merge(a + from, a + mid, a + mid, a + to, b + from);
      ends[kept++] = to;
      from = to;
    }
    ends.resize(kept);
    std::swap(a, b);
  }
  return a;
}

// Each queue is taken once, the first of each object in the order first
// queued; the list of movers is compacted only when one of them goes.
void OMap::Commit() {
  ++commits_;
  goneSet_.Reset(pendingRemovals.size());
  removals_.clear();
  for (OMapObject* o : pendingRemovals)
    if (o && goneSet_.Insert(o)) removals_.push_back(o);
  addedSet_.Reset(pendingAdditions.size());
  additions_.clear();
  for (OMapObject* o : pendingAdditions)
    if (o && addedSet_.Insert(o)) additions_.push_back(o);
  pendingRemovals.clear();
  pendingAdditions.clear();

  // Only what the map holds is deleted: a mover, a grid object (found where
  // it stands) or a pending addition. Anything else is not the map's.
  doomed_.clear();
  if (!removals_.empty()) {
    leavingSet_.Reset(removals_.size());
    const bool kept = kinds_.size() == movers.size() && kindsFor_.size() == movers.size();
    // Those before the first that goes stay. A still mover is looked up only
    // when a still one goes.
    bool stillGo = !kept;
    for (const OMapObject* o : removals_) stillGo = stillGo || (o != &edge_ && KindOfMover(o->code) == MoverKind::Still);
    size_t i = 0;
    while (i < movers.size() && ((!stillGo && kinds_[i] == MoverKind::Still) || !goneSet_.Has(movers[i]))) ++i;
    size_t to = i;
    for (; i < movers.size(); ++i) {
      OMapObject* o = movers[i];
      if ((stillGo || kinds_[i] != MoverKind::Still) && goneSet_.Has(o)) {
        leavingSet_.Insert(o);
        continue;
      }
      if (kept) {
        kinds_[to] = kinds_[i];
        kindsFor_[to] = kindsFor_[i];
      }
      movers[to++] = o;
    }
    movers.resize(to);
    if (kept) {
      kinds_.resize(to);
      kindsFor_.resize(to);
    }
    for (OMapObject* o : removals_) {
      if (o == &edge_) continue;
      if (leavingSet_.Has(o) || addedSet_.Has(o)) {
        doomed_.push_back(o);
      } else if (OMapObject** cell = FindInGrid(o)) {
        PutInGrid(static_cast<size_t>(cell - grid.data()), nullptr);
        doomed_.push_back(o);
      } else {
        std::fprintf(stderr, "map: an object queued for removal is not on the map; left alone\n");
      }
    }
  }
  // Whatever of theirs the screen lists (the sprites of near movers and
  // drawn cells) leaves it in one pass, not one search each.
  for (OMapObject* o : doomed_) mapsprite::MarkGone(o->sprite);
  mapsprite::DropGone(screen);

  for (OMapObject* o : additions_) {
    if (goneSet_.Has(o)) continue;  // removed in the same commit: deleted below
    if (IsStaticElement(o->code)) {
      OMapObject** cell = CellSlot(o->col, o->row);
      if (!cell || *cell) {
        OnAdditionRefused(o);  // off the map, or the cell is taken: the occupant stays
        DeleteObject(o);
        continue;
      }
      OnAdditionAccepted(o);
      if (IsObjectInView(o)) {
        PlaceSprite(o);
        mapsprite::Show(screen, o->sprite);
      }
      PutInGrid(static_cast<size_t>(cell - grid.data()), o);
    } else {
      if (movers.size() >= levelMovers_ + moverBudget) {
        OnAdditionRefused(o);
        DeleteObject(o);
        continue;
      }
      OnAdditionAccepted(o);
      movers.push_back(o);
      KeepKind(o);
      if (IsObjectNearView(o)) {
        mapsprite::Show(screen, o->sprite);
        if (kinds_.size() == movers.size() && kinds_.back() == MoverKind::Still) PlaceSprite(o);
      }
    }
  }

  for (OMapObject* o : doomed_) Release(o);  // off the screen already
}
