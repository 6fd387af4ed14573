/*
 * Loads the numbered shared clips, buttons and backgrounds, into two global lists and frees them
 * again. Each list has a loaded flag, so a second load before a free, or a free before a load,
 * does nothing, and any missing file ends the program.
 */
#include "app/shared.h"

#include <cstdio>

#include "engine/services.h"

std::vector<OClipButton*> g_SharedButtons;
std::vector<OClip*> g_SharedBackgrounds;

namespace {

bool g_buttonsLoaded = false;
bool g_backgroundsLoaded = false;

template <class Clip>
void LoadAll(std::vector<Clip*>& list, bool& loaded, const char* format, int count) {
  if (loaded) return;
  for (int n = 0; n < count; ++n) {
    char path[64];
    // With "clp/bg%d.clp" and n = 3 the path is "clp/bg3.clp"; snprintf cuts anything past 63
    // characters.
    std::snprintf(path, sizeof path, format, n);
    auto* clip = new Clip();
    list.push_back(clip);
    if (!clip->LoadFile(path)) {
      ShowMessage("Error: file %s not found!", path);
      ExitProgram(255);
    }
  }
  loaded = true;
}

template <class Clip>
void FreeAll(std::vector<Clip*>& list, bool& loaded) {
  if (!loaded) return;
  for (Clip* c : list) delete c;
  list.clear();
  loaded = false;
}

}  // namespace

void LoadSharedButtons() { LoadAll(g_SharedButtons, g_buttonsLoaded, "clp/but%d.clp", kSharedButtonCount); }
void LoadSharedBackgrounds() {
  LoadAll(g_SharedBackgrounds, g_backgroundsLoaded, "clp/bg%d.clp", kSharedBackgroundCount);
}
void FreeSharedButtons() { FreeAll(g_SharedButtons, g_buttonsLoaded); }
void FreeSharedBackgrounds() { FreeAll(g_SharedBackgrounds, g_backgroundsLoaded); }
