// Clips that many screens share, loaded once and copied by number: the
// buttons and the backgrounds of game/datafolder.h.
#pragma once

#include <vector>

#include "engine/oclip.h"
#include "engine/oclipbutton.h"
#include "game/clipids.h"
#include "game/datafolder.h"

inline constexpr int kSharedButtonCount = datafolder::kSharedButtons.count;
inline constexpr int kSharedBackgroundCount = datafolder::kSharedBackgrounds.count;

extern std::vector<OClipButton*> g_SharedButtons;
extern std::vector<OClip*> g_SharedBackgrounds;

// A missing or unreadable file ends the program: "Error: file %s not found!"
// and exit code 255. Loading twice changes nothing.
void LoadSharedButtons();
void LoadSharedBackgrounds();
void FreeSharedButtons();
void FreeSharedBackgrounds();

// Shared button or background n (an id above), or null when there is no
// such number.
const OClipButton* SharedButton(int n);
const OClip* SharedBackground(int n);
// A new clip copied from shared background n, or null when it is missing.
OClip* CopyOfSharedBackground(int n);
// Makes a control look like shared button n, hit only where it is drawn.
void CopySharedButton(OClipControl* control, int n);
