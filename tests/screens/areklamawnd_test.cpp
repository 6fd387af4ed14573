// The advertisement screen on the data set: opened from the menu with its
// close button, opened by a close request with only its quit button, the
// titles' pages, keys ignored, closeAllowed kept, and a missing clip file.
#include "screens/areklamawnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/oclipbutton.h"
#include "platform/keys.h"
#include "screens/show.h"
#include "tests/screens/screens_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/playfolder.h"

namespace fs = std::filesystem;

namespace {

// A menu that opens at once and counts what closes over it.
class Menu : public AFramedWnd {
 public:
  Menu() : AFramedWnd(&g_MainWindow, 0, 0, 800, 600) {}
  void Activate(OEngine** slot) override { OEngine::Activate(slot); }
  void OnChildClosed(OEngine* child, int result) override {
    ++closedOver;
    lastChild = child;
    lastResult = result;
  }
  int closedOver = 0;
  OEngine* lastChild = nullptr;
  int lastResult = -1;
};

class ReklamaTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    menu = new Menu;
    g_MenuWnd = menu;
  }
  void TearDown() override {
    g_CurrentScreen = nullptr;
    g_ReklamaWnd = g_MenuWnd = nullptr;
    reklama.reset();
    delete menu;
    g_QuitRequested = false;
    ScreensTest::TearDown();
  }
  void Make() {
    reklama = std::make_unique<AReklamaWnd>(&g_MainWindow, 0, 0, 800, 600);
    reklama->Layout();
    reklama->redrawMode = RedrawMode::Dirty;
    g_ReklamaWnd = reklama.get();
    for (int i = 0; i < AReklamaWnd::kTitles; ++i) {
      reklama->pictureLinks[i] = "https://example.org/title" + std::to_string(i) + "/play";
      reklama->captionLinks[i] = "https://example.org/title" + std::to_string(i) + "/about";
    }
  }
  void ClickOn(const OClipControl* c) {
    const int cx = reklama->x + static_cast<int>(c->x) + c->width / 2;
    const int cy = reklama->y + static_cast<int>(c->y) + c->height / 2;
    g_MainWindow.OnMouseMove(cx, cy);
    g_MainWindow.OnLButtonDown(cx, cy);
    g_MainWindow.OnLButtonUp(cx, cy);
  }
  void Keys() {
    for (int vk : {key::Esc, key::Enter, key::Space, int{'Q'}}) g_MainWindow.OnKeyDown(vk, 0);
  }
  std::unique_ptr<AReklamaWnd> reklama;
  Menu* menu = nullptr;
};

TEST_F(ReklamaTest, TitlesStandInTwoColumnsOnThePicture) {
  Make();
  const int cw = reklama->titleCaptions[0]->width;
  const int pictureX[] = {247, 247, cw + 430, cw + 430}, captionX[] = {237 - cw, 237 - cw, 420, 420};
  const int y[] = {264, 564, 264, 564};
  for (int i = 0; i < AReklamaWnd::kTitles; ++i) {
    EXPECT_EQ(reklama->titlePictures[i]->x, pictureX[i]) << i;
    EXPECT_EQ(reklama->titleCaptions[i]->x, captionX[i]) << i;
    EXPECT_EQ(reklama->titlePictures[i]->y, y[i]) << i;
    EXPECT_EQ(reklama->titleCaptions[i]->y, y[i]) << i;
  }
  for (const OClipButton* b : {reklama->closeButton, reklama->quitButton}) {
    EXPECT_EQ(b->x, 730);
    EXPECT_EQ(b->y, 564);
  }
  EXPECT_EQ(reklama->controls.size(), 10u);  // picture, caption per title, then close and quit
  EXPECT_EQ(reklama->controls[0], reklama->titlePictures[0]);
  EXPECT_EQ(reklama->controls[1], reklama->titleCaptions[0]);
}

// From the menu: the close button only; titles open their two pages and
// the screen stays; keys do nothing; close goes back to the menu and takes
// the permission to close away, so a close request shows the screen again,
// now with the quit button, which ends the program at the next tick.
TEST_F(ReklamaTest, FromTheMenuThenOnACloseRequest) {
  Make();
  menu->Activate(&g_CurrentScreen);
  g_MainWindow.closeAllowed = true;
  ShowReklamaWnd();
  ASSERT_EQ(g_CurrentScreen, reklama.get());
  EXPECT_EQ(reklama->parent, menu);
  EXPECT_TRUE(reklama->closeButton->visible);
  EXPECT_FALSE(reklama->quitButton->visible);
  EXPECT_EQ(reklama->x, (800 - reklama->backgroundClip->width) >> 1);
  EXPECT_EQ(reklama->y, (600 - reklama->backgroundClip->height) >> 1);
  EXPECT_TRUE(g_MainWindow.closeAllowed);
  Keys();
  Tick();
  EXPECT_EQ(g_CurrentScreen, reklama.get());
  const int clicks = Plays(SoundClick);
  ClickOn(reklama->titlePictures[2]);
  ClickOn(reklama->titleCaptions[2]);
  EXPECT_EQ(hp.OpenedAddresses(), (std::vector<std::string>{"https://example.org/title2/play",
                                                            "https://example.org/title2/about"}));
  EXPECT_EQ(Plays(SoundClick), clicks + 2);
  EXPECT_EQ(g_CurrentScreen, reklama.get());
  ClickOn(reklama->closeButton);
  EXPECT_FALSE(g_QuitRequested);
  EXPECT_EQ(g_CurrentScreen, menu);
  EXPECT_EQ(menu->lastChild, reklama.get());
  EXPECT_EQ(menu->lastResult, 0);
  EXPECT_FALSE(g_MainWindow.closeAllowed);

  g_MainWindow.Close();  // Alt+F4 and the desktop's close button
  ASSERT_EQ(g_CurrentScreen, reklama.get());
  EXPECT_EQ(reklama->parent, below);  // the menu gave way at once
  EXPECT_FALSE(reklama->closeButton->visible);
  EXPECT_TRUE(reklama->quitButton->visible);
  EXPECT_EQ(reklama->x, 0);
  EXPECT_EQ(reklama->y, 0);
  EXPECT_EQ(hp.WindowX(), (1280 - reklama->backgroundClip->width) / 2);  // the middle of the desktop
  EXPECT_EQ(hp.WindowY(), (1024 - reklama->backgroundClip->height) / 2);
  EXPECT_TRUE(g_MainWindow.closeAllowed);
  Keys();
  Tick();
  EXPECT_EQ(g_CurrentScreen, reklama.get());
  EXPECT_TRUE(hp.HasWindow());
  ClickOn(reklama->quitButton);  // where the hidden close button stands too
  EXPECT_TRUE(g_QuitRequested);
  EXPECT_TRUE(g_MainWindow.closeAllowed);
  EXPECT_EQ(g_CurrentScreen, below);
  Tick();
  EXPECT_FALSE(hp.HasWindow());
}

// A close request over any other screen (here the game screen) shows the
// quit button too; the picture at rest.
TEST_F(ReklamaTest, OnACloseRequestOverTheGame) {
  Make();
  g_MainWindow.closeAllowed = false;
  g_MainWindow.Close();
  ASSERT_EQ(g_CurrentScreen, reklama.get());
  EXPECT_TRUE(reklama->quitButton->visible);
  Tick(3);
  // The lower right: the last titles' buttons and the quit button.
  golden::Image part(400, 70);
  for (int r = 0; r < 70; ++r)
    for (int c = 0; c < 400; ++c) part.At(c, r) = hp.Pixel(400 + c, 530 + r);
  EXPECT_TRUE(golden::MatchesGolden(part, "screens/reklama_quit"));
  // While it is up closing is allowed: Alt+F4 now closes at once.
  g_MainWindow.Close();
  EXPECT_FALSE(hp.HasWindow());
}

TEST_F(ReklamaTest, AMissingClipFileEndsTheProgramWithItsMessage) {
  const fs::path data = fs::current_path();
  for (const char* file : {"bck.clp", "bd.clp", "ba.clp", "bc.clp", "be.clp"}) {
    testsupport::EnterPlayCopy(std::string("reklama-") + file, {"clp"});
    fs::create_directory("clp");
    for (const auto& entry : fs::directory_iterator(data / "clp"))
      if (entry.path().filename() != file) fs::create_symlink(entry.path(), fs::path("clp") / entry.path().filename());
    const std::size_t messages = hp.Messages().size();
    int code = -1;
    try {
      Make();
    } catch (const headless::ExitCalled& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 255) << file;
    ASSERT_EQ(hp.Messages().size(), messages + 1) << file;
    EXPECT_EQ(hp.Messages().back(), std::string("Error: file clp/") + file + " not found!");
    reklama.reset();
  }
}

}  // namespace
