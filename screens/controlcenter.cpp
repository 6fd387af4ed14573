#include "screens/controlcenter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/oclipbutton.h"
#include "engine/random.h"
#include "engine/services.h"
#include "game/battledata.h"
#include "game/clipids.h"
#include "game/datafolder.h"
#include "game/editfield.h"
#include "game/tick.h"
#include "screens/aframedwnd.h"
#include "screens/globals.h"
#include "screens/sharedaudio.h"
#include "screens/show.h"

namespace {

constexpr double kButtonDepth = -1000000;
constexpr int kBonusTime = 120000, kBonusStep = 60;  // ms
constexpr size_t kMissingListed = 10;                // paths named in the message

// Scores and lives come from files too: they stop at the int range.
int SatAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

std::string MissingFilesMessage(const std::vector<std::string>& paths) {
  std::string text = paths.size() == 1 ? "error loading file\n" : "error loading files\n";
  for (size_t i = 0; i < paths.size() && i < kMissingListed; ++i) text += paths[i] + "\n";
  if (paths.size() > kMissingListed) text += "and " + std::to_string(paths.size() - kMissingListed) + " more\n";
  return text + "please reinstall the game";
}

}  // namespace

ControlCenter::ControlCenter(OWindow* ownerWindow, int px, int py, int w, int h)
    : AGameWnd(ownerWindow, px, py, w, h) {}

ControlCenter::~ControlCenter() { DeleteField(); }

void ControlCenter::LoadResources() {
  std::string fault = ReadGameConfig(datafolder::kConfigFile, config);
  if (fault.empty() && !(fault = EditorPalettesFault(config)).empty())
    fault = std::string(datafolder::kConfigFile) + ": " + fault;
  if (!fault.empty()) {
    if (owner) owner->LeaveFullScreen();
    std::fprintf(stderr, "velmoquin: %s\n", fault.c_str());
    ShowMessage("Error loading confiruration.\n Please reinstall.");
    ExitProgram(255);
  }
  namespace df = datafolder;
  std::vector<std::string> missing = playClips.Load(df::kPlaySprites.folder, df::kPlaySprites.count);
  for (const std::string& path : editClips.Load(df::kEditSprites.folder, df::kEditSprites.count))
    missing.push_back(path);
  for (const std::string& path : iconClips.Load(df::kIconSprites.folder, df::kIconSprites.count))
    missing.push_back(path);
  if (!missing.empty()) ShowMessage("%s", MissingFilesMessage(missing).c_str());

  exitButton = MakeButton(icon::SideExit, 780, 5);
  minimiseButton = MakeButton(icon::SideMinimise, 780, 25);
  windowButton = MakeButton(icon::SideWindow, 780, 45);
  helpButton = MakeButton(icon::SideHelp, 780, 65);
  editorButton = MakeButton(icon::BackToEditor, 700, 3);
  if (editorButton) SetClipVisible(editorButton, false);
}

OClipButton* ControlCenter::MakeButton(int picture, int px, int py) {
  auto* button = new OClipButton;
  if (static_cast<size_t>(picture) < iconClips.clips.size())
    button->CopyFrom(iconClips.clips[static_cast<size_t>(picture)]);
  button->x = px;
  button->y = py;
  button->depth = kButtonDepth;
  if (AddControl(button)) return button;
  delete button;  // its icon did not load: no button
  return nullptr;
}

int ControlCenter::TimeBonus(int levelTimeMs) {
  return levelTimeMs >= kBonusTime ? 0 : static_cast<int>((kBonusTime - static_cast<long long>(levelTimeMs)) / kBonusStep);
}

std::string ControlCenter::NextMapPath(const std::string& path, const std::string& pattern) const {
  const LevelSet* set = LevelSetOfPattern(pattern);
  return set ? NextLevelPath(*set, path) : "";
}

int ControlCenter::MapNumberOf(const std::string& pattern) const {
  const LevelSet* set = LevelSetOfPattern(pattern);
  return set ? LevelNumberOf(*set, currentMap) : 0;
}

int ControlCenter::CountCustomMaps() { return static_cast<int>(ListLevels(kCustomSet).size()); }
int ControlCenter::CountStandardMaps() { return static_cast<int>(ListLevels(kStandardSet).size()); }

int ControlCenter::FieldState() { return field ? field->State() : Lost; }

void ControlCenter::DeleteField() {
  delete field;
  field = nullptr;
}

void ControlCenter::EndTestPlay() {
  if (editorButton) SetClipVisible(editorButton, false);
  testPlay = false;
}

void ControlCenter::OpenBattle(const std::string& set, int number, DemoMode mode) {
  BattleSetup setup;
  setup.screen = this;
  setup.gameConfig = &config;
  setup.levelPath = currentMap;
  setup.playClips = playClips.clips;
  setup.iconClips = iconClips.clips;
  setup.levelNumber = number;
  setup.setName = set;
  setup.demoMode = mode;
  setup.testPlay = testPlay;
  setup.keys = owner ? owner->GetPlatform() : nullptr;
  setup.playSound = [](int id, bool interrupt) {
    if (g_Sound) g_Sound->Play(id, interrupt);
  };
  auto* battle = new BattleField(setup);
  field = battle;
  if (battle->Loaded()) return;
  // A broken level set: say so, keep the options and scores, and end with
  // a code that says it failed.
  std::fprintf(stderr, "velmoquin: %s: %s\n", currentMap.c_str(), battle->LoadFault().c_str());
  ShowMessage("%s", BattleField::kCorruptLevelMessage);
  if (demoMode) EndDemo(true);
  WriteOptions();
  ExitProgram(255);
}

void ControlCenter::ChooseStartLevel(const LevelSet*& set, int& number) {
  std::vector<int> levels = ListLevels(*set);
  auto has = [&levels](int n) { return std::find(levels.begin(), levels.end(), n) != levels.end(); };
  if (has(number)) return;
  if (levels.empty() && set == &kCustomSet) {
    ShowMessage("No custom level was found.\nThe game plays the standard set.");
    CustomMode = false;
    set = &kStandardSet;
    number = StandardLevelNum;
    levels = ListLevels(*set);
    if (has(number)) return;
  }
  if (levels.empty()) return;  // nothing to fall back on: the level's own check tells
  ShowMessage("Level %d of the %s set was not found.\nThe game starts at level %d.", number, set->name,
              levels.front());
  number = levels.front();
  (set == &kCustomSet ? CustomLevelNum : StandardLevelNum) = number;
}

void ControlCenter::NewGame() {
  AGameWnd::NewGame();
  freshGame = true;
  EndTestPlay();
  DeleteField();
  if (EditMode) {
    OpenEditor();  // it opens the first custom level itself
    return;
  }
  const LevelSet* set = CustomMode ? &kCustomSet : &kStandardSet;
  int number = CustomMode ? CustomLevelNum : StandardLevelNum;
  ChooseStartLevel(set, number);
  mapFormat = set->pattern;
  setName = set->name;
  currentMap = LevelPath(*set, number);
  OpenBattle(setName, CurrentMapNumber());
}

void ControlCenter::OpenEditor() {
  auto* editor = new EditField(this, &config, editClips.clips, iconClips.clips);
  editor->onSetChanged = [this](int count) { ClampCustomLevels(count); };
  editor->onMenu = [] { ShowMenuWnd(); };
  editor->onAsk = [] { ShowClearTop10Wnd(); };
  field = editor;
}

void ControlCenter::BackToEditor() {
  DeleteField();
  OpenEditor();
  field->LoadMap(currentMap);
  EndTestPlay();
}

void ControlCenter::ResumeEditor() {
  if (testPlay) BackToEditor();
  else if (!dynamic_cast<EditField*>(field)) g_NewGameNeeded = true;  // none yet: it opens at the next tick
}

void ControlCenter::ClampCustomLevels(int count) {
  CustomLevelNum = std::clamp(CustomLevelNum, 1, std::max(count, 1));
  if (options.GetString("game.cset", "") != kCustomSet.name) return;
  const int saved = LevelNumberOf(kCustomSet, options.GetString("game.clevel", ""));
  if (saved <= count) return;
  options.SetString("game.clevel", count > 0 ? LevelPath(kCustomSet, count) : "");
}

void ControlCenter::OnTick(int ms) {
  SortByDepth();
  AGameWnd::OnTick(ms);
  // A dialog covers the screen at the end of this tick: painting ends now,
  // before the screen hears any cursor after it (its close hands one over
  // before it says that it closed), and whether the button came up meanwhile
  // or not.
  if (g_PendingScreen)
    if (auto* editor = dynamic_cast<EditField*>(field)) editor->StopPainting();
  if (!field || Paused || stopped) return;
  field->Tick(kGameTickMs);
  // A dialog on its way covers the screen before the player sees the step.
  if (!g_PendingScreen) freshGame = false;
  const int state = field->State();
  const bool ended = state == Lost || state == Won;
  if (demoMode) {
    if (ended) StartDemo();  // another demo level, possibly the same
    return;
  }
  if (ended && testPlay) {
    BackToEditor();
  } else if (state == Lost) {
    OConfig result;
    field->SaveState(result);
    Score = SatAdd(Score, result.GetInt("game.score", 0));
    GameOver();
  } else if (state == Won) {
    LevelWon();
  } else if (field->WantsTestPlay()) {
    testPlay = true;
    currentMap = field->MapPath();
    DeleteField();
    OpenBattle(kCustomSet.name, MapNumberOf(kCustomSet.pattern));
    if (editorButton) SetClipVisible(editorButton, true);
  }
}

void ControlCenter::LevelWon() {
  OConfig result;
  field->SaveState(result);
  const int levelScore = result.GetInt("game.score", 0);
  const int robots = result.GetInt("game.stat.robots", 0);
  const int towers = result.GetInt("game.stat.towers", 0);
  const int time = result.GetInt("game.stat.time", 0);
  const int bonus = TimeBonus(time);
  Score = SatAdd(Score, SatAdd(levelScore, bonus));
  currentMap = NextMapPath(currentMap, mapFormat);
  if (currentMap.empty()) {
    GameOver();  // the set is finished
    return;
  }
  ShowStatisticsWnd(time, towers, robots, levelScore, bonus);
  DeleteField();
  OpenBattle(setName, CurrentMapNumber());
  // The lives left, and one more for every 100 points of the level.
  result.SetInt("game.livesatstart", SatAdd(result.GetInt("game.lives", 0), levelScore / 100));
  field->LoadState(result);
}

bool ControlCenter::CanSaveGame() const {
  // The field knows what it is; a game that is over has nothing to save.
  return !stopped && !freshGame && field && field->CanBeSaved();
}

bool ControlCenter::SaveGame() {
  if (CanSaveGame()) {
    OConfig state;
    field->SaveState(state);
    options.SetString("game.curent", state.SaveText());
    options.SetString("game.clevel", currentMap);
    options.SetString("game.cstamp", mapFormat);
    options.SetString("game.cset", setName);
    // The total apart from the options' own, which later saves change.
    options.SetInt("game.cscore", Score);
  }
  if (WriteOptions()) return true;
  // The player would believe it saved and lose what was played since.
  ShowMessage("The game could not be saved.");
  return false;
}

void ControlCenter::LoadState() {
  AGameWnd::LoadState();
  const std::string level = options.GetString("game.clevel", "");
  if (level.empty()) return;  // no game saved: a new game at the next tick
  // The path is made again from the set's own pattern; "game.cstamp" is
  // only kept for the file.
  const LevelSet* set = LevelSetNamed(options.GetString("game.cset", ""));
  if (set == &kDemoSet) set = nullptr;
  const int number = set ? LevelNumberOf(*set, level) : 0;
  const std::vector<int> levels = set ? ListLevels(*set) : std::vector<int>{};
  if (!number || std::find(levels.begin(), levels.end(), number) == levels.end()) {
    ShowMessage("The level of the saved game was not found.\nA new game starts.");
    return;
  }
  currentMap = LevelPath(*set, number);
  mapFormat = set->pattern;
  setName = set->name;
  // The game plays on in its own set, whatever the options last chose: a
  // custom game stays out of the top ten, a standard one goes in.
  CustomMode = set == &kCustomSet;
  Score = options.GetInt("game.cscore", Score);
  OConfig state;
  state.LoadString(options.GetString("game.curent", ""));
  EndTestPlay();
  DeleteField();
  OpenBattle(setName, number);
  field->LoadState(state);
  g_NewGameNeeded = false;
}

std::vector<std::string> ControlCenter::PlayableDemos() const {
  std::vector<std::string> demos;
  for (int number : ListLevels(kDemoSet)) {
    std::string path = LevelPath(kDemoSet, number);
    const std::string fault = BattleField::DemoFault(path, number);
    if (fault.empty()) demos.push_back(std::move(path));
    else std::fprintf(stderr, "velmoquin: %s skipped: %s\n", path.c_str(), fault.c_str());
  }
  return demos;
}

void ControlCenter::BeginDemo(bool snapshot) {
  std::vector<std::string> demos = PlayableDemos();
  if (demos.empty()) return;
  AGameWnd::BeginDemo(snapshot);
  PlayDemo(demos);
}

void ControlCenter::StartDemo() { PlayDemo(PlayableDemos()); }

void ControlCenter::PlayDemo(const std::vector<std::string>& demos) {
  DeleteField();
  EndTestPlay();
  mapFormat = kDemoSet.pattern;
  setName = kDemoSet.name;
  currentMap.clear();
  if (demos.empty()) return;  // nothing plays until the demo is left
  currentMap = demos[static_cast<size_t>(rng::rand()) % demos.size()];
  OpenBattle(setName, CurrentMapNumber(), DemoMode::Playback);
}

OClipControl* ControlCenter::OnMouseMove(int px, int py) {
  OClipControl* control = AGameWnd::OnMouseMove(px, py);
  if (field) field->OnMouseMove(px, py, control);
  return control;
}

OClipControl* ControlCenter::OnLButtonDown(int px, int py) {
  OClipControl* control = AGameWnd::OnLButtonDown(px, py);
  if (field) field->OnLButtonDown(px, py, control);
  return control;
}

OClipControl* ControlCenter::OnLButtonUp(int px, int py) {
  OClipControl* control = AGameWnd::OnLButtonUp(px, py);
  if (field) field->OnLButtonUp(px, py, control);
  return control;
}

int ControlCenter::OnKeyDown(int vk, int mods) {
  if (field) field->OnKeyDown(vk, mods);
  return AGameWnd::OnKeyDown(vk, mods);
}

void ControlCenter::OnChar(int ch, int mods) {
  OEngine::OnChar(ch, mods);
  if (field) field->OnChar(ch, mods);
}

void ControlCenter::OnControlClick(OClipControl* control) {
  if (!control) return;
  if (control == exitButton) {
    ShowExitWnd();
  } else if (control == minimiseButton) {
    if (owner) owner->ShowRestored(false);
  } else if (control == windowButton) {
    // Only for now: the option keeps its value for the next start.
    const bool keep = WindowMode;
    if (owner && owner->fullScreen) owner->LeaveFullScreen();
    else if (owner) owner->EnterFullScreen();
    WindowMode = keep;
  } else if (control == helpButton) {
    ShowHelpWnd();
  } else if (control == editorButton) {
    BackToEditor();
  }
}

void ControlCenter::OnChildClosed(OEngine* child, int result) {
  // The left button may have come up while the dialog was current.
  if (auto* editor = dynamic_cast<EditField*>(field)) editor->StopPainting();
  if (child && child == g_ClearTop10Wnd && EditMode && result == DialogOk && field) field->OnConfirm();
  AGameWnd::OnChildClosed(child, result);
}
