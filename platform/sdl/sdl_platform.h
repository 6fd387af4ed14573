// The real backend on SDL2. This header includes no SDL header, so the game
// binary's main can create it.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"

namespace sdlp {

class SdlPlatform : public plat::Platform {
 public:
  // The GL question, asked in a child process: true where GL draws in
  // software (or cannot be asked). Null asks the GL driver its name; tests
  // give questions of their own.
  using GlQuestion = bool (*)();
  explicit SdlPlatform(GlQuestion question = nullptr);
  ~SdlPlatform() override;
  // Starts SDL's video and event subsystems; false (with a message on
  // stderr) when there is no display. Sound starts too when there is a
  // device; without one the game stays silent.
  bool Start();
  // Whether the GL question's answer is still awaited: until then the window
  // draws with SDL's software renderer.
  bool GlQuestionOpen() const;
  // What the game writes before it ends, run when its display is gone (the
  // X server or the session ended); the program then ends with code 1.
  // While it runs, nothing here touches the display.
  using LastWrites = void (*)();
  void SetLastWrites(LastWrites writes);

  bool CreateWindow(const std::string& title, int width, int height, int background) override;
  void DestroyWindow() override;
  bool HasWindow() const override;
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
  uint32_t Milliseconds() override;
  uint32_t Seconds() override;
  bool IsKeyHeld(int vk) override;
  bool PollKey(int vk) override;
  void ForgetKeyPresses() override;
  void GetCursorPos(int& x, int& y) override;
  bool IsInFront() override;
  bool GetClipboardText(std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  bool OpenAddress(const std::string& address) override;
  plat::SystemVersion GetSystemVersion() override;
  [[noreturn]] void Exit(int code) override;
  plat::Audio& GetAudio() override { return audio_; }

 private:
  struct State;
  std::unique_ptr<State> s_;
  SdlAudio audio_;
};

}  // namespace sdlp
