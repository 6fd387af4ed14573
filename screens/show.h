// The only way to make a dialog appear: each centres its dialog, makes it
// pending and asks the current dialog (if any) to slide out of the way.
#pragma once

#include "engine/oengine.h"

// A dialog by its global, as its row says (screens/dialogs.h); a pointer
// that is no dialog's global shows nothing.
void ShowDialog(OEngine* const& global);

void ShowGameOverWnd();
void ShowHelpWnd();
void ShowMenuWnd();
void ShowClearTop10Wnd();
void ShowTop10Wnd();
void ShowExitWnd();
void ShowOptionsWnd();
void ShowRestartWnd();
void ShowSaveGameWnd();
void ShowStatisticsWnd(int levelTimeMs, int towers, int robots, int levelScore, int timeBonus);
void ShowReklamaWnd();
