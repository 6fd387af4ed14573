// The figures of a won level between two levels, with the game's total
// score. Any key pressed once it has slid in, or any mouse button, closes
// it, and the screen below always gets DialogOk.
#pragma once

#include <string>

#include "platform/keys.h"
#include "screens/aframedwnd.h"

class AScrollText;

class AStatisticsWnd : public AFramedWnd {
 public:
  AStatisticsWnd(OWindow* owner, int x, int y, int width, int height);

  OClipControl* OnRButtonDown(int x, int y) override;
  OClipControl* OnLButtonDown(int x, int y) override;
  int OnKeyDown(int virtualKey, int modifiers) override;
  int OnKeyUp(int virtualKey, int modifiers) override;
  void OnTick(int elapsedMs) override;
  // Prints the figures, the total score as it stands now.
  void Prepare() override;
  bool Layout() override;
  void OnOk() override;
  void OnCancel() override;
  void OnOpened() override;

  // A level time as minutes and seconds, "mm:ss".
  static std::string FormatTime(int ms);

  OClipButton* closeButton = nullptr;
  AScrollText* timeLabel = nullptr;
  AScrollText* levelScoreLabel = nullptr;
  AScrollText* totalScoreLabel = nullptr;
  AScrollText* towersLabel = nullptr;
  AScrollText* timeBonusLabel = nullptr;
  AScrollText* robotsLabel = nullptr;
  AScrollText* levelScoreValue = nullptr;
  AScrollText* totalScoreValue = nullptr;
  AScrollText* towersValue = nullptr;
  AScrollText* timeValue = nullptr;
  AScrollText* robotsValue = nullptr;
  AScrollText* timeBonusValue = nullptr;
  int levelScore = 0;
  int towersDestroyed = 0;
  int robotsKilled = 0;
  int levelTime = 0;  // ms
  int timeBonus = 0;

 private:
  // Keys already down when the frame came to rest, until they are let go:
  // their repeats are no press for this dialog.
  bool heldSinceArrival[key::Count] = {};
};
