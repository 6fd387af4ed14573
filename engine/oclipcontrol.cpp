#include "engine/oclipcontrol.h"

// Controls are never placed in a sprite file's shared section; the extra
// reset gives them a second empty layer for what they draw on top.
OClipControl::OClipControl() : OClip(nullptr) { Reset(); }
OClipControl::~OClipControl() = default;

bool OClipControl::OnMouseMove(int, int, bool) { return false; }
bool OClipControl::OnLButtonDown(int, int) { return false; }
bool OClipControl::OnLButtonUp(int, int) { return false; }
int OClipControl::OnKeyDown(int, int) { return 0; }
void OClipControl::OnChar(int, int) {}
void OClipControl::SetFocus(bool) {}
