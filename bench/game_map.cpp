// One movement step of a crowded large map: 61 x 45 cells (4 x 4 battle
// pages), 300 movers that wander and turn, walls on the border and the page
// edges with openings; and of a busy one, 241 x 177 cells with thousands of
// them. Reported time is per tick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/oengine.h"
#include "engine/owindow.h"
#include "game/elementcode.h"
#include "game/omap.h"

namespace {

class WanderField : public OMap {
 public:
  WanderField() {
    viewCols = 14;
    viewRows = 10;
    cellWidth = cellHeight = 48;
  }
  uint32_t seed = 12345;
  int Rand() {
    seed = seed * 22695477u + 1u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  }
  OMapObject::direction RandomDir() { return static_cast<OMapObject::direction>(Rand() % 4 + 1); }

  long overlaps = 0, contacts = 0;
  bool sprites = false;

  OMapObject* CreateObject(int code) override {
    OMapObject* o = new OMapObject;
    if (sprites) {
      o->sprite = new OClip;
      o->sprite->AddFrame(new OBitmap(code == Floor ? 48 : 40, code == Floor ? 48 : 40));
    }
    o->code = code;
    o->width = o->height = 40;
    return o;
  }
  bool CanEnter(OMapObject* m, OMapObject* o) override {
    if (o->code == Wall) return false;
    return !(m->code == RobotTank && o->code == RobotTank);
  }
  bool CanTurn(OMapObject*, OMapObject*) override { return true; }
  bool IsStaticElement(int code) override { return code == Floor || code == Wall; }
  bool IsMover(int code) override { return !IsStaticElement(code); }
  int EmptyCode() override { return Floor; }
  void OnContactBegin(OMapObject*, OMapObject*) override { ++contacts; }
  void OnCellCentre(OMapObject*, OMapObject*) override {}
  void OnContactEnd(OMapObject*, OMapObject*) override { ++contacts; }
  void OnOverlap(OMapObject*, OMapObject*) override { ++overlaps; }
  void OnDirectionChanged(OMapObject*) override {}
  void OnBlocked(OMapObject* m) override { m->dir = RandomDir(); }
  void TickObject(OMapObject* m, int) override {
    if (Rand() % 40 == 0) m->nextDir = RandomDir();
  }
};

void BuildLevel(WanderField& f, int w = 61, int h = 45, int count = 300) {
  std::vector<int> codes(w * h, Floor);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const bool edge = c % 15 == 0 || r % 11 == 0;
      const bool opening = (c % 15 == 7 || r % 11 == 5) && c > 0 && r > 0 && c < w - 1 && r < h - 1;
      if ((edge && !opening) || (f.Rand() % 12 == 0)) codes[r * w + c] = Wall;
    }
  f.LoadCodes(w, codes);
  for (int placed = 0; placed < count;) {
    const int c = 1 + f.Rand() % (w - 2), r = 1 + f.Rand() % (h - 2);
    if (f.GridAt(c, r)) continue;
    OMapObject* m = f.CreateObject(placed < count / 3 ? RobotTank : Missile1);
    m->col = c;
    m->row = r;
    m->dir = m->nextDir = f.RandomDir();
    m->speed = m->nextSpeed = placed < count / 3 ? 4 : 8;
    f.movers.push_back(m);
    ++placed;
  }
}

void BM_MapTick(benchmark::State& state) {
  WanderField f;
  BuildLevel(f);
  for (auto _ : state) f.Tick(30);
  state.counters["overlaps/tick"] =
      benchmark::Counter(static_cast<double>(f.overlaps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MapTick)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Arg: the movers on the largest map a level may have. The time per tick
// and the movers the step's scans look at grow with the movers, not with
// their square.
void BM_MapTickBusy(benchmark::State& state) {
  WanderField f;
  BuildLevel(f, 241, 177, static_cast<int>(state.range(0)));
  for (auto _ : state) f.Tick(30);
  state.counters["scanned/tick"] =
      benchmark::Counter(static_cast<double>(f.moversScanned), benchmark::Counter::kAvgIterations);
  state.counters["overlaps/tick"] =
      benchmark::Counter(static_cast<double>(f.overlaps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MapTickBusy)->Arg(2000)->Arg(8000)->Arg(32000)->Iterations(100)->Unit(benchmark::kMicrosecond);

// The same with sprites on a screen: clips placed, and taken off and put back
// as movers cross the near window of the page shown.
void BM_MapTickOnScreen(benchmark::State& state) {
  OWindow window;
  OEngine screen(&window, 0, 0, 800, 600);
  {
    WanderField f;
    f.screen = &screen;
    f.sprites = true;
    BuildLevel(f);
    f.ShowPage(5);
    for (auto _ : state) f.Tick(30);
  }
}
BENCHMARK(BM_MapTickOnScreen)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
