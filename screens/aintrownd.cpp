/*
 * The intro screen shows a picture and a version line as clips and counts milliseconds from
 * activation. It closes at the first tick past kShownMs, on a button release or on any key.
 * Closing builds the music playlist and centres the window at the game screen's size (800 by 600
 * when there is none). It then activates the game screen into the current-screen slot.
 */
#include "screens/aintrownd.h"

#include <cstring>

#include "engine/services.h"
#include "game/datafolder.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/sharedaudio.h"
#include "text/ascrolltext.h"

namespace {

constexpr int kPictureKey = 0x004129;

TextStyle VersionStyle() {
  TextStyle s;
  s.textColour = 0xC8C8C8;
  s.backColour = 0xE5C60F;
  s.flags = 0;
  s.charset = 1;
  s.points = 9;
  std::strcpy(s.face, "arial");
  return s;
}

}  // namespace

AIntroWnd::AIntroWnd(OWindow* ownerWindow, int px, int py, int w, int h) : OEngine(ownerWindow, px, py, w, h) {
  introPicture = new OClip;
  if (!introPicture->LoadFile(datafolder::kIntroPicture)) {
    delete introPicture;
    introPicture = nullptr;
    ShowMessage("File i1.clp not found!!!");
    // Without the picture nothing more is built: the program ends with code 255 after the message.
    ExitProgram(255);
  }
  introPicture->SetColourKey(kPictureKey);

  const TextStyle style = VersionStyle();
  auto* version = new AScrollText(&style, 0, 0, width - 33, 50, "", AlignLeft, false, 0);
  version->shadowFlag = true;
  version->Clear();
  version->x = 13;
  version->y = 365;
  version->depth = -1000;
  version->AddText("Version 1.3 \n", AlignLeft, false);
  version->Render(0, false);

  AddClip(introPicture);
  AddClip(version);
  version->visible = true;
}

AIntroWnd::~AIntroWnd() = default;

void AIntroWnd::Activate(OEngine** slot) {
  shownTime = 0;
  OEngine::Activate(slot);
}

void AIntroWnd::OnTick(int ms) {
  shownTime += static_cast<unsigned>(ms);
  if (shownTime <= kShownMs) {
    OEngine::OnTick(ms);
    return;
  }
  Close(0);
  shownTime = 0;
}

OClipControl* AIntroWnd::OnLButtonUp(int, int) {
  Close(0);
  return nullptr;
}

int AIntroWnd::OnKeyDown(int vk, int mods) {
  Close(0);
  // The key still reaches OEngine; the game screen's Activate forgets it.
  return OEngine::OnKeyDown(vk, mods);
}

void AIntroWnd::Close(int result) {
  // Emptied before closing; the game screen's Activate fills the slot again at the end.
  g_CurrentScreen = nullptr;
  BuildMusicPlaylist();
  OEngine::Close(result);
  const int w = g_ControlCenter ? g_ControlCenter->width : 800;
  const int h = g_ControlCenter ? g_ControlCenter->height : 600;
  if (owner) owner->PlaceCentred(w, h);
  if (g_ControlCenter) g_ControlCenter->Activate(&g_CurrentScreen);
}
