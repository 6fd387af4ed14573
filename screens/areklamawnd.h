// The advertisement screen: four promoted titles, each a picture and a
// caption button that open that title's pages in the browser. Opened from
// the menu it has a close button back to it; opened on a close request it
// takes the window to its picture's size and offers only the quit button.
// It keeps the main window's closeAllowed: set while it is open, cleared
// when it closes back to the menu, so a later close request shows it again.
#pragma once

#include <string>

#include "engine/oengine.h"

class OClipButton;

class AReklamaWnd : public OEngine {
 public:
  AReklamaWnd(OWindow* owner, int x, int y, int width, int height);
  ~AReklamaWnd() override;

  OClipControl* OnLButtonUp(int x, int y) override;
  int OnKeyDown(int virtualKey, int modifiers) override;
  void OnControlClick(OClipControl* control) override;
  void Activate(OEngine** currentSlot) override;
  void Close(int result) override;

  // A clip file that does not load ends the program with its message.
  virtual bool Layout();

  static constexpr int kTitles = 4;

  OClipButton* closeButton = nullptr;
  OClipButton* quitButton = nullptr;
  OClip* backgroundClip = nullptr;
  OClipButton* titlePictures[kTitles] = {};
  OClipButton* titleCaptions[kTitles] = {};
  // The pages each title's picture and caption open (build settings).
  std::string pictureLinks[kTitles];
  std::string captionLinks[kTitles];
};
