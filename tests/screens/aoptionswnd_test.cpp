// The options dialog on the data set: focus order, the sliders' volumes and
// what a volume shows again, the switches taking effect at once, and
// Cancel putting back what was found (full screen, volumes, switches, and
// the music only when its switch changed).
#include "screens/aoptionswnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/oclipbutton.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "tests/screens/screens_fixture.h"
#include "tests/support/golden.h"
#include "text/aprogressbar.h"

namespace {

using Strings = std::vector<std::string>;

class OptionsTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    music = std::make_unique<OMusic>(hp);
    g_Music = music.get();
    ASSERT_TRUE(g_Music->AddTrack(0, "music/battle.mid"));
    g_MusicEnabled = false;
    LoadSharedBackgrounds();
    LoadSharedButtons();
    options = std::make_unique<AOptionsWnd>(&g_MainWindow, 0, 0, 800, 600);
    options->Layout();
    options->backgroundColour = 0;
    options->redrawMode = RedrawMode::Dirty;
    g_OptionsWnd = options.get();
  }
  void TearDown() override {
    if (g_MainWindow.fullScreen) g_MainWindow.LeaveFullScreen();
    g_OptionsWnd = nullptr;
    options.reset();
    FreeSharedButtons();
    FreeSharedBackgrounds();
    g_MusicEnabled = false;
    g_Music = nullptr;
    music.reset();
    ScreensTest::TearDown();
  }
  void Open() {
    ShowOptionsWnd();
    Tick();
    ASSERT_EQ(g_CurrentScreen, options.get());
    Tick(27);
    ASSERT_EQ(options->frameState, FrameIdle);
  }
  int CloseBy(int vk) {
    g_MainWindow.OnKeyDown(vk, 0);
    Tick(30);
    EXPECT_EQ(g_CurrentScreen, below);
    return below->closed.empty() ? -1 : below->closed.back().result;
  }
  int CloseWith(const OClip* button) {
    Click(button);
    Tick(30);
    EXPECT_EQ(g_CurrentScreen, below);
    return below->closed.empty() ? -1 : below->closed.back().result;
  }
  void Click(const OClip* c, int dx = -1) {
    const int cx = static_cast<int>(c->x) + (dx < 0 ? c->width / 2 : dx), cy = static_cast<int>(c->y) + c->height / 2;
    g_MainWindow.OnMouseMove(cx, cy);
    g_MainWindow.OnLButtonDown(cx, cy);
    g_MainWindow.OnLButtonUp(cx, cy);
  }
  void Key(int vk) {
    g_MainWindow.OnKeyDown(vk, 0);
    g_MainWindow.OnKeyUp(vk, 0);
  }
  uint32_t Line(plat::MixerLine line) { return hp.Audio().LineVolume(line); }
  // How many segments are lit, and that they are the first ones.
  static int Lit(const AProgressBar& bar) {
    int n = 0;
    for (const OClipCheckBox* s : bar.segments) n += s->checked;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(bar.segments[i]->checked) << i;
    return n;
  }
  // Every music command posted so far has been served once an Add returns.
  long Opens() {
    EXPECT_TRUE(g_Music->AddTrack(1, "music/calm.mid"));
    const Strings sent = hp.Audio().MusicCommands();
    return std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("open ", 0) == 0; });
  }

  std::unique_ptr<OMusic> music;
  std::unique_ptr<AOptionsWnd> options;
};

TEST(OptionsSlider, EachSegmentsVolumeShowsThatSegmentAgain) {
  struct Case {
    int volume, value;
  };
  // 0 lights the first segment only; full volume gives 5, which lights all
  // five as 4 does; an unreadable line (-1) shows two.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{16383, 1}, Case{16384, 2}, Case{32767, 2}, Case{49151, 3},
                       Case{49152, 4}, Case{65534, 4}, Case{65535, 5}, Case{-1, 1}})
    EXPECT_EQ(AOptionsWnd::SliderValue(c.volume), c.value) << c.volume;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(AOptionsWnd::SegmentVolume(i), i * 65535 / 4);
    EXPECT_EQ(std::min(AOptionsWnd::SliderValue(AOptionsWnd::SegmentVolume(i)), 4), i);
  }
}

// OK, Cancel, sound, music, full screen, then the five sound and the five
// music segments; Down walks them all and comes back to OK.
TEST_F(OptionsTest, FocusOrder) {
  std::vector<OClipControl*> order = {options->okControl, options->cancelControl, options->soundBox, options->musicBox,
                                      options->fullScreenBox};
  for (AProgressBar* bar : {options->soundBar, options->musicBar})
    for (OClipCheckBox* s : bar->segments) order.push_back(s);
  EXPECT_EQ(options->controls, order);
  Open();
  EXPECT_EQ(options->FocusedControl(), options->okControl);
  for (size_t i = 1; i <= order.size(); ++i) {
    Key(key::Down);
    EXPECT_EQ(options->FocusedControl(), order[i % order.size()]) << i;
  }
}

// A click on segment i sets i x 65535 / 4 on its line; the dialog opened
// again lights segments 0..i, for both sliders and every segment.
TEST_F(OptionsTest, EverySegmentSetsItsVolumeAndShowsAgain) {
  for (int bar = 0; bar < 2; ++bar) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(testing::Message() << (bar ? "music " : "sound ") << i);
      Open();
      AProgressBar* slider = bar ? options->musicBar : options->soundBar;
      Click(slider->segments[i]);
      EXPECT_EQ(Line(bar ? plat::MixerLine::Synthesizer : plat::MixerLine::WaveOut),
                static_cast<uint32_t>(i * 65535 / 4));
      EXPECT_EQ(slider->value, i);
      EXPECT_EQ(Lit(*slider), i + 1);
      EXPECT_EQ(CloseWith(options->okControl), DialogOk);
      Open();
      EXPECT_EQ(slider->value, i == 4 ? 5 : i);
      EXPECT_EQ(Lit(*slider), i + 1);
      EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
    }
  }
  if (g_Sound->mode == 1) {
    EXPECT_EQ(g_Sound->volume, 65535);
  }
}

// Enter on a focused segment sets its volume like a click.
TEST_F(OptionsTest, EnterOnASegmentSetsItsVolume) {
  Open();
  for (int i = 0; i < 12; ++i) Key(key::Down);  // the third music segment
  ASSERT_EQ(options->FocusedControl(), options->musicBar->segments[2]);
  Key(key::Enter);
  EXPECT_EQ(Line(plat::MixerLine::Synthesizer), 32767u);
  EXPECT_EQ(options->musicBar->value, 2);
}

// The switches take effect at once and Cancel puts back the sound switch,
// the music switch and both volumes; a click on the caption picture
// toggles the sound box.
TEST_F(OptionsTest, CancelPutsBackSwitchesAndVolumes) {
  hp.Audio().SetLineVolume(plat::MixerLine::WaveOut, 49151);
  hp.Audio().SetLineVolume(plat::MixerLine::Synthesizer, 16383);
  Open();
  EXPECT_TRUE(options->soundBox->checked);
  EXPECT_FALSE(options->musicBox->checked);
  EXPECT_EQ(options->soundBar->value, 3);
  EXPECT_EQ(options->musicBar->value, 1);
  Click(options->soundBox, 150);  // on the word beside the lamp
  EXPECT_EQ(g_Sound->enabled, 0);
  Click(options->musicBox);
  EXPECT_TRUE(g_MusicEnabled);
  EXPECT_TRUE(g_Music->playing);
  Click(options->soundBar->segments[0]);
  Click(options->musicBar->segments[4]);
  EXPECT_EQ(Line(plat::MixerLine::WaveOut), 0u);
  EXPECT_EQ(Line(plat::MixerLine::Synthesizer), 65535u);
  EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
  EXPECT_EQ(g_Sound->enabled, 1);
  EXPECT_FALSE(g_MusicEnabled);
  EXPECT_FALSE(g_Music->playing);
  EXPECT_EQ(Line(plat::MixerLine::WaveOut), 49151u);
  EXPECT_EQ(Line(plat::MixerLine::Synthesizer), 16383u);
  // OK keeps them.
  Open();
  Click(options->soundBox);
  EXPECT_EQ(CloseWith(options->okControl), DialogOk);
  EXPECT_EQ(g_Sound->enabled, 0);
}

// Activated again while it is up, the dialog changes nothing: it does not
// slide in again, and Cancel still puts back what it found at the opening.
TEST_F(OptionsTest, ActivatedAgainWhileUpItKeepsWhatCancelPutsBack) {
  hp.Audio().SetLineVolume(plat::MixerLine::WaveOut, 49151);
  Open();
  Click(options->soundBox);  // off
  Click(options->soundBar->segments[0]);
  ASSERT_EQ(g_Sound->enabled, 0);
  const int slideIns = Plays(SoundSlideIn);
  options->Activate(&g_CurrentScreen);
  EXPECT_EQ(options->frameState, FrameIdle);
  EXPECT_EQ(Plays(SoundSlideIn), slideIns);
  EXPECT_FALSE(options->soundBox->checked);
  EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
  EXPECT_EQ(g_Sound->enabled, 1);
  EXPECT_EQ(Line(plat::MixerLine::WaveOut), 49151u);
}

// Cancel starts a new track only when the music switch is put back: with
// music on and the switch left alone, the track playing goes on.
TEST_F(OptionsTest, CancelRestartsTheMusicOnlyWhenItsSwitchChanged) {
  g_MusicEnabled = true;
  g_Music->PlayTrack(RandomTrack);
  const long before = Opens();
  ASSERT_EQ(before, 1);
  Open();
  EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
  EXPECT_EQ(Opens(), before);  // nothing changed: the same track plays on
  Open();
  Click(options->musicBox);  // off
  EXPECT_FALSE(g_Music->playing);
  EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
  EXPECT_TRUE(g_MusicEnabled);
  EXPECT_TRUE(g_Music->playing);
  EXPECT_EQ(Opens(), before + 1);  // back on, with a random track
  Open();
  Click(options->musicBox);  // off and on again: a track of its own
  Click(options->musicBox);
  const long toggled = Opens();
  EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
  EXPECT_EQ(Opens(), toggled);
}

// Full screen switches at once; Cancel returns to the window (and from a
// window switched in full screen back to it), OK keeps the switch.
TEST_F(OptionsTest, CancelAfterFullScreenReturnsToTheWindow) {
  ASSERT_FALSE(hp.FullScreen());
  Open();
  EXPECT_FALSE(options->fullScreenBox->checked);
  Click(options->fullScreenBox);
  EXPECT_TRUE(hp.FullScreen());
  EXPECT_TRUE(g_MainWindow.fullScreen);
  EXPECT_TRUE(below->WindowMode);
  EXPECT_TRUE(options->fullScreenBox->checked);
  EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
  EXPECT_FALSE(hp.FullScreen());
  EXPECT_FALSE(g_MainWindow.fullScreen);
  EXPECT_FALSE(below->WindowMode);

  Open();
  Click(options->fullScreenBox);
  EXPECT_EQ(CloseWith(options->okControl), DialogOk);
  EXPECT_TRUE(hp.FullScreen());
  Open();
  EXPECT_TRUE(options->fullScreenBox->checked);
  Click(options->fullScreenBox);
  EXPECT_FALSE(hp.FullScreen());
  EXPECT_EQ(CloseBy(key::Esc), DialogCancel);
  EXPECT_TRUE(hp.FullScreen());
  EXPECT_TRUE(below->WindowMode);
}

// Where full screen is refused the box shows the window it stays.
TEST_F(OptionsTest, ARefusedFullScreenLeavesTheBoxUnchecked) {
  hp.SetFullScreenAllowed(false);
  Open();
  Click(options->fullScreenBox);
  EXPECT_FALSE(hp.FullScreen());
  EXPECT_FALSE(options->fullScreenBox->checked);
  EXPECT_FALSE(below->WindowMode);
}

TEST_F(OptionsTest, LooksAsItShouldAtRest) {
  hp.Audio().SetLineVolume(plat::MixerLine::WaveOut, 32767);
  hp.Audio().SetLineVolume(plat::MixerLine::Synthesizer, 0);
  g_MainWindow.OnMouseMove(0, 599);  // the cursor away from the controls
  Open();
  Tick();
  EXPECT_TRUE(golden::MatchesGolden(screens_test::AtRest(*options), "screens/options"));
}

}  // namespace
