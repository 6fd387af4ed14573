#include "screens/globals.h"

ControlCenter* g_ControlCenter = nullptr;
OEngine* g_IntroWnd = nullptr;
OEngine* g_HelpWnd = nullptr;
OEngine* g_GameOverWnd = nullptr;
OEngine* g_StatisticsWnd = nullptr;
OEngine* g_OptionsWnd = nullptr;
OEngine* g_MenuWnd = nullptr;
OEngine* g_ReklamaWnd = nullptr;
OEngine* g_Top10Wnd = nullptr;
OEngine* g_RestartWnd = nullptr;
OEngine* g_SaveGameWnd = nullptr;
OEngine* g_ClearTop10Wnd = nullptr;
OEngine* g_ExitWnd = nullptr;

OEngine* g_CurrentScreen = nullptr;
OEngine* g_PendingScreen = nullptr;
OEngine* g_PressedScreen = nullptr;
bool g_QuitRequested = false;
bool g_MusicEnabled = false;
