#include "engine/oclip.h"

#include <algorithm>
#include <utility>

OClip::OClip(DibSection* shared) {
  Reset();
  SetSharedDib(shared);
}

OClip::OClip(const OClip& source) {
  Reset();
  CopyFrom(&source);
}

OClip::~OClip() {
  Clear();
  SetSharedDib(nullptr);
}

void OClip::OnPathPoint(PointSpeed) {}
void OClip::OnPathEnd(PointSpeed) {}
void OClip::OnFrameEvent(int, int) {}
void OClip::OnDeath() {}
void OClip::OnFrameChanged() {}

void OClip::SetSharedDib(DibSection* section) {
  if (section == sharedDib) return;
  if (section) section->Ref();
  DibSection::Unref(sharedDib);
  sharedDib = section;
}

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
}

void OClip::SetLayer(OBitmap* picture) {
  if (layers.empty())
    layers.push_back(picture);
  else
    layers[0] = picture;
}

OClip* OClip::AddState() {
  if (!frames.empty()) {
    Clear();
    Reset();
  }
  states.push_back(std::make_unique<OClip>(sharedDib));
  OClip* state = states.back().get();
  state->parent = this;
  stateCount = int(states.size());
  return state;
}

OClip* OClip::AddFrame(OBitmap* picture) {
  if (!states.empty()) {
    Clear();
    Reset();
  }
  if (!picture) return this;
  width = std::max(width, picture->Width());
  height = std::max(height, picture->Height());
  frames.emplace_back(picture);
  frameCount = int(frames.size());
  SetLayer(frames[0].get());
  if (parent) {
    parent->width = std::max(parent->width, width);
    parent->height = std::max(parent->height, height);
    parent->SetLayer(frames[0].get());
  }
  return this;
}

void OClip::SetFrameAction(int action, int a, int b, int frame, int state) {
  if (!frames.empty()) {
    const int n = int(frames.size());
    OBitmap& f = *frames[frame < 0 || frame >= n ? n - 1 : frame];
    f.action = action;
    f.argA = a;
    f.argB = b;
  } else if (!states.empty()) {
    stateCount = int(states.size());
    const int s = state < 0 || state >= stateCount ? 0 : state;
    states[s]->SetFrameAction(action, a, b, frame, state);
  }
}

void OClip::SetFrame(int frame, int state) {
  if (!frames.empty()) {
    frameTime = 0;
    currentFrame = frame < 0 || frame >= frameCount ? 0 : frame;
    OnFrameChanged();
    OBitmap* picture = frames[currentFrame].get();
    SetLayer(picture);
    if (parent) {
      parent->SetLayer(picture);
      parent->OnFrameChanged();
    }
  } else if (!states.empty()) {
    stateCount = int(states.size());
    if (state != -1) currentState = state < 0 || state >= stateCount ? 0 : state;
    if (currentState < 0 || currentState >= stateCount) currentState = 0;
    OClip& s = *states[currentState];
    frameCount = s.frameCount;
    s.SetFrame(frame, -1);
    currentFrame = s.currentFrame;
    OnFrameChanged();
  }
}

void OClip::SetFrameDelay(int ms, int state) {
  if (stateCount == 0) {
    frameDelay = ms;
    return;
  }
  const int n = int(states.size());
  if (state >= 0 && state < n && state < stateCount) {
    states[state]->SetFrameDelay(ms, -1);
    return;
  }
  for (auto& s : states) s->SetFrameDelay(ms, -1);
}

void OClip::SetColourKey(int key) {
  for (auto& f : frames) f->SetColourKey(key);
  for (auto& s : states) s->SetColourKey(key);
}

void OClip::SetTranslucency(int value) {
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
  if (!source->frames.empty() && !source->states.empty()) return;
  for (const OClip* p = source->parent; p; p = p->parent) {
    if (p != this) continue;
    // One of our own states, which Clear is about to free: copy a copy.
    const OClip detached(*source);
    OClip::CopyFrom(&detached);
    return;
  }
  Clear();
  Reset();
  width = source->width;
  height = source->height;
  for (const auto& f : source->frames) {
    auto copy = std::make_unique<OBitmap>(*f);
    copy->action = f->action;
    copy->argA = f->argA;
    copy->argB = f->argB;
    frames.push_back(std::move(copy));
  }
  frameCount = int(frames.size());
  if (!frames.empty()) SetLayer(frames[0].get());
  for (const auto& s : source->states) {
    states.push_back(std::make_unique<OClip>(*s));
    states.back()->parent = this;
  }
  stateCount = int(states.size());
  if (frames.empty() && !states.empty()) {
    OClip& first = *states[0];
    frameCount = first.frameCount;
    if (frameCount != 0 && !first.frames.empty()) SetLayer(first.frames[0].get());
  }
}

void OClip::Tick(int elapsedMs) {
  if (lifetime > 0) lifetime = std::max(lifetime - elapsedMs, 0);
  if (frames.empty()) {
    if (currentState >= 0 && currentState < int(states.size())) states[currentState]->Tick(elapsedMs);
    return;
  }
  frameTime += elapsedMs;
  if (frameTime < frameDelay) return;
  if (parent) stopped = parent->stopped;
  if (currentFrame < 0 || currentFrame >= int(frames.size())) currentFrame = 0;
  const OBitmap& f = *frames[currentFrame];
  RunAction(f.action, f.argA, f.argB);
  if (parent) parent->stopped = stopped;
  frameTime = 0;
}

void OClip::NextFrame() {
  if (stopped || frameCount < 2) return;
  SetFrame(currentFrame + 1 >= frameCount ? 0 : currentFrame + 1, -1);
}

void OClip::RunAction(int action, int a, int b) {
  OClip* owner = parent ? parent : this;
  switch (action) {
    case FrameNext:
      NextFrame();
      break;
    case FrameStop:
      stopped = true;
      break;
    case FrameDie:
      owner->lifetime = 0;
      owner->OnDeath();
      break;
    case FrameGoTo:
      if (stopped) break;
      if (parent && b != -1)
        parent->SetFrame(a, b);
      else
        SetFrame(a, -1);
      break;
    case FrameGoToStop:
      if (parent && b != 1000)
        parent->SetFrame(a, b);
      else
        SetFrame(a, -1);
      stopped = true;
      break;
    case FrameEvent:
      owner->OnFrameEvent(a, b);
      NextFrame();
      break;
    default:
      break;
  }
}
