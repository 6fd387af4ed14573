// The movement step. Demos replay recorded input against it, so the order of
// the tests and hook calls, the strict comparisons and the list order below
// are part of the game's behaviour: change nothing here without re-recording
// the demos.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/mapsprite.h"
#include "game/omap.h"

namespace {

using Dir = OMapObject::direction;

bool IsMove(Dir d) { return IsHorizontal(d) || IsVertical(d); }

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

enum Side { RightSide, LeftSide, Below, Above, kSides };

}  // namespace

bool OMap::Overlaps(const OMapObject* a, const OMapObject* b) const {
  const double ax = (a->col + 0.5) * cellWidth + (IsHorizontal(a->dir) ? a->offset : 0);
  const double ay = (a->row + 0.5) * cellHeight + (IsVertical(a->dir) ? a->offset : 0);
  const double bx = (b->col + 0.5) * cellWidth + (IsHorizontal(b->dir) ? b->offset : 0);
  const double by = (b->row + 0.5) * cellHeight + (IsVertical(b->dir) ? b->offset : 0);
  const double hw = (a->width + b->width) / 2;
  const double hh = (a->height + b->height) / 2;
  const double ddx = ax - bx, ddy = ay - by;
  return ddx * ddx < hw * hw && ddy * ddy < hh * hh;
}

bool OMap::Closed(OMapObject* mover, OMapObject* cellObject) {
  return cellObject == &edge_ || !CanEnter(mover, cellObject);
}

uint32_t& OMap::FirstOn(int c, int r) {
  if (!IsOnMap(c, r)) return firstOffMap_;
  return firstOn_[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
}

// Into the chain at its place by index, so each chain stays rising.
void OMap::File(uint32_t index, uint32_t& first) {
  uint32_t* link = &first;
  while (*link != kNoMover && *link < index) link = &nextOn_[*link];
  nextOn_[index] = *link;
  *link = index;
}

void OMap::Unfile(uint32_t index, uint32_t& first) {
  uint32_t* link = &first;
  while (*link != kNoMover && *link != index) link = &nextOn_[*link];
  if (*link == index) *link = nextOn_[index];
}

void OMap::FileMovers() {
  firstOn_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kNoMover);
  firstOffMap_ = kNoMover;
  nextOn_.assign(movers.size(), kNoMover);
  // From the last, each in front: every chain rises.
  for (size_t i = movers.size(); i-- > 0;) {
    uint32_t& first = FirstOn(movers[i]->col, movers[i]->row);
    nextOn_[i] = first;
    first = static_cast<uint32_t>(i);
  }
  cellsLive_ = true;
}

void OMap::FileMover(size_t index) {
  if (nextOn_.size() <= index) nextOn_.resize(index + 1, kNoMover);
  const OMapObject* o = movers[index];
  File(static_cast<uint32_t>(index), FirstOn(o->col, o->row));
}

void OMap::RefileMover(size_t index, int fromCol, int fromRow) {
  Unfile(static_cast<uint32_t>(index), FirstOn(fromCol, fromRow));
  const OMapObject* o = movers[index];
  File(static_cast<uint32_t>(index), FirstOn(o->col, o->row));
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
  if (cellsLive_) FileMover(movers.size() - 1);
}

void OMap::Tick(int ms) {
  // Hooks may append movers: re-read the length, address by index.
  FileMovers();
  for (size_t i = 0; i < movers.size(); ++i) MoverStep(i, ms);
  cellsLive_ = false;
  for (size_t i = 0; i < grid.size(); ++i) {
    OMapObject* o = grid[i];
    if (o && o->timer >= 0) TickObject(o, ms);
  }
  Commit();
  PlaceMovers();
}

void OMap::MoverStep(size_t index, int ms) {
  OMapObject* m = movers[index];
  // Every neighbour below is one of the cell the step starts in.
  const int c = m->col, r = m->row;

  OMapObject* cellObject = GridAt(c, r);
  const bool turnAllowed = !cellObject || CanTurn(m, cellObject);

  // A reversal, a new speed, a start from rest or a mover without a
  // direction takes the pending move at once, wherever it stands.
  if (turnAllowed && (m->nextDir == Opposite(m->dir) ||
                      (m->nextDir == m->dir && m->nextSpeed != m->speed && m->nextSpeed != 0) ||
                      (m->nextDir != m->dir && m->speed == 0) || m->dir == OMapObject::None)) {
    m->dir = m->nextDir;
    m->speed = m->nextSpeed;
    m->nextOffset = m->offset;
    OnDirectionChanged(m);
  }

  // Contacts are with objects on the map only, never with the edge.
  OMapObject* side[kSides] = {
      CellObject(c + 1, r),
      CellObject(c - 1, r),
      CellObject(c, r + 1),
      CellObject(c, r - 1),
  };
  bool before[kSides];
  for (int s = 0; s < kSides; ++s) before[s] = side[s] && Overlaps(m, side[s]);

  const double old = m->offset;
  if (m->dir == OMapObject::Right || m->dir == OMapObject::Down)
    m->offset = old + m->speed;
  else if (m->dir == OMapObject::Left || m->dir == OMapObject::Up)
    m->offset = old - m->speed;

  const bool passed = (m->offset > 0 && old < 0) || (m->offset < 0 && old > 0) ||
                      (old == 0 && m->speed != 0);
  if (passed) {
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
    if (m->speed != 0 && IsMove(m->dir)) {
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
  }

  const bool wasNear = IsObjectNearView(m);

  // Exactly half a cell stays in the cell; at most one cell change per step.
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

  if (m->col != c || m->row != r) RefileMover(index, c, r);

  const bool isNear = IsObjectNearView(m);
  if (wasNear && !isNear)
    mapsprite::Hide(screen, m->sprite);
  else if (!wasNear && isNear)
    mapsprite::Show(screen, m->sprite);

  bool after[kSides];
  for (int s = 0; s < kSides; ++s) after[s] = side[s] && Overlaps(m, side[s]);
  OMapObject* own = CellObject(c, r);
  const bool ownAfter = own && Overlaps(m, own);

  if (passed && own) OnCellCentre(m, own);
  for (int s = 0; s < kSides; ++s) {
    if (!before[s] && after[s])
      OnContactBegin(m, side[s]);
    else if (before[s] && !after[s])
      OnContactEnd(m, side[s]);
  }
  // Side neighbours are met through OnContactBegin only; the battle's damage
  // rules are built on exactly these reports.
  if (before[Below] && after[Below]) OnOverlap(m, side[Below]);
  if (before[Above] && after[Above])
    OnOverlap(m, side[Above]);
  else if (ownAfter)
    OnOverlap(m, own);

  VisitLaterMovers(index, m);

  TickObject(m, ms);
}

// Every later mover within a cell of the mover that overlaps it, in list
// order: those filed on the nine cells round it, then those the hooks append
// meanwhile (as the whole list, read again before each, would give them).
void OMap::VisitLaterMovers(size_t index, OMapObject* m) {
  auto visit = [&](size_t j) {
    ++moversScanned;
    OMapObject* o = movers[j];
    if (std::abs(o->col - m->col) <= 1 && std::abs(o->row - m->row) <= 1 && Overlaps(m, o))
      OnOverlap(m, o);
  };
  std::vector<uint32_t>& nearby = nearby_;
  nearby.clear();
  auto gather = [&](uint32_t first) {
    for (uint32_t j = first; j != kNoMover; j = nextOn_[j])
      if (j > index) {
        nearby.push_back(j);
        __builtin_prefetch(movers[j]);  // all at once, before the tests wait on each
      }
  };
  bool offMap = false;
  for (int r = m->row - 1; r <= m->row + 1; ++r)
    for (int c = m->col - 1; c <= m->col + 1; ++c) {
      if (IsOnMap(c, r))
        gather(FirstOn(c, r));
      else
        offMap = true;
    }
  if (offMap) gather(firstOffMap_);
  std::sort(nearby.begin(), nearby.end());
  // Chains meet only if a hook moved a mover; even then each is met once.
  nearby.erase(std::unique(nearby.begin(), nearby.end()), nearby.end());
  const size_t filed = movers.size();
  for (uint32_t j : nearby) visit(j);  // no hook runs a step, so nearby stays as it is
  for (size_t j = filed; j < movers.size(); ++j) visit(j);
}

namespace {
// The first of each object, in the order first queued.
std::vector<OMapObject*> FirstOfEach(const std::vector<OMapObject*>& queued) {
  std::vector<OMapObject*> sorted(queued);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<bool> seen(sorted.size(), false);
  std::vector<OMapObject*> out;
  out.reserve(sorted.size());
  for (OMapObject* o : queued) {
    const size_t k = static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), o) - sorted.begin());
    if (!o || seen[k]) continue;
    seen[k] = true;
    out.push_back(o);
  }
  return out;
}
}  // namespace

void OMap::Commit() {
  const std::vector<OMapObject*> removals = FirstOfEach(pendingRemovals);
  const std::vector<OMapObject*> additions = FirstOfEach(pendingAdditions);
  pendingRemovals.clear();
  pendingAdditions.clear();
  std::vector<OMapObject*> gone(removals);
  std::sort(gone.begin(), gone.end());
  auto isGone = [&](OMapObject* o) { return std::binary_search(gone.begin(), gone.end(), o); };
  std::vector<OMapObject*> added(additions);
  std::sort(added.begin(), added.end());
  auto isAdded = [&](OMapObject* o) { return std::binary_search(added.begin(), added.end(), o); };

  // Only what the map holds is deleted: a mover, a grid object (found where
  // it stands) or a pending addition. Anything else is not the map's.
  std::vector<OMapObject*> doomed;
  if (!gone.empty()) {
    size_t kept = 0;
    std::vector<OMapObject*> leaving;
    for (size_t i = 0; i < movers.size(); ++i) {
      OMapObject* o = movers[i];
      if (!isGone(o)) {
        movers[kept++] = o;
        continue;
      }
      if (IsObjectNearView(o)) mapsprite::MarkGone(o->sprite);
      leaving.push_back(o);
    }
    movers.resize(kept);
    std::sort(leaving.begin(), leaving.end());
    for (OMapObject* o : removals) {
      if (o == &edge_) continue;
      if (std::binary_search(leaving.begin(), leaving.end(), o) || isAdded(o)) {
        doomed.push_back(o);
      } else if (OMapObject** cell = FindInGrid(o)) {
        const size_t i = static_cast<size_t>(cell - grid.data());
        if (IsInView(static_cast<int>(i % static_cast<size_t>(width)), static_cast<int>(i / static_cast<size_t>(width))))
          mapsprite::MarkGone(o->sprite);
        *cell = nullptr;
        doomed.push_back(o);
      } else {
        std::fprintf(stderr, "map: an object queued for removal is not on the map; left alone\n");
      }
    }
  }
  mapsprite::DropGone(screen);

  for (OMapObject* o : additions) {
    if (isGone(o)) continue;  // removed in the same commit: deleted below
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
      *cell = o;
    } else {
      if (movers.size() >= levelMovers_ + moverBudget) {
        OnAdditionRefused(o);
        DeleteObject(o);
        continue;
      }
      OnAdditionAccepted(o);
      if (IsObjectNearView(o)) mapsprite::Show(screen, o->sprite);
      movers.push_back(o);
    }
  }

  for (OMapObject* o : doomed) DeleteObject(o);
}
