// The battle's digit displays: lives, armour, score and level number in the
// top bar. Every use of the digit widget is here.
#include "game/battlefield.h"

#include "game/clipids.h"
#include "text/aclipnum.h"

namespace {
constexpr double kDisplayY = 3, kDisplayDepth = -100000;
}  // namespace

void BattleField::MakeDisplays(int levelNumber) {
  const OClip* digits = Icon(icon::Digits);
  livesDisplay = new AClipNum(screen, digits, lives, 2, 67, kDisplayY, 5, kDisplayDepth);
  armourDisplay = new AClipNum(screen, digits, 0, 4, 160, kDisplayY, 4, kDisplayDepth);
  scoreDisplay = new AClipNum(screen, digits, 0, 5, 284, kDisplayY, 4, kDisplayDepth);
  levelDisplay = new AClipNum(screen, digits, levelNumber, 3, 422, kDisplayY, 4, kDisplayDepth);
}

void BattleField::FreeDisplays() {
  for (AClipNum** d : {&livesDisplay, &armourDisplay, &scoreDisplay, &levelDisplay}) {
    delete *d;
    *d = nullptr;
  }
}

void BattleField::ShowLives() {
  if (livesDisplay) livesDisplay->SetValue(lives, false);
}

void BattleField::ShowArmour() {
  if (armourDisplay && player) armourDisplay->SetValue(player->hitPoints, false);
}

void BattleField::ShowScore(bool animate) {
  if (scoreDisplay) scoreDisplay->SetValue(score, animate);
}
