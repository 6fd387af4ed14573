// The game's tick: the main window ticks every kGameTickMs and the field
// steps that long at each tick, in the game and in the data tool's battles.
// The demos are recorded at it and the battle checksums taken at it.
#pragma once

inline constexpr int kGameTickMs = 30;
