// The main menu: new game with the standard or custom set from a chosen
// start level, resume, load and save, the editor and the demo, and the way
// to the help, options, top-ten, advertisement and exit screens. It acts on
// the game screen (g_ControlCenter) directly and always closes with
// DialogOk.
#pragma once

#include <span>
#include <vector>

#include "screens/aframedwnd.h"

class AClipNum;
class AGameWnd;
class ControlCenter;
class OClipButton;
class OClipCheckBox;
class OClipControl;

class AMenuWnd : public AFramedWnd {
 public:
  AMenuWnd(OWindow* owner, int x, int y, int width, int height);
  ~AMenuWnd() override;

  void OnTick(int elapsedMs) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  void OnControlClick(OClipControl* control) override;
  void OnChildClosed(OEngine* child, int result) override;
  bool Layout() override;
  // Resume: straight back to the game, or first the restart question when
  // the set or the start level changed.
  void OnOk() override;
  void OnCancel() override;  // Esc leaves the menu open
  void OnOpened() override;
  void Prepare() override;
  void OnActivated() override;

  // The menu's controls, each made, placed, shown and answered by its row
  // of Items(); these fields name the ones that rows and rules refer to.
  OClipButton* playButton = nullptr;
  OClipButton* loadButton = nullptr;
  OClipButton* saveButton = nullptr;
  OClipButton* helpButton = nullptr;
  OClipButton* top10Button = nullptr;
  OClipButton* editorButton = nullptr;
  OClipButton* exitButton = nullptr;
  OClipButton* reklamaButton = nullptr;
  OClipButton* demoButton = nullptr;
  OClipButton* resumeButton = nullptr;
  OClipButton* webButton = nullptr;
  OClipButton* optionsButton = nullptr;
  int customLevelCount = 0;
  int standardLevelCount = 0;
  bool savedEditMode = false;
  OClipCheckBox* customBox = nullptr;
  OClipButton* levelUpButton = nullptr;
  OClipButton* levelDownButton = nullptr;
  AClipNum* levelDigits = nullptr;  // owned
  int savedCustomLevelNum = 1;
  int savedStandardLevelNum = 1;
  // The save-game question was asked on the way to the editor: edit mode
  // is switched on only once it is answered, so "yes" saves the game played.
  bool editorAsked = false;

 private:
  struct Item;
  // The menu's controls in the order of the control list, which is the
  // focus order of Up and Down.
  static std::span<const Item> Items();
  OClipControl* ControlOf(const Item& item) const;
  void Place(const Item& item, OClipControl* control, double top);
  // The level display stands on the box's line, right of it.
  double DigitsX() const;
  // The chosen set's start level on the display.
  void ShowChosenLevel();
  // The controls shown only at times, as the game and the box stand.
  void ShowOptionalControls();
  void StepLevel(int step);
  void OnEditor(ControlCenter& game);
  void OnDemo(ControlCenter& game);
  void OnResume(ControlCenter& game);
  // What the editor or demo button leads to once the save-game question is
  // answered yes or skip, or when there was nothing to ask about.
  void GoOnAfterSaveQuestion(AGameWnd& game);
  // The menu draws to the window again and shows itself whole.
  void BlitAgain();

  std::vector<OClipControl*> itemControls;  // one a row of Items()
};
