#include "engine/oengine.h"

#include <algorithm>
#include <cmath>

#include "engine/obitmap.h"
#include "engine/oclipcontrol.h"

namespace {

constexpr int kMaxFactor = 5;
constexpr double kTinyStep = 0.00001;
// The tiny step that keeps a straight path from dividing by zero leaves the
// clip a hair beside its line, so a last step as long as the rest would fall
// short by a hair; within this much (square pixels) it still arrives, and a
// slide of n whole steps takes n ticks.
constexpr double kArrivalSlack = 1e-6;
constexpr int kPasteLength = 100;

bool Overlap(const ORect& a, const ORect& b) {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

ORect Intersect(const ORect& a, const ORect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

const OBitmap* FirstLayer(const OClip* clip) { return clip->layers.empty() ? nullptr : clip->layers[0]; }

// The clip's picture rectangle now: position truncated plus the offsets of
// the current frame's picture, and that picture's size.
ORect PresentRect(const OClip* clip) {
  const OBitmap* p = FirstLayer(clip);
  int ox = p ? p->offsetX : 0, oy = p ? p->offsetY : 0;
  int left = PixelPos(clip->x, ox), top = PixelPos(clip->y, oy);
  int w = p ? p->Width() : 0, h = p ? p->Height() : 0;
  return {left, top, left + w, top + h};
}

// A picture beyond the first layer: the clip draws more than its redraw
// record describes.
bool DrawsMoreLayers(const OClip* clip) {
  return clip->layers.size() > 1 && std::any_of(clip->layers.begin() + 1, clip->layers.end(),
                                                [](const OBitmap* p) { return p != nullptr; });
}

int FrameIdentity(const OClip* clip) {
  if (clip->stateCount > 0 && clip->currentState >= 0 && clip->currentState < static_cast<int>(clip->states.size()))
    return clip->currentState * 1000 + clip->states[clip->currentState]->currentFrame;
  return clip->currentFrame;
}

void Merge(ORect m, std::vector<ORect>& list) {
  for (size_t i = 0; i < list.size();) {
    if (Overlap(list[i], m)) {
      m = {std::min(m.left, list[i].left), std::min(m.top, list[i].top), std::max(m.right, list[i].right),
           std::max(m.bottom, list[i].bottom)};
      list.erase(list.begin() + static_cast<ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (m.left < m.right && m.top < m.bottom) list.push_back(m);
}

void DrawLayers(OBitmap* target, const OClip* clip) {
  for (const OBitmap* p : clip->layers)
    if (p) target->Draw(p, PixelPos(clip->x, p->offsetX), PixelPos(clip->y, p->offsetY), nullptr);
}

// Draws the part of every layer that lies inside `in`, so that no pixel
// outside the rectangle being redrawn is painted over.
void DrawLayersIn(OBitmap* target, const OClip* clip, const ORect& in) {
  for (const OBitmap* p : clip->layers) {
    if (!p) continue;
    const int left = PixelPos(clip->x, p->offsetX), top = PixelPos(clip->y, p->offsetY);
    const ORect area{left, top, left + p->Width(), top + p->Height()};
    if (!Overlap(area, in)) continue;
    const ORect part = Intersect(area, in);
    const ORect src{part.left - left, part.top - top, part.right - left, part.bottom - top};
    target->Draw(p, left, top, &src);
  }
}

// The change test of the redraw record: place, frame, visibility or
// translucency, or a picture redrawn in place.
bool ChangedSinceDrawn(const OClip* clip, const ORect& r, int frame) {
  const OClipRect now{r.left, r.top, r.right - r.left, r.bottom - r.top};
  return clip->changed || !(now == clip->drawnRect) || frame != clip->drawnFrame ||
         clip->visible != clip->drawnVisible || clip->translucency != clip->drawnTranslucency;
}

void Record(OClip* clip, const ORect& r, int frame) {
  clip->drawnRect = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  clip->drawnVisible = clip->visible;
  clip->drawnTranslucency = clip->translucency;
  clip->drawnFrame = frame;
  clip->changed = false;
}

}  // namespace

void UpdateDirtyRects(OClip* clip, std::vector<ORect>& list) {
  ORect r = PresentRect(clip);
  int frame = FrameIdentity(clip);
  const OClipRect& d = clip->drawnRect;
  if (ChangedSinceDrawn(clip, r, frame)) {
    if (clip->drawnVisible) Merge({d.x, d.y, d.x + d.width, d.y + d.height}, list);
    Merge(r, list);
  }
  Record(clip, r, frame);
}

void RedrawScreenStack(OEngine* screen) {
  if (!screen) return;
  std::vector<OEngine*> below;
  for (OEngine* e = screen->parent; e; e = e->parent) {
    if (std::find(below.begin(), below.end(), e) != below.end()) break;  // never loop on a broken chain
    below.push_back(e);
  }
  for (auto it = below.rbegin(); it != below.rend(); ++it) (*it)->RedrawAll();
}

OEngine::OEngine(OWindow* ownerWindow, int px, int py, int w, int h) : owner(ownerWindow) {
  SetArea(px, py, w, h);
}

OEngine::~OEngine() {
  delete backBuffer;
  backBuffer = nullptr;
  OEngine::ClearAll(true);
  for (OClip* c : owned) delete c;  // never listed, or taken off again
}

bool OEngine::SetArea(int px, int py, int w, int h) {
  x = px;
  y = py;
  width = w;
  height = h;
  if (backBuffer) ReplaceBackBuffer(true);
  return true;
}

// A new back buffer at the screen's size (none with `make` false): nothing
// drawn before stands in it, nor in the window.
void OEngine::ReplaceBackBuffer(bool make) {
  delete backBuffer;
  backBuffer = make ? new OBitmap(width, height, nullptr) : nullptr;
  drawnValid = false;
  windowShows = false;
}

bool OEngine::Listed(const OClip* clip) const { return std::find(clips.begin(), clips.end(), clip) != clips.end(); }

void OEngine::Discard(OClip* clip) {
  auto c = std::find(controls.begin(), controls.end(), clip);
  if (c != controls.end()) controls.erase(c);  // no event may reach a freed control
  std::erase(owned, clip);
  if (clip->lent) return;  // its owner deletes it
  if (tickDepth > 0) {
    if (std::find(doomed.begin(), doomed.end(), clip) == doomed.end()) doomed.push_back(clip);
  } else {
    delete clip;
  }
}

void OEngine::ClearAll(bool del) {
  controls.clear();
  std::vector<OClip*> all;
  all.swap(clips);
  ++listChanges;
  if (del)
    for (OClip* c : all) Discard(c);
}

void OEngine::RemoveClip(OClip* clip, bool del) {
  auto it = std::find(clips.begin(), clips.end(), clip);
  if (it == clips.end()) {
    // One of its own that no list took (its picture did not load).
    if (del && std::find(owned.begin(), owned.end(), clip) != owned.end()) Discard(clip);
    return;
  }
  InvalidateClip(clip);
  clips.erase(it);
  ++listChanges;
  if (del) Discard(clip);
}

void OEngine::RemoveControl(OClipControl* control, bool del) {
  RemoveClip(control, del);
  auto it = std::find(controls.begin(), controls.end(), control);
  if (it != controls.end()) controls.erase(it);
}

void OEngine::PurgeDead(bool del) {
  std::vector<OClip*> dead;
  for (size_t i = 0; i < clips.size();) {
    OClip* c = clips[i];
    if (c->lifetime == 0) {
      c->lifetime = -1;
      InvalidateClip(c);
      clips.erase(clips.begin() + static_cast<ptrdiff_t>(i));
      ++listChanges;
      if (del) dead.push_back(c);
    } else {
      ++i;
    }
  }
  for (OClip* c : dead) Discard(c);
}

bool OEngine::AddClip(OClip* clip) {
  if (!clip || (clip->frameCount == 0 && clip->stateCount == 0)) return false;
  clip->lifetime = -1;
  if (Listed(clip)) return true;  // listed once only
  clip->drawnVisible = false;
  clips.push_back(clip);
  ++listChanges;
  return true;
}

bool OEngine::AddControl(OClipControl* control) {
  if (!control || (control->frameCount == 0 && control->stateCount == 0)) return false;
  if (!Listed(control)) {
    clips.push_back(control);
    ++listChanges;
  }
  if (std::find(controls.begin(), controls.end(), control) == controls.end()) controls.push_back(control);
  return true;
}

void OEngine::SetClipVisible(OClip* clip, bool visible) {
  if (clip) clip->visible = visible;
}

void OEngine::InvalidateClip(OClip* clip) {
  if (!clip) return;
  ORect r = PresentRect(clip);
  const OClipRect& d = clip->drawnRect;
  dirtyRects.push_back({std::min(d.x, r.left), std::min(d.y, r.top), std::max(d.x, r.left) + clip->width,
                        std::max(d.y, r.top) + clip->height});
}

void OEngine::SortByDepth() {
  // The game screen sorts every tick, its list nearly always in order
  // already: a check is cheaper than a stable sort and its buffer.
  auto deeper = [](const OClip* a, const OClip* b) { return a->depth > b->depth; };
  if (!std::is_sorted(clips.begin(), clips.end(), deeper)) std::stable_sort(clips.begin(), clips.end(), deeper);
  ++listChanges;
}

bool OEngine::IsOnStack(const OEngine* screen) const {
  int guard = 0;
  for (const OEngine* e = this; e && guard < 1000; e = e->parent, ++guard)
    if (e == screen) return true;
  return false;
}

void OEngine::MoveClip(OClip* c, double factor) {
  if (c->path.empty()) {
    c->x += c->velocityX * factor;
    c->y += c->velocityY * factor;
    c->depth += c->velocityDepth * factor;
    return;
  }
  PointSpeed w = c->path.front();
  double dx = w.x - c->x, dy = w.y - c->y;
  double sx = 0, sy = 0;
  bool tinyX = std::fabs(dx) < kTinyStep, tinyY = std::fabs(dy) < kTinyStep;
  if (tinyX) {
    sx = kTinyStep;
    sy = Sign(dy) * w.speed;
  }
  if (tinyY) {
    sy = kTinyStep;
    sx = Sign(dx) * w.speed;
  }
  if (!tinyX && !tinyY) {
    double k = std::fabs(dy / dx);
    double s = std::sqrt(w.speed * w.speed / (k * k + 1));
    sx = Sign(dx) * s;
    sy = Sign(dy) * std::fabs(sx) * k;
  }
  sx *= factor;
  sy *= factor;
  if (sx * sx + sy * sy < dx * dx + dy * dy - kArrivalSlack) {
    c->x += sx;
    c->y += sy;
    return;
  }
  c->x = w.x;
  c->y = w.y;
  c->path.pop_front();
  if (!c->path.empty()) {
    c->OnPathPoint(w);
    OnClipPoint(c, w);
  } else {
    c->OnPathEnd(w);
    OnClipPathEnd(c, w);
    c->velocityX = 0;
    c->velocityY = 0;
  }
}

void OEngine::TickClip(OClip* c, double factor, int ms) {
  const uint64_t before = listChanges;
  if (c->moving) MoveClip(c, factor);
  if (listChanges != before && !Listed(c)) return;  // a path callback took it away
  c->Tick(ms);
  if (c->lifetime != 0) return;
  OnClipRemoved(c);
  c->OnDeath();
  RemoveClip(c, true);
}

void OEngine::OnTick(int ms) {
  int interval = owner ? std::max(1, owner->GetTickInterval()) : 1;
  double factor = std::min(ms / interval, kMaxFactor);
  ++tickDepth;
  const uint32_t pass = ++tickPass;
  // Callbacks may add, remove, delete or re-sort clips while this walks the
  // list. Whenever the list changed the walk starts again from the top; the
  // marks skip the clips already ticked, so none is missed or ticked twice.
  for (size_t i = 0; i < clips.size();) {
    OClip* c = clips[i];
    if (c->tickPass == pass) {
      ++i;
      continue;
    }
    c->tickPass = pass;
    const uint64_t before = listChanges;
    TickClip(c, factor, ms);
    i = listChanges == before ? i + 1 : 0;
  }
  if (--tickDepth == 0) {
    std::vector<OClip*> gone;
    gone.swap(doomed);
    for (OClip* c : gone) delete c;
  }
  if (skipNextRedraw) {
    skipNextRedraw = false;
  } else if (redrawMode == RedrawMode::Full) {
    RedrawChanged();
  } else if (redrawMode == RedrawMode::Dirty) {
    RedrawDirty();
  }
}

void OEngine::RedrawAll() {
  if (!backBuffer) return;
  backBuffer->fillColour = backgroundColour;
  // A screen whose first picture paints all of it (a dialog's backdrop)
  // would hide the fill at once: it is left out, which is most of an idle
  // full-redraw screen's cost after the drawing itself.
  if (!FirstPictureCoversAll()) backBuffer->Fill(nullptr);
  for (OClip* c : clips) {
    ORect r = PresentRect(c);
    // The whole record: what a full redraw leaves on screen is what the next
    // dirty redraw must clear when the clip moves.
    Record(c, r, FrameIdentity(c));
    if (c->visible) DrawLayers(backBuffer, c);
  }
  NoteDrawn();
  if (blitOnRedraw && owner) {
    owner->Blit(backBuffer, x, y);
    NoteShown();
  } else {
    windowShows = false;
  }
}

bool OEngine::WindowStillShows() const {
  return windowShows && owner && owner->Blits() == shownBlits && shownX == x && shownY == y;
}

void OEngine::NoteShown() {
  windowShows = true;
  shownBlits = owner->Blits();
  shownX = x;
  shownY = y;
}

OEngine::Look OEngine::LookOf(const OClip* clip) {
  const OBitmap* p = FirstLayer(clip);
  if (!p) return {};
  return {p, p->data, p->data->alphaMask, p->colourKey, p->translucency};
}

void OEngine::NoteDrawn() {
  drawnValid = true;
  drawnListChanges = listChanges;
  drawnBackground = backgroundColour;
  drawn.resize(clips.size());
  for (size_t i = 0; i < clips.size(); ++i) drawn[i] = {LookOf(clips[i]), clips[i]->visible, PresentRect(clips[i])};
}

bool OEngine::DrawnStillStands() const {
  if (!drawnValid || drawnListChanges != listChanges || drawnBackground != backgroundColour) return false;
  // A clip of several pictures (an edit field's text and caret) makes the
  // screen draw whole, as it always has.
  return std::none_of(clips.begin(), clips.end(), DrawsMoreLayers);
}

void OEngine::RedrawChanged() {
  if (!backBuffer) return;
  if (!DrawnStillStands()) {
    RedrawAll();
    return;
  }
  dirtyRects.clear();  // removals: covered by the list check above
  changedRects.clear();
  for (size_t i = 0; i < clips.size(); ++i) {
    OClip* c = clips[i];
    const ORect r = PresentRect(c);
    const int frame = FrameIdentity(c);
    const Look look = LookOf(c);
    Drawn& was = drawn[i];
    if (ChangedSinceDrawn(c, r, frame) || !(look == was.look)) {
      if (was.shown) Merge(was.area, changedRects);
      if (c->visible) Merge(r, changedRects);
    }
    Record(c, r, frame);
    was = {look, c->visible, r};
  }
  // Past the screen's own area in changes, once whole is cheaper.
  const ORect screen{0, 0, width, height};
  int64_t area = 0;
  for (const ORect& d : changedRects) {
    if (!Overlap(d, screen)) continue;
    const ORect in = Intersect(d, screen);
    area += int64_t(in.right - in.left) * (in.bottom - in.top);
  }
  if (area >= int64_t(width) * height) {
    RedrawAll();
    return;
  }
  backBuffer->fillColour = backgroundColour;
  for (const ORect& d : changedRects) {
    backBuffer->Fill(&d);
    for (OClip* c : clips)
      if (c->visible) DrawLayersIn(backBuffer, c, d);
  }
  if (!blitOnRedraw || !owner) {
    windowShows = false;
    return;
  }
  if (WindowStillShows()) {
    for (const ORect& d : changedRects) owner->Blit(backBuffer, x, y, &d);
  } else {
    owner->Blit(backBuffer, x, y);
  }
  NoteShown();
}

bool OEngine::FirstPictureCoversAll() const {
  for (const OClip* c : clips) {
    if (!c->visible) continue;
    for (const OBitmap* p : c->layers)
      if (p) return backBuffer->CoveredBy(p, PixelPos(c->x, p->offsetX), PixelPos(c->y, p->offsetY));
  }
  return false;
}

void OEngine::RedrawDirty() {
  if (!backBuffer) return;
  for (OClip* c : clips) UpdateDirtyRects(c, dirtyRects);
  backBuffer->fillColour = backgroundColour;
  // Each clip's area once, not once for each dirty rectangle.
  drawable.clear();
  if (!dirtyRects.empty())
    for (OClip* c : clips) {
      if (!c->visible || c->layers.empty() || !c->layers[0]) continue;
      const ORect r = PresentRect(c);
      drawable.push_back({c, {r.left, r.top, r.left + c->width, r.top + c->height}});
    }
  for (const ORect& d : dirtyRects) {
    backBuffer->Fill(&d);
    for (const Drawable& c : drawable)
      if (Overlap(c.area, d)) DrawLayersIn(backBuffer, c.clip, d);
  }
  if (blitOnRedraw && owner)
    for (const ORect& d : dirtyRects) owner->Blit(backBuffer, x, y, &d);
  dirtyRects.clear();
}

OClipControl* OEngine::OnMouseMove(int px, int py) {
  OClipControl* result = nullptr;
  for (size_t i = 0; i < controls.size(); ++i) {
    OClipControl* c = controls[i];
    if (c->visible && c->OnMouseMove(px - x, py - y, mouseDown)) result = c;
  }
  return result;
}

OClipControl* OEngine::OnRButtonDown(int, int) { return nullptr; }
OClipControl* OEngine::OnRButtonUp(int, int) { return nullptr; }

OClipControl* OEngine::OnLButtonDown(int px, int py) {
  mouseDown = true;
  // A click, and any release a control takes, come only from the press
  // just before it.
  for (OClipControl* c : controls) c->clicked = c->pressed = false;
  OClipControl* result = nullptr;
  for (size_t i = 0; i < controls.size(); ++i) {
    OClipControl* c = controls[i];
    if (c->visible && c->OnLButtonDown(px - x, py - y)) result = c;
  }
  return result;
}

OClipControl* OEngine::OnLButtonUp(int px, int py) {
  mouseDown = false;
  OClipControl* result = nullptr;
  for (size_t i = 0; i < controls.size(); ++i) {
    OClipControl* c = controls[i];
    const bool took = c->visible && c->OnLButtonUp(px - x, py - y);
    c->pressed = false;
    if (took) {
      result = c;
      if (c->clicked) {
        c->clicked = false;  // one press, one click
        OnControlClick(c);
        return c;
      }
    }
    c->clicked = false;
  }
  return result;
}

int OEngine::OnKeyDown(int vk, int mods) {
  if (vk == key::Tab) {
    size_t n = controls.size();
    size_t guard = 0;
    for (size_t i = 0; i < controls.size() && guard++ <= 2 * n + 1;) {
      if (controls[i]->focused) {
        controls[i]->SetFocus(false);
        size_t next = (i + 1) % controls.size();
        controls[next]->SetFocus(true);
        i = next + 1;
      } else {
        ++i;
      }
    }
    return 0;
  }
  bool paste = (vk == 'V' && (mods & mod::Ctrl)) || ((vk == key::Insert || vk == key::Numpad0) && (mods & mod::Shift));
  if (paste) {
    char text[kPasteLength + 1] = {0};
    if (owner) owner->GetClipboardText(text, kPasteLength);
    for (size_t i = 0; i < controls.size(); ++i) {
      if (!controls[i]->focused) continue;
      for (const char* p = text; *p && i < controls.size(); ++p) controls[i]->OnChar(static_cast<unsigned char>(*p), 0);
    }
    return 0;
  }
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i]->focused) controls[i]->OnKeyDown(vk, mods);
  return 0;
}

int OEngine::OnKeyUp(int, int) { return 0; }
void OEngine::OnControlClick(OClipControl*) {}

void OEngine::OnChar(int ch, int mods) {
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i]->focused) controls[i]->OnChar(ch & 0xFF, mods);
}

void OEngine::OnChildClosed(OEngine*, int) {}
void OEngine::OnClipRemoved(OClip*) {}
void OEngine::OnClipPoint(OClip*, PointSpeed) {}
void OEngine::OnClipPathEnd(OClip*, PointSpeed) {}

void OEngine::Activate(OEngine** slot) {
  // A screen is never its own parent and stands on the stack only once.
  if (AlreadyShown(slot)) return;
  ReplaceBackBuffer(true);
  if (!slot) return;
  currentSlot = slot;
  parent = *slot;
  *slot = this;
  if (parent) parent->skipNextRedraw = true;
  SortByDepth();
  RedrawAll();
  int cx = 0, cy = 0;
  if (owner) owner->GetCursorPos(cx, cy);
  OnMouseMove(cx, cy);
}

void OEngine::Close(int result) {
  ReplaceBackBuffer(false);
  if (!parent || !currentSlot) return;
  OEngine* below = parent;
  OEngine** slot = currentSlot;
  *slot = below;
  below->RedrawAll();
  int cx = 0, cy = 0;
  if (below->owner) below->owner->GetCursorPos(cx, cy);
  below->OnMouseMove(cx, cy);
  below->OnChildClosed(this, result);
  if (*slot != this) {  // unless the parent brought this screen straight back
    parent = nullptr;
    currentSlot = nullptr;
  }
  skipNextRedraw = true;
}
