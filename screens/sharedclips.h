// Copies of the shared buttons and backgrounds for the dialogs' layouts.
#pragma once

#include "app/shared.h"

// Shared button or background n, or null when there is no such number.
inline const OClipButton* SharedButton(int n) {
  return n >= 0 && n < static_cast<int>(g_SharedButtons.size()) ? g_SharedButtons[n] : nullptr;
}
inline const OClip* SharedBackground(int n) {
  return n >= 0 && n < static_cast<int>(g_SharedBackgrounds.size()) ? g_SharedBackgrounds[n] : nullptr;
}

// A new clip copied from shared background n, or null when it is missing.
inline OClip* CopyOfSharedBackground(int n) {
  const OClip* from = SharedBackground(n);
  if (!from) return nullptr;
  auto* clip = new OClip;
  clip->CopyFrom(from);
  return clip;
}

// Makes a control look like shared button n, hit only where it is drawn.
inline void CopySharedButton(OClipControl* control, int n) {
  control->CopyFrom(SharedButton(n));
  control->pixelHitTest = true;
}
