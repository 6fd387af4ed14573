// The game: the application on the SDL backend.
#include "app/sharedaudio.h"
#include "app/winmain.h"
#include "platform/sdl/sdl_platform.h"

int main() {
  sdlp::SdlPlatform platform;
  if (!platform.Start()) return 1;
  SharedAudio audio(platform);
  return WinMain(platform);
}
