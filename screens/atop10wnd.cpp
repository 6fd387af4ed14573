/*
 * Shows the ten best rows of the game screen's score table as two text columns and manages its
 * Clear and Submit buttons. Layout builds the row texts once. Prepare adds filler rows to the
 * table, then FillRows writes each row and shows Clear and Submit only while a shown score is at
 * least 1. An OK from the clear confirmation calls ResetTable, which empties the table, adds the
 * fillers again and rewrites the rows. Closing with OK or Cancel removes both buttons, so the next
 * FillRows with a positive score makes new ones.
 */
#include "screens/atop10wnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/oclipbutton.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/scorerecord.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "screens/weblinks.h"
#include "text/ascrolltext.h"

namespace {

constexpr int kTitleDrop = 10;
// Row k starts at y = 118 + 35k, so row 0 is at 118 and row 9 at 433; a height of 37 makes
// neighbouring rows overlap by 2 pixels.
constexpr int kRowsTop = 118, kRowStep = 35, kRowHeight = 37;
// The score column starts 270 pixels left of the window's right edge: at a width of 800 it spans x
// 530 to 730.
constexpr int kNameX = 70, kNameWidth = 480, kScoreRight = 270, kScoreWidth = 200;
constexpr double kTextDepth = -300, kButtonDepth = -40;
constexpr int kButtonLift = 90;  // above the bottom edge
constexpr int kSubmitX = 60, kClearRight = 80;
constexpr int kFillers = 11;
constexpr const char* kTable = "0";

// Courier is fixed-width, so the padded score digits line up from row to row.
TextStyle RowStyle() {
  TextStyle s;
  s.textColour = 0x00FF00;
  s.backColour = 0x001E00;
  s.flags = 0;
  s.charset = 1;
  s.points = 18;
  std::strcpy(s.face, "courier");
  return s;
}

// Null until the game screen exists; every caller here checks it before use.
TScoresTable* Scores() { return g_ControlCenter ? &g_ControlCenter->scores : nullptr; }

void AddFillers(TScoresTable& scores) { scores.AddFillers("00-00-00", "NOBODY", kTable, kFillers); }

}  // namespace

ATop10Wnd::ATop10Wnd(OWindow* ownerWindow, int px, int py, int w, int h) : AFramedWnd(ownerWindow, px, py, w, h) {
  // Layout and FillRows use closeButton without a null check, so it is made here, before either
  // runs.
  closeButton = Own(new OClipButton);
}

bool ATop10Wnd::Layout() {
  closeButton->CopyFrom(SharedButton(sharedbutton::Back));
  // The close button is also stored as okButton.
  okButton = closeButton;
  titleClip = CopyOfSharedBackground(sharedbg::TopTenTitle);
  frameStyle = 2;
  AFramedWnd::Layout();
  if (titleClip) titleClip->y += kTitleDrop;
  const TextStyle style = RowStyle();
  // Each row gets a name text and a score text, each with a 2-pixel shadow at depth -300.
  for (int i = 0; i < kRows; ++i) {
    const int y = kRowsTop + kRowStep * i;
    nameTexts[i] = new AScrollText(&style, kNameX, y, kNameWidth, kRowHeight, "", AlignLeftClip, true, 0);
    scoreTexts[i] =
        new AScrollText(&style, width - kScoreRight, y, kScoreWidth, kRowHeight, "", AlignRightClip, true, 0);
    for (AScrollText* t : {nameTexts[i], scoreTexts[i]}) {
      t->shadowOffsetX = t->shadowOffsetY = 2;
      t->depth = kTextDepth;
      AddClip(t);
    }
  }
  SortByDepth();
  return true;
}

void ATop10Wnd::Prepare() {
  if (TScoresTable* scores = Scores()) AddFillers(*scores);
  FillRows();
}

void ATop10Wnd::OnActivated() {
  if (g_ControlCenter) g_ControlCenter->stopped = false;
}

void ATop10Wnd::FillRows() {
  bool positive = false;
  if (TScoresTable* scores = Scores()) {
    const auto best = scores->Best(kTable, kRows);
    // Rows at or past best.size() keep whatever text they had before.
    for (std::size_t k = 0; k < best.size(); ++k) {
      const int score = best[k]->first;
      // Stays false unless some shown row scores 1 or more.
      positive = positive || score >= 1;
      // A name is shown as typed: nothing in it is markup.
      nameTexts[k]->Clear();
      nameTexts[k]->AddPlainText(best[k]->second.name + " \n ", AlignLeftClip, false);
      nameTexts[k]->Render(0, false);
      char digits[16];
      // The width of 8 right-aligns the score: 4250 becomes four spaces followed by 4250.
      std::snprintf(digits, sizeof digits, "%8d \n ", score);
      scoreTexts[k]->Clear();
      scoreTexts[k]->AddText(digits, AlignRight, false);
      scoreTexts[k]->Render(0, false);
    }
  }
  // Without a positive score, no buttons are placed, so the close button's height and lift are set
  // on every call.
  closeButton->y = height - closeButton->height - kButtonLift;
  closeButton->depth = kButtonDepth;
  if (!positive) {
    WithdrawButtons();
    // Centred, then moved 10 pixels left: at a width of 800 with a 100-pixel button, x is 340.
    closeButton->x = (width - closeButton->width) / 2 - 10;
    return;
  }
  // The buttons are made once per showing; later calls only move the close button.
  if (!clearButton) {
    // Without their pictures the list refuses them; they are ours then.
    clearButton = Own(new OClipButton);
    clearButton->CopyFrom(SharedButton(sharedbutton::ClearTopTen));
    submitButton = Own(new OClipButton);
    submitButton->CopyFrom(SharedButton(sharedbutton::Submit));
    for (OClipButton* b : {clearButton, submitButton}) {
      b->y = height - closeButton->height - kButtonLift;
      b->depth = kButtonDepth;
    }
    clearButton->x = width - clearButton->width - kClearRight;
    submitButton->x = kSubmitX;
    AddControl(clearButton);
    AddControl(submitButton);
  }
  // Roughly midway between the two.
  closeButton->x = (submitButton->x + clearButton->x - closeButton->width) / 2 + submitButton->width / 2 - 10;
}

void ATop10Wnd::WithdrawButtons() {
  if (clearButton) RemoveControl(clearButton, true);
  if (submitButton) RemoveControl(submitButton, true);
  // Null pointers tell FillRows to make the buttons again.
  clearButton = submitButton = nullptr;
}

void ATop10Wnd::ResetTable() {
  if (TScoresTable* scores = Scores()) {
    scores->RemoveTable(kTable);
    AddFillers(*scores);
  }
  FillRows();
}

void ATop10Wnd::OnControlClick(OClipControl* control) {
  AFramedWnd::OnControlClick(control);
  if (!control) return;
  if (control == submitButton) SubmitScore();
  else if (control == clearButton) ShowClearTop10Wnd();
}

void ATop10Wnd::OnChildClosed(OEngine* child, int result) {
  AFramedWnd::OnChildClosed(child, result);
  // Only an OK from the clear confirmation empties the table; any other result leaves it
  // unchanged.
  if (child && child == g_ClearTop10Wnd && result == DialogOk) ResetTable();
}

void ATop10Wnd::CloseWith(int result) {
  // The buttons are removed before closing, so the next showing starts without them.
  WithdrawButtons();
  Close(result);
}

void ATop10Wnd::OnOk() { CloseWith(DialogOk); }
void ATop10Wnd::OnCancel() { CloseWith(DialogCancel); }

std::string ATop10Wnd::EncodeScoreRecord(std::string_view record) { return scorerecord::Encode(record); }

std::string ATop10Wnd::SubmissionAddress(std::string_view prefix) const {
  const TScoresTable* scores = Scores();
  if (!scores) return "";
  const auto best = scores->Best(kTable, 1);
  if (best.empty()) return "";
  // The prefix, followed by the encoded score and name of the best row.
  return std::string(prefix) + EncodeScoreRecord(scorerecord::Record(best[0]->first, best[0]->second.name));
}

void ATop10Wnd::SubmitScore() {
  const std::string prefix = weblinks::ScoreSubmitPrefix();
  const std::string address = SubmissionAddress(prefix);
  // Without a prefix this build has no address: Open says so once.
  if (!address.empty()) weblinks::Open(prefix.empty() ? "" : address);
  // The buttons stay for the next showing.
  Close(DialogOk);
}
