#include "screens/agamewnd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <type_traits>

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

// Where an option lives, as a number (a flag as 0 or 1; any number but 0
// sets it). Nothing to get when it has no place now (a volume without its
// device): it is not written then, and its default is 0.
struct OptionPlace {
  std::optional<int> (*get)(const AGameWnd& screen);
  void (*set)(AGameWnd& screen, int value);
};

template <auto member>  // a flag or a number of the game screen
constexpr OptionPlace kMember{
    [](const AGameWnd& screen) -> std::optional<int> { return static_cast<int>(screen.*member); },
    [](AGameWnd& screen, int value) {
      screen.*member = static_cast<std::remove_reference_t<decltype(screen.*member)>>(value);
    }};

template <bool* flag>  // a switch the other screens read
constexpr OptionPlace kFlag{[](const AGameWnd&) -> std::optional<int> { return *flag ? 1 : 0; },
                            [](AGameWnd&, int value) { *flag = value != 0; }};

template <auto* device>  // g_Music or g_Sound: its volume, while it is there
constexpr OptionPlace kVolume{[](const AGameWnd&) -> std::optional<int> {
                                if (!*device) return std::nullopt;
                                return (*device)->volumeOut.GetVolume();
                              },
                              [](AGameWnd&, int value) {
                                if (*device) (*device)->SetVolume(value);
                              }};

// The default of an option that keeps what it is when the file lacks it.
constexpr std::optional<int> kAsItIs = std::nullopt;

struct Option {
  const char* key;         // in the options file; null: not kept there
  std::optional<int> def;  // when the file lacks the key
  bool fallsBack;          // back to its default when the file is missing or incomplete
  const char* demoKey;     // its name in the copy a demo takes, to put back after it; null: none
  OptionPlace place;
};

// The game screen's options, read in this order. The player's name and the
// score table are texts, read and written beside them.
constexpr Option kOptions[] = {
    {"Game.Options.Sound", 1, true, "Sound", kMember<&AGameWnd::Sound>},
    {"Game.Options.Music", 1, false, nullptr, kFlag<&g_MusicEnabled>},
    {"Game.Options.Paused", 0, true, nullptr, kMember<&AGameWnd::Paused>},
    {"Game.Options.Score", 0, true, "Score", kMember<&AGameWnd::Score>},
    // A load makes a new game due in any case.
    {"Game.Options.NewGameNeeded", 0, false, nullptr, kFlag<&g_NewGameNeeded>},
    {"Game.Options.WindowMode", 1, true, nullptr, kMember<&AGameWnd::WindowMode>},
    {"Game.Options.CustomMode", 0, true, "CustomMode", kMember<&AGameWnd::CustomMode>},
    {"Game.Options.CustomLevelNum", 1, false, nullptr, kMember<&AGameWnd::CustomLevelNum>},
    {"Game.Options.StandardLevelNum", 1, false, nullptr, kMember<&AGameWnd::StandardLevelNum>},
    {"Game.Options.MusicVolume", kAsItIs, false, nullptr, kVolume<&g_Music>},
    {"Game.Options.SoundVolume", kAsItIs, false, nullptr, kVolume<&g_Sound>},
    // The editor, chosen in the menu for this run only.
    {nullptr, 0, true, "EditMode", kMember<&AGameWnd::EditMode>},
};

consteval bool OptionRowsHold() {
  for (const Option& option : kOptions)
    if ((option.fallsBack && !option.def) || (!option.key && !option.demoKey)) return false;
  return true;
}
static_assert(OptionRowsHold(), "an option that falls back needs a default, and one not in the file a demo key");

constexpr const char* kNameKey = "Game.Options.PlayerName";
// Its presence tells a complete file from one the fallback is due for.
constexpr const char* kTableKey = "Game.Scores.Table";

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
  for (const Option& option : kOptions) {
    if (!option.key) continue;
    const int def = option.def ? *option.def : option.place.get(*this).value_or(0);
    option.place.set(*this, o.GetInt(option.key, def));
  }
  // Offered in the game-over dialog: cleaned and cut as a recorded name.
  PlayerName = TScoresTable::CleanName(o.GetString(kNameKey, ""));
  const bool complete = o.values.contains(kTableKey);
  scores.Clear();
  scores.LoadFromText(o.GetString(kTableKey, ""));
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
    for (const Option& option : kOptions)
      if (option.fallsBack) option.place.set(*this, *option.def);
    demoMode = false;
    snapshotValid = false;
    snapshot = OConfig();
    PlayerName.clear();
    scores.Clear();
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
  for (const Option& option : kOptions)
    if (option.key)
      if (const std::optional<int> value = option.place.get(*this)) o.SetInt(option.key, *value);
  o.SetString(kNameKey, PlayerName);
  std::string table;
  scores.SaveToText(table);
  o.SetString(kTableKey, table);
  if (optionsFileHeld) return false;  // said when it was read
  if (SaveCryptFile(optionsFile, o.SaveText(), CryptKey(CryptKind::Options))) return true;
  std::fprintf(stderr, "velmoquin: %s cannot be written (%s); it keeps what it held before\n", optionsFile.c_str(),
               std::strerror(errno));
  return false;
}

void AGameWnd::SnapshotOptions() {
  snapshot = OConfig();
  for (const Option& option : kOptions)
    if (option.demoKey) snapshot.SetInt(option.demoKey, option.place.get(*this).value_or(0));
  snapshotValid = true;
}

void AGameWnd::RestoreOptions() {
  if (!snapshotValid) return;
  // A key the copy lacks keeps what the option is now.
  for (const Option& option : kOptions)
    if (option.demoKey)
      option.place.set(*this, snapshot.GetInt(option.demoKey, option.place.get(*this).value_or(0)));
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
