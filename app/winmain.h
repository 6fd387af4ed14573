// Program entry: runs the game on the given platform and returns its result.
#pragma once

#include "platform/platform.h"

int WinMain(plat::Platform& platform);
