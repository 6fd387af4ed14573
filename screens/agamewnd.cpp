#include "screens/agamewnd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/oclipcontrol.h"
#include "engine/random.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "screens/aframedwnd.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "screens/sharedaudio.h"
#include "screens/show.h"

bool g_NewGameNeeded = false;

namespace {

// Milliseconds gathered toward the next blink of the overlays; a new game
// screen starts it again.
int g_OverlayBlinkTime = 0;

constexpr int kBlinkMs = 600;
constexpr int kOverlayEdge = 776, kOverlayStrip = 24, kOverlayTop = 100, kOverlayGap = 20;
constexpr double kPauseDepth = -100000;
constexpr double kDemoDepth = -1000000;
constexpr int kDragStripRight = 600, kDragStripBottom = 10;

bool On(OConfig& c, const char* key, int def) { return c.GetInt(key, def) != 0; }

// Options, a score table and a saved game: a few kilobytes, far less than
// this even with a thousand rows of long names.
constexpr std::size_t kMaxOptionsFile = 1u << 20;

// Moves a damaged options file, scores and saved game included, to a name no
// earlier one has, where the player can find it, before the options are
// written over it. False when it could not be moved: it must then stay as
// it is.
bool KeepAside(const std::string& file, const char* damage, bool used) {
  const std::string aside = plat::KeepAside(file, ".bad");
  if (aside.empty()) {
    std::fprintf(stderr, "velmoquin: %s: %s, and it cannot be kept aside: it stays, and the options are not saved\n",
                 file.c_str(), damage);
    return false;
  }
  std::fprintf(stderr, "velmoquin: %s: %s; kept as %s, %s\n", file.c_str(), damage, aside.c_str(),
               used ? "going on with the options read from it" : "starting with default options");
  return true;
}

}  // namespace

AGameWnd::AGameWnd(OWindow* ownerWindow, int px, int py, int w, int h) : OEngine(ownerWindow, px, py, w, h) {
  g_OverlayBlinkTime = 0;
  AGameWnd::LoadState();
  WriteOptions();
}

AGameWnd::~AGameWnd() = default;

bool AGameWnd::Layout() {
  LoadResources();
  Start();
  return true;
}

bool AGameWnd::Start() {
  if (owner && owner->GetPlatform()) rng::srand(owner->GetPlatform()->Milliseconds());
  Sound = true;
  PlayerName.clear();
  dragging = false;
  demoMode = false;
  AGameWnd::LoadState();
  if (g_Sound) g_Sound->enabled = Sound;
  return true;
}

bool AGameWnd::ReadOptions() {
  OConfig& o = options;
  Sound = On(o, "Game.Options.Sound", 1);
  g_MusicEnabled = On(o, "Game.Options.Music", 1);
  Paused = On(o, "Game.Options.Paused", 0);
  Score = o.GetInt("Game.Options.Score", 0);
  g_NewGameNeeded = On(o, "Game.Options.NewGameNeeded", 0);
  WindowMode = On(o, "Game.Options.WindowMode", 1);
  CustomMode = On(o, "Game.Options.CustomMode", 0);
  CustomLevelNum = o.GetInt("Game.Options.CustomLevelNum", 1);
  StandardLevelNum = o.GetInt("Game.Options.StandardLevelNum", 1);
  const int music = o.GetInt("Game.Options.MusicVolume", g_Music ? g_Music->volumeOut.GetVolume() : 0);
  if (g_Music) g_Music->SetVolume(music);
  const int sound = o.GetInt("Game.Options.SoundVolume", g_Sound ? g_Sound->volumeOut.GetVolume() : 0);
  if (g_Sound) g_Sound->SetVolume(sound);
  // Offered in the game-over dialog: cleaned and cut as a recorded name.
  PlayerName = TScoresTable::CleanName(o.GetString("Game.Options.PlayerName", ""));
  const std::string table = o.GetString("Game.Scores.Table", "");
  const bool complete = !o.failed;
  scores.Clear();
  scores.LoadFromText(table);
  return complete;
}

void AGameWnd::LoadState() {
  if (demoMode) EndDemo(true);
  std::string text;
  const CryptError read = LoadCryptFileStatus(optionsFile, text, CryptKey(CryptKind::Options), kMaxOptionsFile);
  bool complete = false;
  // A file that is there but cannot be read is damaged, not missing.
  const char* damage = read == CryptOk || read == CryptNoFile ? nullptr : CryptErrorText(read);
  if (read == CryptOk) {
    // Judged by what was lost: a text that only lacks the line feed after
    // its last closing brace gave every value.
    options.LoadString(text);
    if (options.unread != 0) damage = "its text cannot be read to the end";
    complete = ReadOptions();
  }
  optionsFileHeld = damage && !KeepAside(optionsFile, damage, complete);
  if (!complete) {
    Sound = true;
    Score = 0;
    Paused = false;
    demoMode = false;
    snapshotValid = false;
    snapshot = OConfig();
    PlayerName.clear();
    scores.Clear();
    WindowMode = true;
    EditMode = false;
    CustomMode = false;
  }
  if (g_Sound) g_Sound->enabled = Sound;
  g_NewGameNeeded = true;
  EditMode = false;
  // A pause kept in the file shows as one.
  if (Paused) AddPauseOverlays();
  else Unpause();
}

bool AGameWnd::WriteOptions() {
  OConfig& o = options;
  o.SetInt("Game.Options.Sound", Sound);
  o.SetInt("Game.Options.Music", g_MusicEnabled);
  o.SetInt("Game.Options.Paused", Paused);
  o.SetInt("Game.Options.Score", Score);
  o.SetInt("Game.Options.NewGameNeeded", g_NewGameNeeded);
  o.SetInt("Game.Options.WindowMode", WindowMode);
  o.SetInt("Game.Options.CustomMode", CustomMode);
  o.SetInt("Game.Options.CustomLevelNum", CustomLevelNum);
  o.SetInt("Game.Options.StandardLevelNum", StandardLevelNum);
  if (g_Music) o.SetInt("Game.Options.MusicVolume", g_Music->volumeOut.GetVolume());
  if (g_Sound) o.SetInt("Game.Options.SoundVolume", g_Sound->volumeOut.GetVolume());
  o.SetString("Game.Options.PlayerName", PlayerName);
  std::string table;
  scores.SaveToText(table);
  o.SetString("Game.Scores.Table", table);
  if (optionsFileHeld) return false;  // said when it was read
  if (SaveCryptFile(optionsFile, o.SaveText(), CryptKey(CryptKind::Options))) return true;
  std::fprintf(stderr, "velmoquin: %s cannot be written (%s); it keeps what it held before\n", optionsFile.c_str(),
               std::strerror(errno));
  return false;
}

void AGameWnd::SnapshotOptions() {
  snapshot = OConfig();
  snapshot.SetInt("Sound", Sound);
  snapshot.SetInt("Score", Score);
  snapshot.SetInt("EditMode", EditMode);
  snapshot.SetInt("CustomMode", CustomMode);
  snapshotValid = true;
}

void AGameWnd::RestoreOptions() {
  if (!snapshotValid) return;
  Sound = On(snapshot, "Sound", Sound);
  Score = snapshot.GetInt("Score", Score);
  EditMode = On(snapshot, "EditMode", EditMode);
  CustomMode = On(snapshot, "CustomMode", CustomMode);
  if (g_Sound) g_Sound->enabled = Sound;  // the switch is heard, not only stored
  RedrawAll();
  g_NewGameNeeded = false;
}

void AGameWnd::NewGame() {
  Score = 0;
  g_NewGameNeeded = false;
  stopped = false;
  snapshot = OConfig();
  snapshotValid = false;
  if (demoMode) EndDemo(true);
}

void AGameWnd::BeginDemo(bool takeSnapshot) {
  if (Paused) Unpause();
  if (demoMode) return;  // another demo level: the look and the copy stay
  EditMode = false;
  AddOverlays(sharedbg::DemoUpper, sharedbg::DemoLower, kDemoDepth, demoClip);
  if (takeSnapshot) SnapshotOptions();
  demoMode = true;
  if (g_MusicEnabled && g_Music) g_Music->PlayTrack(RandomTrack);
}

void AGameWnd::EndDemo(bool restore) {
  demoMode = false;
  if (restore) RestoreOptions();
  RemoveOverlay(demoClip);
  RemoveOverlay(lowerClip);
  RedrawAll();
}

void AGameWnd::GameOver() {
  RedrawAll();
  ShowGameOverWnd();
  stopped = true;
}

void AGameWnd::Pause() {
  if (EditMode) return;
  Paused = true;
  AddPauseOverlays();
  if (g_Music) g_Music->Stop();
}

void AGameWnd::Unpause() {
  Paused = false;
  RemoveOverlay(pauseClip);
  RemoveOverlay(lowerClip);
}

void AGameWnd::AddPauseOverlays() { AddOverlays(sharedbg::PauseUpper, sharedbg::PauseLower, kPauseDepth, pauseClip); }

void AGameWnd::AddOverlays(int upper, int lower, double depth, OClip*& upperClip) {
  RemoveOverlay(upperClip);
  RemoveOverlay(lowerClip);
  auto copy = [this, depth](int number, double y) -> OClip* {
    OClip* clip = CopyOfSharedBackground(number);
    if (!clip) return nullptr;
    clip->x = kOverlayEdge + (kOverlayStrip - clip->width) / 2;
    clip->y = y;
    clip->depth = depth;
    if (AddClip(clip)) return clip;
    delete clip;  // an empty picture: nothing to show
    return nullptr;
  };
  upperClip = copy(upper, kOverlayTop);
  lowerClip = copy(lower, kOverlayTop + (upperClip ? upperClip->height : 0) + kOverlayGap);
  SortByDepth();
}

void AGameWnd::RemoveOverlay(OClip*& clip) {
  if (clip) RemoveClip(clip, true);
  clip = nullptr;
}

bool AGameWnd::InFront() const {
  plat::Platform* p = owner ? owner->GetPlatform() : nullptr;
  return !p || p->IsInFront();
}

void AGameWnd::ForgetKeyPresses() {
  if (plat::Platform* p = owner ? owner->GetPlatform() : nullptr) p->ForgetKeyPresses();
}

void AGameWnd::Activate(OEngine** currentSlot) {
  if (owner) {
    if (WindowMode) owner->EnterFullScreen();
    else owner->LeaveFullScreen();
  }
  OEngine::Activate(currentSlot);
  ForgetKeyPresses();  // the key that ended the intro
  NewGame();
  SortByDepth();  // the new field's clips go under the side buttons
  RedrawAll();
  // The menu comes over the game at once and lets it draw again as it
  // ticks; without a menu the game must show by itself.
  if (g_MenuWnd) blitOnRedraw = false;
  ShowMenuWnd();
}

void AGameWnd::OnTick(int ms) {
  if (g_NewGameNeeded && !stopped) {
    NewGame();
    g_NewGameNeeded = false;
  } else if (!InFront() && !Paused && !demoMode) {
    Pause();
  } else if (dragging) {
    // In full screen nothing moves: the place is the window's for later.
    if (!owner->fullScreen) {
      int cx = 0, cy = 0;
      owner->GetCursorPos(cx, cy);
      owner->SetPlacement(owner->x + cx - dragX, owner->y + cy - dragY, owner->width, owner->height);
    }
  } else if (demoMode || Paused) {
    g_OverlayBlinkTime += ms;
    if (g_OverlayBlinkTime > kBlinkMs) {
      g_OverlayBlinkTime = 0;
      for (OClip* clip : {pauseClip, demoClip, lowerClip})
        if (clip) SetClipVisible(clip, !clip->visible);
    }
  }
  OEngine::OnTick(ms);
}

OClipControl* AGameWnd::OnMouseMove(int px, int py) { return OEngine::OnMouseMove(px, py); }

OClipControl* AGameWnd::OnLButtonDown(int px, int py) {
  if (py <= kDragStripBottom && px <= kDragStripRight && owner) {
    dragX = px;
    dragY = py;
    dragging = true;
    return nullptr;
  }
  return OEngine::OnLButtonDown(px, py);
}

OClipControl* AGameWnd::OnLButtonUp(int px, int py) {
  dragging = false;
  OClipControl* control = OEngine::OnLButtonUp(px, py);
  if (demoMode) ShowMenuWnd();
  else if (Paused) Unpause();
  else if (control && g_Sound) g_Sound->Play(SoundClick, false);
  return control;
}

OClipControl* AGameWnd::OnRButtonDown(int, int) {
  if (!Paused && !demoMode) Pause();
  if (demoMode) ShowMenuWnd();
  return nullptr;
}

int AGameWnd::OnKeyDown(int vk, int mods) {
  if (Paused) Unpause();
  if (demoMode) {
    ShowMenuWnd();
    return 0;
  }
  if (vk == key::Esc) ShowMenuWnd();
  if (vk == key::Pause && !Paused) Pause();
  if (vk == key::F1) ShowHelpWnd();
  if (vk == key::F3 && owner) owner->ShowRestored(false);
  return OEngine::OnKeyDown(vk, mods);
}

void AGameWnd::OnControlClick(OClipControl*) {}

void AGameWnd::OnChildClosed(OEngine* child, int result) {
  // The battle is current again: what was pressed meanwhile (arrows that
  // moved a menu's focus or scrolled the help) does not drive the tank; a
  // key still held does.
  ForgetKeyPresses();
  if (child && child == g_RestartWnd) {
    g_NewGameNeeded = result == DialogOk;
  } else if (child && child == g_MenuWnd) {
    // Every way out of the menu (Back, Play, Load, Exit) ends here: the
    // options are written, and the game is saved only by the save button
    // and the save-game question.
    if (result == DialogOk) {
      OnMenuClosed();
      WriteOptions();
    }
    return;
  } else if (child && child == g_GameOverWnd) {
    ShowMenuWnd();
    return;
  } else if (child && child == g_ExitWnd && result == DialogOk) {
    if (owner) owner->Close();
    return;
  }
  RedrawAll();
}
