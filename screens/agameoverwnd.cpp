/*
 * Builds the game-over dialog in two stages. Layout copies the shared pictures once. Prepare runs
 * before each showing: it sets the anchor's frame from the field state, decides whether the score
 * earns a name entry, and places the caption, score panel, digits, OK button and name field to
 * suit. The name field and its frame are created anew for each showing and dropped by OK, cancel
 * and the next Prepare. OK records the score, writes the options file and opens the top ten, whose
 * result then closes this dialog through OnChildClosed.
 */
#include "screens/agameoverwnd.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/oclipbutton.h"
#include "engine/oclipedit.h"
#include "game/datafolder.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "screens/sharedaudio.h"
#include "screens/show.h"
#include "text/aclipnum.h"

namespace {

constexpr int kTitleDrop = 10, kAnchorGap = 50;
constexpr int kDigits = 8, kDigitsX = 60, kDigitsY = 2, kDigitGap = 10;
constexpr const char* kAnonymous = "Anonymous";
// Values of FieldState. The anchor's frame is the state minus one, so a lost game shows frame 0
// and a won game frame 1.
constexpr int kLost = 1, kWon = 2;  // the field's state at the end

TextStyle NameStyle() {
  TextStyle s;
  s.textColour = 0x00FF00;
  s.backColour = 0x000A00;
  s.flags = 0;
  s.points = 16;
  std::strcpy(s.face, "courier");
  return s;
}

// Also true for an empty string.
bool AllBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

void Centre(OClip* clip, int screenWidth, double y, double depth) {
  clip->x = (screenWidth - clip->width) / 2;
  clip->y = y;
  clip->depth = depth;
}

}  // namespace

AGameOverWnd::AGameOverWnd(OWindow* ownerWindow, int px, int py, int w, int h)
    : AFramedWnd(ownerWindow, px, py, w, h) {
  okControl = Own(new OClipButton);
  layoutAnchor = Own(new OClip);
  scorePanel = Own(new OClip);
  captionClip = Own(new OClip);
}

// The digits are lent to the screen.
AGameOverWnd::~AGameOverWnd() {
  delete scoreDigits;
  scoreDigits = nullptr;
}

bool AGameOverWnd::Layout() {
  okControl->CopyFrom(SharedButton(sharedbutton::Ok));
  okControl->pixelHitTest = true;
  okButton = okControl;
  if (const OClip* title = SharedBackground(sharedbg::GameOverTitle)) {
    titleClip = new OClip;
    titleClip->CopyFrom(title);
  }
  AFramedWnd::Layout();
  int titleBottom = 0;
  if (titleClip) {
    titleClip->y += kTitleDrop;
    titleBottom = static_cast<int>(titleClip->y) + titleClip->height;
  }
  layoutAnchor->CopyFrom(SharedBackground(sharedbg::GameOverAnchor));
  // Placed kAnchorGap below the title's bottom, or measured from the top when there is no title.
  Centre(layoutAnchor, width, titleBottom + kAnchorGap, 0);
  AddClip(layoutAnchor);
  captionClip->CopyFrom(SharedBackground(sharedbg::GameOverCaption));
  AddClip(captionClip);
  scorePanel->CopyFrom(SharedButton(sharedbutton::ScorePanel));
  // A first position only; Prepare centres the panel again for each showing.
  Centre(scorePanel, width, 175, 2);
  MakeDigits(g_ControlCenter ? g_ControlCenter->Score : 0);
  AddClip(scorePanel);
  SortByDepth();
  return true;
}

void AGameOverWnd::MakeDigits(int score) {
  delete scoreDigits;
  // Replaces any previous digits, so a new score never leaves the old ones behind.
  scoreDigits = new AClipNum(this, datafolder::kDigits, score, kDigits, scorePanel->x + kDigitsX,
                             scorePanel->y + kDigitsY, kDigitGap, 0);
}

void AGameOverWnd::DropNameField() {
  if (nameEdit) RemoveControl(nameEdit, true);
  if (nameFrame) RemoveClip(nameFrame, true);
  nameEdit = nullptr;
  nameFrame = nullptr;
}

bool AGameOverWnd::Qualifies(int score, bool customSet, const TScoresTable& scores) {
  if (score < 1 || customSet) return false;
  // A score equal to the tenth row's goes in after it and would not show.
  const auto best = scores.Best("0", 10);
  // With ten rows whose lowest score is 500, a score of 500 fails and 501 passes; fewer than ten
  // rows always leave room.
  return best.size() < 10 || score > best.back()->first;
}

void AGameOverWnd::Prepare() {
  g_NewGameNeeded = true;
  AGameWnd* game = g_ControlCenter;
  // Without a game, the dialog shows as lost with a score of 0.
  const int state = game ? game->FieldState() : kLost;
  layoutAnchor->SetFrame(state - 1);
  layoutAnchor->visible = false;
  const int score = game ? game->Score : 0;
  const double anchorBottom = layoutAnchor->y + layoutAnchor->height;
  // Any field left over from an earlier showing goes before the new layout.
  DropNameField();
  if (!game || !Qualifies(score, game->CustomMode, game->scores)) {
    // Without a name entry, the panel sits lower and the OK button higher above the bottom edge
    // than with one.
    Centre(scorePanel, width, anchorBottom + 185, 2);
    Centre(captionClip, width, scorePanel->y - captionClip->height - 50, -10);
    captionClip->SetFrame(0);
    MakeDigits(score);
    Centre(okControl, width, height - okControl->height - 140, -4);
  } else {
    Centre(scorePanel, width, anchorBottom + 130, 2);
    MakeDigits(score);
    Centre(okControl, width, height - okControl->height - 110, -4);
    nameFrame = Own(new OClip);
    nameFrame->CopyFrom(SharedBackground(sharedbg::NamePrompt));
    Centre(nameFrame, width, anchorBottom + 200, -2);
    nameEdit = Own(new OClipEdit);
    nameEdit->CopyFrom(SharedButton(sharedbutton::ScorePanel));
    Centre(nameEdit, width, nameFrame->y + nameFrame->height + 15, -2);
    nameEdit->style = NameStyle();
    nameEdit->textX = 5;
    nameEdit->textY = 5;
    nameEdit->boxWidth = nameEdit->width - 15;
    nameEdit->boxHeight = nameEdit->height - 7;
    nameEdit->maxLength = kMaxNameField;
    nameEdit->SetFocus(true);
    // A blank stored name becomes kAnonymous before it fills the field.
    if (AllBlank(game->PlayerName)) game->PlayerName = kAnonymous;
    nameEdit->SetText(game->PlayerName);
    AddClip(nameFrame);
    AddControl(nameEdit);
    Centre(captionClip, width, scorePanel->y - captionClip->height - 30, -10);
    captionClip->SetFrame(1);
  }
  SortByDepth();
}

// After the slide's sound: on the wave channel a sound that does not
// interrupt is dropped while another one plays.
void AGameOverWnd::OnActivated() {
  const int state = g_ControlCenter ? g_ControlCenter->FieldState() : kLost;
  if (g_Sound) g_Sound->Play(state == kWon ? SoundWon : SoundLost, false);
}

// ShowContents has just made every clip visible, so the anchor is hidden again here.
void AGameOverWnd::OnOpened() { layoutAnchor->visible = false; }

void AGameOverWnd::RecordScore() {
  AGameWnd* game = g_ControlCenter;
  if (!game) return;
  std::time_t now = 0;
  if (plat::Platform* p = owner ? owner->GetPlatform() : nullptr) now = static_cast<std::time_t>(p->Seconds());
  std::tm local{};
  localtime_r(&now, &local);
  // An empty result after cleaning is recorded as kAnonymous, and that name is also kept as the
  // player's name.
  std::string name = TScoresTable::CleanName(nameEdit->text);
  if (name.empty()) name = kAnonymous;
  game->PlayerName = name;
  char date[48];
  std::snprintf(date, sizeof date, "%d-%d-%d", local.tm_mday, local.tm_mon + 1, local.tm_year);
  // Recorded in table "0", the same table Qualifies checks.
  game->scores.Add(game->Score, TScoresTableRec{date, name, "0"});
  // In the file at once: a Load from the menu that follows reads it back.
  game->WriteOptions();
}

void AGameOverWnd::OnOk() {
  if (!nameEdit) {
    Close(DialogOk);
    g_NewGameNeeded = true;
    if (g_ControlCenter) g_ControlCenter->stopped = false;
  } else {
    RecordScore();
    // Shown at once, the top ten makes this dialog slide out as hidden; its
    // result closes this one (OnChildClosed).
    Close(DialogOk);
    ShowTop10Wnd();
  }
  // Both branches end with no name field, so a second OK during the slide takes the branch that
  // records nothing.
  DropNameField();
}

void AGameOverWnd::OnCancel() {
  DropNameField();
  Close(DialogCancel);
  g_NewGameNeeded = true;
  if (g_ControlCenter) g_ControlCenter->stopped = false;
}

// Unlike the base class, which slides back in, this dialog closes with the child's result.
void AGameOverWnd::OnChildClosed(OEngine*, int result) { Close(result); }
