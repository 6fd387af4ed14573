// The edit field on a screen: typing, caret keys, scrolling by whole
// characters, paste, focus, blinking, and what the screen shows.
#include "engine/oclipedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/oengine.h"
#include "platform/keys.h"
#include "tests/support/clipfixture.h"
#include "tests/support/golden.h"

namespace {

constexpr int kBox = 0x204060, kBoxPressed = 0x306080, kBoxHover = 0x4080A0;
constexpr int kInk = 0xFFFF00;

class Screen : public OEngine {
 public:
  using OEngine::OEngine;
  void OnControlClick(OClipControl* c) override { clicks.push_back(c); }
  std::vector<OClipControl*> clicks;
};

class EditTest : public ::testing::Test {
 protected:
  fixture::Window win;
  Screen screen{&win.window, 0, 0, 200, 120};
  OClip box;

  void SetUp() override {
    InitTextStyle();
    OClipEdit::blinkClock = 0;
    screen.Activate(nullptr);  // the back buffer
    fixture::AddStates(box, 80, 20, {{kBox}, {kBoxPressed}, {kBoxHover}});
  }

  // An edit field at (10, 10) on the 80 x 20 box, text inset by (4, 2).
  OClipEdit* AddField(int boxWidth = 80) {
    auto* e = new OClipEdit;
    if (boxWidth == 80) {
      e->CopyFrom(&box);
    } else {
      OClip narrow;
      fixture::AddStates(narrow, boxWidth, 20, {{kBox}, {kBoxPressed}, {kBoxHover}});
      e->CopyFrom(&narrow);
    }
    e->x = 10;
    e->y = 10;
    e->textX = 4;
    e->textY = 2;
    e->style.textColour = kInk;
    e->style.backColour = kBox;
    e->Render();
    screen.AddControl(e);
    return e;
  }

  void Type(const std::string& s) {
    for (unsigned char c : s) screen.OnChar(c, 0);
  }
  void Key(int vk) { screen.OnKeyDown(vk, 0); }

  // The screen's pixels of the field's box after a redraw.
  golden::Image Shot(const OClipEdit* e) {
    screen.RedrawAll();
    golden::Image all = golden::FromBitmap(*screen.backBuffer);
    golden::Image out(e->boxWidth, e->boxHeight);
    for (int r = 0; r < out.height; ++r)
      for (int c = 0; c < out.width; ++c) out.At(c, r) = all.At(int(e->x) + c, int(e->y) + r);
    return out;
  }
};

TEST_F(EditTest, ClickInsideFocusesWithTheCaretBeforeTheFirstCharacter) {
  OClipEdit* e = AddField();
  e->text = "hello";
  e->caretIndex = 3;
  e->Render();
  EXPECT_EQ(screen.OnLButtonDown(20, 15), e);
  EXPECT_TRUE(e->focused);
  EXPECT_TRUE(e->caretShown);
  EXPECT_EQ(e->caretIndex, 0);
  EXPECT_EQ(e->currentState, 1);
  EXPECT_EQ(e->caretPicture.offsetX, e->textX);
  screen.OnLButtonUp(20, 15);
  EXPECT_TRUE(screen.clicks.empty());  // a field raises no click
  // Clicking elsewhere takes the focus and the caret away.
  screen.OnLButtonDown(150, 100);
  EXPECT_FALSE(e->focused);
  EXPECT_FALSE(e->caretShown);
  EXPECT_EQ(std::count(e->layers.begin(), e->layers.end(), &e->caretPicture), 0);
  EXPECT_EQ(std::count(e->layers.begin(), e->layers.end(), &e->textPicture), 1);
}

TEST_F(EditTest, EmptyFieldCaretStandsAtTheTextOrigin) {
  OClipEdit* e = AddField();
  e->SetFocus(true);
  EXPECT_EQ(e->caretPicture.offsetX, 4);
  EXPECT_EQ(e->caretPicture.offsetY, 2 + 3);
  EXPECT_EQ(e->caretPicture.Width(), 2);
  EXPECT_EQ(e->caretPicture.Height(), e->style.points);
  EXPECT_EQ(fixture::PixelOf(e->caretPicture, 0, 0), kInk);
}

TEST_F(EditTest, OnlyPrintableCharactersGoIn) {
  OClipEdit* e = AddField();
  e->SetFocus(true);
  for (int c : {0, 7, 9, 13, 27, 31, 127, 128, 160, 200, 255, -23}) screen.OnChar(c, 0);
  EXPECT_EQ(e->text, "");
  EXPECT_EQ(e->caretIndex, 0);
  screen.OnChar(' ', 0);
  screen.OnChar('~', 0);
  screen.OnChar('a', mod::Shift);  // modifiers are ignored
  EXPECT_EQ(e->text, " ~a");
  EXPECT_EQ(e->caretIndex, 3);
}

TEST_F(EditTest, TypingStopsAtTheLengthLimit) {
  OClipEdit* e = AddField();
  e->maxLength = 50;
  e->SetFocus(true);
  Type(std::string(50, 'i'));
  ASSERT_EQ(e->text.size(), 50u);
  Type("j");
  EXPECT_EQ(e->text, std::string(50, 'i'));
  EXPECT_EQ(e->caretIndex, 50);
  // The default limit is 255.
  OClipEdit* f = AddField();
  f->focused = true;
  e->focused = false;
  Type(std::string(300, 'k'));
  EXPECT_EQ(f->text.size(), 255u);
}

TEST_F(EditTest, CaretKeysMoveInsertAndDelete) {
  OClipEdit* e = AddField();
  e->SetFocus(true);
  struct Step {
    int vk;        // 0: type `chars`
    const char* chars;
    const char* text;
    int caret;
  } steps[] = {
      {0, "abcd", "abcd", 4},
      {key::Right, "", "abcd", 4},  // at the end: nothing
      {key::Left, "", "abcd", 3},
      {key::Left, "", "abcd", 2},
      {0, "X", "abXcd", 3},
      {key::Delete, "", "abXd", 3},
      {0, "\b", "abd", 2},
      {key::Home, "", "abd", 0},
      {0, "\b", "abd", 0},  // Backspace at 0: nothing
      {key::Left, "", "abd", 0},
      {key::Delete, "", "bd", 0},
      {key::End, "", "bd", 2},
      {key::Delete, "", "bd", 2},  // Delete at the end: nothing
      {'A', "", "bd", 2},          // other keys: nothing
      {key::Up, "", "bd", 2},
  };
  for (const Step& s : steps) {
    if (s.vk)
      Key(s.vk);
    else
      Type(s.chars);
    EXPECT_EQ(e->text, s.text) << "after " << s.vk << " '" << s.chars << "'";
    EXPECT_EQ(e->caretIndex, s.caret) << "after " << s.vk << " '" << s.chars << "'";
  }
}

TEST_F(EditTest, CaretStandsAfterTheMeasuredText) {
  OClipEdit* e = AddField();
  e->SetFocus(true);
  Type("ab");
  int w = 0, h = 0;
  g_TextStyle = e->style;
  ASSERT_TRUE(e->textPicture.MeasureText("ab", w, h));
  EXPECT_EQ(e->CaretX(), w);
  EXPECT_EQ(e->caretPicture.offsetX, e->textX + w);
}

TEST_F(EditTest, TypingPastTheEdgeScrollsOneCharacterPerCharacter) {
  OClipEdit* e = AddField(40);
  e->SetFocus(true);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) {
    Type("m");
    first.push_back(e->firstVisible);
    // The caret stays inside the box, whatever the text.
    EXPECT_LE(e->caretPicture.offsetX + e->caretPicture.Width(), e->boxWidth) << i;
    EXPECT_LE(e->textX + e->CaretX() + 2, e->boxWidth) << i;
  }
  const auto start = std::find_if(first.begin(), first.end(), [](int f) { return f > 0; });
  ASSERT_NE(start, first.end()) << "never scrolled";
  EXPECT_GT(start - first.begin(), 1);  // the first characters fit
  for (auto it = start; it + 1 != first.end(); ++it) EXPECT_EQ(*(it + 1), *it + 1);
  // Home shows the start again, End the end with the caret inside.
  Key(key::Home);
  EXPECT_EQ(e->firstVisible, 0);
  EXPECT_EQ(e->caretPicture.offsetX, e->textX);
  Key(key::End);
  EXPECT_EQ(e->firstVisible, first.back());
  EXPECT_EQ(e->caretIndex, 20);
  // Left walks back into view one character at a time.
  for (int i = 0; i < 20; ++i) {
    Key(key::Left);
    EXPECT_LE(e->firstVisible, e->caretIndex);
  }
  EXPECT_EQ(e->firstVisible, 0);
  // Right walks forward and scrolls so the caret never leaves the box.
  for (int i = 0; i < 20; ++i) {
    Key(key::Right);
    EXPECT_LE(e->textX + e->CaretX() + 2, e->boxWidth) << i;
  }
  EXPECT_EQ(e->firstVisible, first.back());
  // Backspace scrolls back as far as the caret allows.
  for (int i = 0; i < 20; ++i) Type("\b");
  EXPECT_EQ(e->text, "");
  EXPECT_EQ(e->firstVisible, 0);
}

TEST_F(EditTest, PasteOfTwoHundredFiftyCharactersGivesOneHundred) {
  OClipEdit* e = AddField();
  e->SetFocus(true);
  std::string clip;
  for (int i = 0; i < 250; ++i) clip += char('a' + i % 26);
  win.platform.SetClipboard(clip);
  screen.OnKeyDown('V', mod::Ctrl);
  EXPECT_EQ(e->text, clip.substr(0, 100));
  EXPECT_EQ(e->caretIndex, 100);
}

TEST_F(EditTest, FocusShowsTheStartOfTheTextAgain) {
  OClipEdit* e = AddField();
  e->SetFocus(true);
  Type("The quick brown fox jumps over the lazy dog");
  ASSERT_GT(e->firstVisible, 0);
  e->SetFocus(false);
  golden::Image scrolled = Shot(e);
  screen.OnLButtonDown(20, 15);
  EXPECT_EQ(e->firstVisible, 0);
  screen.OnLButtonUp(150, 100);  // normal look
  e->SetFocus(false);            // compare without the caret
  golden::Image refocused = Shot(e);
  EXPECT_NE(refocused, scrolled);
  // The same as a field that was never scrolled.
  OClipEdit* fresh = AddField();
  fresh->text = e->text;
  fresh->Render();
  fresh->y = e->y;
  screen.RemoveControl(e, false);
  EXPECT_EQ(Shot(fresh), refocused);
  delete e;
}

TEST_F(EditTest, CopyingOrReloadingWhileFocusedKeepsTheTextLayer) {
  OClipEdit* e = AddField();
  e->SetFocus(true);
  Type("abc");
  e->CopyFrom(&box);
  EXPECT_EQ(e->layers.size(), 3u);
  EXPECT_EQ(e->layers[1], &e->textPicture);
  EXPECT_EQ(e->layers[2], &e->caretPicture);
  EXPECT_FALSE(e->LoadFile("no/such/file.clp"));
  e->SetFocus(false);
  EXPECT_EQ(std::count(e->layers.begin(), e->layers.end(), &e->textPicture), 1);
  EXPECT_EQ(std::count(e->layers.begin(), e->layers.end(), &e->caretPicture), 0);
}

TEST_F(EditTest, HoverLookOnlyWithTheButtonUp) {
  OClipEdit* e = AddField();
  screen.OnMouseMove(20, 15);
  EXPECT_EQ(e->currentState, 2);
  screen.OnMouseMove(150, 100);
  EXPECT_EQ(e->currentState, 0);
  screen.OnLButtonDown(20, 15);
  screen.OnMouseMove(21, 15);  // held
  EXPECT_EQ(e->currentState, 0);
  screen.OnLButtonUp(21, 15);
  EXPECT_EQ(e->currentState, 2);
}

TEST_F(EditTest, CaretBlinksEveryElevenTicksOnASharedClock) {
  OClipEdit* a = AddField();
  OClipEdit* b = AddField();
  a->SetFocus(true);
  std::vector<int> colours;
  for (int t = 0; t < 22; ++t) {
    a->Tick(30);
    colours.push_back(fixture::PixelOf(a->caretPicture, 0, 0));
  }
  EXPECT_EQ(colours[9], kInk);
  EXPECT_EQ(colours[10], kBox);  // 330 ms: hidden (its own key colour)
  EXPECT_EQ(colours[20], kBox);
  EXPECT_EQ(colours[21], kInk);
  EXPECT_EQ(a->caretPicture.colourKey, kBox);
  // A second field's ticks move the same clock.
  OClipEdit::blinkClock = 0;
  for (int t = 0; t < 5; ++t) {
    a->Tick(30);
    b->Tick(30);
  }
  EXPECT_EQ(fixture::PixelOf(a->caretPicture, 0, 0), kInk);
  a->Tick(30);
  EXPECT_EQ(fixture::PixelOf(a->caretPicture, 0, 0), kBox);
  // Typing shows the caret again at once.
  Type("x");
  EXPECT_EQ(fixture::PixelOf(a->caretPicture, 0, 0), kInk);
}

TEST_F(EditTest, TextLiesOnTheBoxWithoutAFringe) {
  OClipEdit* e = AddField();
  e->text = "Wg|";
  e->Render();
  golden::Image shot = Shot(e);
  // Only the box colour, the ink and blends between them: nothing whiter
  // than the ink, no white cell background.
  bool ink = false;
  for (uint32_t p : shot.pixels) {
    ink = ink || p == uint32_t(kInk);
    EXPECT_NE(p, 0xFFFFFFu);
    EXPECT_LE(p & 0xFF, uint32_t(kBox & 0xFF));  // ink has no blue
  }
  EXPECT_TRUE(ink);
  EXPECT_TRUE(golden::MatchesGolden(shot, "engine/edit_text"));
}

TEST_F(EditTest, FocusedScrolledFieldOnScreen) {
  OClipEdit* e = AddField();
  screen.OnLButtonDown(20, 15);
  screen.OnLButtonUp(20, 15);
  Type("Velvet 1234567890 end");
  screen.OnTick(30);
  EXPECT_TRUE(golden::MatchesGolden(Shot(e), "engine/edit_scrolled"));
  // The caret never reaches past the box, so nothing is left beside it.
  golden::Image all = golden::FromBitmap(*screen.backBuffer);
  for (int r = 0; r < all.height; ++r) EXPECT_EQ(all.At(90, r), 0u) << r;
}

TEST_F(EditTest, RandomEditingKeepsCaretAndViewConsistent) {
  OClipEdit* e = AddField(50);
  e->maxLength = 40;
  e->SetFocus(true);
  const int keys[] = {key::Left, key::Right, key::Home, key::End, key::Delete};
  uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % uint32_t(n));
  };
  for (int step = 0; step < 3000; ++step) {
    const int pick = next(10);
    if (pick < 4)
      Key(keys[next(5)]);
    else if (pick == 4)
      screen.OnChar(key::Backspace, 0);
    else
      screen.OnChar(pick == 5 ? next(256) : "iWm ."[next(5)], 0);
    const int len = int(e->text.size());
    ASSERT_LE(len, 40);
    ASSERT_GE(e->caretIndex, 0);
    ASSERT_LE(e->caretIndex, len);
    ASSERT_GE(e->firstVisible, 0);
    ASSERT_LE(e->firstVisible, e->caretIndex) << "step " << step;
    ASSERT_LE(e->caretPicture.offsetX + e->caretPicture.Width(), e->boxWidth) << "step " << step;
    for (char c : e->text) ASSERT_TRUE(c >= 32 && c < 127);
  }
}

// Whatever the text offsets and however small the box, nothing the field
// draws lies outside its box, which is all that a dirty redraw clears.
TEST_F(EditTest, TextAndCaretStayInsideTheBox) {
  struct Case {
    int boxWidth, textX, textY;
  } cases[] = {
      {80, 4, 30},   // text offset below the 20-pixel box
      {80, 4, 18},   // the caret would reach below it
      {80, 90, 2},   // right of it
      {80, -6, -5},  // above and left of it
      {1, 0, 2},     // a box narrower than the caret
      {3, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boxWidth << " " << c.textX << " " << c.textY);
    OClipEdit* e = AddField(c.boxWidth);
    e->textX = c.textX;
    e->textY = c.textY;
    e->Render();
    e->SetFocus(true);
    Type("Wide");
    for (const OBitmap* p : e->layers) {
      if (!p) continue;
      EXPECT_GE(p->offsetX, 0);
      EXPECT_GE(p->offsetY, 0);
      EXPECT_LE(p->offsetX + p->Width(), e->boxWidth);
      EXPECT_LE(p->offsetY + p->Height(), e->boxHeight);
    }
    screen.RemoveControl(e, true);
  }
}

// SetText keeps the caret and the view valid for the new text.
TEST_F(EditTest, SetTextKeepsCaretAndViewInside) {
  OClipEdit* e = AddField(40);
  e->SetFocus(true);
  Type("A long name that scrolls");
  ASSERT_GT(e->firstVisible, 0);
  e->SetText("Bo");
  EXPECT_EQ(e->text, "Bo");
  EXPECT_EQ(e->caretIndex, 2);
  EXPECT_EQ(e->firstVisible, 0);
  EXPECT_EQ(e->caretPicture.offsetX, e->textX + e->CaretX());
  e->SetText(std::string(300, 'W'));
  EXPECT_EQ(e->caretIndex, 2);
  EXPECT_LE(e->textX + e->CaretX() + 2, e->boxWidth);
  e->SetText("");
  EXPECT_EQ(e->caretIndex, 0);
  EXPECT_EQ(e->caretPicture.offsetX, e->textX);
}

TEST_F(EditTest, DirtyRedrawsLeaveNoTrails) {
  screen.redrawMode = RedrawMode::Dirty;
  OClipEdit* e = AddField(40);
  screen.RedrawAll();
  screen.OnTick(30);
  screen.OnLButtonDown(20, 15);
  for (char c : std::string("Wide WWW text to scroll")) {
    screen.OnChar(c, 0);
    screen.OnTick(30);
  }
  Key(key::End);
  screen.OnTick(30);
  Key(key::Home);
  screen.OnTick(30);
  screen.OnLButtonDown(150, 100);  // the caret goes
  screen.OnTick(30);
  const golden::Image dirty = golden::FromBitmap(*screen.backBuffer);
  screen.RedrawAll();
  const golden::Image full = golden::FromBitmap(*screen.backBuffer);
  int differing = 0;
  for (int r = 0; r < full.height; ++r)
    for (int c = 0; c < full.width; ++c)
      if (full.At(c, r) != dirty.At(c, r) && differing++ < 5)
        ADD_FAILURE() << "at " << c << "," << r << ": " << std::hex << dirty.At(c, r) << " instead of " << full.At(c, r);
  EXPECT_EQ(differing, 0);
  (void)e;
}

}  // namespace
