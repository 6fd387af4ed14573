// The main window and the shared audio: the start-up registers the effects
// and builds the playlist, and the music follows the window (in front it
// plays, behind another it stops; F3 stops it and minimises, F5 switches it;
// a pause stops the track and the next tick starts a new one).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/omainwindow.h"
#include "engine/services.h"
#include "platform/headless/headless.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/sharedaudio.h"
#include "tests/support/playfolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

const std::string kCloseWait = "close OMusic_Bkground_Music wait";

class MusicWindowTest : public ::testing::Test {
 protected:
  headless::Headless hp;
  std::unique_ptr<SharedAudio> audio;
  fs::path music;

  void SetUp() override {
    testsupport::EnterPlayCopy("musicwindow");
    music = fs::current_path() / "music";
    SetHostPlatform(&hp);
    audio = std::make_unique<SharedAudio>(hp);
    g_MainWindow.SetPlatform(&hp);
    g_MainWindow.SetTickInterval(30);
    ASSERT_TRUE(g_MainWindow.Create("Velmoquin", "OMainWindow", 800, 600, plat::ShowMode::Normal));
  }
  void TearDown() override {
    g_MainWindow.OnDestroy();
    audio.reset();
    g_MusicEnabled = false;
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) g_MainWindow.OnTick(30);
  }
  // Everything posted so far has been served once an Add returns, since the
  // thread serves Add last.
  Strings Served() {
    EXPECT_TRUE(g_Music->AddTrack(0, (music / "battle.mid").string()));
    return hp.Audio().MusicCommands();
  }
  static long Count(const Strings& sent, const std::string& command) {
    return std::count(sent.begin(), sent.end(), command);
  }
  static long Opens(const Strings& sent) {
    return std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("open ", 0) == 0; });
  }
};

TEST_F(MusicWindowTest, StartUpRegistersTheEffectsAndTheIntroBuildsThePlaylistAsItCloses) {
  ASSERT_NE(g_Sound, nullptr);
  EXPECT_EQ(g_Sound->mode, 1);
  ASSERT_EQ(g_Sound->waves.size(), 14u);
  for (const auto& [id, wave] : g_Sound->waves) EXPECT_NE(wave.soundData, nullptr) << id;
  EXPECT_FALSE(g_Music->playing);  // music is off until it is switched on
  g_Music->PlayTrack(RandomTrack);
  EXPECT_EQ(Opens(Served()), 0);  // no playlist while the intro shows
  // Neither a file of another kind nor a folder with a song's name is a song.
  std::ofstream(music / "0.txt") << "not a song";
  fs::create_directory(music / "0.mid");
  g_MainWindow.OnKeyDown('A', 0);  // closes the intro
  EXPECT_NE(g_CurrentScreen, g_IntroWnd);
  // The playlist is every song in name order: ids 0-3.
  const Strings names = {"battle.mid", "calm.mid", "menu.mid", "tense.mid"};
  for (int id = 0; id < 4; ++id) {
    g_Music->PlayTrack(id);
    Strings sent = Served();
    EXPECT_EQ(sent[sent.size() - 2], "open \"" + (music / names[id]).string() +
                                         "\" type sequencer alias OMusic_Bkground_Music");
  }
}

TEST_F(MusicWindowTest, MusicFollowsTheWindow) {
  g_IntroWnd->Close(0);  // builds the playlist
  Tick(3);
  EXPECT_EQ(Opens(Served()), 0);  // off
  g_MainWindow.OnKeyDown(key::F5, 0);  // on: a random track
  EXPECT_TRUE(g_MusicEnabled);
  EXPECT_TRUE(g_Music->playing);
  Tick(3);
  EXPECT_EQ(Opens(Served()), 1);  // the ticks start nothing more while it plays

  hp.SetInFront(false);
  Tick(10);
  EXPECT_FALSE(g_Music->playing);
  Strings sent = Served();
  EXPECT_EQ(sent.back().rfind("close", 0), 0u) << "stopped";
  const long stops = Count(sent, kCloseWait);
  Tick(10);
  EXPECT_EQ(Count(Served(), kCloseWait), stops);  // no stop posted on every tick

  hp.SetInFront(true);
  Tick();
  EXPECT_TRUE(g_Music->playing);
  EXPECT_EQ(Opens(Served()), 2);  // a new random track

  g_MainWindow.OnKeyDown(key::F3, 0);  // stop and minimise
  EXPECT_TRUE(hp.WindowMinimised());
  EXPECT_FALSE(g_Music->playing);
  Tick(5);
  EXPECT_FALSE(g_Music->playing);

  g_MainWindow.ShowRestored(true);
  Tick();
  EXPECT_TRUE(g_Music->playing);
  EXPECT_EQ(Opens(Served()), 3);
  g_MainWindow.OnKeyDown(key::F5, 0);  // off
  EXPECT_FALSE(g_MusicEnabled);
  EXPECT_FALSE(g_Music->playing);
  Tick(5);
  EXPECT_FALSE(g_Music->playing);
  sent = Served();
  EXPECT_EQ(Opens(sent), 3);
  EXPECT_EQ(sent.back().rfind("close", 0), 0u) << "stopped";
}

// A pause, by the Pause key or a right click, stops the track playing; the
// main window's next tick, finding music on, the window in front and
// nothing playing, opens a new one, and the end of the pause starts none.
TEST_F(MusicWindowTest, APauseStopsTheTrackAndTheNextTickOpensANewOne) {
  g_IntroWnd->Close(0);
  Tick(3);
  ASSERT_EQ(g_CurrentScreen, g_MenuWnd);
  g_MenuWnd->OEngine::Close(0);  // the game screen is current
  ASSERT_EQ(g_CurrentScreen, g_ControlCenter);
  g_MainWindow.OnKeyDown(key::F5, 0);
  Tick();
  ASSERT_TRUE(g_Music->playing);
  long opens = Opens(Served());
  const struct {
    const char* name;
    void (*pause)();
    void (*resume)();
  } ways[] = {
      {"the Pause key", [] { g_MainWindow.OnKeyDown(key::Pause, 0); }, [] { g_MainWindow.OnKeyDown('A', 0); }},
      {"the right button", [] { g_MainWindow.OnRButtonDown(300, 300); },
       [] {
         g_MainWindow.OnLButtonDown(300, 300);
         g_MainWindow.OnLButtonUp(300, 300);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    way.pause();
    ASSERT_TRUE(g_ControlCenter->Paused);
    EXPECT_FALSE(g_Music->playing);
    Strings sent = Served();
    EXPECT_EQ(Opens(sent), opens);
    EXPECT_EQ(sent.back().rfind("close", 0), 0u) << "stopped";
    Tick();
    EXPECT_TRUE(g_ControlCenter->Paused);
    EXPECT_TRUE(g_Music->playing);
    EXPECT_EQ(Opens(Served()), ++opens);  // a new track
    way.resume();
    EXPECT_FALSE(g_ControlCenter->Paused);
    Tick(3);
    EXPECT_TRUE(g_Music->playing);
    EXPECT_EQ(Opens(Served()), opens);
  }
}

}  // namespace
