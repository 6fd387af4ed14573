// The scrollable text box and the file viewer on a screen: the scroll bar's
// layout, scrolling by key, arrow, track and thumb, and files shown.
#include "text/atextbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/oclipbutton.h"
#include "engine/oengine.h"
#include "platform/keys.h"
#include "tests/support/clipfixture.h"
#include "tests/support/golden.h"
#include "tests/text/viewhelpers.h"
#include "text/afileview.h"

namespace {

using textview::Lines;
using textview::Plain;

// Clips of the scroll bar, one solid look per button state.
struct BarClips {
  // Each button clip gets three states of one solid frame apiece, so a state change shows as a
  // colour change; the track and frame get a single frame each.
  OClip up, down, thumb, track, frame;
  // trackHeight defaults to the box height of 200 used throughout; the short-bar test passes 45 to
  // crowd the thumb out.
  BarClips(int trackHeight = 200) {
    fixture::AddStates(up, 20, 20, {{0x101010}, {0x202020}, {0x303030}});
    fixture::AddStates(down, 20, 20, {{0x404040}, {0x505050}, {0x606060}});
    fixture::AddStates(thumb, 16, 30, {{0x707070}, {0x808080}, {0x909090}});
    // The track is 24 pixels wide, which is where the 24 in the layout arithmetic below comes
    // from.
    track.AddFrame(fixture::Solid(24, trackHeight, 0xA0A0A0));
    frame.AddFrame(fixture::Solid(172, 210, 0xB0B0B0));
  }
};

// Each numbered word is its own paragraph through the <br> tag: Numbered(3) gives "line1 <br>
// line2 <br> line3 <br> ".
std::string Numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line" + std::to_string(i) + " <br> ";
  return text;
}

// A 400 x 300 screen on the fixture window; every box in these tests stands in its top-left
// corner.
class TextBox : public ::testing::Test {
 protected:
  fixture::Window win;
  OEngine screen{&win.window, 0, 0, 400, 300};
  BarClips clips;
  const TextStyle style = Plain();

  void SetUp() override {
    // The text styles are set up before any box is built, because a box lays its text out as it is
    // constructed and the tests read its lines straight away.
    InitTextStyle();
    screen.Activate(nullptr);
  }

  // A box at (10,10), depth 0, 200 pixels high; the four 5s are the inset that puts the view at
  // (15,15) and takes 10 off its width.
  std::unique_ptr<ATextBox> Box(const std::string& text, bool arrowsOutside = false, const OClip* frame = nullptr) {
    return std::make_unique<ATextBox>(&screen, 10, 10, 0, 200, &clips.up, &clips.down, &clips.thumb, &clips.track,
                                      frame, text, style, AlignLeft, false, 0, 5, 5, 5, 5, arrowsOutside);
  }

  // The same geometry without a frame; an empty key reads the file as plain text, a non-empty one
  // as enciphered.
  std::unique_ptr<AFileView> Viewer(const std::string& name, std::string_view key) {
    return std::make_unique<AFileView>(&screen, 10, 10, 0, 200, &clips.up, &clips.down, &clips.thumb, &clips.track,
                                       nullptr, name, key, style, AlignLeft, false, 0, 5, 5, 5, 5);
  }

  // One folder per test, named after it under gtest's temporary folder, so files from other cases
  // never collide.
  std::string Dir() {
    const std::string dir =
        testing::TempDir() + "/textbox_" + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return dir;
  }

  // The stream is a temporary, so the file is flushed and closed before the path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = Dir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Top is the highest y the thumb can take, just under the up arrow; Bottom is the lowest, with
  // the thumb resting on the down arrow.
  int Top(const ATextBox& b) const { return static_cast<int>(b.upArrow->y + b.upArrow->height); }
  int Bottom(const ATextBox& b) const { return static_cast<int>(b.downArrow->y - b.thumb->height); }
};

TEST_F(TextBox, TheScrollBarStandsAtTheRightOfTheBox) {
  auto box = Box("text", false, &clips.frame);
  // 10 + 200 - 24 - 1 = 185: the track ends one pixel inside the box's right edge.
  EXPECT_EQ(box->track->x, 10 + 200 - 24 - 1);
  EXPECT_EQ(box->track->y, 10);
  EXPECT_EQ(box->track->depth, 1);
  // The 20-pixel arrows stand 2 pixels into the 24-pixel track and the 16-pixel thumb 4 pixels in,
  // so both are centred on it.
  EXPECT_EQ(box->upArrow->x, 185 + 2);
  EXPECT_EQ(box->upArrow->y, 10);
  EXPECT_EQ(box->downArrow->x, 187);
  EXPECT_EQ(box->downArrow->y, 10 + 200 - 20);
  EXPECT_EQ(box->thumb->x, 185 + 4);
  // The thumb starts at 30, the up arrow's y of 10 plus its height of 20.
  EXPECT_EQ(box->thumb->y, 30);
  EXPECT_EQ(box->height, 200);
  EXPECT_EQ(box->frame->x, 10);
  EXPECT_EQ(box->frame->depth, 0);
  EXPECT_EQ(box->view->x, 15);
  EXPECT_EQ(box->view->y, 15);
  // 200 minus the 24-pixel track minus 5 pixels of inset on each side gives 166.
  EXPECT_EQ(box->view->width, 200 - 24 - 10);
  EXPECT_EQ(box->view->height, 190);
  EXPECT_EQ(box->view->depth, -1);
  EXPECT_EQ(Lines(*box->view), (std::vector<std::string>{"text"}));
  // Only the arrows and the thumb take input; the track, frame and view are plain clips, six in
  // all.
  EXPECT_EQ(screen.controls, (std::vector<OClipControl*>{box->upArrow, box->downArrow, box->thumb}));
  EXPECT_EQ(screen.clips.size(), 6u);
  EXPECT_EQ(screen.clips.front(), box->track);  // the deepest first
  // The arrows and the thumb come over the frame, drawn after it.
  auto drawn = [this](const OClip* c) { return std::find(screen.clips.begin(), screen.clips.end(), c); };
  for (const OClip* c : std::initializer_list<const OClip*>{box->upArrow, box->downArrow, box->thumb})
    EXPECT_GT(drawn(c), drawn(box->frame));
  EXPECT_EQ(box->scrollStep, 5);
  EXPECT_FALSE(box->pixelScroll);

  // With the arrows outside, the up arrow stays at 10 and pushes the track down to 30, the down
  // arrow sits at 230, and the box grows by 2 x 20 to 240.
  auto outside = Box("text", true);
  EXPECT_EQ(outside->track->y, 30);
  EXPECT_EQ(outside->downArrow->y, 230);
  EXPECT_EQ(outside->upArrow->y, 10);
  EXPECT_EQ(outside->height, 240);
}

TEST_F(TextBox, DeletingTheBoxTakesItsClipsOffTheScreen) {
  // The frameless frame clip is refused by the screen, so five clips are counted instead of six.
  OClip empty;  // a clip without frames, which the screen refuses
  {
    auto box = std::make_unique<ATextBox>(&screen, 0, 0, 0, 200, &clips.up, &clips.down, &clips.thumb,
                                          &clips.track, &empty, "a", style, AlignLeft, false, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(screen.clips.size(), 5u);
  }
  EXPECT_TRUE(screen.clips.empty());
  EXPECT_TRUE(screen.controls.empty());
}

TEST_F(TextBox, ScrollingByLineStaysInsideTheText) {
  auto box = Box(Numbered(30));
  const int lines = static_cast<int>(box->view->lines.size());
  // The highest line position: every line that no longer fits counts once. With 30 lines and 20
  // fitting, last is 10.
  const int last = lines - box->view->CountFittingLines(0);
  ASSERT_GT(last, 5);
  // ScrollTo clamps into 0..last, and the thumb follows to its end of the track.
  box->ScrollTo(-4);
  EXPECT_EQ(box->scrollPos, 0);
  EXPECT_EQ(box->thumb->y, Top(*box));
  box->ScrollTo(1000);
  EXPECT_EQ(box->scrollPos, last);
  EXPECT_EQ(box->thumb->y, Bottom(*box));
  // Page Down goes by the lines that fit.
  box->ScrollTo(0);
  // A page in line mode is the number of lines that fit from the top.
  box->OnKeyDown(key::PageDown);
  EXPECT_EQ(box->scrollPos, box->view->CountFittingLines(0));
  box->OnKeyDown(key::PageUp);
  EXPECT_EQ(box->scrollPos, 0);
}

// A held arrow moves scrollStep (5) once per Tick, so two ticks give 10; after the release a tick
// leaves the position alone.
TEST_F(TextBox, ArrowsAndKeysScrollAStepATickUntilReleased) {
  auto box = Box(Numbered(40));
  box->OnMouseDown(box->upArrow);
  box->Tick();
  box->Tick();
  EXPECT_EQ(box->scrollPos, 0);  // the up arrow at the top stays there
  box->OnMouseUp();
  box->OnMouseDown(box->downArrow);
  box->Tick();
  box->Tick();
  EXPECT_EQ(box->scrollPos, 10);
  box->OnMouseUp();
  box->Tick();
  EXPECT_EQ(box->scrollPos, 10);

  // Held keys repeat the same way: with a step of 3, Up takes 10 to 7 and Down brings it back to
  // 10.
  box->scrollStep = 3;
  box->OnKeyDown(key::Up);
  box->Tick();
  EXPECT_EQ(box->scrollPos, 7);
  box->OnKeyUp();
  box->Tick();
  EXPECT_EQ(box->scrollPos, 7);
  box->OnKeyDown(key::Down);
  box->Tick();
  EXPECT_EQ(box->scrollPos, 10);
  box->OnKeyUp();
  box->OnKeyDown(key::Space);  // other keys do nothing
  box->Tick();
  EXPECT_EQ(box->scrollPos, 10);
}

TEST_F(TextBox, APressOnTheTrackScrollsAPage) {
  auto box = Box(Numbered(60));
  // In pixel mode a track press moves by the view height of 190.
  box->pixelScroll = true;
  box->ScrollTo(0);
  const int thumbX = static_cast<int>(box->thumb->x);
  // The cases run in order on one box: 0 goes to 190, then to 380, then three presses outside the
  // band change nothing, and a press above the thumb goes back to 190.
  struct Case {
    int x, y, expected;
  } cases[] = {
      {thumbX + 5, 150, 190},             // below the thumb: one view height down
      {thumbX + 16 + 20, 150, 380},       // 20 pixels past the thumb still counts
      {thumbX + 16 + 21, 150, 380},       // further right does nothing
      {thumbX - 1, 150, 380},             // nor left of the thumb
      {thumbX + 5, Top(*box) - 1, 380},   // nor on the up arrow
      {thumbX + 5, Top(*box), 190},       // above the thumb: one page up
  };
  for (const Case& c : cases) {
    win.platform.SetCursor(c.x, c.y);
    // Passing no control makes the box read the press position from the platform cursor.
    box->OnMouseDown(nullptr);
    EXPECT_EQ(box->scrollPos, c.expected) << c.x << "," << c.y;
  }
}

TEST_F(TextBox, DraggingTheThumbFollowsTheCursorInsideItsBand) {
  auto box = Box(Numbered(60));
  box->pixelScroll = true;
  box->ScrollTo(0);
  // range is the largest pixel position; travel is how far the thumb can move.
  const int range = box->view->TotalHeight() - box->view->height;
  const int travel = Bottom(*box) - Top(*box);
  const int thumbX = static_cast<int>(box->thumb->x);
  box->OnMouseDown(box->thumb);
  ASSERT_TRUE(box->dragging);

  win.platform.SetCursor(thumbX, Top(*box) + travel / 2);
  box->Tick();
  EXPECT_NEAR(box->thumb->y, Top(*box) + travel / 2, 1);  // placed again for the position
  // The position is the thumb's share of its travel times the range, truncated: with travel 120
  // and range 1000, a thumb 60 pixels down gives 500.
  EXPECT_EQ(box->scrollPos, static_cast<int>(range * (static_cast<double>(travel / 2) / travel)));

  // Far left of the box the thumb stays where it is.
  const int held = box->scrollPos;
  // More than 100 pixels left of the thumb the drag is ignored; at exactly 100 it counts again.
  win.platform.SetCursor(thumbX - 100 - 1, Bottom(*box));
  box->Tick();
  EXPECT_EQ(box->scrollPos, held);
  // A cursor below the track clamps the thumb to Bottom and the position to the range.
  win.platform.SetCursor(thumbX - 100, 1000);  // back in the band, below the track
  box->Tick();
  EXPECT_EQ(box->thumb->y, Bottom(*box));
  EXPECT_EQ(box->scrollPos, range);

  box->OnMouseUp();
  EXPECT_FALSE(box->dragging);
  EXPECT_EQ(box->scrollPos, range);
}

TEST_F(TextBox, AThumbWithoutTravelGivesTheTop) {
  // With a 45-pixel track Bottom falls at or above Top, so the thumb has no travel and a drag
  // gives position 0.
  BarClips shortBar(45);  // the down arrow overlaps the thumb's place
  ATextBox box(&screen, 10, 10, 0, 200, &shortBar.up, &shortBar.down, &shortBar.thumb, &shortBar.track, nullptr,
               Numbered(20), style, AlignLeft, false, 0, 0, 0, 0, 0, false);
  box.ScrollTo(5);
  box.OnMouseDown(box.thumb);
  win.platform.SetCursor(static_cast<int>(box.thumb->x), 40);
  box.Tick();
  EXPECT_EQ(box.scrollPos, 0);
  box.OnMouseUp();
  EXPECT_EQ(box.scrollPos, 0);
}

TEST_F(TextBox, SetTextStartsAtTheTopAndKeepsThePictures) {
  auto box = Box(Numbered(30));
  OBitmap picture(8, 8);
  box->view->AddPicture("p", &picture);
  box->ScrollTo(6);
  // SetText takes a new style, the shadow flag and the shadow colour, and the picture registered
  // under "p" still resolves.
  box->SetText("<pic_up_p> new", AlignLeft, Plain(20), true, 0x00FF00);
  EXPECT_EQ(box->scrollPos, 0);
  EXPECT_EQ(Lines(*box->view), (std::vector<std::string>{"[p] new"}));
  EXPECT_EQ(box->view->style.points, 20);
  EXPECT_EQ(box->view->shadowStyle.textColour, 0x00FF00);
  EXPECT_TRUE(textview::Find(*box->view, "new")->shadow);
}

// The box on its screen: the view's background is keyed away over the frame,
// inverted cells stay, the thumb stands for the position.
TEST_F(TextBox, OnTheScreenGolden) {
  // The crop of 230 x 220 covers the box and its 172 x 210 frame from the screen's top-left
  // corner.
  screen.backgroundColour = 0x203040;
  auto box = Box("<b> Scrolled </b> text in a box, with an <inverse> inverted <inverse> passage <br>" + Numbered(20),
                 false, &clips.frame);
  box->ScrollTo(2);
  screen.RedrawAll();
  golden::Image shot(230, 220);
  const golden::Image all = golden::FromBitmap(*screen.backBuffer);
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) shot.At(x, y) = all.At(x, y);
  EXPECT_TRUE(golden::MatchesGolden(shot, "text/textbox"));
}

class FileView : public TextBox {};

TEST_F(FileView, PageDownAtTheEndStaysThere) {
  // The enciphered file goes through the help key; AFileView itself turns pixel scrolling on.
  const std::string path = Write("help.dat", EncipherFile(Numbered(80), CryptKey(CryptKind::Help)));
  auto view = Viewer(path, CryptKey(CryptKind::Help));
  EXPECT_TRUE(view->pixelScroll);
  const int last = view->view->TotalHeight() - view->view->height;
  ASSERT_GT(last, 400);
  view->OnKeyDown(key::PageDown);
  // The first page is one view height, 190 pixels.
  EXPECT_EQ(view->scrollPos, 190);
  // Twenty more pages run far past the end and clamp at last.
  for (int i = 0; i < 20; ++i) view->OnKeyDown(key::PageDown);
  EXPECT_EQ(view->scrollPos, last);
  view->Tick();
  EXPECT_EQ(view->thumb->y, Bottom(*view));
  // Reopening at the top, as the help dialog does.
  view->ScrollTo(0);
  EXPECT_EQ(view->scrollPos, 0);
  EXPECT_EQ(view->thumb->y, Top(*view));
}

TEST_F(FileView, AShortTextShowsFromItsTopWithTheThumbAtTheEnd) {
  const std::string path = Write("short.txt", "just a few words");
  auto view = Viewer(path, "");
  const golden::Image shown = golden::FromBitmap(*view->view->canvas);
  view->ScrollTo(0);
  // A text shorter than the view makes the largest position negative, and ScrollTo(0) clamps down
  // to it, so neither the canvas nor an arrow press changes what is shown.
  EXPECT_LT(view->scrollPos, 0);
  EXPECT_EQ(view->scrollPos, view->view->TotalHeight() - view->view->height);
  EXPECT_EQ(view->thumb->y, Bottom(*view));
  EXPECT_EQ(golden::FromBitmap(*view->view->canvas), shown);
  view->OnMouseDown(view->upArrow);
  view->Tick();
  EXPECT_EQ(golden::FromBitmap(*view->view->canvas), shown);
}

TEST_F(FileView, APlainFileBreaksAtBrAndBackslashNWordsOnly) {
  // Runs of blanks, TABs, newlines and CRs collapse into single gaps; only the two-character word
  // backslash-n and <br> break lines.
  const std::string path = Write("plain.txt", "first  line \\n\n\n\n  second\tline <br> third\r\n\n\nline");
  auto view = Viewer(path, "");
  EXPECT_EQ(Lines(*view->view), (std::vector<std::string>{"first line", "second line", "third line"}));
  EXPECT_EQ(view->fileName, path);
  EXPECT_TRUE(view->fileKey.empty());
}

TEST_F(FileView, FilesThatCannotBeShownSaySo) {
  const std::string key(CryptKey(CryptKind::Help));
  std::string damaged = EncipherFile("text", key);
  // Flipping one bit of the third byte makes the enciphered file fail to read.
  damaged[2] ^= 1;
  const std::string big = Write("big.dat", EncipherFile(std::string(kMaxShownFile, 'x'), key));
  // A named pipe is refused without waiting for a writer.
  const std::string pipe = Dir() + "/pipe";
  // A pipe left by an earlier run is removed so mkfifo can create it again.
  std::remove(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Without a key every failure reads "Invalid file name"; with a key the same kinds of failure
  // read "Invalid file".
  const struct {
    std::string name, key, shown;
  } cases[] = {
      {"", "", "Invalid file name"},
      {Dir() + "/missing.txt", "", "Invalid file name"},
      {Dir(), "", "Invalid file name"},
      {Dir() + "/missing.dat", key, "Invalid file"},
      {Write("damaged.dat", damaged), key, "Invalid file"},
      {Write("plain.dat", "not enciphered at all"), key, "Invalid file"},
      {big, key, "Invalid file"},
      {pipe, "", "Invalid file name"},
      {pipe, key, "Invalid file"},
  };
  for (const auto& c : cases) {
    auto view = Viewer(c.name, c.key);
    EXPECT_EQ(Lines(*view->view), (std::vector<std::string>{c.shown})) << c.name;
  }
}

TEST_F(FileView, AnEncipheredFileIsMarkupWithoutLineBreaks) {
  const std::string key(CryptKey(CryptKind::Help));
  // In enciphered text newlines are only blanks; <br> alone breaks, and the lines come out
  // justified.
  const std::string path = Write("help.dat", EncipherFile("one\ntwo <br> three\n\nfour", key));
  auto view = Viewer(path, key);
  EXPECT_EQ(Lines(*view->view), (std::vector<std::string>{"one two", "three four"}));
  EXPECT_EQ(view->view->lines[0].alignment, AlignJustify);
  // Loading another enciphered file takes the pictures away.
  OBitmap picture(4, 4);
  view->view->AddPicture("p", &picture);
  // Reloading an enciphered file drops the pictures registered on the view.
  view->LoadCipheredText(path, key);
  EXPECT_TRUE(view->view->pictures.empty());
}

TEST_F(FileView, APlainFileShowsOnlyItsStart) {
  // Only the first kMaxShownFile bytes are read, so "last" lies past the limit and only "first"
  // shows.
  std::string bytes = "first " + std::string(kMaxShownFile, ' ') + "last";
  const std::string path = Write("long.txt", bytes);
  auto view = Viewer(path, "");
  EXPECT_EQ(Lines(*view->view), (std::vector<std::string>{"first"}));
}

}  // namespace
