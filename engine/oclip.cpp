/*
 * Runs animated clips. A clip holds either frames of its own or state clips that hold frames, and
 * each Tick, once frameDelay ms have passed, runs the shown frame's action: next, stop, die, go-to
 * or event. Freeze turns the frames into a const OClipFrames table that many clips can share
 * through ShareFrames, each keeping only a StateClock per state. The changing methods first call
 * Unshare, which rebuilds own frames and state clips from the table and clocks. layers[0] is the
 * shown picture, and a state clip pushes its shown frame up to its parent. Every clip holds one
 * reference on its shared DibSection.
 */
#include "engine/oclip.h"

#include <algorithm>
#include <utility>

namespace {

// A frame as CopyFrom copies it: the pixels shared, the action its own.
std::unique_ptr<OBitmap> CopyFrame(const OBitmap& f) {
  // The copy constructor shares the pixels, key, translucency and offsets but not the action
  // fields, which are set here.
  auto copy = std::make_unique<OBitmap>(f);
  copy->action = f.action;
  copy->argA = f.argA;
  copy->argB = f.argB;
  return copy;
}

}  // namespace

OClip::OClip(DibSection* shared) {
  Reset();
  SetSharedDib(shared);
}

OClip::OClip(const OClip& source) {
  Reset();
  CopyFrom(&source);
}

// Frames and states go first, along with their own section references, and then this clip's
// reference.
OClip::~OClip() {
  Clear();
  SetSharedDib(nullptr);
}

void OClip::OnPathPoint(PointSpeed) {}
void OClip::OnPathEnd(PointSpeed) {}
void OClip::OnFrameEvent(int, int) {}
void OClip::OnDeath() {}
void OClip::OnFrameChanged() {}

// The new section is referenced before the old one is dropped, because Unref may delete it.
void OClip::SetSharedDib(DibSection* section) {
  if (section == sharedDib) return;
  if (section) section->Ref();
  DibSection::Unref(sharedDib);
  sharedDib = section;
}

// Pushes one null layer without clearing the list, so each caller here runs it on an empty clip or
// right after Clear.
void OClip::Reset() {
  width = height = 0;
  x = y = depth = 0;
  velocityX = velocityY = velocityDepth = 0;
  translucency = -1;
  currentFrame = frameCount = currentState = stateCount = 0;
  visible = true;
  stopped = false;
  moving = true;
  lifetime = -1;
  frameDelay = 100;
  drawnRect = {};
  drawnVisible = false;
  drawnTranslucency = 0;
  drawnFrame = 0;
  changed = false;
  frameTime = 0;
  layers.push_back(nullptr);
}

void OClip::Clear() {
  states.clear();
  frames.clear();
  layers.clear();
  sharedFrames_.reset();
  clocks_.clear();
}

void OClip::Renew() {
  Clear();
  Reset();
  parent = nullptr;
  lent = false;
  tickPass = 0;
  path.clear();
  SetSharedDib(nullptr);
}

void OClip::SetLayer(OBitmap* picture) {
  // A sharing clip has no state clips for the screen to read the shown
  // frame from: a new picture marks it for the next redraw instead.
  if (sharedFrames_ && (layers.empty() || layers[0] != picture)) changed = true;
  if (layers.empty())
    layers.push_back(picture);
  else
    layers[0] = picture;
}

// Adding a state to a clip that has frames clears it first, which also resets its position, size
// and timing.
OClip* OClip::AddState() {
  Unshare();
  if (!frames.empty()) {
    Clear();
    Reset();
  }
  // Each state clip takes its own reference on the same shared section.
  states.push_back(std::make_unique<OClip>(sharedDib));
  OClip* state = states.back().get();
  state->parent = this;
  stateCount = int(states.size());
  return state;
}

// Adding a frame to a clip with states wipes them, even when the picture is null. The clip takes
// ownership of the picture.
OClip* OClip::AddFrame(OBitmap* picture) {
  Unshare();
  if (!states.empty()) {
    Clear();
    Reset();
  }
  if (!picture) return this;
  // A clip's size is its largest frame's, and a state clip's size also grows its parent's.
  width = std::max(width, picture->Width());
  height = std::max(height, picture->Height());
  frames.emplace_back(picture);
  frameCount = int(frames.size());
  // Every add shows the first frame again, in this clip and in its parent.
  SetLayer(frames[0].get());
  if (parent) {
    parent->width = std::max(parent->width, width);
    parent->height = std::max(parent->height, height);
    parent->SetLayer(frames[0].get());
  }
  return this;
}

void OClip::SetFrameAction(int action, int a, int b, int frame, int state) {
  Unshare();
  if (!frames.empty()) {
    const int n = int(frames.size());
    // An out-of-range frame picks the last one: with 4 frames, frame 9 or -1 sets frame 3.
    OBitmap& f = *frames[frame < 0 || frame >= n ? n - 1 : frame];
    f.action = action;
    f.argA = a;
    f.argB = b;
  } else if (!states.empty()) {
    stateCount = int(states.size());
    // An out-of-range state picks state 0. The same frame and state values are passed down.
    const int s = state < 0 || state >= stateCount ? 0 : state;
    states[s]->SetFrameAction(action, a, b, frame, state);
  }
}

// Cases are checked in order: own frames, then a shared table with states, then state clips. An
// out-of-range frame shows frame 0, and state -1 keeps the current state.
void OClip::SetFrame(int frame, int state) {
  if (!OwnFrames().empty()) {
    frameTime = 0;
    currentFrame = frame < 0 || frame >= frameCount ? 0 : frame;
    OnFrameChanged();
    OBitmap* picture = OwnFrames()[currentFrame].get();
    SetLayer(picture);
    if (parent) {
      parent->SetLayer(picture);
      parent->OnFrameChanged();
    }
  } else if (sharedFrames_ && !sharedFrames_->states.empty()) {
    stateCount = int(sharedFrames_->states.size());
    if (state != -1) currentState = state < 0 || state >= stateCount ? 0 : state;
    // Also repairs a stale currentState when state is -1.
    if (currentState < 0 || currentState >= stateCount) currentState = 0;
    const size_t s = size_t(currentState);
    frameCount = int(sharedFrames_->states[s].frames.size());
    SetStateFrame(s, frame);
    currentFrame = clocks_[s].frame;
    OnFrameChanged();
  } else if (!states.empty()) {
    stateCount = int(states.size());
    if (state != -1) currentState = state < 0 || state >= stateCount ? 0 : state;
    if (currentState < 0 || currentState >= stateCount) currentState = 0;
    OClip& s = *states[currentState];
    frameCount = s.frameCount;
    // The state clip shows the frame, and through its parent link it also sets this clip's layer.
    s.SetFrame(frame, -1);
    currentFrame = s.currentFrame;
    OnFrameChanged();
  }
}

// With stateCount 0 the delay is this clip's own. Otherwise an in-range state sets only that
// state's delay, and any other value sets every state's delay.
void OClip::SetFrameDelay(int ms, int state) {
  if (stateCount == 0) {
    frameDelay = ms;
    return;
  }
  if (sharedFrames_) {
    if (state >= 0 && size_t(state) < clocks_.size() && state < stateCount) {
      clocks_[size_t(state)].delay = ms;
      return;
    }
    for (StateClock& c : clocks_) c.delay = ms;
    return;
  }
  const int n = int(states.size());
  if (state >= 0 && state < n && state < stateCount) {
    states[state]->SetFrameDelay(ms, -1);
    return;
  }
  for (auto& s : states) s->SetFrameDelay(ms, -1);
}

// A negative state asks for this clip's own delay, and a state beyond the list falls back to it.
int OClip::FrameDelay(int state) const {
  if (state < 0) return frameDelay;
  if (sharedFrames_) return size_t(state) < clocks_.size() ? clocks_[size_t(state)].delay : frameDelay;
  return size_t(state) < states.size() ? states[size_t(state)]->frameDelay : frameDelay;
}

int OClip::StateFrame() const {
  if (!OwnFrames().empty() || currentState < 0) return currentFrame;
  if (sharedFrames_) return size_t(currentState) < clocks_.size() ? clocks_[size_t(currentState)].frame : currentFrame;
  return size_t(currentState) < states.size() ? states[size_t(currentState)]->currentFrame : currentFrame;
}

// Unshare comes first, so keys go to this clip's own copies rather than to pictures in the shared
// table.
void OClip::SetColourKey(int key) {
  Unshare();
  for (auto& f : frames) f->SetColourKey(key);
  for (auto& s : states) s->SetColourKey(key);
}

void OClip::SetTranslucency(int value) {
  Unshare();
  translucency = value;
  for (auto& f : frames) f->translucency = value;
  for (auto& s : states) s->SetTranslucency(value);
}

void OClip::AddPathPoint(double px, double py, int tagA, int tagB, double speed, bool clearFirst) {
  if (clearFirst) path.clear();
  path.push_back(PointSpeed{px, py, tagA, tagB, speed});
}

void OClip::CopyFrom(const OClip* source) {
  if (!source || source == this) return;
  // A source with both frames and states is not copied.
  if (!source->frames.empty() && !source->states.empty()) return;
  for (const OClip* p = source->parent; p; p = p->parent) {
    if (p != this) continue;
    // One of our own states, which Clear is about to free: copy a copy.
    const OClip detached(*source);
    OClip::CopyFrom(&detached);
    return;
  }
  // ShareFrames gives every state clock its defaults, so the copy starts each state at frame 0.
  if (source->sharedFrames_) {  // a copy of the pictures it shows, of its own
    ShareFrames(source->sharedFrames_);
    Unshare();
    return;
  }
  Clear();
  Reset();
  width = source->width;
  height = source->height;
  // Frame pixels are shared, while states are deep-copied through the copy constructor, which
  // calls CopyFrom again.
  for (const auto& f : source->frames) frames.push_back(CopyFrame(*f));
  frameCount = int(frames.size());
  if (!frames.empty()) SetLayer(frames[0].get());
  for (const auto& s : source->states) {
    states.push_back(std::make_unique<OClip>(*s));
    states.back()->parent = this;
  }
  stateCount = int(states.size());
  // A clip of states shows its first state's first frame.
  if (frames.empty() && !states.empty()) {
    OClip& first = *states[0];
    frameCount = first.frameCount;
    if (frameCount != 0 && !first.frames.empty()) SetLayer(first.frames[0].get());
  }
}

void OClip::Tick(int elapsedMs) {
  // lifetime counts down to 0 and stays there; the -1 set by Reset is never decremented.
  if (lifetime > 0) lifetime = std::max(lifetime - elapsedMs, 0);
  const FrameList& own = OwnFrames();
  // Without own frames, the time goes only to the current state; the other states' clocks wait.
  if (own.empty()) {
    if (sharedFrames_) {
      if (currentState >= 0 && size_t(currentState) < clocks_.size()) TickState(size_t(currentState), elapsedMs);
    } else if (currentState >= 0 && currentState < int(states.size())) {
      states[currentState]->Tick(elapsedMs);
    }
    return;
  }
  frameTime += elapsedMs;
  // At most one action runs per Tick: with delay 100 and 350 ms elapsed, one action runs and
  // frameTime returns to 0, so the rest is dropped.
  if (frameTime < frameDelay) return;
  // A state clip reads its parent's stopped flag before the action and writes it back after, so a
  // stop holds for the whole clip.
  if (parent) stopped = parent->stopped;
  if (currentFrame < 0 || currentFrame >= int(own.size())) currentFrame = 0;
  const OBitmap& f = *own[currentFrame];
  RunAction(f.action, f.argA, f.argB);
  if (parent) parent->stopped = stopped;
  frameTime = 0;
}

void OClip::NextFrame() {
  // Wraps to 0 after the last frame. A stopped clip, or one with fewer than 2 frames, stays where
  // it is.
  if (stopped || frameCount < 2) return;
  SetFrame(currentFrame + 1 >= frameCount ? 0 : currentFrame + 1, -1);
}

// One frame action, for a clip's own frames and for a state of a sharing
// clip alike: `owner` hears of death and events, `inState` lets a go-to
// name another state of it, `setOwn` shows a frame of this list and
// `next` steps it; `stop` is the stopped flag the action reads and sets.
template <class SetOwn, class Next>
void OClip::RunFrameAction(int action, int a, int b, bool& stop, OClip* owner, bool inState, SetOwn setOwn,
                           Next next) {
  switch (action) {
    case FrameNext:
      next();
      break;
    case FrameStop:
      stop = true;
      break;
    case FrameDie:
      owner->lifetime = 0;
      owner->OnDeath();
      break;
    case FrameGoTo:
      // Go-to does nothing on a stopped clip, while go-to-stop always runs.
      if (stop) break;
      // Inside a state, b names the target state, and -1 keeps the go-to within this list.
      if (inState && b != -1)
        owner->SetFrame(a, b);
      else
        setOwn(a);
      break;
    case FrameGoToStop:
      // Here a b of 1000, rather than -1, keeps the go-to within this list.
      if (inState && b != 1000)
        owner->SetFrame(a, b);
      else
        setOwn(a);
      stop = true;
      break;
    case FrameEvent:
      owner->OnFrameEvent(a, b);
      // An event also advances like FrameNext.
      next();
      break;
    default:
      break;
  }
}

void OClip::RunAction(int action, int a, int b) {
  // A state clip reports to its parent and may switch the parent's state; a top-level clip reports
  // to itself.
  RunFrameAction(
      action, a, b, stopped, parent ? parent : this, parent != nullptr, [this](int f) { SetFrame(f, -1); },
      [this] { NextFrame(); });
}

// A clip that already shares returns its table. Otherwise frame copies with shared pixels and
// their own actions go into a new table.
std::shared_ptr<const OClipFrames> OClip::Freeze() const {
  if (sharedFrames_) return sharedFrames_;
  if (!frames.empty() && !states.empty()) return nullptr;
  auto table = std::make_shared<OClipFrames>();
  table->width = width;
  table->height = height;
  for (const auto& f : frames) table->frames.push_back(CopyFrame(*f));
  for (const auto& s : states) {
    // A state that has states or a table of its own makes the whole freeze fail, and the partly
    // built table is dropped.
    if (!s->states.empty() || s->sharedFrames_) return nullptr;
    OClipFrames::State& state = table->states.emplace_back();
    state.width = s->width;
    state.height = s->height;
    for (const auto& f : s->frames) state.frames.push_back(CopyFrame(*f));
  }
  return table;
}

void OClip::ShareFrames(std::shared_ptr<const OClipFrames> table) {
  if (!table) return;
  Clear();
  Reset();
  width = table->width;
  height = table->height;
  frameCount = int(table->frames.size());
  stateCount = int(table->states.size());
  // One default clock per state.
  clocks_.assign(table->states.size(), StateClock{});
  if (!table->frames.empty()) {
    SetLayer(table->frames[0].get());
  } else if (!table->states.empty()) {
    frameCount = int(table->states[0].frames.size());
    if (frameCount != 0) SetLayer(table->states[0].frames[0].get());
  }
  sharedFrames_ = std::move(table);
}

// Pictures of its own, and a state clip for each state, standing as they
// would had the clip been copied and stepped without sharing.
void OClip::Unshare() {
  if (!sharedFrames_) return;
  // Table and clocks are moved out first, so the clip no longer counts as sharing while it builds
  // its own lists. The local copy keeps the table alive, and clear makes the moved-from vector
  // certainly empty.
  const std::shared_ptr<const OClipFrames> table = std::move(sharedFrames_);
  const std::vector<StateClock> clocks = std::move(clocks_);
  sharedFrames_.reset();
  clocks_.clear();
  // Each table picture is paired with its copy, so layers that pointed into the table can be
  // repointed below.
  std::vector<std::pair<const OBitmap*, OBitmap*>> copies;  // shared picture, own copy
  for (const auto& f : table->frames) {
    frames.push_back(CopyFrame(*f));
    copies.emplace_back(f.get(), frames.back().get());
  }
  for (size_t k = 0; k < table->states.size(); ++k) {
    const OClipFrames::State& from = table->states[k];
    auto state = std::make_unique<OClip>();
    state->parent = this;
    state->width = from.width;
    state->height = from.height;
    for (const auto& f : from.frames) {
      state->frames.push_back(CopyFrame(*f));
      copies.emplace_back(f.get(), state->frames.back().get());
    }
    state->frameCount = int(state->frames.size());
    // Each state clip takes its clock's frame, time and delay, along with this clip's stopped
    // flag.
    state->currentFrame = clocks[k].frame;
    state->frameTime = clocks[k].time;
    state->frameDelay = clocks[k].delay;
    state->stopped = stopped;
    if (!state->frames.empty()) {
      // A clock frame beyond the list shows frame 0, though currentFrame keeps the clock's value.
      const size_t shown = size_t(clocks[k].frame) < state->frames.size() ? size_t(clocks[k].frame) : 0;
      state->SetLayer(state->frames[shown].get());
    }
    states.push_back(std::move(state));
  }
  // A layer showing a table picture is pointed at its copy; any other layer stays as it is.
  for (OBitmap*& layer : layers)
    for (const auto& [shared, own] : copies)
      if (layer == shared) layer = own;
}

// Restarts the state's clock. An out-of-range frame gives 0: frame 5 of 3 frames shows frame 0.
void OClip::SetStateFrame(size_t state, int frame) {
  const FrameList& list = sharedFrames_->states[state].frames;
  if (list.empty()) return;
  StateClock& c = clocks_[state];
  c.time = 0;
  c.frame = frame < 0 || frame >= int(list.size()) ? 0 : frame;
  SetLayer(list[size_t(c.frame)].get());
  OnFrameChanged();
}

// A state clip's Tick: its stopped flag is the parent's, read before its
// action and handed back after it.
void OClip::TickState(size_t state, int elapsedMs) {
  const FrameList& list = sharedFrames_->states[state].frames;
  if (list.empty()) return;
  StateClock& c = clocks_[state];
  c.time += elapsedMs;
  if (c.time < c.delay) return;
  // The action works on a copy of the clip's stopped flag, which is handed back after the action.
  bool stateStopped = stopped;
  if (c.frame < 0 || c.frame >= int(list.size())) c.frame = 0;
  const OBitmap& f = *list[size_t(c.frame)];
  RunStateAction(state, f.action, f.argA, f.argB, stateStopped);
  stopped = stateStopped;
  if (state < clocks_.size()) clocks_[state].time = 0;  // a handler may have let go of the pictures
}

void OClip::RunStateAction(size_t state, int action, int a, int b, bool& stateStopped) {
  RunFrameAction(
      action, a, b, stateStopped, this, true, [this, state](int f) { SetStateFrame(state, f); },
      [this, state, &stateStopped] { NextStateFrame(state, stateStopped); });
}

void OClip::NextStateFrame(size_t state, bool stateStopped) {
  if (!sharedFrames_ || state >= clocks_.size()) return;  // a handler let go of the pictures
  const int n = int(sharedFrames_->states[state].frames.size());
  if (stateStopped || n < 2) return;
  const int f = clocks_[state].frame;
  SetStateFrame(state, f + 1 >= n ? 0 : f + 1);
}
