// The dialogs the main window makes at start-up and deletes at shutdown,
// one row each: their making, their deletion, their globals (globals.h) and
// how the Show functions (show.h) bring them all read these rows. The game
// screen and the intro are made by the main window itself, woven with its
// own steps, before every dialog, and deleted before them.
#pragma once

#include <span>

#include "engine/oengine.h"

// How a dialog's Show function brings it: centred in 800 x 600, centred in
// the window's client area, or activated at once (it places itself).
enum class DialogShown { Centred, CentredInWindow, AtOnce };

// In the order they are made: the class, its global, how it is shown, its
// redraw mode, and its place in the order of deletion (1 first). Each is
// made at (0, 0), 800 x 600 and laid out, then given a black background and
// its redraw mode.
#define VMQ_DIALOGS(X)                                             \
  X(AHelpDialogWnd, g_HelpWnd, Centred, Dirty, 2)                  \
  X(AGameOverWnd, g_GameOverWnd, CentredInWindow, Dirty, 1)        \
  X(AStatisticsWnd, g_StatisticsWnd, CentredInWindow, Dirty, 8)    \
  X(AOptionsWnd, g_OptionsWnd, Centred, Dirty, 7)                  \
  X(AMenuWnd, g_MenuWnd, Centred, Full, 9)                         \
  X(AReklamaWnd, g_ReklamaWnd, AtOnce, Dirty, 10)                  \
  X(ATop10Wnd, g_Top10Wnd, Centred, Dirty, 6)                      \
  X(ARestartWnd, g_RestartWnd, Centred, Dirty, 4)                  \
  X(ASaveGameWnd, g_SaveGameWnd, Centred, Dirty, 11)               \
  X(AClearTop10Wnd, g_ClearTop10Wnd, Centred, Dirty, 5)            \
  X(AExitWnd, g_ExitWnd, Centred, Dirty, 3)

struct DialogRow {
  OEngine** global;
  // A new one at (0, 0), 800 x 600 into the global, then laid out.
  void (*make)(OWindow* owner, OEngine*& global);
  DialogShown shown;
  RedrawMode redrawMode;
  int deletedAt;
};

// Every row, in the order the dialogs are made.
std::span<const DialogRow> Dialogs();
// The row of a dialog's global, or null for any other pointer.
const DialogRow* DialogRowOf(OEngine* const& global);
