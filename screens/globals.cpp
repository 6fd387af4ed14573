/*
 * Defines the screens' globals, each starting at null or false, with one engine pointer per dialog
 * row.
 */
#include "screens/globals.h"

ControlCenter* g_ControlCenter = nullptr;
OEngine* g_IntroWnd = nullptr;
#define VMQ_DIALOG_GLOBAL(type, global, ...) OEngine* global = nullptr;
VMQ_DIALOGS(VMQ_DIALOG_GLOBAL)
#undef VMQ_DIALOG_GLOBAL

OEngine* g_CurrentScreen = nullptr;
OEngine* g_PendingScreen = nullptr;
OEngine* g_PressedScreen = nullptr;
bool g_QuitRequested = false;
bool g_MusicEnabled = false;
