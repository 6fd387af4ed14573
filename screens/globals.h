// The screens' globals: one pointer per screen, and the current, pending
// and pressed screens of the modal stack.
#pragma once

#include "engine/oengine.h"
#include "screens/dialogs.h"

class ControlCenter;

// One per screen, made once at start-up by the main window. The game
// screen's is typed, since the dialogs act on it; the others are engines,
// cast to their own screen where a caller needs more (FramedDialog). The
// dialogs' come from their rows (screens/dialogs.h).
extern ControlCenter* g_ControlCenter;
extern OEngine* g_IntroWnd;
#define VMQ_DIALOG_GLOBAL(type, global, ...) extern OEngine* global;
VMQ_DIALOGS(VMQ_DIALOG_GLOBAL)
#undef VMQ_DIALOG_GLOBAL

extern OEngine* g_CurrentScreen;   // top of the modal stack: gets ticks and input
extern OEngine* g_PendingScreen;   // dialog to hand over to at a coming tick
extern OEngine* g_PressedScreen;   // current after the last button-down
extern bool g_QuitRequested;       // set once an exit is confirmed; never cleared
extern bool g_MusicEnabled;
