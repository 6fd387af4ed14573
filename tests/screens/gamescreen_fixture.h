// The game screen for the tests: a ControlCenter on an 800 x 600 headless
// window, in a scratch copy of the built data set whose level folders the
// test fills with small levels of its own; a field that records what the
// screen does with it; options files written as the game writes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/services.h"
#include "platform/headless/headless.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "store/oconfig.h"
#include "tests/game/battle_fixture.h"
#include "tests/support/playfolder.h"

namespace gamescreen {

namespace fs = std::filesystem;

// A level of a set with no Tower (won at its first tick) or with one.
inline void AddLevel(const LevelSet& set, int number, bool tower = false) {
  battletest::Level level;
  level.set = set.name;
  level.number = number;
  if (tower) level.rows = {"", "", "", "", "          T"};
  fs::create_directories(set.folder);
  battletest::WriteLevel(LevelPath(set, number), level.Config());
}

// An options file holding these keys (and an empty score table unless the
// keys say otherwise or `withTable` is off).
inline void WriteOptions(OConfig options, bool withTable = true) {
  if (withTable && !options.values.count("Game.Scores.Table")) options.SetString("Game.Scores.Table", "");
  ASSERT_TRUE(SaveCryptFile("velmoquin.dat", options.SaveText(), CryptKey(CryptKind::Options)));
}

inline OConfig ReadOptions() {
  std::string text;
  OConfig options;
  EXPECT_TRUE(LoadCryptFile("velmoquin.dat", text, CryptKey(CryptKind::Options)));
  options.LoadString(text);
  return options;
}

// Stands in for the battle: reports the state and results it is given and
// writes down what reaches it.
struct FakeField : ActionField {
  int state = Running;
  OConfig result;  // what SaveState hands over
  int ticks = 0;
  std::vector<std::string>* log = nullptr;

  int State() override { return state; }
  void Tick(int ms) override {
    ++ticks;
    Note("tick " + std::to_string(ms));
  }
  void SaveState(OConfig& out) override { out = result; }
  void LoadState(OConfig& in) override { Note("load " + std::to_string(in.GetInt("game.livesatstart", -1))); }
  void OnKeyDown(int vk, int mods) override { Note("key " + std::to_string(vk) + " " + std::to_string(mods)); }
  void OnChar(int ch, int) override { Note("char " + std::to_string(ch)); }
  void OnLButtonDown(int x, int y, OClipControl* c) override { Note(Where("ldown", x, y, c)); }
  void OnLButtonUp(int x, int y, OClipControl* c) override { Note(Where("lup", x, y, c)); }
  void OnMouseMove(int x, int y, OClipControl* c) override { Note(Where("move", x, y, c)); }
  void OnConfirm() override { Note("confirm"); }
  bool CanBeSaved() override { return state == Running; }  // as a battle of a set

  void Note(const std::string& s) {
    if (log) log->push_back(s);
  }
  static std::string Where(const char* what, int x, int y, OClipControl* c) {
    return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + (c ? " control" : "");
  }
};

// A screen that stands for a dialog the Show functions can make pending.
struct DummyDialog : OEngine {
  DummyDialog() : OEngine(nullptr, 0, 0, 400, 300) {}
};

class GameScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::EnterPlayCopy("gamescreen", {"maps", "demo"});
    SetHostPlatform(&hp);
    window.SetPlatform(&hp);
    window.SetTickInterval(30);
    window.hasWindow = hp.CreateWindow("Velmoquin", 800, 600, 0);
    window.width = 800;
    window.height = 600;
    window.x = hp.WindowX();
    window.y = hp.WindowY();
  }
  void TearDown() override {
    if (g_CurrentScreen == cc.get()) g_CurrentScreen = nullptr;
    g_ControlCenter = nullptr;
    cc.reset();
    FreeSharedBackgrounds();
    FreeSharedButtons();
    g_CurrentScreen = g_PendingScreen = nullptr;
    g_MenuWnd = g_HelpWnd = g_GameOverWnd = g_StatisticsWnd = g_ExitWnd = g_RestartWnd = g_ClearTop10Wnd = nullptr;
  }

  // The screen as the main window makes it: built (options read and
  // written), laid out after the shared clips, then made current.
  ControlCenter& Start() {
    Build();
    LoadSharedBackgrounds();
    cc->Layout();
    cc->backgroundColour = 0;
    cc->redrawMode = RedrawMode::Dirty;
    cc->Activate(&g_CurrentScreen);
    return *cc;
  }
  ControlCenter& Build() {
    cc = std::make_unique<ControlCenter>(&window, 0, 0, 800, 600);
    g_ControlCenter = cc.get();
    return *cc;
  }
  // Ends the screen, so the next Start makes it anew.
  void Drop() {
    cc.reset();
    g_ControlCenter = nullptr;
    g_CurrentScreen = nullptr;
    FreeSharedBackgrounds();
  }
  // Puts a fake field in the place of the battle.
  FakeField* Fake() {
    delete cc->field;
    auto* fake = new FakeField;
    fake->log = &log;
    cc->field = fake;
    return fake;
  }
  BattleField* Battle() const { return dynamic_cast<BattleField*>(cc->field); }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) cc->OnTick(30);
  }
  // The main menu shown over the screen and closed as its Back, Play, Load
  // and Exit close it, with DialogOk.
  void CloseMenu() {
    DummyDialog menu;
    g_MenuWnd = &menu;
    menu.Activate(&g_CurrentScreen);
    menu.Close(0);
    g_MenuWnd = nullptr;
  }

  fs::path dir;
  headless::Headless hp;
  OWindow window;
  std::unique_ptr<ControlCenter> cc;
  std::vector<std::string> log;
};

}  // namespace gamescreen
