// Test backend: a virtual millisecond clock, a scripted event timeline, key
// and cursor state set by the test, a readable client frame buffer, and
// recorded message boxes, opened addresses and exit codes. No display needed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/headless/fake_audio.h"
#include "platform/keylatch.h"
#include "platform/platform.h"

namespace headless {

// Thrown by Exit so a test can see the code and the program stops there.
struct ExitCalled {
  int code;
};

class Headless : public plat::Platform {
 public:
  Headless();

  // --- set-up and script, used by tests ---
  // Queues an event for delivery at virtual time `at` (ms); events with the
  // same time keep their order.
  void At(uint32_t at, const plat::Event& event);
  // Queues an event for delivery now (after those already due).
  void Post(const plat::Event& event);
  // Conveniences: key down, its characters and key up.
  void KeyDownAt(uint32_t at, int vk, bool system = false) { KeyAt(at, plat::EventType::KeyDown, vk, system); }
  void KeyUpAt(uint32_t at, int vk, bool system = false) { KeyAt(at, plat::EventType::KeyUp, vk, system); }
  void CharAt(uint32_t at, int ch);
  void ClickAt(uint32_t at, int x, int y);  // move, press and release
  // A key held from `at` for heldMs as a desktop repeats it: key-downs again
  // after repeatDelayMs and then every repeatEveryMs, and the key-up.
  void HoldKeyAt(uint32_t at, int vk, uint32_t heldMs, uint32_t repeatDelayMs = 660, uint32_t repeatEveryMs = 40);
  // The loop gets a Quit event once the clock reaches this time (a guard
  // against a test that never ends its program).
  void QuitAt(uint32_t at, int code = -1);
  void Advance(uint32_t ms) { now_ += ms; }
  void SetTime(uint32_t ms) { now_ = ms; }
  // Called whenever WaitEventUntil moves the clock, with the new time.
  std::function<void(uint32_t)> onTimeAdvanced;
  // Called while a message box is up, with its text.
  std::function<void(const std::string&)> onMessage;

  // Sets a key down or up at once, outside the event order: a key set
  // down is latched for the next poll like a press, but latches no other.
  void SetKeyHeld(int vk, bool held);
  void SetCursor(int x, int y) { cursorX_ = x; cursorY_ = y; }
  void SetInFront(bool inFront) { inFront_ = inFront; }
  void SetClipboard(const std::string& text) { clipboard_ = text; hasClipboard_ = true; }
  void ClearClipboard() { clipboard_.clear(); hasClipboard_ = false; }
  void SetDesktopSize(int w, int h) { desktopW_ = w; desktopH_ = h; }
  // The desktop moves the window (a drag by the window manager, a key, a
  // snap): it goes there and the program hears of it. Nothing moves during
  // full screen.
  void MoveWindow(int x, int y);
  void SetSystemVersion(plat::SystemVersion v) { version_ = v; }
  void SetFullScreenAllowed(bool allowed) { fullScreenAllowed_ = allowed; }
  // No browser can be started: every address is refused.
  void SetBrowserMissing(bool missing) { browserMissing_ = missing; }
  FakeAudio& Audio() { return audio_; }

  // --- what the program did ---
  const std::vector<std::string>& Messages() const { return messages_; }
  // The caption of each of them.
  const std::vector<std::string>& MessageTitles() const { return messageTitles_; }
  // The addresses handed to the browser; refused ones are not among them.
  const std::vector<std::string>& OpenedAddresses() const { return opened_; }
  bool ExitWasCalled() const { return exited_; }
  int ExitCode() const { return exitCode_; }
  int WindowX() const { return winX_; }
  int WindowY() const { return winY_; }
  bool WindowVisible() const { return visible_; }
  bool WindowMinimised() const { return minimised_; }
  bool FullScreen() const { return fullScreen_; }
  // Frames shown: a Present after something really changed.
  int Presents() const { return presents_; }
  int Waits() const { return waits_; }
  // Client pixel as 0xRRGGBB; 0 outside the client area.
  uint32_t Pixel(int x, int y) const;
  const std::vector<uint32_t>& Frame() const { return frame_.Pixels(); }
  int FrameWidth() const { return clientW_; }
  int FrameHeight() const { return clientH_; }
  // Writes the frame buffer as a binary PPM, for looking at a failing test.
  bool DumpPpm(const std::string& path) const;

  // --- plat::Platform ---
  bool CreateWindow(const std::string& title, int width, int height, int background) override;
  void DestroyWindow() override;
  bool HasWindow() const override { return hasWindow_; }
  void ShowWindow(plat::ShowMode mode) override;
  void SetWindowPlacement(int x, int y, int width, int height) override;
  void GetWindowPosition(int& x, int& y) const override;
  void GetClientSize(int& width, int& height) const override;
  void GetDesktopSize(int& width, int& height) const override;
  bool EnterFullScreen(int width, int height) override;
  void LeaveFullScreen() override;
  bool PollEvent(plat::Event& event) override;
  void WaitEventUntil(uint32_t ms) override;
  void PostQuit(int code) override;
  void Blit(const plat::PixelView& src, int srcX, int srcY, int w, int h, int dstX, int dstY) override;
  void Present() override;
  uint32_t Milliseconds() override { return now_; }
  uint32_t Seconds() override { return now_ / 1000; }
  bool IsKeyHeld(int vk) override;
  bool PollKey(int vk) override;
  void ForgetKeyPresses() override { keys_.ForgetPresses(); }
  void GetCursorPos(int& x, int& y) override;
  bool IsInFront() override { return inFront_ && !minimised_; }
  bool GetClipboardText(std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  bool OpenAddress(const std::string& address) override;
  plat::SystemVersion GetSystemVersion() override { return version_; }
  [[noreturn]] void Exit(int code) override;
  plat::Audio& GetAudio() override { return audio_; }

 private:
  struct Timed {
    uint32_t at;
    uint64_t seq;
    plat::Event event;
  };
  void KeyAt(uint32_t at, plat::EventType type, int vk, bool system);
  void Resize(int w, int h);
  bool Due(uint32_t at) const { return static_cast<int32_t>(now_ - at) >= 0; }
  void Apply(const plat::Event& event);

  uint32_t now_ = 0;
  uint64_t seq_ = 0;
  std::vector<Timed> timeline_;  // kept sorted by (at, seq)
  std::deque<plat::Event> posted_;

  plat::KeyLatch keys_;
  int cursorX_ = 0, cursorY_ = 0;
  bool inFront_ = true;
  std::string clipboard_;
  bool hasClipboard_ = false;
  int desktopW_ = 1280, desktopH_ = 1024;
  plat::SystemVersion version_;
  bool fullScreenAllowed_ = true;
  bool browserMissing_ = false;

  bool hasWindow_ = false;
  bool visible_ = false, minimised_ = false, fullScreen_ = false;
  int winX_ = 0, winY_ = 0, clientW_ = 0, clientH_ = 0;
  int savedW_ = 0, savedH_ = 0;
  uint32_t background_ = 0;
  plat::FrameBuffer frame_;
  int presents_ = 0, waits_ = 0;

  std::vector<std::string> messages_, messageTitles_;
  std::vector<std::string> opened_;
  bool exited_ = false;
  int exitCode_ = 0;
  FakeAudio audio_;
};

}  // namespace headless
