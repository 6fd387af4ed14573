// The game's view of the machine it runs on: one window with a client-size
// frame buffer, events, a millisecond clock, key and cursor state, the
// clipboard, message boxes and the browser. The game reaches time, input and
// the screen only through this interface, so a test backend can replay
// anything exactly.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio.h"
#include "platform/keys.h"

namespace plat {

enum class EventType {
  KeyDown,       // key, system
  KeyUp,         // key, system
  Char,          // ch: one Windows-1252 byte, 0..255
  MouseMove,     // x, y
  LButtonDown,   // x, y
  LButtonUp,     // x, y
  LButtonDblClk, // x, y: the second press of a quick double click
  RButtonDown,   // x, y
  RButtonUp,     // x, y
  Activate,      // active: the window gained (true) or lost input focus
  Paint,         // the window's content must be drawn again
  Show,          // the window was shown
  Size,          // the client size changed (also on minimise and restore)
  Moved,         // x, y: where the window now stands on the desktop; only
                 // outside full screen (the desktop moved it, or the game did)
  CloseRequest,  // the desktop's close button; handled like Alt+F4
  Terminate,     // a signal or the session's end: the program ends at once
  Quit,          // the loop ends; code is its result
};

struct Event {
  EventType type = EventType::Paint;
  int key = 0;          // virtual-key code (platform/keys.h)
  bool system = false;  // pressed while Alt is held, or F10 (or Alt itself)
  int ch = 0;
  int x = 0, y = 0;     // client coordinates
  bool active = false;
  int code = 0;
};

// A 24-bit picture in memory: bytes blue, green, red; rows padded to 4
// bytes and stored bottom-up. Row r counted from the top starts at
// bottomRow + (height - 1 - r) * stride.
struct PixelView {
  const uint8_t* bottomRow = nullptr;
  int width = 0, height = 0, stride = 0;
};

struct SystemVersion {
  int major = 5, minor = 1;
};

enum class ShowMode { Normal, Minimised, Restored };

class Platform {
 public:
  virtual ~Platform() = default;

  // The one window: borderless, fixed size, hidden until shown, in the
  // middle of the desktop. Its frame buffer starts filled with the
  // background colour (0xRRGGBB), and starts over so on every switch to and
  // from full screen.
  virtual bool CreateWindow(const std::string& title, int width, int height, int background) = 0;
  virtual void DestroyWindow() = 0;
  virtual bool HasWindow() const = 0;
  virtual void ShowWindow(ShowMode mode) = 0;
  // During full screen the placement is kept for when full screen ends.
  virtual void SetWindowPlacement(int x, int y, int width, int height) = 0;
  // Where the window stands on the desktop.
  virtual void GetWindowPosition(int& x, int& y) const = 0;
  virtual void GetClientSize(int& width, int& height) const = 0;
  virtual void GetDesktopSize(int& width, int& height) const = 0;
  // Full screen keeps a logical client area of width x height, scaled and
  // letterboxed; mouse positions stay in that area's coordinates. True only
  // when the window really took the whole screen, as read back from the
  // display. The platform never enters or leaves full screen on its own
  // (message boxes and the browser leave it as it is). Asked again during
  // full screen, the area takes the new size.
  virtual bool EnterFullScreen(int width, int height) = 0;
  virtual void LeaveFullScreen() = 0;

  // Events, one at a time. After PollEvent has found none, WaitEventUntil
  // returns when an event is waiting or at the moment Milliseconds() reaches
  // `ms`, as exactly as the system's timer allows, and never before.
  virtual bool PollEvent(Event& event) = 0;
  virtual void WaitEventUntil(uint32_t ms) = 0;
  virtual void PostQuit(int code) = 0;

  // Copies the w x h area at (srcX, srcY) of a picture (top-left origin) to
  // client position (dstX, dstY), clipped to both. Present shows what changed
  // since the last Present, and nothing when nothing did (copying the same
  // pixels again changes nothing).
  virtual void Blit(const PixelView& src, int srcX, int srcY, int w, int h, int dstX, int dstY) = 0;
  virtual void Present() = 0;

  // 32-bit millisecond clock; it wraps, so compare differences as signed.
  virtual uint32_t Milliseconds() = 0;
  // Wall-clock seconds since 1970, for seeds that differ from run to run.
  virtual uint32_t Seconds() = 0;

  // Key held right now.
  virtual bool IsKeyHeld(int vk) = 0;
  // Key held now or pressed since the last poll of that key, so a tap
  // shorter than a tick is not lost. A press also latches every key held
  // at that moment, so keys pressed together read as held together.
  virtual bool PollKey(int vk) = 0;
  // Drops the presses latched for PollKey (they were made for another
  // screen); keys held now still read as down.
  virtual void ForgetKeyPresses() = 0;
  virtual void GetCursorPos(int& x, int& y) = 0;
  // The window has input focus and is not minimised.
  virtual bool IsInFront() = 0;
  // Text on the clipboard as Windows-1252 bytes; false when there is none.
  virtual bool GetClipboardText(std::string& text) = 0;

  // A modal message box with the caption title; it returns when it is closed.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
  // Opens an http or https address in the user's browser; false when it is
  // refused (CanOpenAddress) or the browser could not be started.
  virtual bool OpenAddress(const std::string& address) = 0;
  virtual SystemVersion GetSystemVersion() = 0;
  // Sound effects, music and volume lines (platform/audio.h).
  virtual Audio& GetAudio() = 0;
  // Ends the program with an exit code.
  [[noreturn]] virtual void Exit(int code) = 0;
};

}  // namespace plat
