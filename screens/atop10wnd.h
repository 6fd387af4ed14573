// The top ten: the ten best rows of table "0" with name and score. While a
// row has a positive score it offers clearing the table (after a
// confirmation) and submitting the best row to the game's web site, which
// opens the address in the browser.
#pragma once

#include <string>
#include <string_view>

#include "screens/aframedwnd.h"

class AScrollText;

class ATop10Wnd : public AFramedWnd {
 public:
  ATop10Wnd(OWindow* owner, int x, int y, int width, int height);

  void OnControlClick(OClipControl* control) override;
  void OnChildClosed(OEngine* child, int result) override;
  void Prepare() override;
  void OnActivated() override;
  bool Layout() override;
  void OnOk() override;
  void OnCancel() override;

  static constexpr int kRows = 10;

  void FillRows();
  void ResetTable();
  void SubmitScore();
  // The address that submits the best row of table "0" after the prefix,
  // or "" when the table has no row.
  std::string SubmissionAddress(std::string_view prefix) const;
  static std::string EncodeScoreRecord(std::string_view record);

  OClipButton* closeButton = nullptr;
  OClipButton* submitButton = nullptr;
  OClipButton* clearButton = nullptr;
  AScrollText* nameTexts[kRows] = {};
  AScrollText* scoreTexts[kRows] = {};

 private:
  void WithdrawButtons();
  void CloseWith(int result);
};
