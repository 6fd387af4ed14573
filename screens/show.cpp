#include "screens/show.h"

#include "engine/owindow.h"
#include "screens/aframedwnd.h"
#include "screens/astatisticswnd.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"

namespace {

enum class CentreIn { Screen800x600, ClientSize };

void Show(OEngine* dialog, CentreIn where) {
  // A dialog on the stack already cannot be activated again: refuse before
  // anything hides or moves.
  if (!dialog || dialog->AlreadyShown(&g_CurrentScreen)) return;
  int w = 800, h = 600;
  if (where == CentreIn::ClientSize && dialog->owner) {
    w = dialog->owner->width;
    h = dialog->owner->height;
  }
  dialog->SetArea((w - dialog->width) / 2, (h - dialog->height) / 2, dialog->width, dialog->height);
  g_PendingScreen = dialog;
  if (g_CurrentScreen != g_ControlCenter) {
    // Only a framed dialog can slide out of the way.
    if (AFramedWnd* framed = FramedDialog(g_CurrentScreen)) framed->Hide();
  }
}

}  // namespace

void ShowGameOverWnd() { Show(g_GameOverWnd, CentreIn::ClientSize); }
void ShowHelpWnd() { Show(g_HelpWnd, CentreIn::Screen800x600); }
void ShowMenuWnd() { Show(g_MenuWnd, CentreIn::Screen800x600); }
void ShowClearTop10Wnd() { Show(g_ClearTop10Wnd, CentreIn::Screen800x600); }
void ShowTop10Wnd() { Show(g_Top10Wnd, CentreIn::Screen800x600); }
void ShowExitWnd() { Show(g_ExitWnd, CentreIn::Screen800x600); }
void ShowOptionsWnd() { Show(g_OptionsWnd, CentreIn::Screen800x600); }
void ShowRestartWnd() { Show(g_RestartWnd, CentreIn::Screen800x600); }
void ShowSaveGameWnd() { Show(g_SaveGameWnd, CentreIn::Screen800x600); }

void ShowStatisticsWnd(int levelTimeMs, int towers, int robots, int levelScore, int timeBonus) {
  if (auto* statistics = dynamic_cast<AStatisticsWnd*>(g_StatisticsWnd)) {
    statistics->levelTime = levelTimeMs;
    statistics->towersDestroyed = towers;
    statistics->robotsKilled = robots;
    statistics->levelScore = levelScore;
    statistics->timeBonus = timeBonus;
  }
  Show(g_StatisticsWnd, CentreIn::ClientSize);
}

void ShowReklamaWnd() {
  if (g_ReklamaWnd) g_ReklamaWnd->Activate(&g_CurrentScreen);
}
