/*
 * Loads, clears and shows an OMap. LoadCodes puts each static code's object into its cell and each
 * mover onto movers, then reads the grid's side data and builds one background tile per drawn
 * cell. Every object and sprite is freed as it was made: pool sprites return closed to
 * spareSprites_, pool objects are unmade and any other is deleted. Screen removals are batched:
 * sprites are marked gone and dropped in one DropGone pass before their objects are released.
 */
#include "game/omap.h"

#include <cmath>

#include "engine/oclip.h"
#include "game/elementcode.h"
#include "game/levelrules.h"
#include "game/mapsprite.h"

// GridAt answers this one object for every cell off the map.
OMap::OMap() { edge_.code = kEdgeCode; }

void OMap::OnAdditionRefused(OMapObject*) {}
void OMap::OnAdditionAccepted(OMapObject*) {}
OMap::MoverKind OMap::KindOfMover(int) { return MoverKind::Meets; }
bool OMap::RunsTimer(int) { return true; }

void OMap::SetView(OEngine* onScreen, int x, int y, const MapViewSize& size) {
  screen = onScreen;
  viewX = x;
  viewY = y;
  viewCols = size.cols;
  viewRows = size.rows;
  cellWidth = cellHeight = size.cell;
}

// Pending additions are on no list Clear walks. Spare sprites are closed, so each is opened before
// Unmake runs its destructor.
OMap::~OMap() {
  Clear();
  for (OMapObject* o : pendingAdditions) DeleteObject(o);
  pendingAdditions.clear();
  pendingRemovals.clear();
  for (OClip* s : spareSprites_) {
    ObjectPool::Open(s, sizeof(OClip));
    pool_.Unmake(s);
  }
}

namespace {
// In size_t, so a row times the width cannot overflow int; a negative column or row wraps to a
// huge value that the callers' bounds checks reject.
size_t CellIndex(int c, int r, int width) {
  return static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c);
}
}  // namespace

// Off the map, or on a map whose grid is gone (after Clear), there is no cell.
OMapObject** OMap::CellSlot(int c, int r) {
  const size_t i = CellIndex(c, r, width);
  return IsOnMap(c, r) && i < grid.size() ? &grid[i] : nullptr;
}

OMapObject** OMap::FindInGrid(OMapObject* o) {
  // Tries the cell the object names first, then the whole grid for one that stands elsewhere.
  if (OMapObject** cell = CellSlot(o->col, o->row); cell && *cell == o) return cell;
  for (OMapObject*& slot : grid)
    if (slot == o) return &slot;
  return nullptr;
}

bool OMap::IsFreeForAddition(int c, int r) {
  if (GridAt(c, r)) return false;  // taken, or off the map
  // A queued static object claims its cell, so two queued for one cell are not both placed; queued
  // movers claim none.
  for (const OMapObject* o : pendingAdditions)
    if (o && o->col == c && o->row == r && IsStaticElement(o->code)) return false;
  return true;
}

void OMap::DeleteObject(OMapObject* object) {
  if (!object || object == &edge_) return;
  mapsprite::Hide(screen, object->sprite);
  Release(object);
}

// A sprite of the map's storage is an OClip NewSprite made: it is kept, not
// read, until it is handed out again.
void OMap::Release(OMapObject* object) {
  // Detached before Unmake, so the object's destruction cannot reach a sprite kept for reuse.
  if (OClip* s = object->sprite; s && pool_.Owns(s)) {
    ObjectPool::Close(s, sizeof(OClip));
    spareSprites_.push_back(s);
    object->sprite = nullptr;
  }
  if (!pool_.Unmake(object)) delete object;
}

OClip* OMap::NewSprite() {
  if (spareSprites_.empty()) return pool_.Make<OClip>();
  OClip* s = spareSprites_.back();
  spareSprites_.pop_back();
  ObjectPool::Open(s, sizeof(OClip));
  s->Renew();
  return s;
}

bool OMap::LoadCodes(int mapWidth, std::span<const int> codes) {
  Clear();  // nothing to do on a new or cleared map; never leaks a loaded one
  viewCol = 0;
  viewRow = 0;
  // On failure width and height stay 0, so every cell is off the map.
  loadCheck = CheckLevel(mapWidth, codes);
  if (!loadCheck) {
    width = 0;
    height = 0;
    return false;
  }
  width = mapWidth;
  height = static_cast<int>(codes.size() / static_cast<size_t>(mapWidth));
  grid.assign(static_cast<size_t>(width) * static_cast<size_t>(height), nullptr);
  const int empty = EmptyCode();
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const size_t i = CellIndex(c, r, width);
      const int k = codes[i];
      const bool isStatic = IsStaticElement(k);
      // Empty cells stay null; codes that are neither static nor movers, and those CreateObject
      // declines, make nothing.
      if (isStatic && k == empty) continue;
      if (!isStatic && !IsMover(k)) continue;
      OMapObject* o = CreateObject(k);
      if (!o) continue;
      o->col = c;
      o->row = r;
      if (isStatic)
        grid[i] = o;
      else {
        movers.push_back(o);
        KeepKind(o);
      }
    }
  }
  // The level's own movers, kept apart from those that play adds.
  levelMovers_ = movers.size();
  ReadGrid();
  BuildTiles();
  return true;
}

void OMap::BuildTiles() {
  if (!tiles.empty()) FreeTiles();
  // Tiles stay fixed on screen (placed from viewX and viewY, not viewCol), one per drawn position:
  // 16 by 12, or 192, for the battle view.
  const int cols = viewCols + 2, rows = viewRows + 2;
  if (cols <= 0 || rows <= 0) return;
  tiles.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), nullptr);
  const int empty = EmptyCode();
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      OMapObject* t = CreateObject(empty);
      if (!t) continue;
      // Centred: a 40-pixel sprite in a 48-pixel cell sits 4 pixels in.
      const int x = j * cellWidth + (cellWidth - mapsprite::Width(t->sprite)) / 2 + viewX;
      const int y = i * cellHeight + (cellHeight - mapsprite::Height(t->sprite)) / 2 + viewY;
      mapsprite::MoveTo(t->sprite, x, y);
      tiles[static_cast<size_t>(j + i * cols)] = t;
      mapsprite::Show(screen, t->sprite);
    }
  }
}

void OMap::FreeTiles() {
  for (OMapObject* t : tiles)
    if (t) mapsprite::MarkGone(t->sprite);
  mapsprite::DropGone(screen);
  // Released only after DropGone, so the screen never lists a closed or freed sprite.
  for (OMapObject* t : tiles)
    if (t) Release(t);
  tiles.clear();
}

void OMap::Clear() {
  // Whatever of theirs the screen lists leaves it in one pass, not one
  // search for each of thousands.
  for (OMapObject* o : movers) mapsprite::MarkGone(o->sprite);
  for (OMapObject* o : grid)
    if (o) mapsprite::MarkGone(o->sprite);
  mapsprite::DropGone(screen);
  for (OMapObject* o : movers) Release(o);
  movers.clear();
  kinds_.clear();
  kindsFor_.clear();
  levelMovers_ = 0;
  for (OMapObject* o : grid)
    if (o) Release(o);
  grid.clear();
  gridBoxes_.clear();
  timedCells_.clear();
  width = 0;
  height = 0;
  FreeTiles();
}

bool OMap::IsInView(int c, int r) const {
  return c >= viewCol && c <= viewCol + viewCols + 1 && r >= viewRow && r <= viewRow + viewRows + 1;
}

void OMap::ShowAt(int& column, int& row) {
  // Clamped so the drawn area fits, with the result written back; for example, width 40 and
  // viewCols 14 turn column 30 into 24. A map narrower than the view clamps to 0.
  if (column + viewCols + 2 > width) column = width - viewCols - 2;
  if (row + viewRows + 2 > height) row = height - viewRows - 2;
  if (column < 0) column = 0;
  if (row < 0) row = 0;
  viewCol = column;
  viewRow = row;
  for (int r = viewRow; r <= viewRow + viewRows + 1 && r < height; ++r) {
    for (int c = viewCol; c <= viewCol + viewCols + 1 && c < width; ++c) {
      if (OMapObject* o = CellObject(c, r)) {
        PlaceSprite(o);
        mapsprite::Show(screen, o->sprite);
      }
    }
  }
  // Movers one cell beyond the drawn area are listed too, so one crossing the edge already shows.
  for (size_t i = 0; i < movers.size(); ++i)
    if (IsObjectNearView(movers[i])) mapsprite::Show(screen, movers[i]->sprite);
  PlaceMovers();
}

void OMap::HideView() {
  for (int r = viewRow; r <= viewRow + viewRows + 1 && r < height; ++r)
    for (int c = viewCol; c <= viewCol + viewCols + 1 && c < width; ++c)
      if (OMapObject* o = CellObject(c, r)) mapsprite::MarkGone(o->sprite);
  // Every mover, near the view or not; nothing is deleted, and ShowAt lists them again.
  for (OMapObject* o : movers) mapsprite::MarkGone(o->sprite);
  mapsprite::DropGone(screen);
}

void OMap::ShowPage(int p) {
  page = p;
  // Pages step by viewCols + 1, so neighbouring pages share a column or row: width 40 with
  // viewCols 14 gives across 39 / 15 = 2, and page 3 starts at column 15, row viewRows + 1.
  int across = (width - 1) / (viewCols + 1);
  if (across < 1) across = 1;  // a map narrower than one page still has page 0
  int column = (viewCols + 1) * (p % across);
  int row = (p / across) * (viewRows + 1);
  ShowAt(column, row);  // places the movers too
}

int OMap::PageOf(const OMapObject* o) const {
  const double pw = static_cast<double>((viewCols + 1) * cellWidth);
  const double ph = static_cast<double>((viewRows + 1) * cellHeight);
  double x = static_cast<double>(o->col) * cellWidth;
  double y = static_cast<double>(o->row) * cellHeight;
  if (o->dir == OMapObject::Right || o->dir == OMapObject::Left) x += o->offset;
  if (o->dir == OMapObject::Up || o->dir == OMapObject::Down) y += o->offset;
  // With 48-pixel cells and viewCols 14, pw is 720, so an object at column 20 (x 960) lies in page
  // column 1.
  const double across = std::trunc(static_cast<double>((width - 1) * cellWidth) / pw);
  return static_cast<int>(std::trunc(y / ph) * across + std::trunc(x / pw));
}

void OMap::PlaceSprite(OMapObject* o) {
  double hx = (cellWidth - mapsprite::Width(o->sprite)) / 2;
  double hy = (cellHeight - mapsprite::Height(o->sprite)) / 2;
  if (o->dir == OMapObject::Up || o->dir == OMapObject::Down) hy += o->offset;
  if (o->dir == OMapObject::Right || o->dir == OMapObject::Left) hx += o->offset;
  hx += o->dx;
  hy += o->dy;
  mapsprite::MoveTo(o->sprite, (o->col - viewCol) * cellWidth + viewX + hx,
                    (o->row - viewRow) * cellHeight + viewY + hy);
}

void OMap::PlaceMovers() {
  // Movers away from the view keep their old positions until they come near.
  for (OMapObject* o : movers)
    if (IsObjectNearView(o)) PlaceSprite(o);
}
