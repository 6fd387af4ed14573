/*
 * Loads the shared buttons and backgrounds into two global vectors through LoadAll, frees them
 * through FreeAll and hands them out by index. A flag per vector turns repeated loads or frees
 * into no-ops.
 */
#include "screens/shared.h"

#include <string>

#include "engine/services.h"

std::vector<OClipButton*> g_SharedButtons;
std::vector<OClip*> g_SharedBackgrounds;

namespace {

bool g_buttonsLoaded = false;
bool g_backgroundsLoaded = false;

template <class Clip>
void LoadAll(std::vector<Clip*>& list, bool& loaded, const datafolder::NumberedFiles& files) {
  if (loaded) return;
  for (int n = 0; n < files.count; ++n) {
    // Clips are pushed in file order, so file n ends up at index n.
    const std::string path = files.Path(n);
    auto* clip = new Clip();
    list.push_back(clip);
    if (!clip->LoadFile(path.c_str())) {
      ShowMessage("Error: file %s not found!", path.c_str());
      ExitProgram(255);
    }
  }
  loaded = true;
}

template <class Clip>
void FreeAll(std::vector<Clip*>& list, bool& loaded) {
  if (!loaded) return;
  // Deletes every clip, so pointers returned earlier by SharedButton, SharedBackground or taken
  // from the vectors must not be used afterwards.
  for (Clip* c : list) delete c;
  list.clear();
  loaded = false;
}

}  // namespace

void LoadSharedButtons() { LoadAll(g_SharedButtons, g_buttonsLoaded, datafolder::kSharedButtons); }
void LoadSharedBackgrounds() { LoadAll(g_SharedBackgrounds, g_backgroundsLoaded, datafolder::kSharedBackgrounds); }
void FreeSharedButtons() { FreeAll(g_SharedButtons, g_buttonsLoaded); }
void FreeSharedBackgrounds() { FreeAll(g_SharedBackgrounds, g_backgroundsLoaded); }

const OClipButton* SharedButton(int n) {
  // A negative or too large n gives null, and so does any n while the buttons are not loaded.
  return n >= 0 && n < static_cast<int>(g_SharedButtons.size()) ? g_SharedButtons[n] : nullptr;
}

const OClip* SharedBackground(int n) {
  return n >= 0 && n < static_cast<int>(g_SharedBackgrounds.size()) ? g_SharedBackgrounds[n] : nullptr;
}

OClip* CopyOfSharedBackground(int n) {
  const OClip* from = SharedBackground(n);
  if (!from) return nullptr;
  auto* clip = new OClip;
  // The caller owns the returned clip.
  clip->CopyFrom(from);
  return clip;
}

void CopySharedButton(OClipControl* control, int n) {
  control->CopyFrom(SharedButton(n));
  control->pixelHitTest = true;
}
