// The four confirmations: a question picture sliding down from the top edge
// with yes and no buttons (the save-game question has a third one), each
// handing its answer to the screen below it.
#pragma once

#include "screens/aframedwnd.h"

// Result of the exit question's no button, which the parents treat as a
// cancel.
inline constexpr int ExitDeclined = 3;

// What the four share: the buttons and the layout.
class AConfirmWnd : public AFramedWnd {
 public:
  bool Layout() override;
  void OnOk() override;      // closes with DialogOk
  void OnCancel() override;  // closes with DialogCancel

  OClipButton* yesButton = nullptr;
  OClipButton* noButton = nullptr;

 protected:
  // The buttons' and the question's shared clip numbers.
  AConfirmWnd(OWindow* owner, int x, int y, int width, int height, int yes, int no, int title);

  int yesPicture, noPicture, titlePicture;
};

// Clear the top ten? Also the editor's yes/no questions.
class AClearTop10Wnd : public AConfirmWnd {
 public:
  AClearTop10Wnd(OWindow* owner, int x, int y, int width, int height);
};

// Quit the game? No closes with ExitDeclined, Esc with DialogCancel.
class AExitWnd : public AConfirmWnd {
 public:
  AExitWnd(OWindow* owner, int x, int y, int width, int height);
  void OnControlClick(OClipControl* control) override;
};

// Restart with the new level choice? The answer also sets g_NewGameNeeded.
class ARestartWnd : public AConfirmWnd {
 public:
  ARestartWnd(OWindow* owner, int x, int y, int width, int height);
  void OnOk() override;
  void OnCancel() override;
};

// Save the running game before it is replaced? Yes saves, skip goes on
// without saving (both DialogOk), no cancels.
class ASaveGameWnd : public AConfirmWnd {
 public:
  ASaveGameWnd(OWindow* owner, int x, int y, int width, int height);
  bool Layout() override;
  void OnControlClick(OClipControl* control) override;
  void OnOk() override;

  OClipButton* skipButton = nullptr;
};
