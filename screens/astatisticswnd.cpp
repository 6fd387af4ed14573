#include "screens/astatisticswnd.h"

#include <cstdio>
#include <cstring>

#include "engine/oclipbutton.h"
#include "engine/owindow.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "text/ascrolltext.h"

namespace {

constexpr int kCloseButtonLift = 100;  // above the bottom edge
constexpr int kTitleDrop = 10;
constexpr int kLabelInset = 35, kValueInset = 45;  // from the frame's left and right edges
constexpr int kLabelWidth = 300, kValueWidth = 100, kRowHeight = 50;

// Green 20-point Courier on a very dark green.
TextStyle FigureStyle() {
  TextStyle s;
  s.textColour = 0x00FF00;
  s.backColour = 0x001E00;
  s.flags = 0;
  s.charset = 1;
  s.points = 20;
  std::strcpy(s.face, "courier");
  return s;
}

std::string Number(int n) { return std::to_string(n); }

}  // namespace

AStatisticsWnd::AStatisticsWnd(OWindow* ownerWindow, int px, int py, int w, int h)
    : AFramedWnd(ownerWindow, px, py, w, h) {}

std::string AStatisticsWnd::FormatTime(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", ms / 60000, ms / 1000 % 60);
  return text;
}

bool AStatisticsWnd::Layout() {
  closeButton = Own(new OClipButton);
  CopySharedButton(closeButton, sharedbutton::Back);
  okButton = closeButton;
  closeButton->x = (width - closeButton->width) / 2;
  closeButton->y = height - closeButton->height - kCloseButtonLift;
  closeButton->depth = -4;
  titleClip = CopyOfSharedBackground(sharedbg::StatisticsTitle);
  AFramedWnd::Layout();
  if (titleClip) titleClip->y += kTitleDrop;

  const TextStyle style = FigureStyle();
  const int frameX = frameClip ? static_cast<int>(frameClip->x) : 0;
  const int frameW = frameClip ? frameClip->width : width;
  const int labelX = frameX + kLabelInset;
  const int valueX = frameX + frameW - kValueInset - kValueWidth;
  struct Row {
    AScrollText** label;
    AScrollText** value;
    const char* text;
    int y;
  };
  const Row rows[] = {
      {&timeLabel, &timeValue, "Time:", 150},
      {&towersLabel, &towersValue, "Centers destroyed:", 200},
      {&robotsLabel, &robotsValue, "Robots killed:", 250},
      {&levelScoreLabel, &levelScoreValue, "Level score:", 300},
      {&timeBonusLabel, &timeBonusValue, "Time bonus:", 350},
      {&totalScoreLabel, &totalScoreValue, "Total score:", 400},
  };
  for (const Row& r : rows) {
    *r.label = new AScrollText(&style, labelX, r.y, kLabelWidth, kRowHeight, r.text, AlignLeftClip, true, 0);
    *r.value = new AScrollText(&style, valueX, r.y, kValueWidth, kRowHeight, "", AlignRightClip, true, 0);
  }
  for (const Row& r : rows) AddClip(*r.label);
  for (const Row& r : rows) AddClip(*r.value);
  return true;
}

void AStatisticsWnd::Prepare() {
  const int total = g_ControlCenter ? g_ControlCenter->Score : 0;
  const std::pair<AScrollText*, std::string> values[] = {
      {timeValue, FormatTime(levelTime)},       {towersValue, Number(towersDestroyed)},
      {robotsValue, Number(robotsKilled)},      {levelScoreValue, Number(levelScore)},
      {totalScoreValue, Number(total)},         {timeBonusValue, Number(timeBonus)},
  };
  for (const auto& [view, text] : values) {
    if (!view) continue;
    view->Clear();
    view->AddText(text, AlignRightClip, false);
    view->Render(0, false);
  }
}

// Every key pressed after the frame has come to rest closes: Enter presses
// the close button and Esc cancels first, and the later close with
// DialogOk replaces either. A key held since the battle (it repeats) does
// not, or the figures would be gone before they were seen.
int AStatisticsWnd::OnKeyDown(int vk, int mods) {
  if (vk >= 0 && vk < key::Count && heldSinceArrival[vk]) return 0;
  AFramedWnd::OnKeyDown(vk, mods);
  Close(DialogOk);
  return 0;
}

int AStatisticsWnd::OnKeyUp(int vk, int) {
  if (vk >= 0 && vk < key::Count) heldSinceArrival[vk] = false;
  return 0;
}

// A key let go while Alt was held sends no key-up here.
void AStatisticsWnd::OnTick(int ms) {
  if (plat::Platform* p = owner ? owner->GetPlatform() : nullptr) {
    for (int k = 0; k < key::Count; ++k) heldSinceArrival[k] = heldSinceArrival[k] && p->IsKeyHeld(k);
  }
  AFramedWnd::OnTick(ms);
}

void AStatisticsWnd::OnOpened() {
  plat::Platform* p = owner ? owner->GetPlatform() : nullptr;
  for (int k = 0; k < key::Count; ++k) heldSinceArrival[k] = p && p->IsKeyHeld(k);
}

// Also while the frame still slides in.
OClipControl* AStatisticsWnd::OnLButtonDown(int px, int py) {
  OClipControl* taken = OEngine::OnLButtonDown(px, py);
  Close(DialogOk);
  return taken;
}

OClipControl* AStatisticsWnd::OnRButtonDown(int, int) {
  Close(DialogOk);
  return nullptr;
}

void AStatisticsWnd::OnOk() { Close(DialogOk); }
void AStatisticsWnd::OnCancel() { Close(DialogCancel); }
