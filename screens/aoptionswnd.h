// The options: sound effects and music on and off, their volumes in five
// steps, and window or full screen. Every change takes effect at once; OK
// keeps them, Cancel and Esc put back what was found at the showing.
#pragma once

#include "screens/aframedwnd.h"

class AProgressBar;
class OClipCheckBox;

class AOptionsWnd : public AFramedWnd {
 public:
  AOptionsWnd(OWindow* owner, int x, int y, int width, int height);
  ~AOptionsWnd() override;

  OClipControl* OnLButtonUp(int x, int y) override;
  void Prepare() override;
  bool Layout() override;
  void OnOk() override;
  void OnCancel() override;

  // A slider segment's volume, and the segment a volume shows.
  static int SegmentVolume(int segment);
  static int SliderValue(int volume);

  OClipButton* okControl = nullptr;
  OClipButton* cancelControl = nullptr;
  bool savedMusicEnabled = false;
  bool savedSoundEnabled = false;
  bool savedFullScreen = false;
  int savedMusicVolume = 0;
  int savedSoundVolume = 0;
  OClipCheckBox* soundBox = nullptr;
  OClipCheckBox* fullScreenBox = nullptr;
  OClipCheckBox* musicBox = nullptr;
  AProgressBar* soundBar = nullptr;
  AProgressBar* musicBar = nullptr;

 private:
  void SwitchScreenMode();
};
