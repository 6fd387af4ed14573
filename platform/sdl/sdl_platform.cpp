#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

namespace {

// What a signal handler and the code run around a fork share with the game.
// SIGINT, SIGTERM and SIGHUP (the terminal closed) end the game the same
// way: the loop hears a Terminate. While a message box is up its process
// (SDL forks one) is killed by the signal, so the box gives the game back.
struct Ending {
  std::atomic<bool> signalled{false};
  std::atomic<pid_t> box{0};  // the box's process while one is up
  int boxPipe[2] = {-1, -1};  // its pid comes back here, while a box opens
  pid_t game = 0;
} g_ending;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnEndSignal(int) {
  const int saved = errno;
  g_ending.signalled = true;
  if (const pid_t box = g_ending.box; box > 0) kill(box, SIGKILL);
  errno = saved;
}

// In every child of a fork: signals end it as they end any program. The
// box's process dies with the game (it would hold the game's X connection
// and keep its window up) and tells the game its pid.
void InForkedChild() {
  for (int sig : kEndSignals) signal(sig, SIG_DFL);
  if (g_ending.boxPipe[1] < 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_ending.game) _exit(1);  // the game ended before the prctl
  const pid_t self = getpid();
  (void)!write(g_ending.boxPipe[1], &self, sizeof self);
  close(g_ending.boxPipe[0]);
  close(g_ending.boxPipe[1]);
}

// In the game after a fork: the box's pid, read as soon as its process
// has sent it, so that a signal from now on can end it.
void AfterFork() {
  if (g_ending.boxPipe[0] < 0) return;
  close(g_ending.boxPipe[1]);
  pid_t child = 0;
  const bool told = read(g_ending.boxPipe[0], &child, sizeof child) == sizeof child;
  close(g_ending.boxPipe[0]);
  g_ending.boxPipe[0] = g_ending.boxPipe[1] = -1;
  if (!told || child <= 0) return;
  g_ending.box = child;
  if (g_ending.signalled) kill(child, SIGKILL);  // the signal came before the pid
}

void CatchEndSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  g_ending.game = getpid();
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kEndSignals) sigaction(sig, &action, nullptr);
  pthread_atfork(nullptr, AfterFork, InForkedChild);
}

}  // namespace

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
  // The child that finds out whether GL runs in software, until its answer
  // is read; probing is false once it has been or when none was asked. No
  // answer by probeUntil counts as software.
  SdlPlatform::GlQuestion question = nullptr;
  bool probing = false;
  pid_t probe = -1;
  int probeAnswer = -1;
  Clock::time_point probeUntil;
  // The answer found a GPU and the window still draws in software.
  bool wantGl = false;
  // The display is gone: the game's last writes run, and no call goes to it.
  SdlPlatform::LastWrites lastWrites = nullptr;
  bool displayLost = false;
  static void DisplayLost(void* state) {
    auto* s = static_cast<State*>(state);
    s->displayLost = true;
    if (s->lastWrites) s->lastWrites();
  }

  void ResizeFrame(int w, int h) {
    frame.Reset(w, h, background);
    MakeTexture();
  }

  // The renderer's texture for the frame; the whole picture goes to it at
  // the next Present.
  void MakeTexture() {
    frame.MarkAll();
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    if (renderer && frame.Width() > 0 && frame.Height() > 0)
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.Width(),
                                  frame.Height());
  }

  // Whether the picture the renderer last showed is still in its target, so
  // that drawing only the changes over it leaves the whole picture: SDL's
  // software renderer draws into the window's own image, which stays from
  // one present to the next, and outside full screen the frame covers it
  // pixel for pixel. GL's back buffers keep nothing, and in full screen the
  // bars round the scaled picture are cleared each time.
  bool KeepsPicture() const {
    SDL_RendererInfo info;
    return !fullScreen && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  }
  // The window's image is made anew at a change of its size, as soon as
  // SDL hears of it, which may be in a key poll well before the event is
  // read: the next present shows the whole picture.
  static int WatchEvent(void* state, SDL_Event* ev) {
    if (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      static_cast<State*>(state)->frame.MarkAll();
    return 0;
  }

  // Back to the placement the window has outside full screen.
  void PutBack() {
    SDL_SetWindowSize(window, windowW, windowH);
    SDL_SetWindowPosition(window, windowX, windowY);
  }

  bool CoversDisplay();
  // Takes the GL probe's answer once it has come, without waiting for it.
  void ReadProbe();
  // Ends a probe still running.
  void EndProbe();
  // Over to SDL's GL renderer once a GPU was found, where the window can
  // take it now.
  void SwitchToGl();

  void Push(plat::EventType type) {
    plat::Event e;
    e.type = type;
    queue.push_back(e);
  }

  void PushAt(plat::EventType type, int x, int y) {
    plat::Event e;
    e.type = type;
    e.x = x;
    e.y = y;
    queue.push_back(e);
  }

  void PushChar(int ch) {
    plat::Event e;
    e.type = plat::EventType::Char;
    e.ch = ch & 0xFF;
    queue.push_back(e);
  }

  void Translate(const SDL_Event& ev);
  void TranslateWindow(const SDL_WindowEvent& w);
  void TranslateKey(const SDL_KeyboardEvent& k);
  void TranslateButton(const SDL_MouseButtonEvent& b);
};

void SdlPlatform::State::Translate(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      // SIGINT, SIGTERM or the session ending; the close button is a
      // window event.
      Push(plat::EventType::Terminate);
      break;
    case SDL_WINDOWEVENT: TranslateWindow(ev.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(ev.key); break;
    case SDL_TEXTINPUT:
      if (keys.Held(key::Alt) || keys.Held(key::Ctrl)) break;
      for (unsigned char b : plat::Utf8To1252(ev.text.text))
        if (b >= 32) PushChar(b);
      break;
    case SDL_MOUSEMOTION:
      mouseX = ev.motion.x;
      mouseY = ev.motion.y;
      PushAt(plat::EventType::MouseMove, mouseX, mouseY);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(ev.button); break;
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
      if (!ev.adevice.iscapture) audio->DeviceChanged(ev.type == SDL_AUDIODEVICEADDED);
      break;
    default:
      break;
  }
}

void SdlPlatform::State::TranslateWindow(const SDL_WindowEvent& w) {
  switch (w.event) {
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
    // Moved by the desktop (or by the game): outside full screen that is its
    // place from now on. SDL's latest position, not the event's, which may
    // be older than a move the game made since. The next Present shows the
    // whole picture, as after any change of the window.
    case SDL_WINDOWEVENT_MOVED:
      if (fullScreen) break;
      SDL_GetWindowPosition(window, &windowX, &windowY);
      frame.MarkAll();
      PushAt(plat::EventType::Moved, windowX, windowY);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      plat::Event e;
      e.type = plat::EventType::Activate;
      e.active = w.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      // Keys released while another window has the focus never arrive.
      if (!e.active) keys.ReleaseAll();
      queue.push_back(e);
      break;
    }
    default: break;
  }
}

void SdlPlatform::State::TranslateKey(const SDL_KeyboardEvent& k) {
  const int vk = VirtualKey(k.keysym);
  if (vk <= 0) return;
  const bool down = k.type == SDL_KEYDOWN;
  const bool alt = keys.Held(key::Alt) || vk == key::Alt;
  if (down) keys.Press(vk);
  else keys.Release(vk);
  plat::Event e;
  e.type = down ? plat::EventType::KeyDown : plat::EventType::KeyUp;
  e.key = vk;
  e.system = alt || vk == key::F10;
  queue.push_back(e);
  if (!down || alt) return;
  // The control characters a keyboard makes besides typed text.
  int ch = 0;
  if (vk == key::Backspace || vk == key::Tab || vk == key::Enter || vk == key::Esc) ch = vk;
  else if (keys.Held(key::Ctrl) && vk >= key::A && vk <= key::A + 25) ch = vk - key::A + 1;
  if (ch) PushChar(ch);
}

void SdlPlatform::State::TranslateButton(const SDL_MouseButtonEvent& b) {
  const bool down = b.type == SDL_MOUSEBUTTONDOWN;
  mouseX = b.x;
  mouseY = b.y;
  plat::Event e;
  e.x = mouseX;
  e.y = mouseY;
  if (b.button == SDL_BUTTON_LEFT) {
    if (down) e.type = b.clicks % 2 == 0 ? plat::EventType::LButtonDblClk : plat::EventType::LButtonDown;
    else e.type = plat::EventType::LButtonUp;
  } else if (b.button == SDL_BUTTON_RIGHT) {
    e.type = down ? plat::EventType::RButtonDown : plat::EventType::RButtonUp;
  } else {
    return;
  }
  queue.push_back(e);
}

SdlPlatform::SdlPlatform(GlQuestion question) : s_(std::make_unique<State>()) {
  s_->audio = &audio_;
  s_->question = question;
}

SdlPlatform::~SdlPlatform() {
  DestroyWindow();
  s_->EndProbe();
  for (pid_t pid : s_->children) waitpid(pid, nullptr, WNOHANG);
  audio_.Stop();
  if (s_->started) SDL_Quit();
  if (s_->started) OnDisplayLost(nullptr, nullptr);
}

void SdlPlatform::SetLastWrites(LastWrites writes) { s_->lastWrites = writes; }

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

// How long the answer may take before the software renderer is kept for
// good: a GL driver that hangs must not leave the question open.
constexpr std::chrono::milliseconds kProbeWait{5000};

// Asks the question in a child process of its own, forked before this one
// starts SDL: the GL stack it loads (libLLVM and the rasteriser, some 50 MB
// where GL runs in software) never enters the game's address space. The
// child answers one byte, '1' software or '0' not, and ends; its pid and
// the pipe's reading end come back, -1 when it could not be started.
pid_t StartGlProbe(SdlPlatform::GlQuestion question, int& answer) {
  answer = -1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const char reply = SDL_Init(SDL_INIT_VIDEO) == 0 && !(question ? question() : GlIsSoftware()) ? '0' : '1';
    (void)!write(fds[1], &reply, 1);
    _exit(0);  // nothing of the game's to tear down
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  answer = fds[0];
  return pid;
}

// Whether a comma-separated list of driver names holds the name.
bool NamedIn(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  for (const char* p = list; *p;) {
    const char* end = std::strchr(p, ',');
    const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (n == length && SDL_strncasecmp(p, name, n) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

}  // namespace

bool SdlPlatform::Start() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The close button must not also arrive as a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // SDL's own handlers catch SIGINT and SIGTERM only, and not while a box
  // is up (see CatchEndSignals).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchEndSignals();
  // The GL question goes to a child before SDL starts here (see
  // StartGlProbe). Nothing waits for its answer: the window draws with the
  // software renderer, which needs none, until it comes (ReadProbe).
  if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    s_->probe = StartGlProbe(s_->question, s_->probeAnswer);
    s_->probing = s_->probe >= 0;
    s_->probeUntil = State::Clock::now() + kProbeWait;
    if (!s_->probing) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // as a failed answer
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "velmoquin: cannot start the display: %s\n", SDL_GetError());
    s_->EndProbe();
    return false;
  }
  s_->started = true;
  // Without a display SDL falls back to drivers that show nothing: the game
  // would run unseen until killed. Only when asked for by name are they used.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0) &&
      !NamedIn(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver)) {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr,
                 "velmoquin: no display could be opened (DISPLAY %s%s, WAYLAND_DISPLAY %s%s; SDL offered only its "
                 "%s driver, which shows nothing)\n",
                 x11 ? "is " : "not set", x11 ? x11 : "", wayland ? "is " : "not set", wayland ? wayland : "", driver);
    s_->EndProbe();
    SDL_Quit();
    s_->started = false;
    return false;
  }
  SDL_AddEventWatch(&State::WatchEvent, s_.get());
  OnDisplayLost(&State::DisplayLost, s_.get());
  audio_.Start();
  return true;
}

// The game draws whole pictures itself and only shows them. Where GL runs
// on a software rasteriser (no GPU), SDL's software renderer into the
// window's own image costs a tenth of it (bench/cpu_share.sh), and by
// default even that image would go through GL; a GPU scales full screen for
// free. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
// environment still choose otherwise. A child that ended without an answer
// or took too long counts as software, as a failed probe always has.
void SdlPlatform::State::ReadProbe() {
  if (!probing) return;
  char reply = '1';
  pollfd p{probeAnswer, POLLIN, 0};
  if (poll(&p, 1, 0) > 0) {
    if (read(probeAnswer, &reply, 1) != 1) reply = '1';
  } else if (Clock::now() < probeUntil) {
    return;
  }
  EndProbe();
  if (reply == '0') wantGl = true;
  else SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
}

void SdlPlatform::State::EndProbe() {
  if (!probing) return;
  probing = false;
  close(probeAnswer);
  kill(probe, SIGKILL);  // it may be stuck in a driver
  // Reaped later when it is not gone yet (a game never waits on it).
  if (waitpid(probe, nullptr, WNOHANG) == 0) children.push_back(probe);
  probe = -1;
  probeAnswer = -1;
}

// GL needs a window made for it: SDL makes the window anew, in its place
// and at its size. Not in full screen or while minimised, which that would
// undo; it waits for the window to come back.
void SdlPlatform::State::SwitchToGl() {
  if (!window || fullScreen || (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)) return;
  wantGl = false;
  if (texture) SDL_DestroyTexture(texture);
  texture = nullptr;
  SDL_DestroyRenderer(renderer);
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  PutBack();
  MakeTexture();
  SDL_StartTextInput();
}

bool SdlPlatform::CreateWindow(const std::string& title, int width, int height, int background) {
  DestroyWindow();
  s_->ReadProbe();
  s_->wantGl = false;  // the renderer made here follows an answer already in
  s_->background = static_cast<uint32_t>(background) & 0xFFFFFF;
  s_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!s_->window) return false;
  // No vsync: the loop keeps its own time and must never block on a present.
  s_->renderer = SDL_CreateRenderer(s_->window, -1, s_->probing ? SDL_RENDERER_SOFTWARE : 0);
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
  if (!s_->window || s_->displayLost) return;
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

bool SdlPlatform::GlQuestionOpen() const { return s_->probing; }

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
  // A window manager takes its time, more of it on a busy machine; only one
  // that can but does not waits out the whole of it.
  const uint32_t start = SDL_GetTicks();
  for (;;) {
    WindowArea area;
    if (!ReadWindowArea(window, area) || area == whole) return true;
    if (SDL_GetTicks() - start >= 2000) return false;
    SDL_Delay(5);
  }
}

bool SdlPlatform::EnterFullScreen(int width, int height) {
  if (!s_->window) return false;
  if (s_->fullScreen) {  // a new area on the same screen
    if (width != s_->frame.Width() || height != s_->frame.Height()) {
      SDL_RenderSetLogicalSize(s_->renderer, width, height);
      s_->ResizeFrame(width, height);
    }
    return true;
  }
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
  if (g_ending.signalled.exchange(false)) s_->Push(plat::EventType::Terminate);
  SDL_Event ev;
  while (s_->queue.empty() && !s_->displayLost && SDL_PollEvent(&ev)) s_->Translate(ev);
  if (s_->queue.empty()) return false;
  event = s_->queue.front();
  s_->queue.pop_front();
  return true;
}

void SdlPlatform::WaitEventUntil(uint32_t ms) {
  if (s_->queue.empty() && !s_->displayLost) s_->WaitUntil(s_->clock.MomentOf(ms, State::Clock::now()));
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
    if (left <= Clock::duration::zero() || g_ending.signalled) return;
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
  if (s_->displayLost) return;
  s_->ReadProbe();
  if (s_->wantGl) s_->SwitchToGl();
  plat::FrameBuffer& frame = s_->frame;
  if (!frame.HasChanges() || !s_->renderer || !s_->texture) return;
  for (const plat::PixelRect& r : frame.Changes()) {
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(s_->texture, &rect, frame.Row(r.y) + r.x, frame.Width() * 4);
  }
  if (s_->KeepsPicture()) {
    // Only what changed goes over what the window's image already shows.
    for (const plat::PixelRect& r : frame.Changes()) {
      const SDL_Rect rect{r.x, r.y, r.w, r.h};
      SDL_RenderCopy(s_->renderer, s_->texture, &rect, &rect);
    }
  } else {
    SDL_SetRenderDrawColor(s_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(s_->renderer);
    SDL_RenderCopy(s_->renderer, s_->texture, nullptr, nullptr);
  }
  frame.ClearChanges();
  SDL_RenderPresent(s_->renderer);
}

uint32_t SdlPlatform::Milliseconds() { return s_->clock.Count(State::Clock::now()); }

uint32_t SdlPlatform::Seconds() { return static_cast<uint32_t>(std::time(nullptr)); }

bool SdlPlatform::IsKeyHeld(int vk) { return s_->keys.Held(vk); }

bool SdlPlatform::PollKey(int vk) {
  if (!s_->displayLost) SDL_PumpEvents();
  return s_->keys.Poll(vk);
}

void SdlPlatform::ForgetKeyPresses() { s_->keys.ForgetPresses(); }

void SdlPlatform::GetCursorPos(int& x, int& y) {
  if (s_->window && !s_->fullScreen && !s_->displayLost) {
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
  if (s_->displayLost || !SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  text = plat::Utf8To1252(utf8);
  SDL_free(utf8);
  return true;
}

// SDL shows the box in a process of its own and waits for it: a signal
// ends that process (CatchEndSignals), and the game ends as the loop hears
// of it. Once a signal came no box is shown.
void SdlPlatform::ShowMessage(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (g_ending.signalled || s_->displayLost) return;
  std::string utf8 = plat::Cp1252ToUtf8(text);
  const bool watched = pipe2(g_ending.boxPipe, O_CLOEXEC) == 0;
  if (!watched) g_ending.boxPipe[0] = g_ending.boxPipe[1] = -1;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, plat::Cp1252ToUtf8(title).c_str(), utf8.c_str(),
                               s_->window) != 0)
    std::fprintf(stderr, "velmoquin: the message box could not be shown: %s\n", SDL_GetError());
  g_ending.box = 0;
  for (int& fd : g_ending.boxPipe) {  // no process was made for it
    if (fd >= 0) close(fd);
    fd = -1;
  }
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
  s_->EndProbe();
  if (s_->started && !s_->displayLost) SDL_Quit();
  s_->started = false;
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace sdlp
