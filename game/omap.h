// OMap: the objects of one level on a grid of cells, the objects that move in
// a list of their own, and the window of the map (the view) shown on a
// screen. The battle and the editor derive from it and implement its hooks.
//
// Demos replay recorded input against Tick, so the order of every test and
// hook call in it is part of the game's behaviour (see omap_step.cpp).
//
// Ownership: the map owns the objects in grid, movers and tiles, deletes the
// objects in pendingRemovals at the commit, and deletes the objects still
// pending for addition when it goes. An object owns its sprite; the screen
// only lists it. Delete a map object through DeleteObject, which takes its
// sprite off the screen first. A field makes its objects and sprites with
// new, or from the map's own storage (NewObject, NewSprite): the map frees
// each as it was made.
//
// The edge: a loaded level's border is Wall (game/levelrules.h), off the map
// GridAt answers a wall, and the step lets no mover leave the map.
//
// Crowds: while the step runs it files the movers by cell, so each mover's
// scans look at the nine cells round it, not at the whole list, and keeps
// their boxes beside them; during the step only the step moves a mover that
// is on the list (hooks make new ones), and a hook that changes another
// mover's cell or move says so (MoverChanged). The field tells the map which
// movers stand still and which meet others (KindOfMover): the step passes
// the still ones by, and a mover that does not meet others looks only for
// those that do. A grid object keeps its cell
// and box while it stands in the grid: the side tests read them from a
// copy the map takes as it comes in.
// Play adds at most moverBudget movers to those the level brought: what the
// pending list would add beyond that is refused at the commit, so a level
// that fires without end (a field of turrets) cannot grow without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "game/levelrules.h"
#include "game/mapelements.h"
#include "game/objectpool.h"
#include "game/omapobject.h"
#include "game/pointerset.h"

class OConfig;
class OEngine;

class OMap {
 public:
  OMap();
  OMap(const OMap&) = delete;
  OMap& operator=(const OMap&) = delete;

  // Virtual operations in slot order.
  virtual ~OMap();  // Clear, then deletes what is still pending for addition
  // Clears the map, then fills grid, movers and tiles from "<prefix>.map"
  // and "<prefix>.width".
  // False, with the map left empty, for a level that breaks the rules of
  // game/levelrules.h (loadCheck says which); the caller decides what the
  // player sees.
  virtual bool Load(OConfig& config, const std::string& prefix);
  virtual void Tick(int ms);  // one movement step (omap_step.cpp)

  // Hooks, implemented by each field.
  virtual OMapObject* CreateObject(int code) = 0;  // complete but for col and row
  virtual bool CanEnter(OMapObject* mover, OMapObject* object) = 0;
  virtual bool CanTurn(OMapObject* mover, OMapObject* cellObject) = 0;
  virtual bool IsStaticElement(int code) = 0;  // lives in the grid
  virtual bool IsMover(int code) = 0;          // lives in movers
  virtual int EmptyCode() = 0;
  virtual void OnContactBegin(OMapObject* mover, OMapObject* object) = 0;
  virtual void OnCellCentre(OMapObject* mover, OMapObject* cellObject) = 0;
  virtual void OnContactEnd(OMapObject* mover, OMapObject* object) = 0;
  // Once per step for each pair that overlaps, the mover that steps first:
  // `other` is the grid object of the cell below it, above it or its own
  // (as omap_step.cpp picks them), or a mover later in the
  // list. A grid object never comes first.
  virtual void OnOverlap(OMapObject* mover, OMapObject* other) = 0;
  virtual void OnDirectionChanged(OMapObject* mover) = 0;
  virtual void OnBlocked(OMapObject* mover) = 0;
  virtual void TickObject(OMapObject* object, int ms) = 0;
  // A pending addition the commit could not place (its cell is off the map
  // or taken, or a mover beyond the budget): called just before the map
  // deletes it, so a field that keeps the pointer can let go of it.
  virtual void OnAdditionRefused(OMapObject* object);
  // A pending addition the commit places, just before it shows it: a field
  // that queued an object without its sprite makes the sprite now.
  virtual void OnAdditionAccepted(OMapObject* object);
  // What the step has to do with a mover, by its code (which never changes
  // while it is a mover). Meets: it steps, and a rule may act when it
  // overlaps any other mover. Plain: it steps, but of the movers it overlaps
  // only those that meet can act with it. Still: it never moves (no
  // direction, no speed), no hook does anything with it and it stops no
  // mover: the step passes it by. Every mover meets unless a field says less.
  enum class MoverKind : uint8_t { Meets, Plain, Still };
  virtual MoverKind KindOfMover(int code);
  // Whether a grid object of this code may run its timer. After the movers'
  // step the map calls TickObject for each grid object whose timer is not
  // negative, in cell order; it passes those of a code that never runs one
  // without reading them. Every code may unless a field says less.
  virtual bool RunsTimer(int code);

  // The fields' constructors: the screen, the drawn area's origin and its size.
  void SetView(OEngine* onScreen, int x, int y, const MapViewSize& size);

  // Loading and clearing.
  bool LoadCodes(int mapWidth, std::span<const int> codes);  // Load after reading the keys
  void BuildTiles();
  void FreeTiles();
  void Clear();  // deletes every object and the tiles; the map is empty
  void DeleteObject(OMapObject* object);
  // An object or sprite in the map's storage, for a level's thousands and a
  // battle's shots: only the map may delete it (DeleteObject, the commit).
  template <class T>
  T* NewObject() {
    static_assert(std::is_base_of_v<OMapObject, T>, "sprites come from NewSprite");
    return pool_.Make<T>();
  }
  OClip* NewSprite();

  // Cells.
  bool IsOnMap(int c, int r) const { return c >= 0 && r >= 0 && c < width && r < height; }
  // Null for an empty cell; off the map the edge wall (code kEdgeCode, no
  // sprite, on no list; never queue or delete it).
  // Inline: the step asks for several cells of every mover.
  OMapObject* GridAt(int c, int r) const {
    const size_t i = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c);
    return IsOnMap(c, r) && i < grid.size() ? grid[i] : &edge_;
  }
  bool IsEdge(const OMapObject* o) const { return o == &edge_; }
  // Writes a cell's object straight in, as loading does, or empties the cell
  // (what stood there is the caller's): for a cell set up by hand. Nothing
  // happens off the map.
  void SetCell(int c, int r, OMapObject* object);
  // A static addition queued now would be placed: the cell is on the map,
  // holds no grid object and no pending addition claims it.
  bool IsFreeForAddition(int c, int r);

  // The view.
  void ShowAt(int& column, int& row);
  void HideView();
  void ShowPage(int p);
  int PageOf(const OMapObject* object) const;
  void GoToPageOf(const OMapObject* object) { ShowPage(PageOf(object)); }
  bool IsInView(int c, int r) const;
  bool IsObjectInView(const OMapObject* o) const { return IsInView(o->col, o->row); }
  bool IsNearView(int c, int r) const {
    return c >= viewCol - 1 && c <= viewCol + viewCols + 2 && r >= viewRow - 1 && r <= viewRow + viewRows + 2;
  }
  bool IsObjectNearView(const OMapObject* o) const { return IsNearView(o->col, o->row); }
  void PlaceSprite(OMapObject* object);
  void PlaceMovers();
  void UpdateMoverSprites() { PlaceMovers(); }

  // The step (omap_step.cpp).
  void Commit();
  bool IsStepFree(OMapObject* mover, int colStep, int rowStep);
  void AddMover(OMapObject* object);
  bool Overlaps(const OMapObject* a, const OMapObject* b) const;
  uint64_t Commits() const { return commits_; }  // how many have run
  // A hook that changes the cell, move or box of a mover other than the one
  // stepping tells the map, so the step's scans see it as it is now.
  void MoverChanged(const OMapObject* object);

  OEngine* screen = nullptr;  // not owned
  int viewY = 0;              // screen position of the drawn area
  int viewX = 0;
  int width = 0;  // cells
  int height = 0;
  int viewCols = 0;  // the drawn area is viewCols + 2 by viewRows + 2 cells
  int viewRows = 0;
  int page = 0;
  int viewCol = 0;  // first drawn cell
  int viewRow = 0;
  int cellWidth = 0;  // pixels
  int cellHeight = 0;
  std::vector<OMapObject*> grid;   // row-major, null = empty cell
  std::vector<OMapObject*> tiles;  // background of each drawn cell position
  std::vector<OMapObject*> movers;
  std::vector<OMapObject*> pendingRemovals;  // may hold an object more than once
  std::vector<OMapObject*> pendingAdditions;
  LevelCheck loadCheck;  // what the last Load found
  // The movers play may add to those the level brought (its Overlays): far
  // more than any battle of tanks and their shots needs.
  static constexpr size_t kMoverBudget = 10000;
  size_t moverBudget = kMoverBudget;
  // Movers the step's two scans have looked at (blocking and pairs), all
  // steps together: the measure of their cost, for tests and benchmarks.
  uint64_t moversScanned = 0;

 private:
  void Release(OMapObject* object);  // deletes it, its sprite off the screen already
  OMapObject* CellObject(int c, int r) const {  // null for an empty cell and off the map
    const size_t i = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c);
    return IsOnMap(c, r) && i < grid.size() ? grid[i] : nullptr;
  }
  OMapObject** CellSlot(int c, int r);         // null off the map
  OMapObject** FindInGrid(OMapObject* o);      // where it stands, wherever it says it is
  bool Closed(OMapObject* mover, OMapObject* cellObject);  // the edge closes to every mover

  // An object's box for the overlap tests: its centre on the map and size.
  // Left unset when made without braces: a step's sides hold a box only for
  // a side that holds an object.
  struct Box {
    double x, y;
    int width, height;
    bool operator==(const Box&) const = default;
  };
  Box BoxOf(const OMapObject* o) const;
  static bool Overlap(const Box& a, const Box& b);
  // The grid objects' boxes by cell, read as each came into the grid.
  struct CellBox {
    const OMapObject* object = nullptr;
    Box box;
  };
  const Box& GridBox(size_t cell);
  void ReadGrid();  // what is kept beside the grid, read anew
  void PutInGrid(size_t cell, OMapObject* object);
  void MarkTimed(size_t cell, const OMapObject* object);
  void TickTimedCells(int ms);
  bool UntimedAreOff() const;  // every object of an unmarked cell has its timer off

  // The step's pieces.
  enum Side { RightSide, LeftSide, Below, Above, kSides };
  struct Sides {
    OMapObject* object[kSides];
    Box box[kSides];
  };
  void MoverStep(size_t index, int ms);
  void TakeMoveAtOnce(OMapObject* m, bool turnAllowed);
  bool LookRound(int c, int r, Sides& sides);
  void TestSides(const Box& box, const Sides& sides, bool overlaps[kSides]) const;
  void PassCentre(OMapObject* m, int c, int r, bool turnAllowed);
  void ChangeCell(OMapObject* m, int c, int r) const;
  void ReportGrid(OMapObject* m, const Box& box, OMapObject* own, int c, int r, bool passed, const Sides& sides,
                  const bool before[kSides], const bool after[kSides]);
  // The movers by cell while the step runs (cellsLive_): for each cell a
  // chain of the indexes in movers of those standing on it, falling
  // (firstOn_ by cell, then nextOn_ by index); those off the map in one chain
  // of their own.
  static constexpr uint32_t kNoMover = UINT32_MAX;
  void FileMovers();
  void UnfileMovers();
  void FileMover(size_t index);
  void RefileMover(size_t index);
  uint32_t& FirstOn(int c, int r);
  void Unfile(uint32_t index, uint32_t& first);
  void File(uint32_t index, uint32_t& first);
  void VisitLaterMovers(size_t index, OMapObject* m);
  void VisitLaterMeeters(size_t index, OMapObject* m);
  void KeepKind(OMapObject* added);  // beside a mover just put on the list
  void SyncKinds();                  // for the list as it stands
  void PlaceMovingSprites();
  void FetchAhead(size_t index);
  uint32_t* MergeRuns(uint32_t* runs, size_t n, std::vector<size_t>& ends);

  size_t levelMovers_ = 0;  // movers the last load made
  uint64_t commits_ = 0;
  std::vector<CellBox> gridBoxes_;  // beside grid
  // Beside grid, a bit for each cell: its object may run its timer.
  std::vector<uint64_t> timedCells_;
  std::vector<uint32_t> firstOn_;
  uint32_t firstOffMap_ = kNoMover;
  std::vector<uint32_t> nextOn_;
  // Beside nextOn_: the cell each mover is filed on, and the box of those
  // filed as the step began (the first boxedMovers_), kept while they wait
  // for their step.
  struct MoverBox {
    Box box;
    int col = 0, row = 0;
  };
  std::vector<MoverBox> moverBoxes_;
  size_t boxedMovers_ = 0;
  bool MeetsMover(const OMapObject* m, const Box& box, uint32_t j) const;
  // Scratch of the pair scan, each at least as long as nextOn_.
  std::vector<uint32_t> nearby_;
  std::vector<size_t> runEnds_;
  std::vector<uint32_t> hits_;  // those of nearby_ that overlap as the scan starts
  std::vector<size_t> hitEnds_;
  std::vector<uint32_t> mergeScratch_;
  // Beside movers: each one's kind, and the mover it was read for (a list
  // written by hand is read again where it differs).
  std::vector<MoverKind> kinds_;
  std::vector<OMapObject*> kindsFor_;
  // The step's movers by index, rising: all but the still ones; and those of
  // them that meet others.
  std::vector<uint32_t> steppers_;
  std::vector<uint32_t> meeters_;
  // The commit's sets of what it removes, adds and takes off the list.
  PointerSet goneSet_, addedSet_, leavingSet_;
  std::vector<OMapObject*> removals_, additions_, doomed_;
  uint64_t moverChanges_ = 0;  // MoverChanged calls
  bool cellsLive_ = false;

  mutable OMapObject edge_;  // the wall beyond the map's edge; never on the map
  // Sprites of the map's storage whose objects went, closed
  // (ObjectPool::Close): NewSprite hands them out again as new ones
  // (OClip::Renew), so the thousands of a chain of blasts take no heap call
  // each.
  std::vector<OClip*> spareSprites_;
  ObjectPool pool_;          // goes after the objects in it (~OMap's Clear)
};
