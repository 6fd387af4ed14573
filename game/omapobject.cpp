/*
 * Ends each map object by handing its owned sprite to mapsprite::Delete.
 */
#include "game/omapobject.h"

#include "game/mapsprite.h"

OMapObject::~OMapObject() { mapsprite::Delete(sprite); }
