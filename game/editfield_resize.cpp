// The editor's view moves one cell at a time, moving only the sprites of the
// line that leaves and the one that comes; the map grows and shrinks by
// whole blocks of 15 columns or 11 rows, keeping the walls of the border and
// of the page lines.
#include "game/editfield.h"

#include <algorithm>

#include "engine/oclip.h"
#include "game/mapsprite.h"

namespace {

// A line is a page line when its column is a multiple of kPageStepCols or its row a multiple of
// kPageStepRows. With 15 columns, a map 31 wide has page columns 0, 15 and 30.
bool OnPageLine(int c, int r) { return c % kPageStepCols == 0 || r % kPageStepRows == 0; }

}  // namespace

// The map width is passed in because Rebuild fills its new vector before width changes.
void EditField::PutWall(std::vector<OMapObject*>& cells, int mapWidth, int column, int row) {
  OMapObject* wall = CreateObject(Wall);
  wall->col = column;
  wall->row = row;
  cells[static_cast<size_t>(row) * static_cast<size_t>(mapWidth) + static_cast<size_t>(column)] = wall;
}

namespace {

// The drawn cells of one column (or row) of the view, on the map.
template <class Visit>
void ForDrawnColumn(const OMap& map, int c, Visit visit) {
  // The view draws viewRows + 2 rows, from viewRow to viewRow + viewRows + 1, clipped to the map.
  if (c < 0 || c >= map.width) return;
  for (int r = map.viewRow; r <= map.viewRow + map.viewRows + 1 && r < map.height; ++r)
    if (OMapObject* o = map.grid[static_cast<size_t>(r) * static_cast<size_t>(map.width) + static_cast<size_t>(c)])
      visit(o);
}

template <class Visit>
void ForDrawnRow(const OMap& map, int r, Visit visit) {
  if (r < 0 || r >= map.height) return;
  for (int c = map.viewCol; c <= map.viewCol + map.viewCols + 1 && c < map.width; ++c)
    if (OMapObject* o = map.grid[static_cast<size_t>(r) * static_cast<size_t>(map.width) + static_cast<size_t>(c)])
      visit(o);
}

}  // namespace

void EditField::ScrollDown() {
  // Nothing happens once the last drawn row, viewRow + viewRows + 1, is already the map's last row
  // or beyond it.
  if (viewRow + viewRows + 2 >= height) return;
  // The order matters: the leaving row is hidden, the rest move up one cell, and viewRow advances
  // before the new bottom row is placed, since PlaceSprite works from the updated view.
  ForDrawnRow(*this, viewRow, [&](OMapObject* o) { mapsprite::Hide(screen, o->sprite); });
  for (int r = viewRow + 1; r <= viewRow + viewRows + 1; ++r)
    ForDrawnRow(*this, r, [&](OMapObject* o) { o->sprite->y -= cellHeight; });
  ++viewRow;
  ForDrawnRow(*this, viewRow + viewRows + 1, [&](OMapObject* o) {
    PlaceSprite(o);
    mapsprite::Show(screen, o->sprite);
  });
}

void EditField::ScrollUp() {
  // Mirrors ScrollDown: the bottom row is hidden, the others move down, and the new top row is
  // placed after viewRow drops.
  if (viewRow < 1) return;
  ForDrawnRow(*this, viewRow + viewRows + 1, [&](OMapObject* o) { mapsprite::Hide(screen, o->sprite); });
  for (int r = viewRow; r <= viewRow + viewRows; ++r)
    ForDrawnRow(*this, r, [&](OMapObject* o) { o->sprite->y += cellHeight; });
  --viewRow;
  ForDrawnRow(*this, viewRow, [&](OMapObject* o) {
    PlaceSprite(o);
    mapsprite::Show(screen, o->sprite);
  });
}

void EditField::ScrollRight() {
  // Nothing happens once the last drawn column, viewCol + viewCols + 1, is already the map's last
  // column or beyond it.
  if (viewCol + viewCols + 2 >= width) return;
  ForDrawnColumn(*this, viewCol, [&](OMapObject* o) { mapsprite::Hide(screen, o->sprite); });
  for (int c = viewCol + 1; c <= viewCol + viewCols + 1; ++c)
    ForDrawnColumn(*this, c, [&](OMapObject* o) { o->sprite->x -= cellWidth; });
  ++viewCol;
  ForDrawnColumn(*this, viewCol + viewCols + 1, [&](OMapObject* o) {
    PlaceSprite(o);
    mapsprite::Show(screen, o->sprite);
  });
}

void EditField::ScrollLeft() {
  // Mirrors ScrollRight: the rightmost drawn column is hidden, the rest move right one cell, and
  // the new left column is placed after viewCol drops.
  if (viewCol < 1) return;
  ForDrawnColumn(*this, viewCol + viewCols + 1, [&](OMapObject* o) { mapsprite::Hide(screen, o->sprite); });
  for (int c = viewCol; c <= viewCol + viewCols; ++c)
    ForDrawnColumn(*this, c, [&](OMapObject* o) { o->sprite->x += cellWidth; });
  --viewCol;
  ForDrawnColumn(*this, viewCol, [&](OMapObject* o) {
    PlaceSprite(o);
    mapsprite::Show(screen, o->sprite);
  });
}

// Each new cell (c, r) takes the old object at (c - dc, r - dr). For example, with dc = 15, new
// column 20 takes old column 5.
void EditField::Rebuild(int newWidth, int newHeight, int dc, int dr, const std::function<bool(int, int)>& fresh) {
  // The drawn sprites are hidden first, because the objects are moved, replaced or deleted below.
  HideView();
  std::vector<OMapObject*> cells(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight), nullptr);
  for (int r = 0; r < newHeight; ++r) {
    for (int c = 0; c < newWidth; ++c) {
      // A fresh cell wins over the old content; in a shrink, the object on the line that becomes
      // border is left behind and deleted.
      if (fresh(c, r)) {
        PutWall(cells, newWidth, c, r);
        continue;
      }
      const int oc = c - dc, orow = r - dr;
      // IsOnMap and the index below still use the old width and height, which change only at the
      // end.
      if (!IsOnMap(oc, orow)) continue;
      OMapObject*& old = grid[static_cast<size_t>(orow) * static_cast<size_t>(width) + static_cast<size_t>(oc)];
      if (!old) continue;
      old->col = c;
      old->row = r;
      cells[static_cast<size_t>(r) * static_cast<size_t>(newWidth) + static_cast<size_t>(c)] = old;
      // The moved slot is emptied, so the deleting pass below does not touch an object the new map
      // keeps.
      old = nullptr;
    }
  }
  for (OMapObject* left : grid) DeleteObject(left);  // what the new map has no place for
  grid = std::move(cells);
  width = newWidth;
  height = newHeight;
}

// Growing: the new block has walls on the border and the page lines.

void EditField::GrowRight() {
  if (width + kPageStepCols > kMaxLevelWidth) return;
  const int oldWidth = width;
  // Only the new columns get walls, and only on page lines. Growing 16 to 31 walls column 30 and
  // rows 0 and 11 of columns 16 to 30; the old column 15 is already wall.
  Rebuild(width + kPageStepCols, height, 0, 0, [&](int c, int r) { return c >= oldWidth && OnPageLine(c, r); });
  int c = width, r = viewRow;
  ShowAt(c, r);
}

void EditField::GrowLeft() {
  if (width + kPageStepCols > kMaxLevelWidth) return;
  Rebuild(width + kPageStepCols, height, kPageStepCols, 0,
          [](int c, int r) { return c < kPageStepCols && OnPageLine(c, r); });
  // Robot parameter keys move with their cells.
  ShiftRobotParams(kPageStepCols, 0);
  int c = 0, r = viewRow;
  ShowAt(c, r);
}

void EditField::GrowDown() {
  if (height + kPageStepRows > kMaxLevelHeight) return;
  const int oldHeight = height;
  Rebuild(width, height + kPageStepRows, 0, 0, [&](int c, int r) { return r >= oldHeight && OnPageLine(c, r); });
  int c = viewCol, r = height;
  ShowAt(c, r);
}

void EditField::GrowUp() {
  if (height + kPageStepRows > kMaxLevelHeight) return;
  Rebuild(width, height + kPageStepRows, 0, kPageStepRows,
          [](int c, int r) { return r < kPageStepRows && OnPageLine(c, r); });
  ShiftRobotParams(0, kPageStepRows);
  int c = viewCol, r = 0;
  ShowAt(c, r);
}

// Shrinking: the kept line next to the removed block becomes the border,
// all wall; what was painted on it is lost.

void EditField::ShrinkRight() {
  if (width <= 1 + kPageStepCols) return;
  const int newWidth = width - kPageStepCols;
  // Old columns from newWidth on are never visited, so they are deleted. For example, width 31
  // becomes 16, column 15 is made wall, and columns 16 to 30 are deleted.
  Rebuild(newWidth, height, 0, 0, [&](int c, int) { return c == newWidth - 1; });
  // A zero shift only drops the keys that are now outside the map.
  ShiftRobotParams(0, 0);
  int c = width, r = viewRow;
  ShowAt(c, r);
}

void EditField::ShrinkLeft() {
  if (width <= 1 + kPageStepCols) return;
  // New column c takes old column c + 15, and the fresh wall on column 0 replaces old column 15.
  Rebuild(width - kPageStepCols, height, -kPageStepCols, 0, [](int c, int) { return c == 0; });
  ShiftRobotParams(-kPageStepCols, 0);
  int c = 0, r = viewRow;
  ShowAt(c, r);
}

void EditField::ShrinkBottom() {
  if (height <= 1 + kPageStepRows) return;
  const int newHeight = height - kPageStepRows;
  Rebuild(width, newHeight, 0, 0, [&](int, int r) { return r == newHeight - 1; });
  ShiftRobotParams(0, 0);
  int c = viewCol, r = height;
  ShowAt(c, r);
}

void EditField::ShrinkTop() {
  if (height <= 1 + kPageStepRows) return;
  Rebuild(width, height - kPageStepRows, 0, -kPageStepRows, [](int, int r) { return r == 0; });
  ShiftRobotParams(0, -kPageStepRows);
  int c = viewCol, r = 0;
  ShowAt(c, r);
}

bool EditField::BlockHoldsWork(PendingAction side) const {
  // For a left shrink, columns 0 to kPageStepCols are checked: the block and the page line that
  // becomes border. For a right shrink, the last kPageStepCols + 1 columns are checked.
  int c0 = 0, c1 = width - 1, r0 = 0, r1 = height - 1;
  switch (side) {
    case PendingShrinkLeft: c1 = kPageStepCols; break;
    case PendingShrinkRight: c0 = width - 1 - kPageStepCols; break;
    case PendingShrinkTop: r1 = kPageStepRows; break;
    case PendingShrinkBottom: r0 = height - 1 - kPageStepRows; break;
    default: return false;
  }
  // A grid that does not match width × height reports no work.
  if (grid.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
  for (int r = std::max(r0, 0); r <= r1; ++r)
    for (int c = std::max(c0, 0); c <= c1; ++c) {
      const OMapObject* o = grid[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
      const int code = o ? o->code : Floor;  // a painted Floor is an empty cell
      // Any cell that differs from what growing puts there is work. For example, a wall off a page
      // line counts, and so does an empty cell on one.
      if (code != (OnPageLine(c, r) ? Wall : Floor)) return true;
    }
  return false;
}
