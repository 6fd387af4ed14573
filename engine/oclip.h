// Animated sprites: a list of frame pictures, or a list of child clips used
// as states, each frame carrying an action that drives the animation when
// its time is up. A screen moves clips along their waypoints, ticks them and
// draws their layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/obitmap.h"

// One waypoint; the tags are handed back to the path callbacks.
struct PointSpeed {
  double x = 0, y = 0;
  int tagA = 0, tagB = 0;
  double speed = 0;
};

// A clip's waypoints, first to last. Most clips never have one, so an empty
// queue holds no memory (a std::deque takes some at once).
class PathQueue {
 public:
  bool empty() const { return head_ == points_.size(); }
  size_t size() const { return points_.size() - head_; }
  PointSpeed& front() { return points_[head_]; }
  const PointSpeed& front() const { return points_[head_]; }
  PointSpeed& back() { return points_.back(); }
  const PointSpeed& back() const { return points_.back(); }
  void push_back(const PointSpeed& point) { points_.push_back(point); }
  void pop_front() {
    if (++head_ < points_.size() && head_ < points_.size() / 2) return;
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(head_));  // what was passed goes
    head_ = 0;
  }
  void clear() {
    points_.clear();
    head_ = 0;
  }

 private:
  std::vector<PointSpeed> points_;
  size_t head_ = 0;
};

// A rectangle as position and size.
struct OClipRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const OClipRect&) const = default;
};

// Frame action codes, stored in a frame picture's `action`.
enum FrameAction {
  FrameNext = 0,       // next frame, wrapping (not while stopped, only with 2+ frames)
  FrameStop = 1,       // set stopped
  FrameDie = 2,        // the owner's lifetime becomes 0
  FrameGoTo = 3,       // frame a of state b (not while stopped)
  FrameGoToStop = 4,   // frame a of state b, then stop
  FrameEvent = 5,      // the owner's OnFrameEvent (a, b), then as FrameNext
};

// The pictures of a clip frozen for showing only (OClip::Freeze): the frames
// of a clip of frames, or the frames of each state of a clip of states, each
// with its frame action. Clips that share one (OClip::ShareFrames) keep only
// their own state, frame and time; many map objects show one sprite so.
struct OClipFrames {
  struct State {
    std::vector<std::unique_ptr<OBitmap>> frames;
    int width = 0, height = 0;
  };
  std::vector<std::unique_ptr<OBitmap>> frames;
  std::vector<State> states;
  int width = 0, height = 0;
};

class OClip {
 public:
  // `shared`: the section the clip's pictures are placed in; the clip holds
  // a reference to it (see DibSection).
  explicit OClip(DibSection* shared = nullptr);
  OClip(const OClip& source);  // frames share the source's pixels
  OClip& operator=(const OClip&) = delete;

  // Virtual slots in this order.
  virtual ~OClip();
  // The sprite-file reader: true when the whole file was read. Defined with
  // the sprite file format in engine/clipfile.cpp.
  virtual bool LoadFile(const char* path);
  virtual void CopyFrom(const OClip* source);
  virtual void OnPathPoint(PointSpeed point);
  virtual void OnPathEnd(PointSpeed point);
  virtual void OnFrameEvent(int a, int b);
  virtual void OnDeath();
  virtual void Tick(int elapsedMs);
  virtual void OnFrameChanged();

  // Every field but the lists, the path, the section and the parent link
  // back to its default; layers gets its one empty entry again.
  void Reset();
  // Deletes every state and frame and empties states, frames and layers.
  void Clear();
  // As a new clip (OClip()), but the memory its lists hold is kept for
  // their next entries: a sprite made again without a heap call.
  void Renew();
  // A new state (a clip with frames is cleared and reset first).
  OClip* AddState();
  // Takes ownership of the picture as the next frame (a clip with states is
  // cleared and reset first); null adds nothing.
  OClip* AddFrame(OBitmap* picture);
  // A negative or too large frame means the last; a state index of -1 or
  // out of range means state 0.
  void SetFrameAction(int action, int a, int b, int frame = -1, int state = -1);
  void SetFrame(int frame, int state = -1);
  void SetFrameDelay(int ms, int state = -1);
  void SetColourKey(int key);
  void SetTranslucency(int value);
  void AddPathPoint(double x, double y, int tagA, int tagB, double speed, bool clearFirst);
  // The next dirty redraw draws the clip again, changed or not (a control
  // that redrew a picture of its layers in place).
  void MarkChanged() { changed = true; }
  // Takes a reference to the section and drops the old one.
  void SetSharedDib(DibSection* section);

  // Sharing pictures. Freeze: a frozen copy of the clip's pictures (the same
  // table for a clip that shares one); null for a clip whose states have
  // states of their own or hold frames and states both. ShareFrames: as
  // CopyFrom of the clip the table was frozen from, but the clip shows the
  // table's pictures: `frames` and `states` stay empty, and the clip makes
  // pictures of its own (as CopyFrom would have) the first time it is asked
  // to change one (AddFrame, AddState, SetFrameAction, SetColourKey,
  // SetTranslucency). CopyFrom of a sharing clip copies as from its source.
  std::shared_ptr<const OClipFrames> Freeze() const;
  void ShareFrames(std::shared_ptr<const OClipFrames> table);
  bool SharesFrames() const { return sharedFrames_ != nullptr; }
  // How long each frame is shown, ms: of a state, or with -1 of the clip
  // itself (frameDelay).
  int FrameDelay(int state = -1) const;
  // The frame the current state shows (currentFrame for a clip of frames).
  int StateFrame() const;

  // First, side by side, what a map sprite's every step reads and writes
  // (SetFrame of a clip that shares its pictures), then the rest.
 private:
  using FrameList = std::vector<std::unique_ptr<OBitmap>>;
  // What a state of a sharing clip keeps of its own.
  struct StateClock {
    int frame = 0, time = 0, delay = 100;
  };
  std::shared_ptr<const OClipFrames> sharedFrames_;
  std::vector<StateClock> clocks_;  // one for each state of sharedFrames_

 public:
  int currentFrame = 0, frameCount = 0, currentState = 0, stateCount = 0;
  std::vector<OBitmap*> layers;  // what the screen draws; entry 0 is the current frame
  int lifetime = -1;             // ms; -1 for ever, 0 dead
  bool changed = false;          // MarkChanged since the last redraw
  bool visible = true;
  bool stopped = false;
  bool moving = true;
  int width = 0, height = 0;     // largest frame ever added; only grows
  int translucency = -1;         // last value given to all frames
  int frameDelay = 100;          // ms each frame is shown
  double x = 0, y = 0, depth = 0;  // a larger depth is drawn first
  double velocityX = 0, velocityY = 0, velocityDepth = 0;
  std::vector<std::unique_ptr<OBitmap>> frames;
  std::vector<std::unique_ptr<OClip>> states;
  OClip* parent = nullptr;
  // Lent to a screen: the screen lists, ticks and draws the clip but never
  // deletes it; whoever lent it does. Reset leaves it as it is.
  bool lent = false;

  // What the screen last drew, kept by the screen engine.
  OClipRect drawnRect;
  bool drawnVisible = false;
  int drawnTranslucency = 0;
  int drawnFrame = 0;
  uint32_t tickPass = 0;  // the screen tick that last ticked the clip

  int frameTime = 0;  // ms gathered toward frameDelay
  PathQueue path;
  DibSection* sharedDib = nullptr;

 private:
  const FrameList& OwnFrames() const { return sharedFrames_ ? sharedFrames_->frames : frames; }
  void SetLayer(OBitmap* picture);
  void RunAction(int action, int a, int b);
  template <class SetOwn, class Next>
  void RunFrameAction(int action, int a, int b, bool& stop, OClip* owner, bool inState, SetOwn setOwn, Next next);
  void NextFrame();
  void Unshare();
  // A state of a sharing clip, as a state clip of its own would do it.
  void SetStateFrame(size_t state, int frame);
  void TickState(size_t state, int elapsedMs);
  void RunStateAction(size_t state, int action, int a, int b, bool& stateStopped);
  void NextStateFrame(size_t state, bool stateStopped);
};
