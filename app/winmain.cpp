#include "app/winmain.h"

#include "app/takedatafolder.h"
#include "app/omainwindow.h"
#include "engine/services.h"
#include "game/tick.h"

namespace {
constexpr const char* kGameName = "Velmoquin";  // the window's title and every message box's
}  // namespace

int WinMain(plat::Platform& platform) {
  SetHostPlatform(&platform, kGameName);
  // Before anything reads or writes the folder; held until the program ends.
  plat::FolderLock dataFolder;
  int refused = 0;
  if (!TakeDataFolder(dataFolder, refused)) return refused;
  SetHostWindow(&g_MainWindow);
  g_MainWindow.SetPlatform(&platform);
  g_MainWindow.backgroundColour = 0;
  g_MainWindow.borderless = true;
  g_MainWindow.fixedSize = true;
  g_MainWindow.SetTickInterval(kGameTickMs);
  if (!g_MainWindow.Create(kGameName, "OMainWindow", 800, 600, plat::ShowMode::Normal)) return 0;
  g_MainWindow.Show();
  return g_MainWindow.Run();
}

void WriteBeforeTheEnd() { g_MainWindow.OnDestroy(); }
