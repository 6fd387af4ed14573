#include "app/winmain.h"

int WinMain(plat::Platform& platform) {
  if (!platform.CreateWindow("Velmoquin", 800, 600, 0)) return 0;
  return 0;
}
