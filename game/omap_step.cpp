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

bool IsHorizontal(Dir d) { return d == OMapObject::Right || d == OMapObject::Left; }
bool IsVertical(Dir d) { return d == OMapObject::Up || d == OMapObject::Down; }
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

int StepCol(Dir d) { return d == OMapObject::Right ? 1 : d == OMapObject::Left ? -1 : 0; }
int StepRow(Dir d) { return d == OMapObject::Down ? 1 : d == OMapObject::Up ? -1 : 0; }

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

bool OMap::IsStepFree(OMapObject* mover, int colStep, int rowStep) {
  const int c = mover->col + colStep, r = mover->row + rowStep;
  for (size_t i = 0; i < movers.size(); ++i) {
    OMapObject* o = movers[i];
    if (o != mover && o->col == c && o->row == r && !CanEnter(mover, o)) return false;
  }
  return true;
}

void OMap::AddMover(OMapObject* object) {
  if (IsObjectNearView(object)) {
    mapsprite::Show(screen, object->sprite);
    PlaceSprite(object);
  }
  movers.push_back(object);
}

void OMap::Tick(int ms) {
  // Hooks may append movers: re-read the length, address by index.
  for (size_t i = 0; i < movers.size(); ++i) MoverStep(i, ms);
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

  for (size_t j = index + 1; j < movers.size(); ++j) {
    OMapObject* o = movers[j];
    if (std::abs(o->col - m->col) <= 1 && std::abs(o->row - m->row) <= 1 && Overlaps(m, o))
      OnOverlap(m, o);
  }

  TickObject(m, ms);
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
  auto isAdded = [&](OMapObject* o) { return std::find(additions.begin(), additions.end(), o) != additions.end(); };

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
      if (IsObjectInView(o)) {
        PlaceSprite(o);
        mapsprite::Show(screen, o->sprite);
      }
      *cell = o;
    } else {
      if (IsObjectNearView(o)) mapsprite::Show(screen, o->sprite);
      movers.push_back(o);
    }
  }

  for (OMapObject* o : doomed) DeleteObject(o);
}
