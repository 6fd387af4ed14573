// The screens' globals: one pointer per screen, and the current, pending
// and pressed screens of the modal stack.
#pragma once

#include "engine/oengine.h"

class ControlCenter;

// One per screen, created once at start-up by the main window. The game
// screen's is typed, since the dialogs act on it; the others are engines,
// cast to their own screen where a caller needs more (FramedDialog).
extern ControlCenter* g_ControlCenter;
extern OEngine* g_IntroWnd;
extern OEngine* g_HelpWnd;
extern OEngine* g_GameOverWnd;
extern OEngine* g_StatisticsWnd;
extern OEngine* g_OptionsWnd;
extern OEngine* g_MenuWnd;
extern OEngine* g_ReklamaWnd;
extern OEngine* g_Top10Wnd;
extern OEngine* g_RestartWnd;
extern OEngine* g_SaveGameWnd;
extern OEngine* g_ClearTop10Wnd;
extern OEngine* g_ExitWnd;

extern OEngine* g_CurrentScreen;   // top of the modal stack: gets ticks and input
extern OEngine* g_PendingScreen;   // dialog to hand over to at a coming tick
extern OEngine* g_PressedScreen;   // current after the last button-down
extern bool g_QuitRequested;       // set once an exit is confirmed; never cleared
extern bool g_MusicEnabled;
