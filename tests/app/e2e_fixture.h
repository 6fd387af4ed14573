// The whole program for the end-to-end tests: WinMain on the headless
// backend in a scratch copy of the built data, a hook before every tick,
// and the helpers that wait for a screen and press or click what it shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "app/winmain.h"
#include "engine/oclip.h"
#include "game/battlefield.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "screens/aframedwnd.h"
#include "screens/amenuwnd.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/sharedaudio.h"
#include "tests/support/golden.h"

namespace e2e {

class GameRun : public ::testing::Test {
 protected:
  void TearDown() override {
    g_QuitRequested = false;
    g_MusicEnabled = false;
    g_NewGameNeeded = false;
  }
  // Runs the program until Alt+F4 at `quitAt` ms; `each` sees the program
  // before every tick, with the virtual time.
  int Run(uint32_t quitAt, std::function<void(uint32_t)> each = {}) {
    hp.KeyDownAt(quitAt, key::Alt);
    hp.KeyDownAt(quitAt, key::F4);
    bool menuSkipped = !skipStartMenu;
    hp.onTimeAdvanced = [&](uint32_t now) {
      // As a key pressed on the intro: the game screen from the first tick.
      if (skipIntro && g_IntroWnd && g_CurrentScreen == g_IntroWnd) g_IntroWnd->Close(0);
      // The menu that opens with the game goes at once, so the game plays
      // from its first tick on.
      if (!menuSkipped && g_MenuWnd && g_CurrentScreen == g_MenuWnd) {
        menuSkipped = true;
        g_ControlCenter->blitOnRedraw = true;
        g_MenuWnd->OEngine::Close(0);
      }
      if (each && g_ControlCenter) each(now);
    };
    SharedAudio audio(hp);
    return WinMain(hp);
  }
  // What the window shows in a rectangle.
  golden::Image Shot(int x, int y, int w, int h) const {
    golden::Image image(w, h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) image.At(c, r) = hp.Pixel(x + c, y + r);
    return image;
  }
  static BattleField* Battle() { return dynamic_cast<BattleField*>(g_ControlCenter->field); }
  void Press(uint32_t at, int vk) {
    hp.KeyDownAt(at, vk);
    hp.KeyUpAt(at + 10, vk);
  }
  // The dialog is current and has slid in: it takes keys and clicks.
  static bool Idle(OEngine* screen) {
    AFramedWnd* d = FramedDialog(screen);
    return d && g_CurrentScreen == screen && d->frameState == FrameIdle;
  }
  // A click on the middle of a clip of a screen, 10 ms from now.
  void Click(uint32_t now, const OEngine* screen, const OClip* c) {
    hp.ClickAt(now + 10, screen->x + static_cast<int>(c->x) + c->width / 2,
               screen->y + static_cast<int>(c->y) + c->height / 2);
  }

  headless::Headless hp;
  bool skipIntro = true;
  bool skipStartMenu = true;
};

// Level 1 of the built set played by keys: out of the Base down to the
// Tower's row, a turn on the spot to face it, then the gun. The drive and
// the shot work on any build.
struct LevelOneBot {
  enum Phase { Drive, Turn, Fire } phase = Drive;
  int shots = 0;

  // The keys for the next tick.
  void Keys(headless::Headless& hp, BattleField& b) {
    const Robot* p = b.Player();
    if (!p) return;
    if (phase == Drive && p->row == 6) phase = Turn;
    if (phase == Turn && p->dir == OMapObject::Right && p->speed == 0) phase = Fire;
    hp.SetKeyHeld(key::Down, phase == Drive);
    hp.SetKeyHeld(key::Ctrl, phase == Turn);
    hp.SetKeyHeld(key::Right, phase == Turn);
    hp.SetKeyHeld(key::Space, phase == Fire);
    for (const OMapObject* o : b.movers) shots += IsMissile(o->code) && o->row == 6;
  }
};

}  // namespace e2e
