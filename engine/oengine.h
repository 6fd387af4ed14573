// The base of every screen: its clips and controls, its back buffer, input
// dispatch in screen coordinates, the modal stack, and the tick that moves,
// animates and redraws its clips.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/oclip.h"
#include "engine/owindow.h"

class OBitmap;
class OClipControl;

// What a screen's tick draws: nothing, the whole screen (drawn and copied
// only where a clip changed, RedrawChanged) or the dirty rectangles.
enum class RedrawMode : int { None = 0, Full = 1, Dirty = 3 };

class OEngine {
 public:
  OEngine(OWindow* owner, int x, int y, int width, int height);
  virtual ~OEngine();

  // Virtual operations in slot order.
  virtual void ClearAll(bool del);
  virtual void RemoveClip(OClip* clip, bool del);
  virtual void RemoveControl(OClipControl* control, bool del);
  virtual void PurgeDead(bool del);
  virtual bool AddClip(OClip* clip);
  virtual bool AddControl(OClipControl* control);
  virtual void OnTick(int elapsedMs);
  virtual OClipControl* OnMouseMove(int x, int y);
  virtual OClipControl* OnRButtonDown(int x, int y);
  virtual OClipControl* OnRButtonUp(int x, int y);
  virtual OClipControl* OnLButtonDown(int x, int y);
  virtual OClipControl* OnLButtonUp(int x, int y);
  virtual int OnKeyDown(int virtualKey, int modifiers);
  virtual int OnKeyUp(int virtualKey, int modifiers);
  virtual void OnControlClick(OClipControl* control);
  virtual void OnChar(int character, int modifiers);
  virtual void OnChildClosed(OEngine* child, int result);
  virtual void OnClipRemoved(OClip* clip);
  virtual void OnClipPoint(OClip* clip, PointSpeed point);
  virtual void OnClipPathEnd(OClip* clip, PointSpeed point);
  virtual void Activate(OEngine** currentSlot);
  virtual void Close(int result);

  bool SetArea(int x, int y, int width, int height);
  void SetClipVisible(OClip* clip, bool visible);
  void InvalidateClip(OClip* clip);
  void RedrawAll();
  void RedrawDirty();
  // What RedrawAll would make of the screen, drawn (and copied to the
  // window) only where something changed since the last RedrawAll or
  // RedrawChanged.
  // A clip changes by its place, frame, visibility or its picture's look;
  // one that redraws its picture in place says so (OClip::MarkChanged).
  void RedrawChanged();
  // True when the first picture a full redraw draws paints every pixel.
  bool FirstPictureCoversAll() const;
  void SortByDepth();
  static int Sign(double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
  // True when the screen is this one or lies below it on the modal stack.
  bool IsOnStack(const OEngine* screen) const;
  // True when this screen already stands on the stack that *slot tops:
  // Activate then leaves it as it stands.
  bool AlreadyShown(OEngine* const* slot) const { return slot && *slot && (*slot)->IsOnStack(this); }

  // Takes a clip the screen made for itself ahead of listing it (a control
  // made with the screen and listed once its picture has loaded): removed
  // with the delete flag it goes whether listed or not, and at the screen's
  // end it goes with the lists or, unlisted, on its own.
  template <class T>
  T* Own(T* clip) {
    owned.push_back(clip);
    return clip;
  }

  // A screen deletes the clips it lists (removal with the delete flag, death
  // in a tick, ClearAll (true), its own end), except those lent to it
  // (OClip::lent). Change `clips` only through the operations above.
  OWindow* owner = nullptr;
  std::vector<ORect> dirtyRects;
  std::vector<OClip*> clips;
  std::vector<OClipControl*> controls;
  RedrawMode redrawMode = RedrawMode::Full;
  int backgroundColour = 0;
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool blitOnRedraw = true;
  bool mouseDown = false;
  OBitmap* backBuffer = nullptr;
  OEngine* parent = nullptr;
  bool skipNextRedraw = false;
  OEngine** currentSlot = nullptr;

 private:
  bool Listed(const OClip* clip) const;
  void Discard(OClip* clip);  // deletes now, or at the end of the running tick
  void MoveClip(OClip* clip, double factor);
  void TickClip(OClip* clip, double factor, int ms);

  // Deletions asked for while the tick walks the clip list wait until the
  // walk is over, so no callback can leave it holding a freed clip.
  int tickDepth = 0;
  uint32_t tickPass = 0;
  std::vector<OClip*> doomed;
  std::vector<OClip*> owned;  // see Own; a clip leaves it as it is deleted
  uint64_t listChanges = 0;  // grows with every change of `clips`

  // How each clip was drawn by the last RedrawAll or RedrawChanged, in the
  // order of `clips` then: its picture's look, and where it was shown (a
  // record of the screen's own, which no clip rewrites).
  struct Look {
    const OBitmap* picture = nullptr;
    const void* pixels = nullptr;  // its pixel record
    const uint8_t* mask = nullptr;
    int key = -1, translucency = 0;
    bool operator==(const Look&) const = default;
  };
  struct Drawn {
    Look look;
    bool shown = false;
    ORect area;
  };
  static Look LookOf(const OClip* clip);
  // Whether the last drawing still stands for the list, the background and
  // the back buffer, so that a redraw of the changes alone can follow it.
  bool DrawnStillStands() const;
  void NoteDrawn();
  void ReplaceBackBuffer(bool make);
  // The window shows the back buffer as last drawn, put there by this
  // screen's own last blit with nothing blitted since: changes alone need
  // copying then.
  bool WindowStillShows() const;
  void NoteShown();
  bool drawnValid = false;
  bool windowShows = false;
  uint64_t shownBlits = 0;
  int shownX = 0, shownY = 0;
  uint64_t drawnListChanges = 0;
  int drawnBackground = 0;
  std::vector<Drawn> drawn;
  std::vector<ORect> changedRects;
  // The clips a dirty redraw may draw, in list order, each with its area.
  struct Drawable {
    OClip* clip;
    ORect area;
  };
  std::vector<Drawable> drawable;
};

// The change test and merge of one clip into a dirty-rectangle list.
void UpdateDirtyRects(OClip* clip, std::vector<ORect>& list);
// Redraws every screen below the given one, the lowest first.
void RedrawScreenStack(OEngine* screen);
// The pixel column or row of a clip coordinate plus a picture offset; the
// draw and the dirty-rectangle code both use it, so no trail is left.
inline int PixelPos(double clipPos, int offset) { return static_cast<int>(clipPos) + offset; }
