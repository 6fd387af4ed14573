// Program entry: runs the game on the given platform and returns its result.
#pragma once

#include "platform/platform.h"

int WinMain(plat::Platform& platform);

// What the game writes as it ends (the options, the editor's open level),
// for a platform that must end the program at once: nothing is drawn.
void WriteBeforeTheEnd();
