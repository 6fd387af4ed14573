/*
 * Null-tolerant wrappers between the map and the engine's clips: with no clip or no screen a call
 * does nothing and the sizes answer 0. Removals pass false, so the screen never deletes a sprite
 * the map owns.
 */
#include "game/mapsprite.h"

#include "engine/oclip.h"
#include "engine/oengine.h"

namespace mapsprite {

int Width(const OClip* clip) { return clip ? clip->width : 0; }
int Height(const OClip* clip) { return clip ? clip->height : 0; }

void MoveTo(OClip* clip, double x, double y) {
  if (!clip) return;
  clip->x = x;
  clip->y = y;
}

void Show(OEngine* screen, OClip* clip) {
  if (!screen || !clip) return;
  clip->lent = true;
  screen->AddClip(clip);
}

void Hide(OEngine* screen, OClip* clip) {
  if (screen && clip) screen->RemoveClip(clip, false);
}

void MarkGone(OClip* clip) {
  if (clip) clip->lifetime = 0;
}

void DropGone(OEngine* screen) {
  if (screen) screen->PurgeDead(false);
}

void Delete(OClip* clip) { delete clip; }

void CopyShared(OClip* sprite, const OClip* source, std::shared_ptr<const OClipFrames>& frozen) {
  if (!sprite || !source) return;
  // Only the first sprite given an empty holder freezes the source; a failed freeze leaves the
  // holder empty, so each such sprite copies the pictures instead.
  if (!frozen) frozen = source->Freeze();
  if (frozen)
    sprite->ShareFrames(frozen);
  else
    sprite->CopyFrom(source);  // pictures it cannot share
}

}  // namespace mapsprite
