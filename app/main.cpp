// The game: the application on the SDL backend.
#include "app/winmain.h"
#include "platform/sdl/sdl_platform.h"
#include "screens/sharedaudio.h"

int main() {
  sdlp::SdlPlatform platform;
  platform.SetLastWrites(&WriteBeforeTheEnd);
  if (!platform.Start()) return 1;
  SharedAudio audio(platform);
  return WinMain(platform);
}
