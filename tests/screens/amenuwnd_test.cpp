// The main menu on the data set's shared clips, over a game screen that
// records what the menu asks of it: the layout and focus order, the start
// level picker, resume and the restart question, the editor and demo roads
// through the save-game question, exit, and the buttons that only open
// other screens. The confirmations are small test dialogs in their globals'
// place.
#include "screens/amenuwnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/oclipbutton.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "screens/weblinks.h"
#include "tests/screens/screens_fixture.h"
#include "text/aclipnum.h"

namespace {

using screens_test::Below;
using screens_test::ScreensTest;

// A game screen with level counts of the test's choosing that records the
// operations the menu calls.
class MenuGame : public Below {
 public:
  int CountCustomMaps() override { return customMaps; }
  int CountStandardMaps() override { return standardMaps; }
  bool CanSaveGame() const override { return runningGame; }
  bool SaveGame() override {
    calls.push_back(EditMode ? "save in edit mode" : "save");
    return true;
  }
  void LoadState() override { calls.push_back("load"); }
  // As the game screen's: a demo that plays turns edit mode off.
  void BeginDemo(bool snapshot) override {
    calls.push_back(snapshot ? "demo" : "demo without snapshot");
    if (demoLevels) EditMode = false;
  }
  void EndDemo(bool restore) override {
    calls.push_back(restore ? "end demo" : "end demo keeping options");
    demoMode = false;
  }
  int customMaps = 3, standardMaps = 12;
  bool demoLevels = true;   // a demo can play
  bool runningGame = true;  // a game the player played: one to save
  std::vector<std::string> calls;
};

// A confirmation whose answer the test gives; yes on the save-game question
// saves the game first, as the real one does.
class Answer : public AFramedWnd {
 public:
  explicit Answer(bool savesFirst) : AFramedWnd(&g_MainWindow, 0, 0, 800, 600), savesFirst(savesFirst) {
    frameStyle = 0;
  }
  void Give(int result) {
    if (result == DialogOk && savesFirst) g_ControlCenter->SaveGame();
    Close(result);
  }
  bool savesFirst;
};

class MenuTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // A game screen of our own in the place of the fixture's.
    g_CurrentScreen = nullptr;
    delete below;
    game = new MenuGame;
    below = game;
    g_ControlCenter = game;
    game->Activate(&g_CurrentScreen);
    LoadSharedBackgrounds();
    LoadSharedButtons();
    menu = std::make_unique<AMenuWnd>(&g_MainWindow, 0, 0, 800, 600);
    menu->Layout();
    menu->redrawMode = RedrawMode::Full;
    g_MenuWnd = menu.get();
    for (auto* a : {&restart, &saveGame, &exit}) {
      *a = std::make_unique<Answer>(a == &saveGame);
      (*a)->Layout();
    }
    g_RestartWnd = restart.get();
    g_SaveGameWnd = saveGame.get();
    g_ExitWnd = exit.get();
    g_NewGameNeeded = false;
    g_QuitRequested = false;
  }
  void TearDown() override {
    g_CurrentScreen = g_PendingScreen = nullptr;
    g_MenuWnd = g_RestartWnd = g_SaveGameWnd = g_ExitWnd = nullptr;
    menu.reset();
    restart.reset();
    saveGame.reset();
    exit.reset();
    FreeSharedButtons();
    FreeSharedBackgrounds();
    g_NewGameNeeded = false;
    g_QuitRequested = false;
    ScreensTest::TearDown();
  }
  // Ticks until the screen is current and idle; false after `limit` ticks.
  bool TickUntilIdle(OEngine* screen, int limit = 80) {
    for (int i = 0; i < limit; ++i) {
      AFramedWnd* d = FramedDialog(g_CurrentScreen);
      if (g_CurrentScreen == screen && (!d || d->frameState == FrameIdle)) return true;
      Tick();
    }
    return false;
  }
  void Open() {
    ShowMenuWnd();
    ASSERT_TRUE(TickUntilIdle(menu.get()));
  }
  // The dialog answers once it is up; the menu is back (or gone) after.
  void Answers(Answer* dialog, int result) {
    ASSERT_TRUE(TickUntilIdle(dialog));
    dialog->Give(result);
  }
  void Key(int vk) { g_MainWindow.OnKeyDown(vk, 0); }
  void Click(const OClip* c) {
    const int px = static_cast<int>(c->x) + c->width / 2, py = static_cast<int>(c->y) + c->height / 2;
    g_MainWindow.OnMouseMove(px, py);
    g_MainWindow.OnLButtonDown(px, py);
    g_MainWindow.OnLButtonUp(px, py);
  }
  // The number on the level display.
  int Shown() const {
    int value = 0;
    for (const OClip* d : menu->levelDigits->digits) value = value * 10 + d->currentState;
    return value;
  }
  bool ClosedWithOk() const { return below->closed.size() == 1 && below->closed[0].result == DialogOk; }

  MenuGame* game = nullptr;
  std::unique_ptr<AMenuWnd> menu;
  std::unique_ptr<Answer> restart, saveGame, exit;
};

TEST_F(MenuTest, LaysOutItsControlsInFocusOrder) {
  AMenuWnd& m = *menu;
  const std::vector<OClipControl*> order = {m.playButton,      m.demoButton,    m.loadButton,  m.saveButton,
                                            m.helpButton,      m.editorButton,  m.customBox,   m.levelUpButton,
                                            m.levelDownButton, m.optionsButton, m.top10Button, m.reklamaButton,
                                            m.resumeButton,    m.exitButton,    m.webButton};
  ASSERT_EQ(m.controls, order);
  EXPECT_EQ(m.okButton, nullptr);
  EXPECT_EQ(m.cancelButton, nullptr);
  ASSERT_NE(m.titleClip, nullptr);
  EXPECT_EQ(m.titleClip->y, 10);
  const double top = 10 + m.titleClip->height + 35;
  EXPECT_EQ(m.playButton->x, 120);
  EXPECT_EQ(m.playButton->y, top);
  EXPECT_EQ(m.helpButton->x, 530);
  EXPECT_EQ(m.helpButton->y, top);
  EXPECT_EQ(m.demoButton->y, top + m.playButton->height + 20);
  EXPECT_EQ(m.customBox->y, m.saveButton->y + m.saveButton->height + 40);
  EXPECT_EQ(m.customBox->x, (800 - m.customBox->width) / 2 - 100);
  EXPECT_EQ(m.levelDigits->x, m.customBox->x + m.customBox->width + 50);
  EXPECT_EQ(m.levelUpButton->x, m.levelDigits->x + m.levelDigits->width + 10);
  EXPECT_EQ(m.levelDownButton->x, m.levelDigits->x - m.levelDownButton->width - 10);
  EXPECT_EQ(m.exitButton->y, m.resumeButton->y + m.resumeButton->height + 20);
  EXPECT_EQ(m.webButton->x, 800 - m.webButton->width - 70);
  EXPECT_EQ(m.webButton->y, 600 - m.webButton->height - 80);

  // Opened, the play button has the focus and Down walks the list in order.
  Open();
  EXPECT_EQ(m.FocusedControl(), m.playButton);
  for (size_t i = 1; i <= order.size(); ++i) {
    Key(key::Down);
    EXPECT_EQ(m.FocusedControl(), order[i % order.size()]) << i;
  }
  // The first hover after the opening sounds.
  menu->OEngine::Close(0);
  Open();
  const int hovers = Plays(SoundHover);
  Click(m.helpButton);
  EXPECT_EQ(Plays(SoundHover), hovers + 1);
  EXPECT_EQ(m.FocusedControl(), m.helpButton);
}

// The menu at rest with the standard set, and in the editor with the custom
// set (no save, no top ten), each with its start level on the display.
TEST_F(MenuTest, LooksAsItShouldAtRest) {
  struct Case {
    const char* golden;
    bool editMode, customMode;
  } cases[] = {{"screens/menu_standard", false, false}, {"screens/menu_editor_custom", true, true}};
  game->StandardLevelNum = 7;
  game->CustomLevelNum = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    game->EditMode = c.editMode;
    game->CustomMode = c.customMode;
    Open();
    EXPECT_TRUE(golden::MatchesGolden(screens_test::AtRest(*menu), c.golden));
    menu->OEngine::Close(0);
  }
}

// While the frame slides in, the window above it shows the backdrop and
// nothing else: no button stands at its place before the frame brings it.
// Each showing over the game screen (Esc from a battle, the menu after the
// game-over dialog) is the same road; the second one follows a showing that
// left the top-ten button visible.
TEST_F(MenuTest, WhileTheMenuSlidesInOnlyTheBackdropShowsAboveTheFrame) {
  const OClip* backdrop = SharedBackground(sharedbg::Backdrop);
  ASSERT_TRUE(backdrop && !backdrop->frames.empty());
  const golden::Image behind = golden::FromBitmap(*backdrop->frames[0]);
  ASSERT_EQ(behind.width, 800);
  ASSERT_EQ(behind.height, 600);
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing);
    ShowMenuWnd();
    Tick();  // the game screen hands over to it
    ASSERT_EQ(g_CurrentScreen, menu.get());
    int checked = 0;
    for (int i = 0; i < 80 && menu->frameState == FrameOpening; ++i) {
      Tick();
      if (menu->frameState != FrameOpening) break;
      const golden::Image shown = Frame();
      const int frameTop = std::max(static_cast<int>(menu->frameClip->y), 0);
      int stray = 0;
      for (int y = 0; y < frameTop; ++y)
        for (int x = 0; x < 800; ++x) stray += shown.At(x, y) != behind.At(x, y);
      EXPECT_EQ(stray, 0) << "frame top " << frameTop;
      EXPECT_FALSE(menu->top10Button->visible) << "frame top " << frameTop;
      ++checked;
    }
    EXPECT_GT(checked, 10);
    ASSERT_EQ(menu->frameState, FrameIdle);
    EXPECT_TRUE(menu->top10Button->visible);  // it comes with the frame
    menu->Close(DialogOk);
    ASSERT_TRUE(TickUntilIdle(below));
  }
}

// In edit mode the save button is hidden; with the custom set chosen the
// top-ten button is; Up and Down pass both by and go round the list.
TEST_F(MenuTest, HiddenButtonsAreSkippedByUpAndDown) {
  game->EditMode = true;
  game->CustomMode = true;
  Open();
  AMenuWnd& m = *menu;
  EXPECT_FALSE(m.saveButton->visible);
  EXPECT_FALSE(m.top10Button->visible);
  EXPECT_TRUE(m.customBox->checked);
  struct Case {
    OClipControl* from;
    int key;
    OClipControl* to;
  } cases[] = {
      {m.loadButton, key::Down, m.helpButton},      {m.helpButton, key::Up, m.loadButton},
      {m.optionsButton, key::Down, m.reklamaButton}, {m.reklamaButton, key::Up, m.optionsButton},
      {m.playButton, key::Up, m.webButton},          {m.webButton, key::Down, m.playButton},
  };
  for (const Case& c : cases) {
    m.FocusOn(m.IndexOf(c.from));
    Key(c.key);
    EXPECT_EQ(m.FocusedControl(), c.to) << m.IndexOf(c.from) << " key " << c.key;
  }
  // Unchecking the box brings the top-ten button back at once.
  Click(m.customBox);
  EXPECT_FALSE(m.customBox->checked);
  EXPECT_TRUE(m.top10Button->visible);
}

// Enter on the focused box toggles it as a click does, and the display
// follows the chosen set; without custom levels it does not stay checked.
TEST_F(MenuTest, TheCustomBoxChoosesTheSetAndNeedsCustomLevels) {
  game->CustomLevelNum = 3;
  game->StandardLevelNum = 7;
  Open();
  AMenuWnd& m = *menu;
  EXPECT_EQ(Shown(), 7);
  m.FocusOn(m.IndexOf(m.customBox));
  Key(key::Enter);
  EXPECT_TRUE(m.customBox->checked);
  EXPECT_EQ(Shown(), 3);
  EXPECT_FALSE(m.top10Button->visible);
  EXPECT_FALSE(game->CustomMode);  // only a new game or resume takes the choice
  Key(key::Space);
  EXPECT_FALSE(m.customBox->checked);
  EXPECT_EQ(Shown(), 7);

  game->customMaps = 0;
  Key(key::Enter);
  EXPECT_FALSE(m.customBox->checked);
  Click(m.customBox);
  EXPECT_FALSE(m.customBox->checked);
  EXPECT_TRUE(m.top10Button->visible);

  // Shown again, the menu clears the custom mode the game screen had.
  menu->OEngine::Close(0);
  game->CustomMode = true;
  Open();
  EXPECT_FALSE(game->CustomMode);
  EXPECT_FALSE(m.customBox->checked);
}

// The level buttons keep the start level between 1 and the set's count and
// the display always shows the level kept.
TEST_F(MenuTest, TheLevelPickerStaysInsideTheSet) {
  struct Case {
    bool custom;
    int level, count;
    bool up;
    int after;
  } cases[] = {
      {false, 4, 12, true, 5},   {false, 12, 12, true, 12}, {false, 20, 12, true, 12},
      {false, 2, 12, false, 1},  {false, 1, 12, false, 1},  {false, 0, 12, false, 1},
      {true, 2, 3, true, 3},     {true, 3, 3, true, 3},     {true, 9, 3, true, 3},
      {true, 1, 3, false, 1},    {true, -5, 3, false, 1},   {true, 3, 3, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.custom ? "custom " : "standard ") << c.level << (c.up ? " up" : " down"));
    game->CustomMode = c.custom;
    game->customMaps = c.custom ? c.count : 3;
    game->standardMaps = c.custom ? 12 : c.count;
    (c.custom ? game->CustomLevelNum : game->StandardLevelNum) = c.level;
    (c.custom ? game->StandardLevelNum : game->CustomLevelNum) = 1;
    Open();
    Click(c.up ? menu->levelUpButton : menu->levelDownButton);
    EXPECT_EQ(c.custom ? game->CustomLevelNum : game->StandardLevelNum, c.after);
    EXPECT_EQ(c.custom ? game->StandardLevelNum : game->CustomLevelNum, 1);
    EXPECT_EQ(Shown(), c.after);
    EXPECT_EQ(g_CurrentScreen, menu.get());
    menu->OEngine::Close(0);
  }
}

TEST_F(MenuTest, ResumeWithTheSameChoiceJustCloses) {
  game->StandardLevelNum = 4;
  Open();
  Click(menu->levelUpButton);
  Click(menu->levelDownButton);  // back where it was
  Click(menu->resumeButton);
  EXPECT_EQ(g_PendingScreen, nullptr);
  ASSERT_TRUE(TickUntilIdle(below));
  EXPECT_TRUE(ClosedWithOk());
  EXPECT_FALSE(g_NewGameNeeded);
}

// A changed set or level asks whether to restart. "No" puts back the start
// level of the set being played and the box, and the menu stays; the other
// set keeps its change. "Yes" takes the box's set and closes the menu.
TEST_F(MenuTest, ResumeWithAChangedLevelAsksForARestart) {
  game->StandardLevelNum = 4;
  game->CustomLevelNum = 2;
  Open();
  AMenuWnd& m = *menu;
  Click(m.levelUpButton);  // standard 5
  Click(m.customBox);
  Click(m.levelUpButton);  // custom 3
  m.FocusOn(m.IndexOf(m.resumeButton));
  Key(key::Enter);
  EXPECT_EQ(g_PendingScreen, restart.get());
  Answers(restart.get(), DialogCancel);
  ASSERT_TRUE(TickUntilIdle(menu.get()));
  EXPECT_TRUE(below->closed.empty());
  EXPECT_EQ(game->StandardLevelNum, 4);
  EXPECT_EQ(game->CustomLevelNum, 3);
  EXPECT_FALSE(m.customBox->checked);
  EXPECT_FALSE(game->CustomMode);
  EXPECT_EQ(Shown(), 4);
  EXPECT_TRUE(m.blitOnRedraw);

  Click(m.customBox);
  Click(m.resumeButton);
  Answers(restart.get(), DialogOk);
  for (int i = 0; i < 40 && g_CurrentScreen != menu.get(); ++i) Tick();
  ASSERT_EQ(g_CurrentScreen, menu.get());
  EXPECT_EQ(m.frameState, FrameClosing);
  EXPECT_TRUE(game->CustomMode);
  // The menu slides out on the window, not behind a frozen picture.
  EXPECT_TRUE(m.blitOnRedraw);
  ASSERT_TRUE(TickUntilIdle(below));
  EXPECT_TRUE(ClosedWithOk());
}

TEST_F(MenuTest, EscDoesNothing) {
  Open();
  const int slideOuts = Plays(SoundSlideOut);
  Key(key::Esc);
  Tick(30);
  EXPECT_EQ(g_CurrentScreen, menu.get());
  EXPECT_EQ(menu->frameState, FrameIdle);
  EXPECT_EQ(Plays(SoundSlideOut), slideOuts);
}

// The buttons that act at once on the game screen and close the menu.
TEST_F(MenuTest, PlayLoadAndSaveCloseTheMenu) {
  struct Case {
    const char* name;
    bool editMode;
    std::vector<std::string> calls;
    bool newGame;
  } cases[] = {
      {"play", true, {}, true},
      {"load", false, {"load"}, false},
      {"save", false, {"save"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    below->closed.clear();
    game->calls.clear();
    g_NewGameNeeded = false;
    game->EditMode = c.editMode;
    game->CustomMode = false;
    Open();
    const std::string name = c.name;
    if (name == "play") Click(menu->customBox);
    Click(name == "play" ? menu->playButton : name == "load" ? menu->loadButton : menu->saveButton);
    EXPECT_EQ(game->calls, c.calls);
    EXPECT_EQ(g_NewGameNeeded, c.newGame);
    if (name == "play") {
      EXPECT_TRUE(game->CustomMode);
      EXPECT_FALSE(game->EditMode);
    }
    ASSERT_TRUE(TickUntilIdle(below));
    EXPECT_TRUE(ClosedWithOk());
  }
}

// During a game the editor and the demo first ask whether to save it; the
// game is saved before edit mode comes on, so "yes" really saves it.
TEST_F(MenuTest, EditorAndDemoAskWhetherToSaveTheRunningGame) {
  struct Case {
    const char* name;
    bool editor;
    int answer;
    std::vector<std::string> calls;
    bool editMode, newGame, closes;
  } cases[] = {
      {"editor, yes", true, DialogOk, {"save"}, true, true, true},
      {"editor, no", true, DialogCancel, {}, false, false, false},
      {"demo, yes", false, DialogOk, {"save", "demo"}, false, false, true},
      {"demo, no", false, DialogCancel, {}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    below->closed.clear();
    game->calls.clear();
    game->EditMode = false;
    g_NewGameNeeded = false;
    Open();
    Click(c.editor ? menu->editorButton : menu->demoButton);
    EXPECT_FALSE(game->EditMode);
    EXPECT_EQ(g_PendingScreen, saveGame.get());
    Answers(saveGame.get(), c.answer);
    for (int i = 0; i < 40 && g_CurrentScreen == saveGame.get(); ++i) Tick();
    ASSERT_EQ(g_CurrentScreen, menu.get());
    EXPECT_EQ(game->calls, c.calls);
    EXPECT_EQ(game->EditMode, c.editMode);
    EXPECT_EQ(g_NewGameNeeded, c.newGame);
    if (c.closes) {
      ASSERT_TRUE(TickUntilIdle(below));
      EXPECT_TRUE(ClosedWithOk());
    } else {
      Tick(30);
      EXPECT_EQ(g_CurrentScreen, menu.get());
      menu->OEngine::Close(0);
    }
  }
}

// In the editor or a demo there is no game to save: the buttons act at once.
TEST_F(MenuTest, InTheEditorOrADemoEditorDemoAndResumeActAtOnce) {
  struct Case {
    const char* name;
    bool editMode, demoMode;
    int button;  // 0 editor, 1 demo, 2 resume
    std::vector<std::string> calls;
    bool editModeAfter, newGame;
    bool demoLevels = true;
    bool runningGame = true;
  } cases[] = {
      {"editor in a demo", false, true, 0, {"end demo"}, true, true},
      {"editor in the editor", true, false, 0, {}, true, true},
      {"demo in the editor", true, false, 1, {"demo"}, false, false},
      // Nothing plays: the editor goes on in edit mode.
      {"demo in the editor without a demo", true, false, 1, {"demo"}, true, false, false},
      {"resume in a demo", false, true, 2, {}, false, true},
      {"resume in the editor", true, false, 2, {}, true, true},
      // A game nobody played (the one a start or a game over opens) is not
      // asked about: the editor and the demo come at once, nothing is saved.
      {"editor with no game to save", false, false, 0, {}, true, true, true, false},
      {"demo with no game to save", false, false, 1, {"demo"}, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    below->closed.clear();
    game->calls.clear();
    game->EditMode = c.editMode;
    game->demoMode = c.demoMode;
    game->demoLevels = c.demoLevels;
    game->runningGame = c.runningGame;
    game->CustomMode = false;
    g_NewGameNeeded = false;
    Open();
    if (c.button == 2) Click(menu->customBox);
    Click(c.button == 0 ? menu->editorButton : c.button == 1 ? menu->demoButton : menu->resumeButton);
    EXPECT_EQ(g_PendingScreen, nullptr);
    EXPECT_EQ(game->calls, c.calls);
    EXPECT_EQ(game->EditMode, c.editModeAfter);
    EXPECT_EQ(g_NewGameNeeded, c.newGame);
    if (c.button == 2) {
      EXPECT_TRUE(game->CustomMode);
    }
    ASSERT_TRUE(TickUntilIdle(below));
    EXPECT_TRUE(ClosedWithOk());
    game->demoMode = false;
  }
}

// SAVE with no game to save says so and the menu stays: nothing is saved.
TEST_F(MenuTest, SaveWithoutAGameToSaveSaysSoAndStays) {
  game->runningGame = false;
  Open();
  Click(menu->saveButton);
  EXPECT_EQ(hp.Messages(), std::vector<std::string>{"There is no game to save."});
  EXPECT_TRUE(game->calls.empty());
  Tick(30);
  EXPECT_EQ(g_CurrentScreen, menu.get());
  EXPECT_EQ(menu->frameState, FrameIdle);
  EXPECT_TRUE(below->closed.empty());
  menu->OEngine::Close(0);
}

// Only a confirmed exit quits, with the set of the box; its Cancel (3)
// and Esc (1) keep the menu.
TEST_F(MenuTest, ExitQuitsOnlyWhenConfirmed) {
  for (int answer : {3, int{DialogCancel}, int{DialogOk}}) {
    SCOPED_TRACE(answer);
    Open();
    Click(menu->customBox);
    Click(menu->exitButton);
    EXPECT_EQ(g_PendingScreen, exit.get());
    Answers(exit.get(), answer);
    if (answer != DialogOk) {
      ASSERT_TRUE(TickUntilIdle(menu.get()));
      EXPECT_FALSE(g_QuitRequested);
      EXPECT_FALSE(game->CustomMode);
      menu->OEngine::Close(0);
      continue;
    }
    for (int i = 0; i < 40 && !g_QuitRequested; ++i) Tick();
    EXPECT_TRUE(g_QuitRequested);
    EXPECT_TRUE(game->CustomMode);
    EXPECT_EQ(menu->frameState, FrameClosing);
  }
}

// Buttons for screens not shown here make them pending; the web button
// opens the maker's page, or nothing in a build without addresses.
TEST_F(MenuTest, OtherButtonsOpenTheirScreens) {
  Answer help(false), options(false), top10(false);
  for (Answer* a : {&help, &options, &top10}) a->Layout();
  g_HelpWnd = &help;
  g_OptionsWnd = &options;
  g_Top10Wnd = &top10;
  Open();
  struct Case {
    OClip* button;
    OEngine* dialog;
  } cases[] = {{menu->helpButton, &help}, {menu->optionsButton, &options}, {menu->top10Button, &top10}};
  for (const Case& c : cases) {
    Click(c.button);
    EXPECT_EQ(g_PendingScreen, c.dialog);
    Answers(static_cast<Answer*>(c.dialog), DialogOk);
    ASSERT_TRUE(TickUntilIdle(menu.get()));
  }
  g_HelpWnd = g_OptionsWnd = g_Top10Wnd = nullptr;
  Click(menu->webButton);
  const std::string page = weblinks::MakerPage();
  EXPECT_EQ(hp.OpenedAddresses(), page.empty() ? std::vector<std::string>{} : std::vector<std::string>{page});
  EXPECT_EQ(g_CurrentScreen, menu.get());
  EXPECT_TRUE(below->closed.empty());
  menu->OEngine::Close(0);
}

}  // namespace
