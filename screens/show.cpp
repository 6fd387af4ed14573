/*
 * Shows dialogs through ShowDialog. It looks up the dialog's row, then either activates the dialog
 * at once, or centres it, makes it g_PendingScreen and hides the current framed dialog unless that
 * is the control centre. Each wrapper passes one global; ShowStatisticsWnd first stores the
 * level's figures in the statistics dialog.
 */
#include "screens/show.h"

#include "engine/owindow.h"
#include "screens/aframedwnd.h"
#include "screens/astatisticswnd.h"
#include "screens/controlcenter.h"
#include "screens/dialogs.h"
#include "screens/globals.h"

void ShowDialog(OEngine* const& global) {
  const DialogRow* row = DialogRowOf(global);
  OEngine* dialog = global;
  if (!row || !dialog) return;
  // AtOnce rows skip centring, the pending step and the hiding of the current dialog.
  if (row->shown == DialogShown::AtOnce) {
    dialog->Activate(&g_CurrentScreen);
    return;
  }
  // A dialog on the stack already cannot be activated again: refuse before
  // anything hides or moves.
  if (dialog->AlreadyShown(&g_CurrentScreen)) return;
  int w = 800, h = 600;
  if (row->shown == DialogShown::CentredInWindow && dialog->owner) {
    w = dialog->owner->width;
    h = dialog->owner->height;
  }
  // A 400 by 300 dialog in the 800 by 600 default lands at (200, 150); the default is also used
  // when the row asks for the owner's window but there is no owner.
  dialog->SetArea((w - dialog->width) / 2, (h - dialog->height) / 2, dialog->width, dialog->height);
  g_PendingScreen = dialog;
  if (g_CurrentScreen != g_ControlCenter) {
    // Only a framed dialog can slide out of the way.
    if (AFramedWnd* framed = FramedDialog(g_CurrentScreen)) framed->Hide();
  }
}

void ShowGameOverWnd() { ShowDialog(g_GameOverWnd); }
void ShowHelpWnd() { ShowDialog(g_HelpWnd); }
void ShowMenuWnd() { ShowDialog(g_MenuWnd); }
void ShowClearTop10Wnd() { ShowDialog(g_ClearTop10Wnd); }
void ShowTop10Wnd() { ShowDialog(g_Top10Wnd); }
void ShowExitWnd() { ShowDialog(g_ExitWnd); }
void ShowOptionsWnd() { ShowDialog(g_OptionsWnd); }
void ShowRestartWnd() { ShowDialog(g_RestartWnd); }
void ShowSaveGameWnd() { ShowDialog(g_SaveGameWnd); }
void ShowReklamaWnd() { ShowDialog(g_ReklamaWnd); }

void ShowStatisticsWnd(int levelTimeMs, int towers, int robots, int levelScore, int timeBonus) {
  // When the global is not an AStatisticsWnd the figures are dropped, but ShowDialog still runs.
  if (auto* statistics = dynamic_cast<AStatisticsWnd*>(g_StatisticsWnd)) {
    statistics->levelTime = levelTimeMs;
    statistics->towersDestroyed = towers;
    statistics->robotsKilled = robots;
    statistics->levelScore = levelScore;
    statistics->timeBonus = timeBonus;
  }
  ShowDialog(g_StatisticsWnd);
}
