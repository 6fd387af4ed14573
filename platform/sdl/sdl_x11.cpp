/*
 * Asks the X server directly about the window SDL made: its true place and size, whether a
 * full-screen-capable window manager runs, and when its connection has input to read. It also
 * swaps Xlib's fatal I/O error exit for a hook: OnDisplayLost fills the shared g_loss, which
 * DisplayLost reads when Xlib reports the connection broken. Builds without X11 get stubs giving
 * the non-X11 answers.
 */
#include "platform/sdl/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>


namespace sdlp {

#if defined(VMQ_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

bool X11Of(SDL_Window* window, Display*& display, Window& handle) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // SDL_VERSION must fill info.version before the query; a null window, a failed query or another
  // windowing system all give false.
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  handle = info.info.x11.window;
  return display && handle;
}

// The atoms of a property of the root window, or nothing.
bool RootProperty(Display* display, Atom property, Atom type, unsigned char*& data, unsigned long& count) {
  Atom actualType;
  int format;
  unsigned long after;
  data = nullptr;
  count = 0;
  // Asks for at most 1024 32-bit items, without deleting the property.
  const int rc = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, type,
                                    &actualType, &format, &count, &after, &data);
  // On any other answer, data is freed here, so callers free it only after a true return.
  if (rc != Success || !data || actualType != type || format != 32) {
    if (data) XFree(data);
    data = nullptr;
    count = 0;
    return false;
  }
  return true;
}

}  // namespace

bool ReadWindowArea(SDL_Window* window, WindowArea& area) {
  Display* display;
  Window handle;
  if (!X11Of(window, display, handle)) return false;
  // Waits for the server to handle every request already sent, so the geometry read next is
  // current.
  XSync(display, False);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, handle, &attributes)) return false;
  Window child;
  int x = 0, y = 0;
  // Maps the window's origin (0, 0) to root coordinates: a window whose corner sits at 100, 50 on
  // screen gives area {100, 50, width, height}.
  if (!XTranslateCoordinates(display, handle, attributes.root, 0, 0, &x, &y, &child)) return false;
  area = {x, y, attributes.width, attributes.height};
  return true;
}

bool CanGoFullScreen(SDL_Window* window) {
  Display* display;
  Window handle;
  if (!X11Of(window, display, handle)) return true;
  unsigned char* data;
  unsigned long count;
  // A running manager names its window here (the EWMH check).
  if (!RootProperty(display, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, data, count))
    return false;
  XFree(data);
  if (!RootProperty(display, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, data, count)) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  // Xlib hands format-32 items back as longs, even where long is 64 bits.
  const auto* atoms = reinterpret_cast<const long*>(data);  // 32-bit items come as longs
  bool found = false;
  for (unsigned long i = 0; i < count && !found; ++i) found = static_cast<Atom>(atoms[i]) == fullScreen;
  XFree(data);
  return found;
}

DisplayWait WaitOnDisplay(SDL_Window* window, std::chrono::nanoseconds timeout) {
  Display* display;
  Window handle;
  if (!X11Of(window, display, handle)) return DisplayWait::NotX11;
  // Sends what is queued and reads what has come, without blocking: events
  // already read would never make the connection readable.
  if (XEventsQueued(display, QueuedAfterFlush) > 0) return DisplayWait::Ready;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  const long long ns = std::max<long long>(0, timeout.count());
  // Splits the nanoseconds, e.g. 1500000000 becomes {1, 500000000}; a negative timeout was clamped
  // to 0, so ppoll returns at once.
  const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  // Only a result of 0 is a timeout; a signal (-1) also reads as Ready.
  return ppoll(&connection, 1, &wait, nullptr) == 0 ? DisplayWait::TimedOut : DisplayWait::Ready;
}

namespace {

struct DisplayLoss {
  void (*lost)(void*) = nullptr;
  void* context = nullptr;
  pid_t owner = 0;  // a forked child (a message box's) ends without the game's writes
} g_loss;

// Runs lost only in the registering process, and at most once; stdio is flushed by hand because
// _exit skips it.
int DisplayLost(Display*) {
  if (g_loss.lost && getpid() == g_loss.owner) {
    void (*lost)(void*) = g_loss.lost;
    g_loss.lost = nullptr;  // once, even if it meets Xlib again
    std::fprintf(stderr, "velmoquin: the connection to the X server is lost; the game ends\n");
    lost(g_loss.context);
  }
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

void OnDisplayLost(void (*lost)(void*), void* context) {
  // Forked children inherit g_loss but get another pid, so DisplayLost skips the hook there.
  g_loss = {lost, context, getpid()};
  XSetIOErrorHandler(lost ? DisplayLost : nullptr);
}

#else

bool ReadWindowArea(SDL_Window*, WindowArea&) { return false; }
bool CanGoFullScreen(SDL_Window*) { return true; }
DisplayWait WaitOnDisplay(SDL_Window*, std::chrono::nanoseconds) { return DisplayWait::NotX11; }
void OnDisplayLost(void (*)(void*), void*) {}

#endif

}  // namespace sdlp
