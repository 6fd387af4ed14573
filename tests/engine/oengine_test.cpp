// The screen engine: lists, input dispatch, the modal stack, the tick with
// movement and the two redraw modes.
#include "engine/oengine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/obitmap.h"
#include "engine/oclipcontrol.h"
#include "platform/headless/headless.h"
#include "tests/support/golden.h"

namespace {

std::vector<std::string> g_log;

// A solid clip of one frame.
OClip* Solid(int w, int h, int colour) {
  auto* pic = new OBitmap(w, h, nullptr);
  pic->fillColour = colour;
  pic->Fill(nullptr);
  auto* clip = new OClip(nullptr);
  clip->AddFrame(pic);
  return clip;
}

// A clip that reports its callbacks and its deletion.
class Probe : public OClip {
 public:
  explicit Probe(std::string n) : OClip(nullptr), name(std::move(n)) {
    auto* pic = new OBitmap(4, 4, nullptr);
    AddFrame(pic);
  }
  ~Probe() override { g_log.push_back(name + " deleted"); }
  void OnPathPoint(PointSpeed p) override { g_log.push_back(name + " point " + std::to_string(p.tagA)); }
  void OnPathEnd(PointSpeed p) override { g_log.push_back(name + " end " + std::to_string(p.tagA)); }
  void OnDeath() override { g_log.push_back(name + " death"); }
  void Tick(int ms) override {
    g_log.push_back(name + " tick");
    OClip::Tick(ms);
  }
  std::string name;
};

// A control that takes everything inside its box and records it.
class Ctl : public OClipControl {
 public:
  Ctl(std::string n, int px, int py) : name(std::move(n)) {
    AddFrame(new OBitmap(10, 10, nullptr));
    x = px;
    y = py;
  }
  bool Inside(int px, int py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
  bool OnLButtonDown(int px, int py) override {
    if (!Inside(px, py)) return false;
    clicked = true;
    return true;
  }
  bool OnLButtonUp(int px, int py) override { return Inside(px, py); }
  bool OnMouseMove(int px, int py, bool held) override {
    g_log.push_back(name + " move " + std::to_string(px) + "," + std::to_string(py) + (held ? " held" : ""));
    return Inside(px, py);
  }
  int OnKeyDown(int vk, int) override {
    g_log.push_back(name + " key " + std::to_string(vk));
    return 0;
  }
  void OnChar(int c, int) override { text += static_cast<char>(c); }
  void SetFocus(bool on) override {
    g_log.push_back(name + (on ? " focus" : " blur"));
    focused = on;
  }
  std::string name;
  std::string text;
};

class Screen : public OEngine {
 public:
  using OEngine::OEngine;
  void OnControlClick(OClipControl* c) override { g_log.push_back("click " + static_cast<Ctl*>(c)->name); }
  void OnChildClosed(OEngine*, int result) override {
    g_log.push_back("child closed " + std::to_string(result));
    if (onChildClosed) onChildClosed();
  }
  void OnClipRemoved(OClip* c) override {
    if (auto* p = dynamic_cast<Probe*>(c)) g_log.push_back("removed " + p->name);
  }
  void OnClipPoint(OClip*, PointSpeed p) override { g_log.push_back("screen point " + std::to_string(p.tagA)); }
  void OnClipPathEnd(OClip* c, PointSpeed p) override {
    g_log.push_back("screen end " + std::to_string(p.tagA));
    if (onPathEnd) onPathEnd(c);
  }
  std::function<void(OClip*)> onPathEnd;
  std::function<void()> onChildClosed;
};

// The first window pixel of the screen that differs from a full redraw of the
// screen's state drawn apart from it, or "" when there is none.
std::string DifferenceFromFullRedraw(const headless::Headless& hp, const OEngine& s) {
  OBitmap ref(s.width, s.height, nullptr);
  ref.fillColour = s.backgroundColour;
  ref.Fill(nullptr);
  for (OClip* c : s.clips)
    if (c->visible)
      for (OBitmap* p : c->layers)
        if (p) ref.Draw(p, PixelPos(c->x, p->offsetX), PixelPos(c->y, p->offsetY), nullptr);
  plat::PixelView v = ref.View();
  for (int py = 0; py < s.height; ++py)
    for (int px = 0; px < s.width; ++px) {
      const uint8_t* p = v.bottomRow + (s.height - 1 - py) * v.stride + px * 3;
      uint32_t want = p[0] | (p[1] << 8) | (p[2] << 16);
      uint32_t got = hp.Pixel(s.x + px, s.y + py);
      if (got != want)
        return "at " + std::to_string(px) + "," + std::to_string(py) + ": " + std::to_string(got) +
               " instead of " + std::to_string(want);
    }
  return "";
}

class EngineTest : public ::testing::Test {
 protected:
  headless::Headless hp;
  OWindow window;
  OEngine* current = nullptr;
  void SetUp() override {
    g_log.clear();
    window.SetPlatform(&hp);
    window.SetTickInterval(30);
    window.hasWindow = hp.CreateWindow("t", 200, 100, 0);
  }
};

TEST_F(EngineTest, ReleaseRaisesOneClickAndClearsTheRest) {
  Screen s(&window, 0, 0, 200, 100);
  auto* a = new Ctl("a", 0, 0);
  auto* b = new Ctl("b", 5, 5);  // overlaps a
  auto* hidden = new Ctl("hidden", 0, 0);
  hidden->visible = false;
  s.AddControl(a);
  s.AddControl(b);
  s.AddControl(hidden);
  hidden->clicked = true;
  s.OnLButtonDown(6, 6);
  EXPECT_TRUE(a->clicked && b->clicked);
  EXPECT_EQ(s.OnLButtonUp(6, 6), a);
  EXPECT_EQ(g_log, std::vector<std::string>{"click a"});
  EXPECT_FALSE(a->clicked);  // no second click from the same press
  EXPECT_TRUE(b->clicked);   // not visited after the click
  // A release elsewhere clears the flags without a click; a new press is needed.
  EXPECT_EQ(s.OnLButtonUp(100, 90), nullptr);
  EXPECT_FALSE(b->clicked);
  EXPECT_FALSE(hidden->clicked);
  EXPECT_EQ(s.OnLButtonUp(6, 6), b);  // both take it; the last one is the result
  EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(EngineTest, PressOutsideAllowsNoPhantomClickFromAnEarlierPress) {
  Screen s(&window, 0, 0, 200, 100);
  auto* a = new Ctl("a", 0, 0);
  auto* b = new Ctl("b", 5, 5);
  s.AddControl(a);
  s.AddControl(b);
  s.OnLButtonDown(6, 6);
  s.OnLButtonUp(6, 6);  // a clicks, b keeps its flag
  s.OnLButtonDown(150, 80);
  s.OnLButtonUp(12, 12);  // inside b only: no press inside b came before
  EXPECT_EQ(g_log, std::vector<std::string>{"click a"});
}

TEST_F(EngineTest, MouseGoesToVisibleControlsInScreenCoordinates) {
  Screen s(&window, 50, 20, 100, 60);
  auto* a = new Ctl("a", 0, 0);
  auto* hidden = new Ctl("h", 0, 0);
  hidden->visible = false;
  s.AddControl(a);
  s.AddControl(hidden);
  EXPECT_EQ(s.OnMouseMove(55, 25), a);
  EXPECT_EQ(g_log, std::vector<std::string>{"a move 5,5"});
  s.OnLButtonDown(0, 0);
  s.OnMouseMove(50, 20);
  EXPECT_EQ(g_log.back(), "a move 0,0 held");
}

TEST_F(EngineTest, TabMovesFocusAndWraps) {
  Screen s(&window, 0, 0, 200, 100);
  auto* a = new Ctl("a", 0, 0);
  auto* b = new Ctl("b", 0, 0);
  auto* c = new Ctl("c", 0, 0);
  for (Ctl* k : {a, b, c}) s.AddControl(k);
  s.OnKeyDown(key::Tab, 0);  // nobody focused: nothing
  EXPECT_TRUE(g_log.empty());
  c->focused = true;
  s.OnKeyDown(key::Tab, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c blur", "a focus"}));
  EXPECT_TRUE(a->focused);
  g_log.clear();
  s.OnKeyDown(key::Tab, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a blur", "b focus"}));
}

TEST_F(EngineTest, KeysAndCharactersReachEveryFocusedControl) {
  Screen s(&window, 0, 0, 200, 100);
  auto* a = new Ctl("a", 0, 0);
  auto* b = new Ctl("b", 0, 0);
  auto* c = new Ctl("c", 0, 0);
  for (Ctl* k : {a, b, c}) s.AddControl(k);
  a->focused = c->focused = true;
  s.OnKeyDown('Q', 0);
  s.OnChar('x', 0);
  s.OnChar(-23, 0);  // a high byte arrives as its byte value
  EXPECT_EQ(g_log, (std::vector<std::string>{"a key 81", "c key 81"}));
  EXPECT_EQ(a->text, "x\xE9");
  EXPECT_EQ(b->text, "");
}

TEST_F(EngineTest, PasteSendsTheFirstHundredCharactersToEachFocusedControl) {
  Screen s(&window, 0, 0, 200, 100);
  auto* a = new Ctl("a", 0, 0);
  auto* b = new Ctl("b", 0, 0);
  s.AddControl(a);
  s.AddControl(b);
  a->focused = b->focused = true;
  std::string text;
  for (int i = 0; i < 250; ++i) text += static_cast<char>('a' + i % 26);
  struct Case {
    int vk, mods;
  } keys[] = {{'V', mod::Ctrl}, {key::Insert, mod::Shift}, {key::Numpad0, mod::Shift}};
  for (const Case& k : keys) {
    a->text.clear();
    b->text.clear();
    hp.ClearClipboard();
    s.OnKeyDown(k.vk, k.mods);  // nothing on the clipboard: nothing pasted
    EXPECT_EQ(a->text, "");
    hp.SetClipboard(text);
    s.OnKeyDown(k.vk, k.mods);
    EXPECT_EQ(a->text, text.substr(0, 100));
    EXPECT_EQ(b->text, text.substr(0, 100));
  }
  EXPECT_TRUE(g_log.empty());  // the paste keys themselves reach no control
}

TEST_F(EngineTest, ListsRefuseEmptyClipsAndNeverListTwice) {
  Screen s(&window, 0, 0, 200, 100);
  EXPECT_FALSE(s.AddClip(nullptr));
  auto* empty = new OClip(nullptr);
  EXPECT_FALSE(s.AddClip(empty));
  EXPECT_FALSE(s.AddControl(nullptr));
  EXPECT_TRUE(s.clips.empty());
  delete empty;
  OClip* a = Solid(4, 4, 0xFF0000);
  OClip* b = Solid(4, 4, 0x00FF00);
  a->lifetime = 0;
  EXPECT_TRUE(s.AddClip(a));
  EXPECT_EQ(a->lifetime, -1);  // revived
  s.AddClip(b);
  EXPECT_TRUE(s.AddClip(a));  // listed already: still the screen's
  EXPECT_EQ(s.clips, (std::vector<OClip*>{a, b}));
  s.RemoveClip(a, false);
  s.AddClip(a);  // back at the end of the drawing order
  EXPECT_EQ(s.clips, (std::vector<OClip*>{b, a}));
  auto* c = new Ctl("c", 0, 0);
  c->lifetime = 0;
  s.AddControl(c);
  EXPECT_EQ(c->lifetime, 0);  // a control is not revived
  c->lifetime = -1;
  EXPECT_TRUE(s.AddControl(c));
  EXPECT_EQ(s.controls.size(), 1u);
  auto* blank = new Ctl("blank", 0, 0);
  blank->Clear();
  blank->Reset();
  EXPECT_FALSE(s.AddControl(blank));
  delete blank;
  EXPECT_EQ(s.clips.size(), 3u);
}

TEST_F(EngineTest, DeletedControlsLeaveTheControlList) {
  Screen s(&window, 0, 0, 200, 100);
  auto* a = new Ctl("a", 0, 0);
  auto* b = new Ctl("b", 0, 0);
  auto* c = new Ctl("c", 0, 0);
  for (Ctl* k : {a, b, c}) s.AddControl(k);
  s.RemoveClip(a, false);  // kept as a control when not deleted
  EXPECT_EQ(s.controls.size(), 3u);
  s.AddClip(a);
  s.RemoveClip(a, true);
  b->lifetime = 0;
  s.PurgeDead(true);
  c->lifetime = 0;  // dies in the tick
  s.OnTick(30);
  EXPECT_TRUE(s.controls.empty());
  EXPECT_TRUE(s.clips.empty());
  s.OnMouseMove(1, 1);
  s.OnLButtonDown(1, 1);
  s.OnLButtonUp(1, 1);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(EngineTest, ModalStackHandsTheResultToTheParent) {
  Screen base(&window, 0, 0, 200, 100);
  Screen dialog(&window, 0, 0, 200, 100);
  dialog.Activate(nullptr);  // no variable: only the back buffer
  EXPECT_NE(dialog.backBuffer, nullptr);
  EXPECT_EQ(current, nullptr);
  base.Activate(&current);
  dialog.Activate(&current);
  EXPECT_EQ(current, &dialog);
  EXPECT_EQ(dialog.parent, &base);
  EXPECT_TRUE(base.skipNextRedraw);
  base.Activate(&current);  // already on the stack: refused
  dialog.Activate(&current);
  EXPECT_EQ(current, &dialog);
  EXPECT_EQ(base.parent, nullptr);
  dialog.Close(7);
  EXPECT_EQ(current, &base);
  EXPECT_EQ(g_log, std::vector<std::string>{"child closed 7"});
  EXPECT_EQ(dialog.backBuffer, nullptr);
  EXPECT_EQ(dialog.parent, nullptr);
  EXPECT_TRUE(dialog.skipNextRedraw);
  base.Close(0);  // nothing below: only the back buffer goes
  EXPECT_EQ(current, &base);
  EXPECT_EQ(base.backBuffer, nullptr);
}

// A parent that brings the closing screen straight back from OnChildClosed:
// the screen keeps the place that activation gave it and can close again.
TEST_F(EngineTest, ParentMayBringAClosingScreenBack) {
  Screen base(&window, 0, 0, 200, 100);
  Screen dialog(&window, 0, 0, 200, 100);
  base.Activate(&current);
  dialog.Activate(&current);
  int reopen = 1;
  base.onChildClosed = [&] {
    if (reopen-- > 0) dialog.Activate(&current);
  };
  dialog.Close(1);
  EXPECT_EQ(current, &dialog);
  EXPECT_EQ(dialog.parent, &base);
  EXPECT_EQ(dialog.currentSlot, &current);
  dialog.Close(2);
  EXPECT_EQ(current, &base);
  EXPECT_EQ(dialog.parent, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"child closed 1", "child closed 2"}));
}

TEST_F(EngineTest, MovementFactorIsWholeTicksUpToFive) {
  struct Case {
    int ms;
    double factor;
  } cases[] = {{30, 1}, {59, 1}, {60, 2}, {75, 2}, {150, 5}, {180, 5}, {400, 5}, {29, 0}};
  for (const Case& c : cases) {
    Screen s(&window, 0, 0, 200, 100);
    s.redrawMode = RedrawMode::None;
    OClip* clip = Solid(4, 4, 0);
    clip->velocityX = 2;
    clip->velocityY = -1;
    clip->velocityDepth = 0.5;
    s.AddClip(clip);
    s.OnTick(c.ms);
    EXPECT_DOUBLE_EQ(clip->x, 2 * c.factor) << c.ms;
    EXPECT_DOUBLE_EQ(clip->y, -c.factor) << c.ms;
    EXPECT_DOUBLE_EQ(clip->depth, 0.5 * c.factor) << c.ms;
  }
}

TEST_F(EngineTest, WaypointsArriveExactlyAndRaiseTheirCallbacks) {
  Screen s(&window, 0, 0, 200, 100);
  s.redrawMode = RedrawMode::None;
  auto* p = new Probe("p");
  p->velocityX = 3;
  p->velocityY = 3;
  p->velocityDepth = 1;
  p->AddPathPoint(25, 0, 1, 0, 10, false);
  p->AddPathPoint(25, 30, 2, 0, 10, false);
  p->AddPathPoint(0, 30, 3, 0, 100, false);
  s.AddClip(p);
  s.OnTick(30);
  EXPECT_DOUBLE_EQ(p->x, 10);
  EXPECT_DOUBLE_EQ(p->y, 0.00001);  // the tiny step toward a level target
  s.OnTick(30);
  EXPECT_NEAR(p->x, 20, 1e-6);
  s.OnTick(30);  // arrives on the third tick, exactly
  EXPECT_EQ(p->x, 25);
  EXPECT_EQ(p->y, 0);
  s.OnTick(30);  // straight down: x creeps by the tiny step
  EXPECT_DOUBLE_EQ(p->x, 25.00001);
  EXPECT_DOUBLE_EQ(p->y, 10);
  int ticks = 0;
  while (!p->path.empty() && ticks < 10) {
    size_t left = p->path.size();
    s.OnTick(30);
    ++ticks;
    if (p->path.size() < left && !p->path.empty()) {
      EXPECT_EQ(p->x, 25);  // exactly the waypoint on arrival
      EXPECT_EQ(p->y, 30);
    }
  }
  EXPECT_EQ(p->x, 0);  // the last step was as long as the rest: it arrived
  EXPECT_EQ(p->y, 30);
  std::vector<std::string> calls;
  for (auto& l : g_log)
    if (l.find("tick") == std::string::npos) calls.push_back(l);
  EXPECT_EQ(calls, (std::vector<std::string>{"p point 1", "screen point 1", "p point 2", "screen point 2", "p end 3",
                                             "screen end 3"}));
  EXPECT_EQ(p->velocityX, 0);
  EXPECT_EQ(p->velocityY, 0);
  EXPECT_EQ(p->velocityDepth, 1);
}

// Along an axis the tiny sideways step must not cost a tick: a path of n
// whole steps arrives at the n-th, exactly on its waypoint.
TEST_F(EngineTest, StraightPathOfWholeStepsArrivesAtItsLastStep) {
  struct Case {
    double x, y, toX, toY, speed;
    int ticks;
  } cases[] = {
      {20, 600, 20, 80, 20, 26}, {20, 80, 20, 600, 20, 26}, {190, -320, 190, 0, 20, 16},
      {0, 0, 25, 0, 10, 3},      {5, 5, 95, 5, 30, 3},
  };
  for (const Case& c : cases) {
    Screen s(&window, 0, 0, 200, 100);
    s.redrawMode = RedrawMode::None;
    auto* p = new Probe("p");
    p->x = c.x;
    p->y = c.y;
    p->AddPathPoint(c.toX, c.toY, 0, 0, c.speed, false);
    s.AddClip(p);
    int ticks = 0;
    while (!p->path.empty() && ticks < 100) {
      s.OnTick(30);
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks) << c.y << " to " << c.toY;
    EXPECT_EQ(p->x, c.toX);
    EXPECT_EQ(p->y, c.toY);
  }
}

TEST_F(EngineTest, StepExactlyAsLongAsTheRestArrives) {
  Screen s(&window, 0, 0, 200, 100);
  s.redrawMode = RedrawMode::None;
  auto* p = new Probe("p");
  p->AddPathPoint(30, 40, 9, 0, 25, false);  // distance 50 = two steps of 25
  s.AddClip(p);
  s.OnTick(60);
  EXPECT_EQ(p->x, 30);
  EXPECT_EQ(p->y, 40);
  EXPECT_TRUE(p->path.empty());
}

TEST_F(EngineTest, DeadClipIsRemovedInItsTickAndTheNextStillTicks) {
  Screen s(&window, 0, 0, 200, 100);
  s.redrawMode = RedrawMode::None;
  auto* a = new Probe("a");
  auto* b = new Probe("b");
  a->lifetime = 20;
  s.AddClip(a);
  s.AddClip(b);
  a->lifetime = 20;
  s.OnTick(30);
  // Deleted at the end of the same tick, once nothing walks the list.
  EXPECT_EQ(g_log, (std::vector<std::string>{"a tick", "removed a", "a death", "b tick", "a deleted"}));
  EXPECT_EQ(s.clips, std::vector<OClip*>{b});
}

TEST_F(EngineTest, CallbacksMayDeleteClipsDuringTheTick) {
  Screen s(&window, 0, 0, 200, 100);
  s.redrawMode = RedrawMode::None;
  auto* a = new Probe("a");
  auto* b = new Probe("b");
  auto* c = new Probe("c");
  a->AddPathPoint(1, 0, 0, 0, 5, false);
  for (Probe* p : {a, b, c}) s.AddClip(p);
  // a's arrival deletes a itself and b; c must still tick, and d (added
  // during the tick) ticks in the same pass.
  auto* d = new Probe("d");
  s.onPathEnd = [&](OClip*) {
    s.RemoveClip(a, true);
    s.RemoveClip(b, true);
    s.AddClip(d);
  };
  s.OnTick(30);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a end 0", "screen end 0", "c tick", "d tick", "a deleted",
                                             "b deleted"}));
  EXPECT_EQ(s.clips, (std::vector<OClip*>{c, d}));
}

// A path end that re-sorts the list moves a clip in front of the one being
// ticked: it is still ticked in this tick, and none is ticked twice.
TEST_F(EngineTest, ReSortingDuringTheTickSkipsNoClip) {
  Screen s(&window, 0, 0, 200, 100);
  s.redrawMode = RedrawMode::None;
  auto* a = new Probe("a");
  auto* b = new Probe("b");
  auto* c = new Probe("c");
  a->depth = 3;
  b->depth = 2;
  c->depth = 1;
  b->AddPathPoint(1, 0, 0, 0, 5, false);
  for (Probe* p : {a, b, c}) s.AddClip(p);
  s.onPathEnd = [&](OClip*) {
    c->depth = 9;
    s.SortByDepth();
  };
  s.OnTick(30);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a tick", "b end 0", "screen end 0", "b tick", "c tick"}));
  EXPECT_EQ(s.clips, (std::vector<OClip*>{c, a, b}));
}

// A clip lent to the screen is listed, ticked and drawn there, but the screen
// never deletes it: not when it dies, nor by removal, ClearAll or its own end.
TEST_F(EngineTest, LentClipsAreNeverDeletedByTheScreen) {
  auto* a = new Probe("a");
  a->lent = true;
  {
    Screen s(&window, 0, 0, 200, 100);
    s.redrawMode = RedrawMode::None;
    s.AddClip(a);
    a->lifetime = 10;
    s.OnTick(30);
    EXPECT_TRUE(s.clips.empty());
    s.AddClip(a);
    s.RemoveClip(a, true);
    s.AddClip(a);
    a->lifetime = 0;
    s.PurgeDead(true);
    s.AddClip(a);
    s.ClearAll(true);
    s.AddClip(a);  // still listed when the screen goes
  }
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a deleted"), 0);
  delete a;
}

// A clip the screen owns is deleted once, wherever it goes: at the removal
// with the delete flag (listed or not), when it dies, by ClearAll, or at the
// screen's end, listed or not. A clip it does not own and does not list is
// left alone.
TEST_F(EngineTest, OwnedClipsAreDeletedOnceListedOrNot) {
  auto* stranger = new Probe("stranger");
  {
    Screen s(&window, 0, 0, 200, 100);
    s.redrawMode = RedrawMode::None;
    Probe* listed = s.Own(new Probe("listed"));
    Probe* taken = s.Own(new Probe("taken"));  // taken off without the flag
    Probe* removed = s.Own(new Probe("removed"));
    Probe* unlisted = s.Own(new Probe("unlisted"));
    Probe* dead = s.Own(new Probe("dead"));
    s.Own(new Probe("never"));
    for (Probe* p : {listed, taken, removed, dead}) ASSERT_TRUE(s.AddClip(p));
    s.RemoveClip(taken, false);
    s.RemoveClip(removed, true);
    s.RemoveClip(unlisted, true);
    s.RemoveClip(stranger, true);
    dead->lifetime = 0;
    s.OnTick(30);
    g_log.push_back("end");
  }
  {
    Screen s(&window, 0, 0, 200, 100);
    ASSERT_TRUE(s.AddClip(s.Own(new Probe("cleared"))));
    s.ClearAll(true);
    g_log.push_back("end 2");
  }
  std::vector<std::string> deletions;
  for (const std::string& line : g_log)
    if (line.ends_with(" deleted") || line.starts_with("end")) deletions.push_back(line);
  EXPECT_EQ(deletions, (std::vector<std::string>{"removed deleted", "unlisted deleted", "dead deleted", "end",
                                                 "listed deleted", "taken deleted", "never deleted",
                                                 "cleared deleted", "end 2"}));
  delete stranger;
}

TEST_F(EngineTest, SkippedRedrawWaitsAndTheNextCoversBothTicks) {
  Screen s(&window, 0, 0, 100, 50);
  s.redrawMode = RedrawMode::Dirty;
  OClip* mover = Solid(10, 10, 0xFF0000);
  mover->velocityX = 10;
  s.AddClip(mover);
  s.Activate(&current);
  s.skipNextRedraw = true;
  s.OnTick(30);  // moves, draws nothing
  EXPECT_EQ(mover->x, 10);
  EXPECT_FALSE(s.skipNextRedraw);
  EXPECT_EQ(hp.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(hp.Pixel(10, 0), 0u);
  s.OnTick(30);  // both moves at once
  EXPECT_EQ(hp.Pixel(0, 0), 0u);
  EXPECT_EQ(hp.Pixel(15, 0), 0u);
  EXPECT_EQ(hp.Pixel(20, 0), 0xFF0000u);
  EXPECT_EQ(hp.Pixel(29, 9), 0xFF0000u);
}

TEST_F(EngineTest, SortByDepthIsStableDeepestFirst) {
  Screen s(&window, 0, 0, 200, 100);
  OClip* d5 = Solid(1, 1, 0);
  OClip* d10a = Solid(1, 1, 0);
  OClip* d10b = Solid(1, 1, 0);
  OClip* d1 = Solid(1, 1, 0);
  d5->depth = 5;
  d10a->depth = 10;
  d10b->depth = 10;
  d1->depth = 1;
  for (OClip* c : {d5, d10a, d10b, d1}) s.AddClip(c);
  s.SortByDepth();
  EXPECT_EQ(s.clips, (std::vector<OClip*>{d10a, d10b, d5, d1}));
}

TEST(DirtyRects, MergeRules) {
  std::vector<ORect> list;
  OClip* a = Solid(10, 10, 0);
  // Added but never drawn: only the new rectangle.
  UpdateDirtyRects(a, list);
  ASSERT_EQ(list.size(), 1u);
  list.clear();
  // Unchanged: nothing.
  UpdateDirtyRects(a, list);
  EXPECT_TRUE(list.empty());
  // One pixel to the right: old and new merge into one.
  a->x = 1;
  UpdateDirtyRects(a, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].left, 0);
  EXPECT_EQ(list[0].right, 11);
  list.clear();
  // Moved by its width: the two only touch and stay two.
  a->x = 11;
  UpdateDirtyRects(a, list);
  EXPECT_EQ(list.size(), 2u);
  list.clear();
  // Translucency alone redraws.
  a->SetTranslucency(128);
  UpdateDirtyRects(a, list);
  EXPECT_EQ(list.size(), 1u);
  list.clear();
  // Hidden: its old rectangle; shown again: only the new one.
  a->visible = false;
  UpdateDirtyRects(a, list);
  EXPECT_EQ(list.size(), 1u);
  list.clear();
  a->x = 50;
  a->visible = true;
  UpdateDirtyRects(a, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].left, 50);
  delete a;
  // A growing rectangle swallows later ones it now overlaps.
  std::vector<ORect> chain{{0, 0, 5, 5}, {20, 0, 25, 5}};
  OClip* b = Solid(30, 5, 0);
  b->x = 2;
  UpdateDirtyRects(b, chain);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].left, 0);
  EXPECT_EQ(chain[0].right, 32);
  delete b;
}

// A clip moving over a screen in mode 3, with a fractional and a negative
// position: the window shows exactly what a full redraw would, no trail.
TEST_F(EngineTest, DirtyRedrawLeavesNothingBehind) {
  Screen s(&window, 10, 5, 120, 60);
  s.redrawMode = RedrawMode::Dirty;
  s.backgroundColour = 0x102030;
  OClip* mover = Solid(12, 8, 0xFF0000);
  OClip* still = Solid(20, 20, 0x00FF00);
  still->x = 40;
  still->y = 20;
  still->depth = 5;  // drawn under the mover
  mover->x = -6.5;
  mover->y = 10.75;
  mover->velocityX = 3.3;
  mover->velocityY = 0.9;
  s.AddClip(still);
  s.AddClip(mover);
  s.Activate(&current);
  for (int t = 0; t < 40; ++t) {
    if (t == 20) mover->velocityY = -1.7;
    s.OnTick(30);
    ASSERT_EQ(DifferenceFromFullRedraw(hp, s), "") << "tick " << t;
  }
}

// A control (two layers, the second empty) with a small clip lying on it and
// two clips moving over other parts of it: each dirty rectangle redraws only
// its own part of every layer, so the small clip stays and a translucent
// control is blended once.
TEST_F(EngineTest, DirtyRedrawClipsEveryLayerToItsRectangle) {
  for (int translucency : {0, 128}) {
    SCOPED_TRACE(translucency);
    OEngine* top = nullptr;
    Screen s(&window, 0, 0, 200, 100);
    s.redrawMode = RedrawMode::Dirty;
    s.backgroundColour = 0x102030;
    auto* control = new OClipControl;
    auto* face = new OBitmap(120, 50, nullptr);
    face->fillColour = 0x808080;
    face->Fill(nullptr);
    control->AddFrame(face);
    control->x = 20;
    control->y = 20;
    control->depth = 10;
    control->SetTranslucency(translucency);
    ASSERT_EQ(control->layers.size(), 2u);
    OClip* mark = Solid(6, 6, 0xFFFF00);
    mark->x = 30;
    mark->y = 30;
    mark->depth = 5;
    OClip* left = Solid(8, 8, 0xFF0000);
    left->x = 60;
    left->y = 40;
    left->velocityX = 1;
    OClip* right = Solid(8, 8, 0x00FF00);
    right->x = 120;
    right->y = 55;
    right->velocityY = -1;
    s.AddControl(control);
    for (OClip* c : {mark, left, right}) s.AddClip(c);
    s.Activate(&top);
    for (int t = 0; t < 6; ++t) {
      s.OnTick(30);
      ASSERT_EQ(DifferenceFromFullRedraw(hp, s), "") << "tick " << t;
    }
    EXPECT_EQ(hp.Pixel(32, 32), 0xFFFF00u);
  }
}

// A full redraw leaves out its fill only under a first picture that paints
// every pixel: wherever the first picture leaves a pixel unpainted, what the
// last tick drew there (a clip now hidden) must not show through.
TEST_F(EngineTest, FullRedrawFillsWhereTheFirstPictureLeavesAGap) {
  struct Case {
    const char* name;
    std::function<void(OClip*)> shape;
  } cases[] = {
      {"covers all", [](OClip*) {}},
      {"one column short", [](OClip* c) { c->x = 1; }},
      {"one row short", [](OClip* c) { c->layers[0]->offsetY = 1; }},
      {"a keyed pixel", [](OClip* c) {
         OBitmap* p = c->layers[0];
         p->fillColour = 0x00FF00;
         const ORect one{5, 5, 6, 6};
         p->Fill(&one);
         p->colourKey = 0x00FF00;
       }},
      {"translucent", [](OClip* c) { c->layers[0]->translucency = 128; }},
      {"masked", [](OClip* c) { c->layers[0]->NewAlpha(); }},
      {"hidden", [](OClip* c) { c->visible = false; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OEngine* top = nullptr;
    Screen s(&window, 0, 0, 40, 30);
    s.redrawMode = RedrawMode::Full;
    s.backgroundColour = 0x102030;
    OClip* backdrop = Solid(40, 30, 0x404040);
    backdrop->depth = 10;
    k.shape(backdrop);
    OClip* marker = Solid(40, 30, 0xFF0000);
    s.AddClip(backdrop);
    s.AddClip(marker);
    s.Activate(&top);
    s.OnTick(30);
    marker->visible = false;
    s.OnTick(30);
    EXPECT_EQ(DifferenceFromFullRedraw(hp, s), "");
  }
}


// A screen in full-redraw mode draws at a tick only what changed, yet the
// window shows exactly what a whole redraw would. One fixture per kind of
// change: overlapping clips with a key, a frame of their own, translucency,
// a silhouette (painted in the screen's background), an alpha mask, a
// control, and a place beside the screen's edge.
class FullRedrawTick : public EngineTest {
 protected:
  struct Scene {
    std::unique_ptr<Screen> s;
    OClip *back = nullptr, *sprite = nullptr, *ghost = nullptr, *shadow = nullptr, *masked = nullptr;
    OClipControl* control = nullptr;
  };
  static void Put(OBitmap& p, int px, int py, uint32_t c) {
    uint8_t* q = p.Pixels() + (p.Height() - 1 - py) * p.Stride() + px * 3;
    q[0] = uint8_t(c), q[1] = uint8_t(c >> 8), q[2] = uint8_t(c >> 16);
  }
  Scene Make() {
    Scene k;
    k.s = std::make_unique<Screen>(&window, 10, 5, 120, 70);
    k.s->redrawMode = RedrawMode::Full;
    k.s->backgroundColour = 0x102030;
    k.back = Solid(60, 40, 0x404040);
    k.back->x = 5, k.back->y = 5, k.back->depth = 10;
    // Two frames with a keyed hole in the middle.
    k.sprite = new OClip(nullptr);
    for (uint32_t colour : {0xFF0000u, 0x0000FFu}) {
      auto* pic = new OBitmap(20, 20, nullptr);
      pic->fillColour = int(colour);
      pic->Fill(nullptr);
      pic->fillColour = 0x00FF00;
      const ORect hole{6, 6, 14, 14};
      pic->Fill(&hole);
      pic->colourKey = 0x00FF00;
      pic->offsetX = 2;
      k.sprite->AddFrame(pic);
    }
    k.sprite->x = 20.5, k.sprite->y = 10.25, k.sprite->depth = 5;
    k.ghost = Solid(16, 16, 0xFFFF00);
    k.ghost->SetTranslucency(128);
    k.ghost->x = 30, k.ghost->y = 20, k.ghost->depth = 4;
    k.shadow = Solid(10, 10, 0x123456);
    k.shadow->SetTranslucency(256);
    k.shadow->x = 50, k.shadow->y = 30, k.shadow->depth = 3;
    k.masked = Solid(12, 12, 0xFF00FF);
    uint8_t* m = k.masked->layers[0]->NewAlpha();
    for (int i = 0; i < 12 * 12; ++i) m[i] = uint8_t(i * 7);
    k.masked->x = 100, k.masked->y = 60, k.masked->depth = 2;  // over the screen's corner
    k.control = new OClipControl;
    auto* face = new OBitmap(14, 8, nullptr);
    face->fillColour = 0x808080;
    face->Fill(nullptr);
    k.control->AddFrame(face);
    k.control->x = 70, k.control->y = 10, k.control->depth = 1;
    for (OClip* c : {k.back, k.sprite, k.ghost, k.shadow, k.masked}) k.s->AddClip(c);
    k.s->AddControl(k.control);
    k.s->Activate(&current);
    return k;
  }
};

TEST_F(FullRedrawTick, ShowsWhatAWholeRedrawWouldAfterEveryKindOfChange) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
  } cases[] = {
      {"nothing", [](Scene&) {}},
      {"moved a pixel", [](Scene& k) { k.sprite->x += 1; }},
      {"moved a fraction", [](Scene& k) { k.sprite->y += 0.8; }},
      {"moved partly off the screen", [](Scene& k) { k.sprite->x = -12; }},
      {"moved off the screen", [](Scene& k) { k.ghost->x = 500; }},
      {"next frame", [](Scene& k) { k.sprite->SetFrame(1); }},
      {"hidden", [](Scene& k) { k.ghost->visible = false; }},
      {"translucency", [](Scene& k) { k.ghost->SetTranslucency(40); }},
      {"picture's translucency", [](Scene& k) { k.ghost->layers[0]->translucency = 200; }},
      {"picture's key", [](Scene& k) { k.sprite->layers[0]->colourKey = 0xFF0000; }},
      {"picture's mask", [](Scene& k) { k.masked->layers[0]->FreeAlpha(); }},
      {"another picture, same frame", [](Scene& k) { k.sprite->layers[0] = k.sprite->frames[1].get(); }},
      {"pixels marked changed",
       [](Scene& k) {
         Put(*k.sprite->layers[0], 1, 1, 0xFFFFFF);
         k.sprite->MarkChanged();
       }},
      {"pixels drawn again",
       [](Scene& k) {
         Put(*k.back->layers[0], 30, 30, 0xFFFFFF);
         k.back->drawnVisible = false;  // as a text view does after drawing its text
       }},
      {"pixels drawn again and moved",
       [](Scene& k) {
         k.back->drawnVisible = false;
         k.back->x += 7;
       }},
      {"background", [](Scene& k) { k.s->backgroundColour = 0x405060; }},
      {"a new back buffer", [](Scene& k) { k.s->SetArea(k.s->x + 4, k.s->y, k.s->width, k.s->height); }},
      {"moved on the window", [](Scene& k) { k.s->x += 4; }},
      {"the window painted over",
       [](Scene& k) {
         OBitmap other(200, 100, nullptr);
         k.s->owner->Blit(&other, 0, 0);
       }},
      {"drawn once without showing",
       [](Scene& k) {
         k.s->blitOnRedraw = false;
         k.sprite->x += 3;
         k.s->OnTick(30);
         k.s->blitOnRedraw = true;
       }},
      {"added", [](Scene& k) { k.s->AddClip(Solid(8, 8, 0x00FFFF)); }},
      {"removed", [](Scene& k) { k.s->RemoveClip(k.ghost, true); }},
      {"re-sorted", [](Scene& k) {
         k.ghost->depth = 20;
         k.s->SortByDepth();
       }},
      {"a second picture drawn on top",
       [](Scene& k) {
         k.control->layers[1] = k.sprite->frames[1].get();
         k.control->layers[1]->offsetY = 3;
       }},
      {"everything moved", [](Scene& k) {
         for (OClip* c : k.s->clips) c->x += 3;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current = nullptr;
    Scene k = Make();
    k.s->OnTick(30);
    c.change(k);
    std::string difference;
    for (int t = 0; t < 3 && difference.empty(); ++t) {
      k.s->OnTick(30);
      difference = DifferenceFromFullRedraw(hp, *k.s);
      if (!difference.empty()) difference += " at tick " + std::to_string(t);
    }
    EXPECT_EQ(difference, "");
    k.control->layers.resize(1);  // the borrowed picture is the sprite's
  }
}

// The same on a clip shown again, and over a skipped redraw.
TEST_F(FullRedrawTick, ShownAgainAndAfterASkippedRedraw) {
  Scene k = Make();
  k.s->OnTick(30);
  k.ghost->visible = false;
  k.s->OnTick(30);
  k.ghost->x += 4;
  k.ghost->visible = true;
  k.s->OnTick(30);
  EXPECT_EQ(DifferenceFromFullRedraw(hp, *k.s), "");
  k.s->skipNextRedraw = true;
  k.sprite->x += 5;
  k.s->OnTick(30);
  k.sprite->SetFrame(1);
  k.s->OnTick(30);
  EXPECT_EQ(DifferenceFromFullRedraw(hp, *k.s), "");
}

// A tick with nothing changed paints and copies nothing; a change paints
// and copies its own rectangle only. (A mark put straight into the back
// buffer shows what was painted.)
TEST_F(FullRedrawTick, PaintsAndCopiesOnlyWhatChanged) {
  Scene k = Make();
  k.s->OnTick(30);
  Put(*k.s->backBuffer, 2, 2, 0xABCDEF);    // over the background only
  Put(*k.s->backBuffer, 31, 21, 0xABCDEF);  // over the ghost
  const uint64_t blits = window.Blits();
  k.s->OnTick(30);
  EXPECT_EQ(window.Blits(), blits);
  EXPECT_EQ(golden::FromBitmap(*k.s->backBuffer).At(2, 2), 0xABCDEFu);
  EXPECT_EQ(golden::FromBitmap(*k.s->backBuffer).At(31, 21), 0xABCDEFu);
  k.ghost->SetTranslucency(40);
  k.s->OnTick(30);
  EXPECT_EQ(window.Blits(), blits + 1);
  EXPECT_EQ(golden::FromBitmap(*k.s->backBuffer).At(2, 2), 0xABCDEFu);
  EXPECT_NE(golden::FromBitmap(*k.s->backBuffer).At(31, 21), 0xABCDEFu);
}

}  // namespace
