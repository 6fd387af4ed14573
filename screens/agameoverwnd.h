// The game-over dialog: the won or lost sound, the final score in digits
// and, when the score earns a place among the ten shown, a field for the
// player's name. OK records the score and opens the top ten, whose result
// closes this dialog too.
#pragma once

#include "screens/aframedwnd.h"
#include "store/scores.h"

class AClipNum;
class OClipEdit;

class AGameOverWnd : public AFramedWnd {
 public:
  AGameOverWnd(OWindow* owner, int x, int y, int width, int height);
  ~AGameOverWnd() override;

  void OnChildClosed(OEngine* child, int result) override;
  void Prepare() override;
  void OnActivated() override;
  bool Layout() override;
  void OnOk() override;
  void OnCancel() override;
  void OnOpened() override;

  // Whether a score earns a name: it is positive, the standard set was
  // played, and it shows among the ten best rows of table "0".
  static bool Qualifies(int score, bool customSet, const TScoresTable& scores);

  // Characters the field takes; TScoresTable::kMaxName of them are recorded.
  static constexpr int kMaxNameField = 50;

  OClip* captionClip = nullptr;
  OClip* scorePanel = nullptr;
  OClipButton* okControl = nullptr;
  AClipNum* scoreDigits = nullptr;
  OClipEdit* nameEdit = nullptr;
  OClip* nameFrame = nullptr;
  OClip* layoutAnchor = nullptr;

 private:
  void MakeDigits(int score);
  void DropNameField();
  void RecordScore();
};
