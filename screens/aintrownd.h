// The first screen: the intro picture with the version line, shown in a
// small window while the program loads and for seven seconds after. When it
// closes the music playlist is built and the game screen takes over at full
// size.
#pragma once

#include "engine/oengine.h"

class AIntroWnd : public OEngine {
 public:
  // A missing "clp/i1.clp" ends the program with its message.
  AIntroWnd(OWindow* owner, int x, int y, int width, int height);
  ~AIntroWnd() override;

  void OnTick(int elapsedMs) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  int OnKeyDown(int virtualKey, int modifiers) override;
  void Activate(OEngine** currentSlot) override;
  void Close(int result) override;

  bool Layout() { return true; }

  static constexpr unsigned kShownMs = 7000;  // closes at the first tick past it

  unsigned shownTime = 0;  // ms since activation
  OClip* introPicture = nullptr;
};
