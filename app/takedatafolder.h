// The data folder the game runs in: the current folder. It is checked and
// taken for this process before anything in it is read or written, so a
// folder that is not the game's is left as it was, and a second copy of the
// game on a folder in use ends before it can undo the first one's saves.
#pragma once

#include <string>

#include "platform/files.h"

// What the folder lacks of a data folder ("velmoquin.cfg", "the folder clp",
// or both joined by "and"); "" when it has both.
std::string DataFolderLacks(const std::string& folder);

// Checks the current folder, locks it for as long as `lock` lives and
// removes what saves that were killed part way left in it. False when the
// game must end, after telling the player why; exitCode is then its code.
bool TakeDataFolder(plat::FolderLock& lock, int& exitCode);
