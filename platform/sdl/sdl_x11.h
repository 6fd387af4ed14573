// What the X server says of the window. SDL reports the size it asked for,
// which a server without a window manager never gives: full screen then
// looks granted while the window stays as it was.
#pragma once

#include <chrono>

struct SDL_Window;

namespace sdlp {

struct WindowArea {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowArea&) const = default;
};

// The window's real place and size on the screen; false when it is not on
// X11 or the server does not say.
bool ReadWindowArea(SDL_Window* window, WindowArea& area);

// False when the window is on X11 and no window manager that gives windows
// the whole screen is running; true otherwise.
bool CanGoFullScreen(SDL_Window* window);

// Waits until the window's display connection has something to read (or a
// signal came) or `timeout` has passed, as exactly as the system's timer
// allows; at once when the window is not on X11.
enum class DisplayWait { NotX11, Ready, TimedOut };
DisplayWait WaitOnDisplay(SDL_Window* window, std::chrono::nanoseconds timeout);

// When the connection to the X server breaks (the server or the session
// ended), `lost` runs in this process in place of Xlib's exit, which would
// lose what the game has not written; it must make no X call. The program
// then ends with code 1. Null gives the end back to Xlib.
void OnDisplayLost(void (*lost)(void*), void* context);

}  // namespace sdlp
