#include "screens/amenuwnd.h"

#include <array>

#include "engine/oclipbutton.h"
#include "game/datafolder.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "screens/weblinks.h"
#include "text/aclipnum.h"

namespace {

// Shared button numbers.
enum : int {
  kPlay = 0,
  kLoad = 1,
  kTop10 = 2,
  kReklama = 3,
  kSave = 4,
  kHelp = 5,
  kExit = 6,
  kDemo = 8,
  kCustomBox = 11,
  kLevelUp = 12,
  kLevelDown = 13,
  kEditor = 20,
  kWeb = 22,
  kResume = 23,
  kOptions = 26,
};
constexpr int kTitleBackground = 9;
constexpr int kTitleDrop = 10;
constexpr int kLeftColumn = 120, kRightColumn = 530;
constexpr int kColumnTop = 35;  // below the title
constexpr int kGap = 20;
constexpr int kDigitCount = 4;

void Place(OClip* c, double x, double y, double depth) {
  c->x = x;
  c->y = y;
  c->depth = depth;
}

// The y just below a clip, with a gap.
double Below(const OClip* c, int gap) { return c->y + c->height + gap; }

}  // namespace

AMenuWnd::AMenuWnd(OWindow* ownerWindow, int px, int py, int w, int h) : AFramedWnd(ownerWindow, px, py, w, h) {
  for (OClipButton** b : {&playButton, &loadButton, &saveButton, &helpButton, &top10Button, &editorButton,
                          &exitButton, &reklamaButton, &demoButton, &resumeButton, &webButton, &optionsButton,
                          &levelUpButton, &levelDownButton})
    *b = Own(new OClipButton);
  levelDigits = new AClipNum(this, datafolder::kDigits, 0, kDigitCount, 100, 100, 2, 0);
  customBox = Own(new OClipCheckBox);
}

AMenuWnd::~AMenuWnd() {
  delete levelDigits;
  levelDigits = nullptr;
}

// The order of the control list, which is the focus order of Up and Down.
std::array<OClipControl*, 15> AMenuWnd::FocusOrder() const {
  return {playButton,      demoButton,    loadButton,  saveButton,    helpButton,   editorButton, customBox, levelUpButton,
          levelDownButton, optionsButton, top10Button, reklamaButton, resumeButton, exitButton,   webButton};
}

bool AMenuWnd::Layout() {
  titleClip = CopyOfSharedBackground(kTitleBackground);
  frameStyle = 2;
  AFramedWnd::Layout();
  if (titleClip) titleClip->y += kTitleDrop;

  playButton->CopyFrom(SharedButton(kPlay));
  demoButton->CopyFrom(SharedButton(kDemo));
  loadButton->CopyFrom(SharedButton(kLoad));
  saveButton->CopyFrom(SharedButton(kSave));
  helpButton->CopyFrom(SharedButton(kHelp));
  editorButton->CopyFrom(SharedButton(kEditor));
  customBox->CopyFrom(SharedButton(kCustomBox));
  levelUpButton->CopyFrom(SharedButton(kLevelUp));
  levelDownButton->CopyFrom(SharedButton(kLevelDown));
  optionsButton->CopyFrom(SharedButton(kOptions));
  top10Button->CopyFrom(SharedButton(kTop10));
  reklamaButton->CopyFrom(SharedButton(kReklama));
  resumeButton->CopyFrom(SharedButton(kResume));
  exitButton->CopyFrom(SharedButton(kExit));
  webButton->CopyFrom(SharedButton(kWeb));

  const double top = (titleClip ? titleClip->y + titleClip->height : 0) + kColumnTop;
  Place(playButton, kLeftColumn, top, 0);
  Place(demoButton, kLeftColumn, Below(playButton, kGap), 0);
  Place(loadButton, kLeftColumn, Below(demoButton, kGap), 0);
  Place(saveButton, kLeftColumn, Below(loadButton, kGap), 0);
  Place(helpButton, kRightColumn, top, 0);
  Place(editorButton, kRightColumn, Below(helpButton, kGap), 0);
  Place(customBox, (width - customBox->width) / 2 - 100, Below(saveButton, 40), -1);
  levelDigits->SetPosition(customBox->x + customBox->width + 50, customBox->y, -10);
  Place(levelUpButton, levelDigits->x + levelDigits->width + 10, levelDigits->y, -10);
  Place(levelDownButton, levelDigits->x - levelDownButton->width - 10, levelDigits->y, -10);
  Place(optionsButton, kRightColumn, Below(editorButton, kGap), 0);
  Place(top10Button, kRightColumn, Below(optionsButton, kGap), 0);
  Place(reklamaButton, (width - reklamaButton->width) / 2 - 40, Below(customBox, kGap), 0);
  Place(resumeButton, (width - resumeButton->width) / 2 - 40, Below(reklamaButton, kGap), -10);
  Place(exitButton, (width - exitButton->width) / 2 - 40, Below(resumeButton, kGap), 0);
  Place(webButton, width - webButton->width - 70, height - webButton->height - 80, -10);

  for (OClipControl* c : FocusOrder()) AddControl(c);
  SortByDepth();
  return true;
}

// The first frame the window gets shows the set and level of this showing.
void AMenuWnd::Prepare() { blitOnRedraw = false; }

void AMenuWnd::OnActivated() {
  editorAsked = false;
  if (AGameWnd* game = g_ControlCenter) {
    customLevelCount = game->CountCustomMaps();
    standardLevelCount = game->CountStandardMaps();
    if (customLevelCount == 0) {
      customBox->Uncheck();
      game->CustomMode = false;
    }
    savedEditMode = game->EditMode;
    savedCustomLevelNum = game->CustomLevelNum;
    savedStandardLevelNum = game->StandardLevelNum;
    if (game->CustomMode) customBox->Check();
    else customBox->Uncheck();
    ShowChosenSet();
  }
  BlitAgain();
}

void AMenuWnd::BlitAgain() {
  blitOnRedraw = true;
  RedrawAll();
}

void AMenuWnd::ShowChosenSet() {
  if (const AGameWnd* game = g_ControlCenter)
    levelDigits->SetValue(customBox->checked ? game->CustomLevelNum : game->StandardLevelNum, false);
  SetClipVisible(top10Button, !customBox->checked);
}

void AMenuWnd::OnOpened() {
  ShowChosenSet();
  if (g_ControlCenter && g_ControlCenter->EditMode) SetClipVisible(saveButton, false);
}

void AMenuWnd::OnTick(int ms) {
  AFramedWnd::OnTick(ms);
  if (g_ControlCenter) g_ControlCenter->blitOnRedraw = true;
}

OClipControl* AMenuWnd::OnLButtonUp(int px, int py) {
  OClipControl* taken = AFramedWnd::OnLButtonUp(px, py);
  if (taken && taken == customBox) {
    // Without custom levels the box does not stay checked.
    if (g_ControlCenter && g_ControlCenter->CountCustomMaps() == 0) customBox->Uncheck();
    ShowChosenSet();
  }
  return taken;
}

void AMenuWnd::OnOk() {
  const AGameWnd* game = g_ControlCenter;
  if (!game) return;
  const bool changed = game->CustomMode != customBox->checked ||
                       (game->CustomMode ? game->CustomLevelNum != savedCustomLevelNum
                                         : game->StandardLevelNum != savedStandardLevelNum);
  if (changed) ShowRestartWnd();
  else Close(DialogOk);
}

void AMenuWnd::OnCancel() {}

// The level buttons change the game screen's start level at once; a level
// beyond the set (level files gone) drops to the last one. The display
// always shows the level kept.
void AMenuWnd::StepLevel(int step) {
  AGameWnd* game = g_ControlCenter;
  const bool custom = customBox->checked;
  int& level = custom ? game->CustomLevelNum : game->StandardLevelNum;
  const int count = custom ? customLevelCount : standardLevelCount;
  if (step > 0) level = level < count ? level + 1 : count;
  else level = level <= 1 ? 1 : level - 1;
  levelDigits->SetValue(level, false);
}

void AMenuWnd::OnControlClick(OClipControl* control) {
  ControlCenter* game = g_ControlCenter;
  if (!control || !game) return;
  if (control == playButton) {
    game->CustomMode = customBox->checked;
    g_NewGameNeeded = true;
    game->EditMode = false;
    Close(DialogOk);
  } else if (control == loadButton) {
    game->LoadState();
    Close(DialogOk);
  } else if (control == saveButton) {
    game->SaveGame();
    Close(DialogOk);
  } else if (control == editorButton) {
    if (game->EditMode || game->demoMode) {
      if (game->demoMode) game->EndDemo(true);
      g_NewGameNeeded = true;
      game->EditMode = true;
      game->demoMode = false;
      Close(DialogOk);
    } else {
      // Edit mode comes once the question is answered: the game is saved
      // only while it is off.
      editorAsked = true;
      ShowSaveGameWnd();
    }
  } else if (control == demoButton) {
    if (game->EditMode || game->demoMode) {
      // A demo that plays turns edit mode off itself; with none the editor
      // goes on as it was.
      game->BeginDemo(true);
      Close(DialogOk);
    } else {
      editorAsked = false;
      ShowSaveGameWnd();
    }
  } else if (control == resumeButton) {
    if (game->demoMode) {
      game->CustomMode = customBox->checked;
      g_NewGameNeeded = true;
      game->EditMode = false;
      Close(DialogOk);
    } else if (game->EditMode) {
      game->CustomMode = customBox->checked;
      g_NewGameNeeded = true;
      Close(DialogOk);
    } else {
      OnOk();
    }
  } else if (control == helpButton) {
    ShowHelpWnd();
  } else if (control == top10Button) {
    ShowTop10Wnd();
  } else if (control == optionsButton) {
    ShowOptionsWnd();
  } else if (control == reklamaButton) {
    ShowReklamaWnd();
  } else if (control == exitButton) {
    ShowExitWnd();
  } else if (control == webButton) {
    weblinks::Open(weblinks::MakerPage());
  } else if (control == levelUpButton) {
    StepLevel(1);
  } else if (control == levelDownButton) {
    StepLevel(-1);
  }
}

void AMenuWnd::OnChildClosed(OEngine* child, int result) {
  blitOnRedraw = false;
  AFramedWnd::OnChildClosed(child, result);
  AGameWnd* game = g_ControlCenter;
  if (!game || !child) {
    BlitAgain();
    return;
  }
  if (child == g_RestartWnd) {
    if (result == DialogOk) {
      game->CustomMode = customBox->checked;
      // Drawn again, or the window would stand still until the menu is gone.
      blitOnRedraw = true;
      Close(DialogOk);
      return;
    }
    // The set being played keeps its start level; the other keeps a change.
    if (game->CustomMode) {
      game->CustomLevelNum = savedCustomLevelNum;
      customBox->Check();
    } else {
      game->StandardLevelNum = savedStandardLevelNum;
      customBox->Uncheck();
    }
  } else if (child == g_SaveGameWnd) {
    if (result == DialogOk) {
      if (editorAsked) game->EditMode = true;
      if (g_NewGameNeeded || game->EditMode) g_NewGameNeeded = true;
      else game->BeginDemo(true);
      Close(DialogOk);
    } else {
      game->EditMode = savedEditMode;
    }
    editorAsked = false;
  } else if (child == g_ExitWnd && result == DialogOk) {
    game->CustomMode = customBox->checked;
    Close(DialogOk);
    g_QuitRequested = true;
    return;
  }
  BlitAgain();
}
