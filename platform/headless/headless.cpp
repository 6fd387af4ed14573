/*
 * Implements the platform interface for tests on a virtual clock. Scripted events wait in a
 * timeline sorted by time and insertion order, while window calls queue their own events (Show,
 * Activate, Size, Paint, Moved, Quit) in a posted queue that PollEvent drains first. Each
 * delivered event is applied to the key latch, cursor and focus state, so state queries agree with
 * the events the program has already received. WaitEventUntil is the only call that moves the
 * clock by itself. Blit draws into a frame buffer sized by the window calls, and Exit throws
 * ExitCalled, which a test must catch.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "platform/text1252.h"

namespace headless {

namespace {
// A test that forgets to end its program stops after ten virtual minutes.
constexpr uint32_t kGuardTime = 600000;
}  // namespace

// Schedules a Quit with code -1 at 600000 ms. As the first entry, it sorts before any other event
// later scheduled for that same time.
Headless::Headless() { QuitAt(kGuardTime, -1); }

void Headless::At(uint32_t at, const plat::Event& event) {
  Timed t{at, seq_++, event};
  // The sequence number grows with every call, so upper_bound places the new entry after all
  // entries with the same time, which keeps them in first-in, first-out order. Insertion is linear
  // in the timeline's length.
  auto pos = std::upper_bound(timeline_.begin(), timeline_.end(), t, [](const Timed& a, const Timed& b) {
    return a.at != b.at ? a.at < b.at : a.seq < b.seq;
  });
  timeline_.insert(pos, t);
}

void Headless::Post(const plat::Event& event) { posted_.push_back(event); }

void Headless::KeyAt(uint32_t at, plat::EventType type, int vk, bool system) {
  plat::Event e;
  e.type = type;
  e.key = vk;
  e.system = system;
  At(at, e);
}

void Headless::CharAt(uint32_t at, int ch) {
  plat::Event e;
  e.type = plat::EventType::Char;
  // A negative char value keeps only its low byte, so -23 arrives as 233.
  e.ch = ch & 0xFF;
  At(at, e);
}

// All three share one time, and their sequence numbers keep them in this order, so the cursor is
// moved before the button events.
void Headless::ClickAt(uint32_t at, int x, int y) {
  plat::Event e;
  e.x = x;
  e.y = y;
  e.type = plat::EventType::MouseMove;
  At(at, e);
  e.type = plat::EventType::LButtonDown;
  At(at, e);
  e.type = plat::EventType::LButtonUp;
  At(at, e);
}

void Headless::HoldKeyAt(uint32_t at, int vk, uint32_t heldMs, uint32_t repeatDelayMs, uint32_t repeatEveryMs) {
  KeyDownAt(at, vk);
  // Example: at=1000, heldMs=800, defaults 660/40 give repeats at 1660, 1700, 1740 and 1780, and
  // the key-up at 1800. If heldMs is not above the delay, there are no repeats. The max keeps a
  // zero interval from looping forever.
  for (uint32_t t = repeatDelayMs; t < heldMs; t += std::max<uint32_t>(1, repeatEveryMs)) KeyDownAt(at + t, vk);
  KeyUpAt(at + heldMs, vk);
}

void Headless::QuitAt(uint32_t at, int code) {
  plat::Event e;
  e.type = plat::EventType::Quit;
  e.code = code;
  At(at, e);
}

// Unlike a delivered KeyDown, which latches every held key, this latches only vk.
void Headless::SetKeyHeld(int vk, bool held) {
  if (held) keys_.Hold(vk);
  else keys_.Release(vk);
}

uint32_t Headless::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= clientW_ || y >= clientH_) return 0;
  return frame_.Row(y)[x];
}

bool Headless::DumpPpm(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Each 0xRRGGBB pixel is written as three bytes, high to low. The narrowing casts keep the low 8
  // bits of each shift.
  std::fprintf(f, "P6\n%d %d\n255\n", clientW_, clientH_);
  for (uint32_t p : frame_.Pixels()) {
    unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                            static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

// The title is ignored. The window starts hidden, and its frame is filled with the background cut
// to 24 bits.
bool Headless::CreateWindow(const std::string&, int width, int height, int background) {
  hasWindow_ = true;
  visible_ = false;
  background_ = static_cast<uint32_t>(background) & 0xFFFFFF;
  Resize(width, height);
  // Where the desktop puts a new window.
  winX_ = (desktopW_ - width) / 2;
  // With the default 1280x1024 desktop, a 640x480 window lands at (320, 272). A window larger than
  // the desktop gets negative coordinates.
  winY_ = (desktopH_ - height) / 2;
  return true;
}

// The client size and frame are left as they were, so Pixel and Frame still read the last image.
void Headless::DestroyWindow() {
  hasWindow_ = false;
  visible_ = false;
  fullScreen_ = false;
}

// Minimising posts Size and a deactivation and leaves visible_ alone; GetClientSize then reports
// 0x0. A normal show posts Show, Activate, Size and Paint only when coming from hidden or
// minimised, so a repeated show posts nothing.
void Headless::ShowWindow(plat::ShowMode mode) {
  if (!hasWindow_) return;
  plat::Event e;
  switch (mode) {
    case plat::ShowMode::Minimised:
      minimised_ = true;
      e.type = plat::EventType::Size;
      Post(e);
      e.type = plat::EventType::Activate;
      e.active = false;
      Post(e);
      return;
    case plat::ShowMode::Normal:
    case plat::ShowMode::Restored:
      break;
  }
  bool wasHidden = !visible_ || minimised_;
  visible_ = true;
  minimised_ = false;
  if (wasHidden) {
    e.type = plat::EventType::Show;
    Post(e);
    e.type = plat::EventType::Activate;
    e.active = true;
    Post(e);
    e.type = plat::EventType::Size;
    Post(e);
    e.type = plat::EventType::Paint;
    Post(e);
  }
}

void Headless::SetWindowPlacement(int x, int y, int width, int height) {
  winX_ = x;
  winY_ = y;
  // During full screen, only the size to restore is recorded; LeaveFullScreen applies it.
  if (fullScreen_) {
    savedW_ = width;
    savedH_ = height;
    return;
  }
  // A placement with an unchanged size posts no Size event.
  if (width != clientW_ || height != clientH_) {
    Resize(width, height);
    plat::Event e;
    e.type = plat::EventType::Size;
    Post(e);
  }
}

void Headless::MoveWindow(int x, int y) {
  if (!hasWindow_ || fullScreen_) return;
  winX_ = x;
  winY_ = y;
  plat::Event e;
  e.type = plat::EventType::Moved;
  e.x = x;
  e.y = y;
  Post(e);
}

void Headless::GetWindowPosition(int& x, int& y) const {
  x = winX_;
  y = winY_;
}

void Headless::GetClientSize(int& width, int& height) const {
  width = minimised_ ? 0 : clientW_;
  height = minimised_ ? 0 : clientH_;
}

void Headless::GetDesktopSize(int& width, int& height) const {
  width = desktopW_;
  height = desktopH_;
}

bool Headless::EnterFullScreen(int width, int height) {
  if (!hasWindow_ || !fullScreenAllowed_) return false;
  // The size is saved only on the first entry, so switching resolutions while in full screen still
  // restores the window size. Neither this call nor LeaveFullScreen posts a Size event.
  if (!fullScreen_) {
    savedW_ = clientW_;
    savedH_ = clientH_;
  }
  fullScreen_ = true;
  Resize(width, height);
  return true;
}

void Headless::LeaveFullScreen() {
  if (!fullScreen_) return;
  fullScreen_ = false;
  Resize(savedW_, savedH_);
}

void Headless::Resize(int w, int h) {
  // Negative sizes clamp to 0.
  clientW_ = std::max(0, w);
  clientH_ = std::max(0, h);
  frame_.Reset(clientW_, clientH_, background_);
}

// State changes at delivery, not at scheduled time, so IsKeyHeld sees only keys whose events were
// polled.
void Headless::Apply(const plat::Event& e) {
  switch (e.type) {
    case plat::EventType::KeyDown:
      keys_.Press(e.key);
      break;
    case plat::EventType::KeyUp:
      keys_.Release(e.key);
      break;
    case plat::EventType::MouseMove:
    case plat::EventType::LButtonDown:
    case plat::EventType::LButtonUp:
    case plat::EventType::LButtonDblClk:
    case plat::EventType::RButtonDown:
    case plat::EventType::RButtonUp:
      cursorX_ = e.x;
      cursorY_ = e.y;
      break;
    case plat::EventType::Activate:
      inFront_ = e.active;
      break;
    default:
      break;
  }
}

bool Headless::PollEvent(plat::Event& event) {
  if (!posted_.empty()) {
    event = posted_.front();
    posted_.pop_front();
  } else if (!timeline_.empty() && Due(timeline_.front().at)) {
    event = timeline_.front().event;
    timeline_.erase(timeline_.begin());
  } else {
    return false;
  }
  // Alt is checked before Apply, so a key pressed while an earlier Alt is held (say A, 65) is
  // marked system.
  if (event.type == plat::EventType::KeyDown || event.type == plat::EventType::KeyUp) {
    // As on the desktop: every key while Alt is held, F10, and Alt itself.
    event.system = event.system || event.key == key::Alt || event.key == key::F10 || keys_.Held(key::Alt);
  }
  Apply(event);
  return true;
}

void Headless::WaitEventUntil(uint32_t ms) {
  // Counted even when an event is ready and the clock stays put.
  ++waits_;
  if (!posted_.empty()) return;
  if (!timeline_.empty() && Due(timeline_.front().at)) return;
  // A time already passed leaves the clock where it is, so it never runs backward. Due compares by
  // signed difference, so it stays correct across the 32-bit wrap.
  uint32_t target = Due(ms) ? now_ : ms;
  // Example: now 100, wait until 500, next event at 300: the clock stops at 300. Since the guard
  // Quit sits in the timeline until delivered, a long wait cannot pass 600000 ms before it is
  // polled.
  if (!timeline_.empty() && static_cast<int32_t>(timeline_.front().at - target) < 0) target = timeline_.front().at;
  now_ = target;
  if (onTimeAdvanced) onTimeAdvanced(now_);
}

// Goes to the posted queue, so it arrives ahead of any due scripted event.
void Headless::PostQuit(int code) {
  plat::Event e;
  e.type = plat::EventType::Quit;
  e.code = code;
  Post(e);
}

void Headless::Blit(const plat::PixelView& src, int srcX, int srcY, int w, int h, int dstX, int dstY) {
  if (hasWindow_) frame_.Copy(src, srcX, srcY, w, h, dstX, dstY);
}

void Headless::Present() {
  // Only a Present after a change counts, and clearing the changes makes an immediate second
  // Present count nothing.
  if (!frame_.HasChanges()) return;
  frame_.ClearChanges();
  ++presents_;
}

bool Headless::IsKeyHeld(int vk) { return keys_.Held(vk); }

bool Headless::PollKey(int vk) { return keys_.Poll(vk); }

void Headless::GetCursorPos(int& x, int& y) {
  x = cursorX_;
  y = cursorY_;
}

bool Headless::GetClipboardText(std::string& text) {
  if (!hasClipboard_) return false;
  text = clipboard_;
  return true;
}

void Headless::ShowMessage(const std::string& title, const std::string& text) {
  // Texts and titles are appended together, so index i of each belongs to the same box.
  messages_.push_back(text);
  messageTitles_.push_back(title);
  if (onMessage) onMessage(text);
}

bool Headless::OpenAddress(const std::string& address) {
  // plat::CanOpenAddress decides which addresses qualify. Refused ones are not recorded.
  if (browserMissing_ || !plat::CanOpenAddress(address)) return false;
  opened_.push_back(address);
  return true;
}

void Headless::Exit(int code) {
  // Recorded before the throw, so the test can read them after catching ExitCalled.
  exited_ = true;
  exitCode_ = code;
  throw ExitCalled{code};
}

}  // namespace headless
