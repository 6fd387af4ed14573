// All the map asks of sprite clips and of the screen that lists them. The map
// owns its sprites: the screen only lists them, and takes them off its list
// without deleting them.
#pragma once

#include <memory>

class OClip;
class OEngine;
struct OClipFrames;

namespace mapsprite {

int Width(const OClip* clip);   // 0 without a clip
int Height(const OClip* clip);
void MoveTo(OClip* clip, double x, double y);
// Onto the screen's list (reviving a dead clip), lent: neither a die frame
// nor ClearAll (true) makes the screen delete it.
void Show(OEngine* screen, OClip* clip);
void Hide(OEngine* screen, OClip* clip);  // off the list at once, not deleted
void MarkGone(OClip* clip);               // lifetime 0: the next DropGone takes it off
void DropGone(OEngine* screen);           // every clip marked gone leaves the list, none deleted
void Delete(OClip* clip);
// The sprite shows source's pictures, as a copy of it would: shared with
// every sprite given the same `frozen`, which the first one freezes.
void CopyShared(OClip* sprite, const OClip* source, std::shared_ptr<const OClipFrames>& frozen);

}  // namespace mapsprite
