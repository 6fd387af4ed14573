// A field for the map tests: battle-like element classes, rules set per test,
// and every event hook written to a log in call order.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/elementcode.h"
#include "game/omap.h"

class RecordingField : public OMap {
 public:
  // The battle's view: 14 x 10 inner cells of 48 pixels.
  explicit RecordingField(int cols = 14, int rows = 10, int cell = 48) {
    viewCols = cols;
    viewRows = rows;
    cellWidth = cell;
    cellHeight = cell;
  }

  // A width x height level of floor, walled round.
  bool LoadPlain(int w, int h) {
    std::vector<int> codes(static_cast<size_t>(w) * static_cast<size_t>(h), Floor);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        if (r == 0 || c == 0 || r == h - 1 || c == w - 1) codes[static_cast<size_t>(r * w + c)] = Wall;
    return LoadCodes(w, codes);
  }

  // Takes a cell's object off the grid and deletes it (opens a border cell).
  void Open(int c, int r) {
    DeleteObject(grid[static_cast<size_t>(r * width + c)]);
    SetCell(c, r, nullptr);
  }

  // A grid object, straight into its cell.
  OMapObject* Put(const std::string& name, int code, int c, int r) {
    OMapObject* o = CreateObject(code);
    o->col = c;
    o->row = r;
    delete grid[static_cast<size_t>(r * width + c)];
    SetCell(c, r, o);
    names[o] = name;
    return o;
  }

  // A mover as a level or the battle would have set it up.
  OMapObject* Mover(const std::string& name, int c, int r, OMapObject::direction dir, double speed,
                    double offset = 0, int code = RobotTank) {
    OMapObject* o = Make(name, code, c, r, dir, speed, offset);
    movers.push_back(o);
    return o;
  }

  OMapObject* Make(const std::string& name, int code, int c, int r,
                   OMapObject::direction dir = OMapObject::None, double speed = 0,
                   double offset = 0) {
    OMapObject* o = CreateObject(code);
    o->col = c;
    o->row = r;
    o->dir = o->nextDir = dir;
    o->speed = o->nextSpeed = speed;
    o->offset = offset;
    names[o] = name;
    return o;
  }

  std::string Name(const OMapObject* o) const {
    auto it = names.find(o);
    if (it != names.end()) return it->second;
    return "code" + std::to_string(o->code) + "@" + std::to_string(o->col) + "," +
           std::to_string(o->row);
  }

  // The log entries of one kind ("centre", "begin", ...), or all of them.
  std::vector<std::string> Events(const std::string& kind = "") const {
    std::vector<std::string> out;
    for (const std::string& e : log)
      if (kind.empty() || e.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(e);
    return out;
  }

  // Rules.
  std::set<int> closedCodes = {Wall, Tower, RobotTank};  // CanEnter refuses them
  std::set<int> noTurnCodes = {NoTurnFloor};            // CanTurn refuses there
  std::function<OMapObject*(int)> make;                 // sprite maker, when set
  std::function<void(OMapObject*)> onBlocked;
  std::function<void(OMapObject*, int)> onTick;
  std::function<void(OMapObject*, OMapObject*)> onOverlap;
  std::map<int, MoverKind> kinds;  // KindOfMover; every other code meets
  std::set<int> untimedCodes;      // RunsTimer refuses them

  std::vector<std::string> log;
  std::map<const OMapObject*, std::string> names;

  OMapObject* CreateObject(int code) override {
    OMapObject* o = make ? make(code) : new OMapObject;
    o->code = code;
    o->width = o->height = 40;
    return o;
  }
  bool CanEnter(OMapObject*, OMapObject* o) override { return !closedCodes.count(o->code); }
  bool CanTurn(OMapObject*, OMapObject* o) override { return !noTurnCodes.count(o->code); }
  bool IsStaticElement(int code) override { return ElementOf(code).grid; }
  bool IsMover(int code) override { return !IsStaticElement(code); }
  int EmptyCode() override { return Floor; }
  MoverKind KindOfMover(int code) override {
    auto it = kinds.find(code);
    return it == kinds.end() ? MoverKind::Meets : it->second;
  }
  bool RunsTimer(int code) override { return !untimedCodes.count(code); }
  void OnContactBegin(OMapObject* m, OMapObject* o) override { Note("begin", m, o); }
  void OnCellCentre(OMapObject* m, OMapObject* o) override { Note("centre", m, o); }
  void OnContactEnd(OMapObject* m, OMapObject* o) override { Note("end", m, o); }
  void OnOverlap(OMapObject* m, OMapObject* o) override {
    Note("overlap", m, o);
    if (onOverlap) onOverlap(m, o);
  }
  void OnDirectionChanged(OMapObject* m) override { Note("dir", m); }
  void OnBlocked(OMapObject* m) override {
    Note("blocked", m);
    if (onBlocked) onBlocked(m);
  }
  void TickObject(OMapObject* o, int ms) override {
    Note("tick", o);
    if (onTick) onTick(o, ms);
  }
  void OnAdditionRefused(OMapObject* o) override { Note("refused", o); }

 private:
  void Note(const char* kind, const OMapObject* m, const OMapObject* o = nullptr) {
    log.push_back(std::string(kind) + " " + Name(m) + (o ? " " + Name(o) : ""));
  }
};
