#include "engine/owindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/obitmap.h"

namespace {
constexpr size_t kMaxTitle = 1023;
constexpr int kDefaultWidth = 640, kDefaultHeight = 480;
}  // namespace

OWindow::OWindow() = default;
OWindow::~OWindow() = default;

bool OWindow::OnCreate() { return false; }
void OWindow::OnDestroy() {}
void OWindow::RequestClose() {
  closeAllowed = true;
  Close();
}
void OWindow::OnActivate() {}
void OWindow::OnTick(int) {}
void OWindow::OnPaint() {}
void OWindow::OnMouseMove(int, int) {}
void OWindow::OnLButtonDown(int, int) {}
void OWindow::OnRButtonDown(int, int) {}
void OWindow::OnLButtonUp(int, int) {}
void OWindow::OnRButtonUp(int, int) {}
void OWindow::OnLButtonDblClk(int, int) {}
void OWindow::OnKeyDown(int, int) {}
void OWindow::OnKeyUp(int, int) {}
void OWindow::OnChar(int, int) {}
void OWindow::OnSize() {}
void OWindow::OnCommand(OWindowChild*) {}
void OWindow::OnWindowModeSwitched() {}

void OWindow::ShowRestored(bool restore) {
  if (platform) platform->ShowWindow(restore ? plat::ShowMode::Restored : plat::ShowMode::Minimised);
}

bool OWindow::Create(const std::string& titleText, const std::string&, int w, int h, plat::ShowMode show) {
  if (w) width = w;
  if (h) height = h;
  showCommand = show;
  if (!platform) return false;
  int cw = (w == 0 || h == 0) ? kDefaultWidth : width;
  int ch = (w == 0 || h == 0) ? kDefaultHeight : height;
  if (!platform->CreateWindow(titleText, cw, ch, backgroundColour)) {
    platform->ShowMessage(titleText, "Can't create window");
    return false;
  }
  hasWindow = true;
  title = titleText.substr(0, kMaxTitle);
  platform->GetClientSize(width, height);
  // Where the desktop put it: leaving full screen and restores come back here.
  platform->GetWindowPosition(x, y);
  if (!OnCreate()) {
    OnDestroy();
    return false;
  }
  return true;
}

void OWindow::Show() {
  if (platform && hasWindow) platform->ShowWindow(showCommand);
}

int OWindow::Run() {
  if (!platform) return 0;
  lastTickTime = platform->Milliseconds();
  for (;;) {
    plat::Event event;
    if (platform->PollEvent(event)) {
      if (event.type == plat::EventType::Quit) {
        quitCode = event.code;
        break;
      }
      HandleEvent(event);
    } else {
      uint32_t now = platform->Milliseconds();
      int32_t elapsed = static_cast<int32_t>(now - lastTickTime);
      int interval = std::max(1, tickInterval);  // a zero interval would tick without pause
      if (elapsed >= interval) {
        lastTickTime = now;
        OnTick(elapsed);
      } else {
        // Asleep until the next event or the very moment the tick is due: a
        // wait for the milliseconds left woke a little late and made about
        // every other tick a millisecond long, and the game runs at the tick
        // rate.
        platform->WaitEventUntil(lastTickTime + static_cast<uint32_t>(interval));
      }
    }
    platform->Present();
  }
  OnDestroy();
  return quitCode;
}

void OWindow::HandleEvent(const plat::Event& e) {
  using plat::EventType;
  switch (e.type) {
    case EventType::KeyDown:
      if (e.system) {
        if (e.key == key::F4) Close();
        else if (e.key == key::Alt) OnKeyDown(key::Alt, GetModifiers());
      } else {
        OnKeyDown(e.key, GetModifiers());
      }
      break;
    case EventType::KeyUp:
      if (e.system) {
        if (e.key == key::Alt) OnKeyUp(key::Alt, GetModifiers());
      } else {
        OnKeyUp(e.key, GetModifiers());
      }
      break;
    case EventType::Char:
      // Bytes 128-255 arrive as -128..-1, as the handlers expect.
      OnChar(static_cast<signed char>(e.ch & 0xFF), GetModifiers());
      break;
    case EventType::MouseMove: OnMouseMove(e.x, e.y); break;
    case EventType::LButtonDown: OnLButtonDown(e.x, e.y); break;
    case EventType::LButtonUp: OnLButtonUp(e.x, e.y); break;
    case EventType::LButtonDblClk: OnLButtonDblClk(e.x, e.y); break;
    case EventType::RButtonDown: OnRButtonDown(e.x, e.y); break;
    case EventType::RButtonUp: OnRButtonUp(e.x, e.y); break;
    case EventType::Activate:
      reactivated = true;
      OnActivate();
      break;
    case EventType::Paint:
      inPaint = true;
      OnPaint();
      inPaint = false;
      break;
    case EventType::Show: OnPaint(); break;
    case EventType::Size: {
      int cw = 0, ch = 0;
      if (platform) platform->GetClientSize(cw, ch);
      if (reactivated && cw > 0 && ch > 0) {
        if (platform && !fullScreen) platform->SetWindowPlacement(x, y, width, height);
        reactivated = false;
      }
      OnSize();
      break;
    }
    case EventType::Moved:
      // Where the desktop put it: leaving full screen and a restore come
      // back there.
      x = e.x;
      y = e.y;
      break;
    case EventType::CloseRequest: Close(); break;
    case EventType::Terminate: Destroy(); break;
    case EventType::Quit: break;
  }
}

// Asked for during full screen, it is where the window goes when full
// screen ends: the platform keeps it until then. A new size is the full
// screen's new area at once (the intro's 400 x 400 giving way to the game).
void OWindow::SetPlacement(int px, int py, int w, int h) {
  x = px;
  y = py;
  const bool resized = (w && w != width) || (h && h != height);
  if (w) width = w;
  if (h) height = h;
  if (!platform || !hasWindow) return;
  platform->SetWindowPlacement(x, y, width, height);
  if (fullScreen && resized) platform->EnterFullScreen(width, height);
}

// On a screen smaller than the window its top-left corner stays on the
// screen, with the title, the menu's top and the drag strip.
void OWindow::PlaceCentred(int w, int h) {
  int screenW = 0, screenH = 0;
  GetScreenSize(screenW, screenH);
  SetPlacement(std::max(0, (screenW - w) / 2), std::max(0, (screenH - h) / 2), w, h);
}

void OWindow::Destroy() {
  if (!hasWindow) return;
  fullScreen = false;  // the platform leaves it with the window
  hasWindow = false;
  if (platform) {
    platform->DestroyWindow();
    platform->PostQuit(0);
  }
}

void OWindow::Close() {
  if (closeAllowed) Destroy();
  else RequestClose();
}

void OWindow::GetCursorPos(int& cx, int& cy) const {
  cx = cy = 0;
  if (platform) platform->GetCursorPos(cx, cy);
}

void OWindow::GetScreenSize(int& w, int& h) const {
  w = 800;
  h = 600;
  if (platform) platform->GetDesktopSize(w, h);
}

int OWindow::GetModifiers() const {
  if (!platform) return 0;
  int m = 0;
  if (platform->IsKeyHeld(key::Shift)) m |= mod::Shift;
  if (platform->IsKeyHeld(key::Ctrl)) m |= mod::Ctrl;
  if (platform->IsKeyHeld(key::Alt)) m |= mod::Alt;
  return m;
}

void OWindow::GetClipboardText(char* buffer, int n) const {
  std::string text;
  if (!platform || !buffer || n < 0 || !platform->GetClipboardText(text)) return;
  size_t len = std::min(std::strlen(text.c_str()), static_cast<size_t>(n));
  std::memcpy(buffer, text.data(), len);
  buffer[len] = '\0';
}

void OWindow::Blit(const OBitmap* picture, int px, int py, const ORect* rect) {
  if (picture) Blit(picture->View(), px, py, rect);
}

void OWindow::Blit(const plat::PixelView& picture, int px, int py, const ORect* rect) {
  ++blits;
  if (!platform || !hasWindow || !picture.bottomRow) return;
  int left = 0, top = 0, w = picture.width, h = picture.height;
  if (rect) {
    left = rect->left;
    top = rect->top;
    w = std::abs(rect->right - rect->left);
    h = std::abs(rect->bottom - rect->top);
  }
  platform->Blit(picture, left, top, w, h, px + left, py + top);
}

bool OWindow::EnterFullScreen() {
  if (!fullScreen && platform && hasWindow) {
    const plat::SystemVersion v = platform->GetSystemVersion();
    if (v.major > 4 || v.minor >= 10) {
      // The platform says true only when the window really took the screen.
      // The window's area, scaled to the screen: the intro as in its window.
      if (!platform->EnterFullScreen(width, height)) {
        LeaveFullScreen();
        return false;
      }
      fullScreen = true;
      OnPaint();  // the display starts over: nothing that stands still is on it
    }
  }
  OnWindowModeSwitched();
  return fullScreen;
}

bool OWindow::LeaveFullScreen() {
  bool was = fullScreen;
  fullScreen = false;
  if (platform && hasWindow) {
    if (was) platform->LeaveFullScreen();
    platform->SetWindowPlacement(x, y, width, height);
    if (was) OnPaint();
  }
  OnWindowModeSwitched();
  return true;
}
