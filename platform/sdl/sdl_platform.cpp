#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <thread>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/keylatch.h"
#include "platform/msclock.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_x11.h"
#include "platform/text1252.h"

extern char** environ;

namespace sdlp {

struct SdlPlatform::State {
  bool started = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int windowW = 0, windowH = 0, windowX = 0, windowY = 0;  // placement outside full screen
  bool fullScreen = false;
  uint32_t background = 0;
  plat::FrameBuffer frame;
  std::deque<plat::Event> queue;
  plat::KeyLatch keys;
  int mouseX = 0, mouseY = 0;
  std::vector<pid_t> children;
  SdlAudio* audio = nullptr;
  // The game's millisecond clock: its own, so a wait knows the exact moment
  // the count turns.
  using Clock = plat::MillisecondClock::Clock;
  const plat::MillisecondClock clock;
  void WaitUntil(Clock::time_point deadline);

  void ResizeFrame(int w, int h) {
    frame.Reset(w, h, background);
    frame.MarkAll();  // the window's picture starts over
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    if (renderer && frame.Width() > 0 && frame.Height() > 0)
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.Width(),
                                  frame.Height());
  }

  // Back to the placement the window has outside full screen.
  void PutBack() {
    SDL_SetWindowSize(window, windowW, windowH);
    SDL_SetWindowPosition(window, windowX, windowY);
  }

  bool CoversDisplay();

  void Push(plat::EventType type) {
    plat::Event e;
    e.type = type;
    queue.push_back(e);
  }

  void PushChar(int ch) {
    plat::Event e;
    e.type = plat::EventType::Char;
    e.ch = ch & 0xFF;
    queue.push_back(e);
  }

  void Translate(const SDL_Event& ev);
};

void SdlPlatform::State::Translate(const SDL_Event& ev) {
  plat::Event e;
  switch (ev.type) {
    case SDL_QUIT:
      // SIGINT, SIGTERM or the session ending; the close button is the
      // window event below.
      Push(plat::EventType::Terminate);
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Push(plat::EventType::CloseRequest); break;
        // The window's picture is gone: the next Present shows it all, also
        // when the game's repaint changes nothing.
        case SDL_WINDOWEVENT_SHOWN:
          frame.MarkAll();
          Push(plat::EventType::Show);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          frame.MarkAll();
          Push(plat::EventType::Paint);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          frame.MarkAll();
          Push(plat::EventType::Size);
          break;
        // Moved by the desktop (or by the game): outside full screen that is
        // its place from now on. SDL's latest position, not the event's,
        // which may be older than a move the game made since.
        case SDL_WINDOWEVENT_MOVED:
          if (fullScreen) break;
          SDL_GetWindowPosition(window, &windowX, &windowY);
          e.type = plat::EventType::Moved;
          e.x = windowX;
          e.y = windowY;
          queue.push_back(e);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          e.type = plat::EventType::Activate;
          e.active = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          if (!e.active) {
            // Keys released while another window has the focus never arrive.
            keys.ReleaseAll();
          }
          queue.push_back(e);
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = VirtualKey(ev.key.keysym);
      if (vk <= 0) break;
      bool down = ev.type == SDL_KEYDOWN;
      bool alt = keys.Held(key::Alt) || vk == key::Alt;
      if (down) keys.Press(vk);
      else keys.Release(vk);
      e.type = down ? plat::EventType::KeyDown : plat::EventType::KeyUp;
      e.key = vk;
      e.system = alt || vk == key::F10;
      queue.push_back(e);
      if (down && !alt) {
        // The control characters a keyboard makes besides typed text.
        int ch = 0;
        if (vk == key::Backspace || vk == key::Tab || vk == key::Enter || vk == key::Esc) ch = vk;
        else if (keys.Held(key::Ctrl) && vk >= key::A && vk <= key::A + 25) ch = vk - key::A + 1;
        if (ch) PushChar(ch);
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (keys.Held(key::Alt) || keys.Held(key::Ctrl)) break;
      for (unsigned char b : plat::Utf8To1252(ev.text.text))
        if (b >= 32) PushChar(b);
      break;
    case SDL_MOUSEMOTION:
      mouseX = ev.motion.x;
      mouseY = ev.motion.y;
      e.type = plat::EventType::MouseMove;
      e.x = mouseX;
      e.y = mouseY;
      queue.push_back(e);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      mouseX = ev.button.x;
      mouseY = ev.button.y;
      e.x = mouseX;
      e.y = mouseY;
      if (ev.button.button == SDL_BUTTON_LEFT) {
        if (down) e.type = ev.button.clicks % 2 == 0 ? plat::EventType::LButtonDblClk : plat::EventType::LButtonDown;
        else e.type = plat::EventType::LButtonUp;
      } else if (ev.button.button == SDL_BUTTON_RIGHT) {
        e.type = down ? plat::EventType::RButtonDown : plat::EventType::RButtonUp;
      } else {
        break;
      }
      queue.push_back(e);
      break;
    }
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
      if (!ev.adevice.iscapture) audio->DeviceChanged(ev.type == SDL_AUDIODEVICEADDED);
      break;
    default:
      break;
  }
}

SdlPlatform::SdlPlatform() : s_(std::make_unique<State>()) { s_->audio = &audio_; }

SdlPlatform::~SdlPlatform() {
  DestroyWindow();
  for (pid_t pid : s_->children) waitpid(pid, nullptr, WNOHANG);
  audio_.Stop();
  if (s_->started) SDL_Quit();
}

namespace {

// Whether SDL's GL renderer would draw on a software rasteriser: a hidden
// window asks the driver for its name.
bool GlIsSoftware() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!probe) return true;
  bool software = true;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kRenderer = 0x1F01;  // GL_RENDERER
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kRenderer)) : nullptr;
    if (name) {
      software = false;
      for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"})
        software = software || std::strstr(name, soft);
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return software;
}

}  // namespace

bool SdlPlatform::Start() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The close button must not also arrive as a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "velmoquin: cannot start the display: %s\n", SDL_GetError());
    return false;
  }
  s_->started = true;
  // The game draws whole pictures itself and only shows them. Where GL runs
  // on a software rasteriser (no GPU), SDL's software renderer into the
  // window's own image costs a tenth of it (bench/cpu_share.sh), and by
  // default even that image would go through GL; a GPU scales full screen
  // for free. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
  // environment still choose otherwise.
  if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && GlIsSoftware()) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  audio_.Start();
  return true;
}

bool SdlPlatform::CreateWindow(const std::string& title, int width, int height, int background) {
  DestroyWindow();
  s_->background = static_cast<uint32_t>(background) & 0xFFFFFF;
  s_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!s_->window) return false;
  // No vsync: the loop keeps its own time and must never block on a present.
  s_->renderer = SDL_CreateRenderer(s_->window, -1, 0);
  if (!s_->renderer) {
    SDL_DestroyWindow(s_->window);
    s_->window = nullptr;
    return false;
  }
  SDL_GetWindowPosition(s_->window, &s_->windowX, &s_->windowY);
  s_->windowW = width;
  s_->windowH = height;
  s_->ResizeFrame(width, height);
  SDL_StartTextInput();
  return true;
}

void SdlPlatform::DestroyWindow() {
  if (!s_->window) return;
  LeaveFullScreen();
  SDL_StopTextInput();
  if (s_->texture) SDL_DestroyTexture(s_->texture);
  SDL_DestroyRenderer(s_->renderer);
  SDL_DestroyWindow(s_->window);
  s_->texture = nullptr;
  s_->renderer = nullptr;
  s_->window = nullptr;
}

bool SdlPlatform::HasWindow() const { return s_->window != nullptr; }

void SdlPlatform::ShowWindow(plat::ShowMode mode) {
  if (!s_->window) return;
  if (mode == plat::ShowMode::Minimised) {
    SDL_MinimizeWindow(s_->window);
    return;
  }
  SDL_ShowWindow(s_->window);
  if (mode == plat::ShowMode::Restored) SDL_RestoreWindow(s_->window);
  SDL_RaiseWindow(s_->window);
}

void SdlPlatform::SetWindowPlacement(int x, int y, int width, int height) {
  if (!s_->window) return;
  s_->windowX = x;
  s_->windowY = y;
  if (s_->fullScreen) {  // for when full screen ends
    s_->windowW = width;
    s_->windowH = height;
    return;
  }
  if (width != s_->windowW || height != s_->windowH) {
    s_->windowW = width;
    s_->windowH = height;
    SDL_SetWindowSize(s_->window, width, height);
    s_->ResizeFrame(width, height);
  }
  SDL_SetWindowPosition(s_->window, x, y);
}

void SdlPlatform::GetWindowPosition(int& x, int& y) const {
  x = y = 0;
  if (s_->window) SDL_GetWindowPosition(s_->window, &x, &y);
}

void SdlPlatform::GetClientSize(int& width, int& height) const {
  bool minimised = s_->window && (SDL_GetWindowFlags(s_->window) & SDL_WINDOW_MINIMIZED);
  width = minimised ? 0 : s_->frame.Width();
  height = minimised ? 0 : s_->frame.Height();
}

void SdlPlatform::GetDesktopSize(int& width, int& height) const {
  SDL_DisplayMode mode;
  int display = s_->window ? SDL_GetWindowDisplayIndex(s_->window) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
    width = mode.w;
    height = mode.h;
  } else {
    width = 800;
    height = 600;
  }
}

bool SdlPlatform::State::CoversDisplay() {
  SDL_Rect display;
  const int index = SDL_GetWindowDisplayIndex(window);
  if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) return true;
  const WindowArea whole{display.x, display.y, display.w, display.h};
  // A window manager takes its time; half a second at most.
  const uint32_t start = SDL_GetTicks();
  for (;;) {
    WindowArea area;
    if (!ReadWindowArea(window, area) || area == whole) return true;
    if (SDL_GetTicks() - start >= 500) return false;
    SDL_Delay(5);
  }
}

bool SdlPlatform::EnterFullScreen(int width, int height) {
  if (!s_->window) return false;
  if (s_->fullScreen) return true;
  // SDL would grant it and draw for a screen-sized window that the X server
  // never made; the picture then came out enlarged and cropped.
  if (!CanGoFullScreen(s_->window)) return false;
  if (SDL_SetWindowFullscreen(s_->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  if (!s_->CoversDisplay()) {
    SDL_SetWindowFullscreen(s_->window, 0);
    s_->PutBack();
    s_->frame.MarkAll();
    return false;
  }
  SDL_RenderSetLogicalSize(s_->renderer, width, height);
  s_->fullScreen = true;
  s_->ResizeFrame(width, height);
  return true;
}

void SdlPlatform::LeaveFullScreen() {
  if (!s_->window || !s_->fullScreen) return;
  s_->fullScreen = false;
  SDL_SetWindowFullscreen(s_->window, 0);
  SDL_RenderSetLogicalSize(s_->renderer, 0, 0);
  s_->PutBack();
  s_->ResizeFrame(s_->windowW, s_->windowH);
}

bool SdlPlatform::PollEvent(plat::Event& event) {
  SDL_Event ev;
  while (s_->queue.empty() && SDL_PollEvent(&ev)) s_->Translate(ev);
  if (s_->queue.empty()) return false;
  event = s_->queue.front();
  s_->queue.pop_front();
  return true;
}

void SdlPlatform::WaitEventUntil(uint32_t ms) {
  if (s_->queue.empty()) s_->WaitUntil(s_->clock.MomentOf(ms, State::Clock::now()));
}

// Never through SDL_WaitEventTimeout: while that waits, each event it reads
// makes SDL send the window a wake-up message over a second display
// connection, which the server may take after the window is gone, and that
// X error ends the program as it closes. On X the wait is on the display
// connection itself, and SDL is asked for events only when something came
// (PollEvent has just found none); elsewhere, short sleeps. What other
// threads post (a sound device come or gone) waits for the next tick.
void SdlPlatform::State::WaitUntil(Clock::time_point deadline) {
  constexpr std::chrono::milliseconds kStep{2};
  for (;;) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    const DisplayWait wait = WaitOnDisplay(window, left);
    if (wait == DisplayWait::TimedOut) continue;
    if (wait == DisplayWait::NotX11) std::this_thread::sleep_for(std::min<Clock::duration>(kStep, left));
    SDL_Event ev;
    if (SDL_PollEvent(&ev)) {
      Translate(ev);
      return;
    }
  }
}

void SdlPlatform::PostQuit(int code) {
  plat::Event e;
  e.type = plat::EventType::Quit;
  e.code = code;
  s_->queue.push_back(e);
}

void SdlPlatform::Blit(const plat::PixelView& src, int srcX, int srcY, int w, int h, int dstX, int dstY) {
  if (s_->window) s_->frame.Copy(src, srcX, srcY, w, h, dstX, dstY);
}

void SdlPlatform::Present() {
  plat::FrameBuffer& frame = s_->frame;
  if (!frame.HasChanges() || !s_->renderer || !s_->texture) return;
  for (const plat::PixelRect& r : frame.Changes()) {
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(s_->texture, &rect, frame.Row(r.y) + r.x, frame.Width() * 4);
  }
  frame.ClearChanges();
  SDL_SetRenderDrawColor(s_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(s_->renderer);
  SDL_RenderCopy(s_->renderer, s_->texture, nullptr, nullptr);
  SDL_RenderPresent(s_->renderer);
}

uint32_t SdlPlatform::Milliseconds() { return s_->clock.Count(State::Clock::now()); }

uint32_t SdlPlatform::Seconds() { return static_cast<uint32_t>(std::time(nullptr)); }

bool SdlPlatform::IsKeyHeld(int vk) { return s_->keys.Held(vk); }

bool SdlPlatform::PollKey(int vk) {
  SDL_PumpEvents();
  return s_->keys.Poll(vk);
}

void SdlPlatform::ForgetKeyPresses() { s_->keys.ForgetPresses(); }

void SdlPlatform::GetCursorPos(int& x, int& y) {
  if (s_->window && !s_->fullScreen) {
    int gx, gy, wx, wy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(s_->window, &wx, &wy);
    x = gx - wx;
    y = gy - wy;
    return;
  }
  x = s_->mouseX;
  y = s_->mouseY;
}

bool SdlPlatform::IsInFront() {
  if (!s_->window) return false;
  Uint32 f = SDL_GetWindowFlags(s_->window);
  return (f & SDL_WINDOW_INPUT_FOCUS) && !(f & SDL_WINDOW_MINIMIZED);
}

bool SdlPlatform::GetClipboardText(std::string& text) {
  if (!SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  text = plat::Utf8To1252(utf8);
  SDL_free(utf8);
  return true;
}

void SdlPlatform::ShowMessage(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::string utf8 = plat::Cp1252ToUtf8(text);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "", utf8.c_str(), s_->window);
}

bool SdlPlatform::OpenAddress(const std::string& address) {
  for (auto it = s_->children.begin(); it != s_->children.end();)
    it = waitpid(*it, nullptr, WNOHANG) != 0 ? s_->children.erase(it) : it + 1;
  if (!plat::CanOpenAddress(address)) {
    std::fprintf(stderr, "velmoquin: not opening %.80s: only http and https addresses of up to 128 KiB are opened\n",
                 address.c_str());
    return false;
  }
  std::string program = "xdg-open";
  std::vector<char*> argv = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) == 0) {
    s_->children.push_back(pid);
    return true;
  }
  std::fprintf(stderr, "velmoquin: cannot start xdg-open for %.80s\n", address.c_str());
  return false;
}

plat::SystemVersion SdlPlatform::GetSystemVersion() { return {5, 1}; }

void SdlPlatform::Exit(int code) {
  DestroyWindow();
  if (s_->started) SDL_Quit();
  s_->started = false;
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace sdlp
