// SDL keys to the game's virtual-key codes.
#pragma once

#include <SDL.h>

namespace sdlp {

// 0 for keys the game has no code for.
int VirtualKey(const SDL_Keysym& sym);

}  // namespace sdlp
