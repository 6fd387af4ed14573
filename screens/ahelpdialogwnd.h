// The help dialog: the enciphered help file in a scrollable view inside a
// framed dialog with one close button. Every showing starts at the top.
#pragma once

#include "screens/aframedwnd.h"

class AFileView;

class AHelpDialogWnd : public AFramedWnd {
 public:
  // Reads and lays out "help.dat" once; needs the shared buttons loaded.
  AHelpDialogWnd(OWindow* owner, int x, int y, int width, int height, OClip* title = nullptr);
  ~AHelpDialogWnd() override;

  void OnTick(int elapsedMs) override;
  OClipControl* OnLButtonDown(int x, int y) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  int OnKeyDown(int virtualKey, int modifiers) override;
  int OnKeyUp(int virtualKey, int modifiers) override;
  void OnControlClick(OClipControl* control) override;
  void OnChildClosed(OEngine* child, int result) override;
  void Prepare() override;
  void OnActivated() override;
  bool Layout() override;
  void OnOk() override;
  void OnCancel() override;

  OClipButton* closeButton = nullptr;
  AFileView* helpView = nullptr;

 private:
  void PlaceCloseButton();
};
