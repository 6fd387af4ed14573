#include "game/mapsprite.h"

// Placeholder until the screen engine and clips are in: the map runs without sprites.
namespace mapsprite {

int Width(const OClip*) { return 0; }
int Height(const OClip*) { return 0; }
void MoveTo(OClip*, double, double) {}
void Show(OEngine*, OClip*) {}
void Hide(OEngine*, OClip*) {}
void MarkGone(OClip*) {}
void DropGone(OEngine*) {}
void Delete(OClip*) {}

}  // namespace mapsprite
