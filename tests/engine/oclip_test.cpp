#include "engine/oclip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/clipfixture.h"

namespace {

// Records the hooks.
class Probe : public OClip {
 public:
  using OClip::OClip;
  void OnFrameChanged() override { ++changes; }
  void OnFrameEvent(int a, int b) override { events.push_back({a, b}); }
  void OnDeath() override { ++deaths; }
  int changes = 0, deaths = 0;
  std::vector<std::pair<int, int>> events;
};

OBitmap* Frame(int w = 2, int h = 2, int colour = 0x808080) {
  auto* p = new OBitmap;
  p->Create(w, h, colour);
  return p;
}

// A clip with n frames whose actions are given.
void AddFrames(OClip& clip, const std::vector<int>& actions) {
  for (size_t i = 0; i < actions.size(); ++i) {
    clip.AddFrame(Frame(2, 2, int(i)));
    clip.SetFrameAction(actions[i], 0, 0, int(i), -1);
  }
}

// A two-state clip, each state with `frames` frames of action 0.
void AddTwoStates(OClip& clip, int frames) {
  for (int s = 0; s < 2; ++s) {
    OClip* state = clip.AddState();
    for (int f = 0; f < frames; ++f) state->AddFrame(Frame(2 + s, 2, s * 100 + f));
  }
}

void TickTimes(OClip& clip, int n, int ms = 100) {
  for (int i = 0; i < n; ++i) clip.Tick(ms);
}

TEST(Clip, StartsEmptyWithDefaults) {
  OClip c;
  EXPECT_EQ(c.layers.size(), 1u);
  EXPECT_EQ(c.layers[0], nullptr);
  EXPECT_EQ(c.translucency, -1);
  EXPECT_EQ(c.lifetime, -1);
  EXPECT_EQ(c.frameDelay, 100);
  EXPECT_TRUE(c.visible);
  EXPECT_TRUE(c.moving);
  EXPECT_FALSE(c.stopped);
  EXPECT_EQ(c.frameCount, 0);
  EXPECT_EQ(c.stateCount, 0);
  EXPECT_EQ(c.parent, nullptr);
  EXPECT_EQ(c.sharedDib, nullptr);
  EXPECT_TRUE(c.path.empty());
  c.Tick(1000);  // nothing to animate
}

TEST(Clip, AddFrameGrowsTheSizeAndShowsTheFirstFrame) {
  OClip c;
  EXPECT_EQ(c.AddFrame(nullptr), &c);
  EXPECT_TRUE(c.frames.empty());
  OBitmap* first = Frame(5, 2);
  c.AddFrame(first);
  c.AddFrame(Frame(3, 7));
  EXPECT_EQ(c.width, 5);
  EXPECT_EQ(c.height, 7);
  EXPECT_EQ(c.frameCount, 2);
  EXPECT_EQ(c.layers[0], first);

  OClip parent;
  OClip* state = parent.AddState();
  EXPECT_EQ(state->parent, &parent);
  EXPECT_EQ(parent.stateCount, 1);
  OBitmap* stateFrame = Frame(9, 4);
  state->AddFrame(stateFrame);
  EXPECT_EQ(parent.width, 9);
  EXPECT_EQ(parent.height, 4);
  EXPECT_EQ(parent.layers[0], stateFrame);
}

TEST(Clip, SwitchingBetweenFramesAndStatesClearsAndResets) {
  OClip c;
  AddFrames(c, {0, 0});
  c.x = 50;
  c.frameDelay = 7;
  OClip* state = c.AddState();
  EXPECT_TRUE(c.frames.empty());
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.frameDelay, 100);
  EXPECT_EQ(c.width, 0);
  EXPECT_EQ(c.stateCount, 1);
  state->AddFrame(Frame());
  c.visible = false;
  c.AddFrame(Frame(4, 4));
  EXPECT_TRUE(c.states.empty());
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.frameCount, 1);
  EXPECT_EQ(c.stateCount, 0);
}

TEST(ClipTick, SurplusTimeIsDropped) {
  // Delay 100 ticked every 30 ms: the first action at 120 ms, then every 4th tick.
  OClip c;
  AddFrames(c, {0, 0, 0});
  const int want[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0};
  for (int i = 0; i < 12; ++i) {
    c.Tick(30);
    EXPECT_EQ(c.currentFrame, want[i]) << "tick " << i + 1;
  }
  c.frameDelay = 0;  // acts on every tick, even of 0 ms
  c.Tick(0);
  EXPECT_EQ(c.currentFrame, 1);
}

TEST(ClipTick, OneFrameClipNeverChanges) {
  Probe c;
  AddFrames(c, {0});
  TickTimes(c, 5);
  EXPECT_EQ(c.currentFrame, 0);
  EXPECT_EQ(c.changes, 0);
}

TEST(ClipTick, PlaysOnceAndStaysOnTheLastFrame) {
  OClip c;
  AddFrames(c, {0, 0, 1});
  TickTimes(c, 10);
  EXPECT_EQ(c.currentFrame, 2);
  EXPECT_TRUE(c.stopped);
  EXPECT_EQ(c.layers[0], c.frames[2].get());
}

TEST(ClipTick, LifetimeCountsDownToZero) {
  OClip c;
  AddFrames(c, {0});
  c.lifetime = 50;
  c.Tick(30);
  EXPECT_EQ(c.lifetime, 20);
  c.Tick(30);
  EXPECT_EQ(c.lifetime, 0);
  c.Tick(30);
  EXPECT_EQ(c.lifetime, 0);
  OClip forever;
  forever.Tick(30);
  EXPECT_EQ(forever.lifetime, -1);
}

struct ActionCase {
  const char* name;
  int action, a, b;
  bool stoppedBefore;
  int startFrame;
  int wantFrame;
  bool wantStopped;
  int wantLifetime;
  int wantEvents;
};

// A four-frame clip without states; the action sits on every frame.
TEST(ClipTick, FrameActionsOfAPlainClip) {
  const ActionCase cases[] = {
      {"0 next", 0, 0, 0, false, 1, 2, false, -1, 0},
      {"0 wraps", 0, 0, 0, false, 3, 0, false, -1, 0},
      {"0 stopped", 0, 0, 0, true, 1, 1, true, -1, 0},
      {"1 stops", 1, 0, 0, false, 1, 1, true, -1, 0},
      {"2 dies", 2, 0, 0, false, 1, 1, false, 0, 0},
      {"2 dies while stopped", 2, 0, 0, true, 1, 1, true, 0, 0},
      {"3 own frame", 3, 2, -1, false, 0, 2, false, -1, 0},
      {"3 no parent: b ignored", 3, 3, 1, false, 0, 3, false, -1, 0},
      {"3 stopped", 3, 2, -1, true, 0, 0, true, -1, 0},
      {"3 out of range", 3, 9, -1, false, 2, 0, false, -1, 0},
      {"4 own frame and stop", 4, 3, 1000, false, 0, 3, true, -1, 0},
      {"4 while stopped", 4, 2, 1000, true, 0, 2, true, -1, 0},
      {"4 no parent: b ignored", 4, 1, 0, false, 3, 1, true, -1, 0},
      {"5 event then next", 5, 7, 8, false, 1, 2, false, -1, 1},
      {"5 stopped: event only", 5, 7, 8, true, 1, 1, true, -1, 1},
      {"unknown code", 9, 1, 1, false, 1, 1, false, -1, 0},
  };
  for (const ActionCase& c : cases) {
    Probe clip;
    for (int i = 0; i < 4; ++i) {
      clip.AddFrame(Frame());
      clip.SetFrameAction(c.action, c.a, c.b, i, -1);
    }
    clip.SetFrame(c.startFrame);
    clip.stopped = c.stoppedBefore;
    clip.Tick(100);
    EXPECT_EQ(clip.currentFrame, c.wantFrame) << c.name;
    EXPECT_EQ(clip.layers[0], clip.frames[c.wantFrame].get()) << c.name;
    EXPECT_EQ(clip.stopped, c.wantStopped) << c.name;
    EXPECT_EQ(clip.lifetime, c.wantLifetime) << c.name;
    EXPECT_EQ(clip.deaths, c.wantLifetime == 0 ? 1 : 0) << c.name;
    ASSERT_EQ(int(clip.events.size()), c.wantEvents) << c.name;
    if (c.wantEvents) {
      EXPECT_EQ(clip.events[0], std::make_pair(7, 8)) << c.name;
    }
  }
}

struct StateCase {
  const char* name;
  int state;  // the state whose last frame holds the action
  int action, a, b;
  bool stoppedBefore;
  int wantState, wantStateFrame;  // what the parent shows afterwards
  bool wantStopped;
};

// Two states of three frames; the action sits on a state's last frame. In
// state 1 "stay in this state" and "fall back to state 0" part ways. Each
// case runs on a clip with states and on one sharing their pictures.
TEST(ClipTick, FrameActionsInAStateActOnTheParent) {
  const StateCase cases[] = {
      {"3 to state 1", 0, 3, 0, 1, false, 1, 0, false},
      {"3 to state 1 frame 2", 0, 3, 2, 1, false, 1, 2, false},
      {"3 b -1 restarts the state", 0, 3, 0, -1, false, 0, 0, false},
      {"3 stopped", 0, 3, 0, 1, true, 0, 2, true},
      {"4 b 1000 jumps within and stops", 0, 4, 1, 1000, false, 0, 1, true},
      {"4 to state 1 and stops", 0, 4, 1, 1, false, 1, 1, true},
      {"4 while stopped", 0, 4, 0, 1, true, 1, 0, true},
      {"3 to a missing state", 0, 3, 1, 5, false, 0, 1, false},
      {"1 stops the parent", 0, 1, 0, 0, false, 0, 2, true},
      {"0 wraps inside the state", 0, 0, 0, 0, false, 0, 0, false},
      {"state 1: 3 to state 0", 1, 3, 1, 0, false, 0, 1, false},
      {"state 1: 3 b -1 restarts state 1", 1, 3, 0, -1, false, 1, 0, false},
      {"state 1: 3 stopped", 1, 3, 0, -1, true, 1, 2, true},
      {"state 1: 3 to a missing state", 1, 3, 1, 5, false, 0, 1, false},
      {"state 1: 4 b 1000 jumps within state 1", 1, 4, 1, 1000, false, 1, 1, true},
      {"state 1: 4 b 1000 while stopped", 1, 4, 0, 1000, true, 1, 0, true},
      {"state 1: 4 to state 0 and stops", 1, 4, 1, 0, false, 0, 1, true},
      {"state 1: 1 stops in state 1", 1, 1, 0, 0, false, 1, 2, true},
      {"state 1: 0 wraps inside state 1", 1, 0, 0, 0, false, 1, 0, false},
      {"state 1: 5 steps inside state 1", 1, 5, 0, 0, false, 1, 0, false},
  };
  for (const StateCase& c : cases) {
    OClip src;
    AddTwoStates(src, 3);
    src.SetFrameAction(c.action, c.a, c.b, 2, c.state);
    Probe copy, shared;
    copy.CopyFrom(&src);
    shared.ShareFrames(src.Freeze());
    for (Probe* clip : {&copy, &shared}) {
      SCOPED_TRACE(std::string(c.name) + (clip == &shared ? ", sharing" : ", copy"));
      clip->SetFrame(2, c.state);
      clip->stopped = c.stoppedBefore;
      clip->Tick(100);
      EXPECT_EQ(clip->currentState, c.wantState);
      EXPECT_EQ(clip->StateFrame(), c.wantStateFrame);
      ASSERT_NE(clip->layers[0], nullptr);
      EXPECT_EQ(fixture::PixelOf(*clip->layers[0], 0, 0), c.wantState * 100 + c.wantStateFrame);
      EXPECT_EQ(clip->stopped, c.wantStopped);
    }
    const OClip& shown = *copy.states[c.wantState];
    EXPECT_EQ(shown.currentFrame, c.wantStateFrame) << c.name;
    EXPECT_EQ(copy.layers[0], shown.frames[c.wantStateFrame].get()) << c.name;
  }
}

TEST(ClipTick, DeathAndEventsOfAStateReachTheParent) {
  Probe clip;
  AddTwoStates(clip, 2);
  clip.SetFrameAction(5, 4, 6, 0, 1);
  clip.SetFrameAction(2, 0, 0, 1, 1);
  clip.SetFrame(0, 1);
  clip.Tick(100);
  ASSERT_EQ(clip.events.size(), 1u);
  EXPECT_EQ(clip.events[0], std::make_pair(4, 6));
  EXPECT_EQ(clip.states[1]->currentFrame, 1);
  clip.Tick(100);
  EXPECT_EQ(clip.lifetime, 0);
  EXPECT_EQ(clip.deaths, 1);
  EXPECT_EQ(clip.states[1]->lifetime, -1);
}

TEST(ClipTick, OnlyTheCurrentStateAnimatesAndStoppedLivesInTheParent) {
  OClip clip;
  AddTwoStates(clip, 3);
  clip.SetFrame(0, 1);
  clip.Tick(100);
  EXPECT_EQ(clip.states[1]->currentFrame, 1);
  EXPECT_EQ(clip.states[0]->currentFrame, 0);
  clip.stopped = true;  // read by the state before its action
  clip.Tick(100);
  EXPECT_EQ(clip.states[1]->currentFrame, 1);
  clip.stopped = false;
  clip.Tick(100);
  EXPECT_EQ(clip.states[1]->currentFrame, 2);
}

TEST(ClipSetFrame, IndexesOutOfRangeSelectZero) {
  Probe c;
  AddFrames(c, {0, 0, 0});
  c.SetFrame(2);
  EXPECT_EQ(c.currentFrame, 2);
  c.frameTime = 50;
  c.SetFrame(7, -1);
  EXPECT_EQ(c.currentFrame, 0);
  EXPECT_EQ(c.frameTime, 0);
  c.SetFrame(-3);
  EXPECT_EQ(c.currentFrame, 0);
  EXPECT_EQ(c.changes, 3);
  OClip empty;
  empty.SetFrame(1, 1);  // neither frames nor states: nothing
  EXPECT_EQ(empty.currentFrame, 0);
}

TEST(ClipSetFrame, StatesMirrorTheirFrameAndNotifyTheParent) {
  Probe c;
  AddTwoStates(c, 3);
  c.states[1]->AddFrame(Frame());  // state 1 has 4 frames
  c.changes = 0;
  c.SetFrame(2, 1);
  EXPECT_EQ(c.currentState, 1);
  EXPECT_EQ(c.currentFrame, 2);
  EXPECT_EQ(c.frameCount, 4);
  EXPECT_EQ(c.layers[0], c.states[1]->frames[2].get());
  EXPECT_EQ(c.changes, 2);  // once through the state, once itself
  c.SetFrame(1, -1);  // keeps the state
  EXPECT_EQ(c.currentState, 1);
  EXPECT_EQ(c.currentFrame, 1);
  c.SetFrame(1, 9);  // out of range: state 0
  EXPECT_EQ(c.currentState, 0);
  EXPECT_EQ(c.frameCount, 3);
  EXPECT_EQ(c.layers[0], c.states[0]->frames[1].get());
}

TEST(ClipSetters, FrameActionIndexes) {
  OClip c;
  AddFrames(c, {0, 0, 0});
  c.SetFrameAction(3, 1, 2, 7, -1);
  EXPECT_EQ(c.frames[2]->action, 3);
  EXPECT_EQ(c.frames[2]->argA, 1);
  EXPECT_EQ(c.frames[2]->argB, 2);
  c.SetFrameAction(4, 0, 0, -1, -1);
  EXPECT_EQ(c.frames[2]->action, 4);
  c.SetFrameAction(5, 0, 0, 0, -1);
  EXPECT_EQ(c.frames[0]->action, 5);

  OClip s;
  AddTwoStates(s, 2);
  s.SetFrameAction(1, 0, 0, 0, 1);
  EXPECT_EQ(s.states[1]->frames[0]->action, 1);
  s.SetFrameAction(2, 0, 0, 1, 7);  // state out of range: state 0
  EXPECT_EQ(s.states[0]->frames[1]->action, 2);
  EXPECT_EQ(s.states[1]->frames[1]->action, 0);
}

TEST(ClipSetters, FrameDelayColourKeyAndTranslucencyReachEveryState) {
  OClip c;
  AddTwoStates(c, 2);
  c.SetFrameDelay(40, 1);
  EXPECT_EQ(c.states[0]->frameDelay, 100);
  EXPECT_EQ(c.states[1]->frameDelay, 40);
  c.SetFrameDelay(70, -1);
  EXPECT_EQ(c.states[0]->frameDelay, 70);
  EXPECT_EQ(c.states[1]->frameDelay, 70);
  c.SetFrameDelay(60, 5);
  EXPECT_EQ(c.states[0]->frameDelay, 60);
  EXPECT_EQ(c.states[1]->frameDelay, 60);
  OClip plain;
  plain.SetFrameDelay(33, 4);
  EXPECT_EQ(plain.frameDelay, 33);

  c.SetColourKey(-1);  // each frame's own top-left colour
  EXPECT_EQ(c.states[0]->frames[1]->colourKey, 1);
  EXPECT_EQ(c.states[1]->frames[0]->colourKey, 100);
  c.SetColourKey(0x123456);
  EXPECT_EQ(c.states[1]->frames[1]->colourKey, 0x123456);

  c.SetTranslucency(128);
  EXPECT_EQ(c.translucency, 128);
  EXPECT_EQ(c.states[0]->translucency, 128);
  EXPECT_EQ(c.states[1]->frames[1]->translucency, 128);
}

TEST(ClipPath, ClearFirstReplacesThePath) {
  OClip c;
  c.AddPathPoint(1, 2, 3, 4, 5, false);
  c.AddPathPoint(6, 7, 8, 9, 10, false);
  ASSERT_EQ(c.path.size(), 2u);
  EXPECT_EQ(c.path.front().tagA, 3);
  EXPECT_EQ(c.path.back().speed, 10);
  c.AddPathPoint(11, 12, 13, 14, 15, true);
  ASSERT_EQ(c.path.size(), 1u);
  EXPECT_EQ(c.path.front().x, 11);
  EXPECT_EQ(c.path.front().y, 12);
  EXPECT_EQ(c.path.front().tagB, 14);
}

// Built the way the sprite-file reader builds a clip with several states.
TEST(ClipCopy, LoadedClipShowsItsLastStateButACopyShowsStateZero) {
  OClip loaded;
  AddTwoStates(loaded, 2);
  EXPECT_EQ(loaded.currentState, 0);
  EXPECT_EQ(loaded.layers[0], loaded.states[1]->frames[0].get());

  OClip copy(loaded);
  ASSERT_EQ(copy.stateCount, 2);
  EXPECT_EQ(copy.states[0]->parent, &copy);
  EXPECT_EQ(copy.frameCount, 2);
  EXPECT_EQ(copy.layers[0], copy.states[0]->frames[0].get());
  loaded.SetFrame(0, 0);
  EXPECT_EQ(loaded.layers[0], loaded.states[0]->frames[0].get());
}

TEST(ClipCopy, SharesPixelsAndActionsButNotSettings) {
  OClip src;
  AddFrames(src, {0, 3});
  src.SetFrameAction(3, 1, 2, 1, -1);
  src.frames[1]->offsetX = 4;
  src.frames[1]->colourKey = 0x00FF00;
  src.frameDelay = 30;
  src.x = 10;
  src.y = 20;
  src.depth = 5;
  src.lifetime = 500;
  src.visible = false;
  src.stopped = true;
  src.SetFrame(1);
  src.AddPathPoint(1, 1, 0, 0, 1, false);

  OClip copy;
  copy.AddPathPoint(9, 9, 0, 0, 1, false);
  copy.CopyFrom(&src);
  ASSERT_EQ(copy.frameCount, 2);
  EXPECT_EQ(copy.width, src.width);
  EXPECT_EQ(copy.frames[1]->data, src.frames[1]->data);  // shared pixels
  EXPECT_NE(copy.frames[1].get(), src.frames[1].get());
  EXPECT_EQ(copy.frames[1]->action, 3);
  EXPECT_EQ(copy.frames[1]->argA, 1);
  EXPECT_EQ(copy.frames[1]->argB, 2);
  EXPECT_EQ(copy.frames[1]->offsetX, 4);
  EXPECT_EQ(copy.frames[1]->colourKey, 0x00FF00);
  EXPECT_EQ(copy.layers[0], copy.frames[0].get());
  EXPECT_EQ(copy.frameDelay, 100);
  EXPECT_EQ(copy.x, 0);
  EXPECT_EQ(copy.depth, 0);
  EXPECT_EQ(copy.lifetime, -1);
  EXPECT_TRUE(copy.visible);
  EXPECT_FALSE(copy.stopped);
  EXPECT_EQ(copy.currentFrame, 0);
  ASSERT_EQ(copy.path.size(), 1u);  // the path is not touched
  EXPECT_EQ(copy.path.front().x, 9);

  // The copy outlives the source.
  const OBitmapData* shared = copy.frames[0]->data;
  OClip* temp = new OClip(src);
  delete temp;
  EXPECT_EQ(copy.frames[0]->data, shared);
}

TEST(ClipCopy, RefusedSources) {
  OClip target;
  AddFrames(target, {0, 0});
  target.CopyFrom(nullptr);
  EXPECT_EQ(target.frameCount, 2);
  target.CopyFrom(&target);
  EXPECT_EQ(target.frameCount, 2);
  // A source with both frames and states (only reachable by hand).
  OClip both;
  AddFrames(both, {0});
  both.states.push_back(std::make_unique<OClip>());
  target.CopyFrom(&both);
  EXPECT_EQ(target.frameCount, 2);
}

// The source belongs to the clip being copied into: the copy is taken before
// the clip gives up its states.
TEST(ClipCopy, FromOneOfItsOwnStatesOrDeeper) {
  OClip clip;
  fixture::AddStates(clip, 4, 4, {{1, 2}, {3, 4, 5}});
  clip.CopyFrom(clip.states[1].get());
  EXPECT_EQ(clip.stateCount, 0);
  ASSERT_EQ(clip.frameCount, 3);
  EXPECT_EQ(fixture::PixelOf(*clip.frames[2], 0, 0), 5);
  EXPECT_EQ(clip.layers[0], clip.frames[0].get());
  // A state of a state.
  OClip outer;
  OClip* middle = outer.AddState();
  fixture::AddStates(*middle, 2, 2, {{6}, {7}});
  outer.CopyFrom(middle->states[1].get());
  ASSERT_EQ(outer.frameCount, 1);
  EXPECT_EQ(fixture::PixelOf(*outer.frames[0], 1, 1), 7);
}

// Sources whose frames carry every action: three states of 3, 2 and 4
// frames (each frame its own colour, each state its own size), and four
// frames of a clip without states.
void StatesSource(OClip& src) {
  src.Clear();
  src.Reset();
  fixture::AddStates(src, 3, 3, {{1, 2, 3}});
  fixture::AddStates(src, 4, 2, {{4, 5}});
  fixture::AddStates(src, 2, 5, {{6, 7, 8, 9}});
  const int actions[][5] = {
      // state, frame, action, a, b: round all three states, dying on the way
      {0, 0, FrameNext, 0, 0},        {0, 1, FrameEvent, 7, 8}, {0, 2, FrameGoTo, 0, 1},
      {1, 0, FrameGoToStop, 1, 1000}, {1, 1, FrameGoTo, 0, 2},  {2, 0, FrameGoTo, 2, -1},
      {2, 1, FrameStop, 0, 0},        {2, 2, FrameDie, 0, 0},   {2, 3, FrameGoToStop, 2, 0},
  };
  for (const auto& a : actions) src.SetFrameAction(a[2], a[3], a[4], a[1], a[0]);
}

void FramesSource(OClip& src) {
  src.Clear();
  src.Reset();
  for (int f = 0; f < 4; ++f) src.AddFrame(fixture::Solid(2 + f, 2, 10 + f));
  src.SetFrameAction(FrameNext, 0, 0, 0);
  src.SetFrameAction(FrameEvent, 3, 4, 1);
  src.SetFrameAction(FrameGoTo, 3, -1, 2);
  src.SetFrameAction(FrameDie, 0, 0, 3);
}

int Colour(const OBitmap* p) { return p ? fixture::PixelOf(*p, 0, 0) : -1; }

// Everything a caller of the clip can see of it.
std::string Seen(const Probe& c) {
  std::string s = std::to_string(c.currentFrame) + " " + std::to_string(c.currentState) + " " +
                  std::to_string(c.frameCount) + " " + std::to_string(c.stateCount) + " " +
                  std::to_string(c.stopped) + " " + std::to_string(c.lifetime) + " " + std::to_string(c.frameTime) +
                  " " + std::to_string(c.StateFrame()) + " " + std::to_string(c.width) + "x" +
                  std::to_string(c.height) + " delays";
  for (int k = -1; k < 4; ++k) s += " " + std::to_string(c.FrameDelay(k));
  s += " layers";
  for (const OBitmap* p : c.layers) s += " " + std::to_string(Colour(p));
  s += " hooks " + std::to_string(c.changes) + " " + std::to_string(c.deaths) + " " + std::to_string(c.events.size());
  return s;
}

// A sharing clip and a copy driven alike, by a seeded run of ticks, frame
// and state changes, stops, delays, revivals and resets: after each step
// they stand alike, and still after the sharing one has made pictures of
// its own half way (SetTranslucency).
TEST(ClipShare, ASharingClipActsAsACopyDoes) {
  for (auto build : {StatesSource, FramesSource}) {
    OClip src;
    build(src);
    Probe copy, shared;
    copy.CopyFrom(&src);
    shared.ShareFrames(src.Freeze());
    ASSERT_TRUE(shared.SharesFrames());
    EXPECT_TRUE(shared.frames.empty() && shared.states.empty());
    ASSERT_EQ(Seen(shared), Seen(copy));
    uint32_t seed = 5;
    auto rnd = [&seed](int n) {
      seed = seed * 22695477u + 1u;
      return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    for (int step = 0; step < 3000; ++step) {
      if (step == 1500) {
        shared.SetTranslucency(0);  // a picture changes: its own pictures from now on
        copy.SetTranslucency(0);
        EXPECT_FALSE(shared.SharesFrames());
      }
      const int op = rnd(20);
      Probe* both[] = {&copy, &shared};
      if (op < 12) {
        const int ms = (rnd(4) + 1) * 40;
        for (Probe* c : both) c->Tick(ms);
      } else if (op < 15) {
        const int frame = rnd(6) - 1, state = rnd(6) - 2;
        for (Probe* c : both) c->SetFrame(frame, state);
      } else if (op < 16) {
        for (Probe* c : both) c->stopped = !c->stopped;
      } else if (op < 18) {
        const int ms = rnd(4) * 60, state = rnd(5) - 2;
        for (Probe* c : both) c->SetFrameDelay(ms, state);
      } else if (op < 19) {
        for (Probe* c : both) c->lifetime = -1;
      } else if (rnd(8) == 0) {
        for (Probe* c : both) c->Reset();
      }
      ASSERT_EQ(Seen(shared), Seen(copy)) << "step " << step << " op " << op;
      ASSERT_EQ(shared.events, copy.events) << "step " << step;
    }
    EXPECT_GT(copy.deaths, 0);
    EXPECT_GT(copy.events.size(), 0u);
  }
}

TEST(ClipShare, CopiesShareNothingButPixels) {
  OClip src;
  StatesSource(src);
  const std::shared_ptr<const OClipFrames> table = src.Freeze();
  ASSERT_EQ(table->states.size(), 3u);
  EXPECT_EQ(table->states[2].frames[1]->data, src.states[2]->frames[1]->data);  // the pixels themselves
  EXPECT_EQ(table->states[0].frames[2]->action, FrameGoTo);
  OClip a, b;
  a.ShareFrames(table);
  b.ShareFrames(table);
  EXPECT_EQ(a.layers[0], b.layers[0]);  // one picture
  EXPECT_EQ(a.Freeze(), table);
  a.SetFrame(1, 2);
  EXPECT_EQ(b.currentState, 0);  // each its own state, frame and time
  EXPECT_EQ(b.StateFrame(), 0);
  src.SetFrameAction(FrameDie, 0, 0, 0, 0);  // a later change of the source is not theirs
  EXPECT_EQ(table->states[0].frames[0]->action, FrameNext);

  // A copy of a sharing clip has pictures of its own, as a copy of the source.
  OClip c;
  c.CopyFrom(&a);
  EXPECT_FALSE(c.SharesFrames());
  ASSERT_EQ(c.states.size(), 3u);
  EXPECT_EQ(c.currentState, 0);
  EXPECT_EQ(c.states[2]->frames.size(), 4u);
  EXPECT_EQ(c.states[2]->parent, &c);
  EXPECT_EQ(c.states[2]->frames[3]->data, src.states[2]->frames[3]->data);
  EXPECT_EQ(c.layers[0], c.states[0]->frames[0].get());
  // Changing a picture gives the sharing clip its own, the one it showed.
  a.SetColourKey(0x123456);
  EXPECT_FALSE(a.SharesFrames());
  EXPECT_EQ(a.layers[0], a.states[2]->frames[1].get());
  EXPECT_EQ(a.states[2]->currentFrame, 1);
  EXPECT_EQ(table->states[2].frames[1]->colourKey, -1);  // the table is untouched
  EXPECT_EQ(b.layers[0], table->states[0].frames[0].get());
}

TEST(ClipShare, WhatCannotBeShared) {
  OClip nested;
  OClip* middle = nested.AddState();
  fixture::AddStates(*middle, 2, 2, {{1}, {2}});
  EXPECT_EQ(nested.Freeze(), nullptr);
  OClip both;
  both.AddFrame(fixture::Solid(2, 2, 1));
  both.states.push_back(std::make_unique<OClip>());
  EXPECT_EQ(both.Freeze(), nullptr);
  OClip kept;
  FramesSource(kept);
  kept.ShareFrames(nullptr);
  EXPECT_EQ(kept.frameCount, 4);
  EXPECT_FALSE(kept.SharesFrames());
}

// The screen tells a new frame by its state and the state's frame; a sharing
// clip has no state clips to read it from, yet a change of state is drawn.
TEST(ClipShare, TheScreenRedrawsASharingClipThatChangesState) {
  fixture::Window w;
  OEngine screen(&w.window, 0, 0, 20, 20);
  screen.redrawMode = RedrawMode::Dirty;
  OEngine* current = nullptr;
  OClip src;
  fixture::AddStates(src, 4, 4, {{0x112233}, {0x445566}});
  OClip clip;
  clip.ShareFrames(src.Freeze());
  clip.lent = true;
  clip.x = clip.y = 2;
  screen.AddClip(&clip);
  screen.Activate(&current);
  screen.OnTick(30);
  EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 3, 3), 0x112233);
  clip.SetFrame(0, 1);  // frame 0 still, of another state
  screen.OnTick(30);
  EXPECT_EQ(fixture::PixelOf(*screen.backBuffer, 3, 3), 0x445566);
  screen.RemoveClip(&clip, false);
}

TEST(ClipSection, AClipKeepsItsSectionAlive) {
  auto* section = new DibSection;
  ASSERT_TRUE(section->Create(8, 4));
  {
    OClip clip(section);
    EXPECT_EQ(section->users, 1);
    OClip* state = clip.AddState();
    EXPECT_EQ(state->sharedDib, section);
    EXPECT_EQ(section->users, 2);
    state->AddFrame(new OBitmap(4, 4, section));
    EXPECT_EQ(section->users, 3);
    OClip copy(clip);
    EXPECT_EQ(copy.sharedDib, nullptr);
    EXPECT_EQ(copy.states[0]->sharedDib, nullptr);
    clip.Clear();  // frames and states go; the clip still holds the section
    EXPECT_EQ(section->users, 2);  // the clip and the copy's frame
    OBitmap late(4, 4, clip.sharedDib);
    EXPECT_TRUE(late.HasPixels());
  }
  // Freed by the last holder (checked by the sanitizer's leak check).
}

}  // namespace
