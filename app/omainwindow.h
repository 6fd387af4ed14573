// The application's window: creates every screen and routes ticks and
// input to the current one.
#pragma once

#include "engine/owindow.h"

class OMainWindow : public OWindow {
 public:
  ~OMainWindow() override;
  bool OnCreate() override;
  void OnDestroy() override;
  void RequestClose() override;
  void OnTick(int elapsedMs) override;
  void OnPaint() override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnRButtonUp(int x, int y) override;
  void OnKeyDown(int virtualKey, int modifiers) override;
  void OnKeyUp(int virtualKey, int modifiers) override;
  void OnChar(int character, int modifiers) override;
  void OnWindowModeSwitched() override;

  bool wasInFront = false;  // the window was in front at the last tick

 private:
  // Keys whose press made their screen give way, until they are let go:
  // their repeats and their release reach no screen.
  bool spentKeys[key::Count] = {};
};

extern OMainWindow g_MainWindow;
