#include "app/omainwindow.h"

#include <algorithm>
#include <iterator>

#include "screens/aframedwnd.h"
#include "screens/aintrownd.h"
#include "screens/controlcenter.h"
#include "screens/dialogs.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "screens/sharedaudio.h"
#include "screens/show.h"

OMainWindow g_MainWindow;

namespace {

constexpr int kIntroSide = 400;  // the window while the intro shows

template <class Screen>
void DeleteScreen(Screen*& screen) {
  delete screen;
  screen = nullptr;
}

}  // namespace

OMainWindow::~OMainWindow() = default;

bool OMainWindow::OnCreate() {
  // The screens are created here in a fixed order as each of them is built:
  // the game screen (it reads and writes the options file), the intro
  // (shrinking the window to 400 x 400 and made current), the shared clips,
  // the game screen's layout, then the dialogs in the order of their rows
  // and the sounds. The intro's close builds the playlist and makes the game
  // screen current.
  std::fill(std::begin(spentKeys), std::end(spentKeys), false);
  g_ControlCenter = new ControlCenter(this, 0, 0, 800, 600);
  auto* intro = new AIntroWnd(this, 0, 0, 600, 600);  // a missing picture ends the program here
  g_IntroWnd = intro;
  intro->backgroundColour = 0xC8C8C8;
  intro->Layout();
  PlaceCentred(kIntroSide, kIntroSide);
  g_CurrentScreen = nullptr;
  intro->redrawMode = RedrawMode::Full;
  intro->Activate(&g_CurrentScreen);
  closeAllowed = true;
  LoadSharedBackgrounds();  // a missing file ends the program here
  LoadSharedButtons();
  g_ControlCenter->Layout();  // the game configuration and sprite sets
  g_ControlCenter->backgroundColour = 0;
  g_ControlCenter->redrawMode = RedrawMode::Dirty;
  for (const DialogRow& row : Dialogs()) {
    row.make(this, *row.global);  // a missing picture of the advertisement ends the program here
    (*row.global)->backgroundColour = 0;
    (*row.global)->redrawMode = row.redrawMode;
  }
  LoadSounds();
  g_PendingScreen = nullptr;
  return true;
}

void OMainWindow::OnDestroy() {
  if (g_ControlCenter) {
    if (g_ControlCenter->demoMode) g_ControlCenter->EndDemo(true);
    // The options and the table only: a game in progress is not saved.
    g_ControlCenter->WriteOptions();
  }
  DeleteScreen(g_IntroWnd);
  DeleteScreen(g_ControlCenter);
  const std::span<const DialogRow> dialogs = Dialogs();
  for (int place = 1; place <= static_cast<int>(dialogs.size()); ++place)
    for (const DialogRow& row : dialogs)
      if (row.deletedAt == place) DeleteScreen(*row.global);
  g_CurrentScreen = g_PendingScreen = g_PressedScreen = nullptr;
  FreeSharedButtons();
  FreeSharedBackgrounds();
}

void OMainWindow::RequestClose() {
  if (g_CurrentScreen && g_CurrentScreen == g_ReklamaWnd) return;
  // The menu gives way at once, without its slide, so the game screen below
  // it hears that it closed.
  if (g_CurrentScreen && g_CurrentScreen == g_MenuWnd) g_MenuWnd->OEngine::Close(0);
  ShowReklamaWnd();
}

void OMainWindow::OnTick(int ms) {
  if (g_QuitRequested && g_CurrentScreen != g_ReklamaWnd) {
    Close();
    return;
  }
  // Music follows the window: it plays while the window is in front and
  // stops when another one is; a stop is posted only when it changes
  // something.
  const bool front = platform && platform->IsInFront();
  if (g_Music) {
    if (front && !g_Music->playing && g_MusicEnabled) g_Music->PlayTrack(RandomTrack);
    else if (!front && (g_Music->playing || wasInFront)) g_Music->Stop();
  }
  wasInFront = front;
  // A key let go while Alt was held, or while another window had the
  // focus, sends no key-up here.
  if (platform)
    for (int k = 0; k < key::Count; ++k) spentKeys[k] = spentKeys[k] && platform->IsKeyHeld(k);
  if (!g_CurrentScreen) return;
  g_CurrentScreen->OnTick(ms);

  OEngine* current = g_CurrentScreen;
  if (!g_PendingScreen || !current || current == g_IntroWnd || current == g_ReklamaWnd) return;
  if (current == g_ControlCenter) {
    g_PendingScreen->Activate(&g_CurrentScreen);
    g_PendingScreen = nullptr;
    return;
  }
  AFramedWnd* dialog = FramedDialog(current);
  if (!dialog) return;
  if (dialog->frameState == FrameIdle) {
    dialog->Hide();
  } else if (dialog->frameState == FrameHidden) {
    OEngine* pending = g_PendingScreen;
    g_PendingScreen = nullptr;
    pending->Activate(&g_CurrentScreen);
  }
}

void OMainWindow::OnPaint() {
  if (!g_CurrentScreen) return;
  RedrawScreenStack(g_CurrentScreen);
  g_CurrentScreen->RedrawAll();
}

void OMainWindow::OnMouseMove(int px, int py) {
  if (g_CurrentScreen) g_CurrentScreen->OnMouseMove(px, py);
}

void OMainWindow::OnLButtonDown(int px, int py) {
  if (g_CurrentScreen) g_CurrentScreen->OnLButtonDown(px, py);
  g_PressedScreen = g_CurrentScreen;
}

void OMainWindow::OnRButtonDown(int px, int py) {
  if (g_CurrentScreen) g_CurrentScreen->OnRButtonDown(px, py);
  g_PressedScreen = g_CurrentScreen;
}

void OMainWindow::OnLButtonUp(int px, int py) {
  if (g_CurrentScreen && g_CurrentScreen == g_PressedScreen) g_CurrentScreen->OnLButtonUp(px, py);
}

void OMainWindow::OnRButtonUp(int px, int py) {
  if (g_CurrentScreen && g_CurrentScreen == g_PressedScreen) g_CurrentScreen->OnRButtonUp(px, py);
}

void OMainWindow::OnKeyDown(int vk, int mods) {
  const bool known = vk >= 0 && vk < key::Count;
  if (known && spentKeys[vk]) return;
  if (vk == key::F3) {
    if (g_Music) g_Music->Stop();
    ShowRestored(false);
  } else if (vk == key::F4) {
    if (fullScreen) LeaveFullScreen();
    else EnterFullScreen();
    if (g_ControlCenter) g_ControlCenter->WindowMode = fullScreen;
    return;
  } else if (vk == key::F5) {
    g_MusicEnabled = !g_MusicEnabled;
    if (g_Music && !g_MusicEnabled) g_Music->Stop();
    else if (g_Music) g_Music->PlayTrack(RandomTrack);
  }
  if (!g_CurrentScreen) return;
  // A sliding dialog gets no key-downs.
  AFramedWnd* dialog = FramedDialog(g_CurrentScreen);
  if (dialog && dialog->frameState != FrameIdle) return;
  OEngine* const screen = g_CurrentScreen;
  OEngine* const pending = g_PendingScreen;
  screen->OnKeyDown(vk, mods);
  // The press closed its screen or sent it away for another: held on, it
  // must not act in the next one (Return on the intro pressing the menu's
  // Play as it repeats).
  const bool gaveWay = g_CurrentScreen != screen || g_PendingScreen != pending ||
                       (dialog && dialog->frameState != FrameIdle);
  if (known && gaveWay) spentKeys[vk] = true;
}

void OMainWindow::OnKeyUp(int vk, int mods) {
  if (vk >= 0 && vk < key::Count && spentKeys[vk]) {
    spentKeys[vk] = false;
    return;
  }
  if (g_CurrentScreen) g_CurrentScreen->OnKeyUp(vk, mods);
}

void OMainWindow::OnChar(int ch, int mods) {
  if (g_CurrentScreen) g_CurrentScreen->OnChar(ch, mods);
}

// The stored window mode follows what the window is after every switch, also
// one that was refused or made for a message box or a web page.
void OMainWindow::OnWindowModeSwitched() {
  if (g_ControlCenter) g_ControlCenter->WindowMode = fullScreen;
}
