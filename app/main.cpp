// The game: the application on the SDL backend.
#include "app/winmain.h"
#include "platform/sdl/sdl_platform.h"

int main() {
  sdlp::SdlPlatform platform;
  if (!platform.Start()) return 1;
  return WinMain(platform);
}
