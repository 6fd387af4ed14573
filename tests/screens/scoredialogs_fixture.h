// What the game-over and top-ten tests share: the shared clips of the data
// set, a game screen below whose field state and score the test sets, both
// dialogs as the main window makes them, and a stand-in for the clear
// confirmation that closes with the result the test gives it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/oclipbutton.h"
#include "platform/keys.h"
#include "screens/agameoverwnd.h"
#include "screens/atop10wnd.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "tests/screens/screens_fixture.h"
#include "tests/support/golden.h"

namespace scoredialogs {

class Game : public screens_test::Below {
 public:
  int FieldState() override { return state; }
  int state = 1;  // Lost
};

// Opens over the top ten at once and closes with `answer` at its first tick.
class Confirm : public AFramedWnd {
 public:
  Confirm() : AFramedWnd(&g_MainWindow, 0, 0, 420, 320) {}
  void Activate(OEngine** slot) override {
    ++shown;
    OEngine::Activate(slot);
  }
  void OnTick(int) override { OEngine::Close(answer); }
  int answer = DialogOk;
  int shown = 0;
};

using Row = std::pair<std::string, int>;  // name, score

class ScoreDialogsTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    LoadSharedBackgrounds();
    LoadSharedButtons();
    g_CurrentScreen = nullptr;
    delete below;
    game = new Game;
    game->PlayerName.clear();
    game->scores.Clear();
    below = game;
    g_ControlCenter = game;
    game->Activate(&g_CurrentScreen);
    gameOver = std::make_unique<AGameOverWnd>(&g_MainWindow, 0, 0, 800, 600);
    gameOver->Layout();
    gameOver->redrawMode = RedrawMode::Dirty;
    g_GameOverWnd = gameOver.get();
    top10 = std::make_unique<ATop10Wnd>(&g_MainWindow, 0, 0, 800, 600);
    top10->Layout();
    top10->redrawMode = RedrawMode::Dirty;
    g_Top10Wnd = top10.get();
    g_ClearTop10Wnd = &confirm;
  }
  void TearDown() override {
    g_CurrentScreen = g_PendingScreen = nullptr;
    g_GameOverWnd = g_Top10Wnd = g_ClearTop10Wnd = nullptr;
    gameOver.reset();
    top10.reset();
    FreeSharedButtons();
    FreeSharedBackgrounds();
    g_NewGameNeeded = false;
    ScreensTest::TearDown();
  }

  // Ticks until the screen is current and at rest.
  void TickUntilIdle(AFramedWnd* dialog) {
    for (int i = 0; i < 200 && !(g_CurrentScreen == dialog && dialog->frameState == FrameIdle); ++i) Tick();
    ASSERT_EQ(g_CurrentScreen, dialog);
    ASSERT_EQ(dialog->frameState, FrameIdle);
  }
  // Ticks until the game screen has got a result; -1 when none came. The
  // results so far are forgotten.
  int TickUntilClosed() {
    for (int i = 0; i < 200 && game->closed.empty(); ++i) Tick();
    const int result = game->closed.empty() ? -1 : game->closed.back().result;
    game->closed.clear();
    return result;
  }
  void Key(int vk) {
    g_MainWindow.OnKeyDown(vk, 0);
    g_MainWindow.OnKeyUp(vk, 0);
  }
  void Type(const std::string& text) {
    for (char c : text) g_MainWindow.OnChar(static_cast<unsigned char>(c), 0);
  }
  void ClickOn(const OClipControl* c) {
    ASSERT_NE(c, nullptr);
    const int cx = static_cast<int>(c->x) + c->width / 2, cy = static_cast<int>(c->y) + c->height / 2;
    g_MainWindow.OnMouseMove(cx, cy);
    g_MainWindow.OnLButtonDown(cx, cy);
    g_MainWindow.OnLButtonUp(cx, cy);
  }
  // A part of the window's picture.
  golden::Image Crop(int x, int y, int w, int h) const {
    golden::Image image(w, h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) image.At(c, r) = hp.Pixel(x + c, y + r);
    return image;
  }
  void AddRow(const std::string& name, int score) {
    game->scores.AddRecord("1-1-100\t" + name + "\t0\t" + std::to_string(score));
  }
  // Table "0" as the top ten reads it.
  std::vector<Row> Rows() const {
    std::vector<Row> v;
    for (auto it : game->scores.Best("0", 1000)) v.emplace_back(it->second.name, it->first);
    return v;
  }

  Game* game = nullptr;
  std::unique_ptr<AGameOverWnd> gameOver;
  std::unique_ptr<ATop10Wnd> top10;
  Confirm confirm;
};

}  // namespace scoredialogs
