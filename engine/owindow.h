// The program's one top-level window: turns platform events into virtual
// handlers, runs the fixed-tick loop, copies back buffers to the screen and
// switches full screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/orect.h"
#include "platform/platform.h"

class OBitmap;

// A child-control record; only its command id is used.
struct OWindowChild {
  int id = 0;
};

class OWindow {
 public:
  OWindow();
  virtual ~OWindow();

  // Virtual handlers in slot order; the base ones do nothing unless noted.
  virtual bool OnCreate();  // false: a plain window cannot be created
  virtual void OnDestroy();
  virtual void RequestClose();  // sets closeAllowed, then Close
  virtual void OnActivate();
  virtual void OnTick(int elapsedMs);
  virtual void OnPaint();
  virtual void OnMouseMove(int x, int y);
  virtual void OnLButtonDown(int x, int y);
  virtual void OnRButtonDown(int x, int y);
  virtual void OnLButtonUp(int x, int y);
  virtual void OnRButtonUp(int x, int y);
  virtual void OnLButtonDblClk(int x, int y);
  virtual void OnKeyDown(int virtualKey, int modifiers);
  virtual void OnKeyUp(int virtualKey, int modifiers);
  virtual void OnChar(int character, int modifiers);
  virtual void OnSize();
  virtual void OnCommand(OWindowChild* record);
  virtual void ShowRestored(bool restore);
  // After every EnterFullScreen and LeaveFullScreen, with fullScreen read
  // back from the platform: what the window really is now.
  virtual void OnWindowModeSwitched();

  // The machine the window lives on; set once before Create.
  void SetPlatform(plat::Platform* p) { platform = p; }
  plat::Platform* GetPlatform() const { return platform; }

  bool Create(const std::string& title, const std::string& className, int width, int height,
              plat::ShowMode showCommand);
  void Show();
  int Run();
  void SetTickInterval(int ms) { tickInterval = ms; }
  int GetTickInterval() const { return tickInterval; }
  void SetPlacement(int x, int y, int width, int height);
  // SetPlacement of a w x h window in the middle of the screen.
  void PlaceCentred(int w, int h);
  void Close();
  void GetCursorPos(int& x, int& y) const;
  // The desktop's size; 800 x 600 without a platform.
  void GetScreenSize(int& width, int& height) const;
  int GetModifiers() const;
  // Copies at most n characters of the clipboard text and a terminator into
  // buffer (n + 1 bytes); the buffer is left as it was when there is none.
  void GetClipboardText(char* buffer, int n) const;
  // Copies a back buffer (or only rect, in picture coordinates) so that
  // picture pixel (px, py) lands on client pixel (x + px, y + py).
  void Blit(const OBitmap* picture, int x, int y, const ORect* rect = nullptr);
  void Blit(const plat::PixelView& picture, int x, int y, const ORect* rect = nullptr);
  // Grows with every Blit: a screen that finds it where its own last blit
  // left it knows the window still shows its picture.
  uint64_t Blits() const { return blits; }
  // Only the window switches full screen; the platform never does so on its
  // own, so fullScreen always says what the screen shows.
  bool EnterFullScreen();
  bool LeaveFullScreen();
  // One event through the message table.
  void HandleEvent(const plat::Event& event);

  int width = 0, height = 0;
  int x = 0, y = 0;  // on the desktop: as last placed, or as the desktop moved it
  std::string title;
  std::vector<std::unique_ptr<OWindowChild>> childControls;
  int backgroundColour = 0xFFFFFF;
  bool borderless = false;
  bool fixedSize = false;
  bool hasWindow = false;  // the created window exists
  int tickInterval = 100;
  bool closeAllowed = false;
  plat::ShowMode showCommand = plat::ShowMode::Normal;
  uint32_t lastTickTime = 0;
  bool inPaint = false;
  bool fullScreen = false;
  bool reactivated = false;

 protected:
  plat::Platform* platform = nullptr;

 private:
  void Destroy();
  int quitCode = 0;
  uint64_t blits = 0;
};
