// What the dialog tests share: the main window on the headless backend in
// a scratch copy of the built data folder, sound effects whose plays are
// counted by id, and a plain screen below the dialogs that records the
// results handed to it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/omainwindow.h"
#include "engine/oclipedit.h"
#include "engine/oengine.h"
#include "engine/services.h"
#include "platform/headless/headless.h"
#include "screens/aframedwnd.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/sharedaudio.h"
#include "tests/support/golden.h"
#include "tests/support/playfolder.h"

namespace screens_test {

// A screen below the dialogs: a game screen without a field that records
// the results handed to it.
class Below : public ControlCenter {
 public:
  Below() : ControlCenter(&g_MainWindow, 0, 0, 800, 600) { stopped = true; }
  void OnChildClosed(OEngine* child, int result) override { closed.push_back({child, result}); }
  void Activate(OEngine** slot) override {
    ++activations;
    OEngine::Activate(slot);
  }
  struct Closed {
    OEngine* child;
    int result;
  };
  std::vector<Closed> closed;
  int activations = 0;
};

class ScreensTest : public ::testing::Test {
 protected:
  headless::Headless hp;
  std::unique_ptr<OSound> sound;
  Below* below = nullptr;

  void SetUp() override {
    // The game screen below reads and writes its options file here.
    testsupport::EnterPlayCopy("screens");
    OClipEdit::blinkClock = 0;  // as at the start of the program
    SetHostPlatform(&hp);
    g_MainWindow.SetPlatform(&hp);
    g_MainWindow.SetTickInterval(30);
    g_MainWindow.width = 800;
    g_MainWindow.height = 600;
    g_MainWindow.hasWindow = hp.CreateWindow("test", 800, 600, 0);
    sound = std::make_unique<OSound>(hp);
    g_Sound = sound.get();
    ASSERT_TRUE(g_Sound->SetDirectSound(true));
    LoadSounds();
    g_LastHoveredControl = nullptr;
    below = new Below;
    g_ControlCenter = below;
    below->Activate(&g_CurrentScreen);
  }
  void TearDown() override {
    g_CurrentScreen = g_PendingScreen = g_PressedScreen = nullptr;
    delete below;
    g_ControlCenter = nullptr;
    g_Sound = nullptr;
    sound.reset();
  }

  // How often an effect was played so far.
  int Plays(int id) {
    auto it = g_Sound->waves.find(id);
    if (it == g_Sound->waves.end() || !it->second.soundData) return -1;
    return static_cast<int>(static_cast<headless::FakeBuffer*>(it->second.soundData->buffer.get())->plays.size());
  }
  // Ticks the current screen as the main window does.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) g_MainWindow.OnTick(30);
  }
  // The window's client pixels as a picture.
  golden::Image Frame() const {
    golden::Image image(hp.FrameWidth(), hp.FrameHeight());
    image.pixels = hp.Frame();
    return image;
  }
};

// A dialog's frame and title with what lies on them, drawn without the
// backdrop (whose texture would only make the picture large): black shows
// through the frame's window and around the title.
inline golden::Image AtRest(AFramedWnd& dialog) {
  const OClip* frame = dialog.frameClip;
  if (!frame || !dialog.backBuffer) return {};
  int left = static_cast<int>(frame->x), top = static_cast<int>(frame->y);
  int right = left + frame->width, bottom = top + frame->height;
  if (const OClip* title = dialog.titleClip) {
    left = std::min(left, static_cast<int>(title->x));
    top = std::min(top, static_cast<int>(title->y));
  }
  if (dialog.dimOverlay) dialog.dimOverlay->visible = false;
  dialog.RedrawAll();
  if (dialog.dimOverlay) dialog.dimOverlay->visible = true;
  const golden::Image all = golden::FromBitmap(*dialog.backBuffer);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, all.width);
  bottom = std::min(bottom, all.height);
  golden::Image shot(right - left, bottom - top);
  for (int r = 0; r < shot.height; ++r)
    for (int c = 0; c < shot.width; ++c) shot.At(c, r) = all.At(left + c, top + r);
  return shot;
}

}  // namespace screens_test
