// The game-over dialog on the data set: when a name is asked, the focus and
// the keys while typing it, what OK records and that the top ten follows
// with its result handed down, Esc recording nothing, and the sounds.
#include "screens/agameoverwnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/oclipedit.h"
#include "tests/screens/scoredialogs_fixture.h"
#include "tests/support/golden.h"
#include "text/aclipnum.h"

namespace {

using scoredialogs::Row;

constexpr uint32_t kTenthOfFebruary1970 = 3499200000u;  // ms: 10 Feb 1970, 00:00 UTC + 12 h

class GameOverTest : public scoredialogs::ScoreDialogsTest {
 protected:
  void Open(int score) {
    game->Score = score;
    game->GameOver();  // as the game screen ends a game
    TickUntilIdle(gameOver.get());
  }
  // The number the digits show.
  int Shown() const {
    int v = 0;
    for (const OClip* d : gameOver->scoreDigits->digits) v = v * 10 + d->currentState;
    return v;
  }
  // OK in the top ten and back down to the game screen: its result.
  int CloseTopTen(int vk) {
    TickUntilIdle(top10.get());
    Key(vk);
    return TickUntilClosed();
  }
};

// A score is asked for a name when it will show among the ten: table "0"
// holds fewer than ten rows, or the score beats its tenth. A tie goes in
// after the rows it ties and would be eleventh.
TEST_F(GameOverTest, AScoreQualifiesWhenItShowsAmongTheTen) {
  struct Case {
    const char* what;
    std::vector<int> rows;  // scores in table "0"
    int otherTable;         // rows of table "7" scoring 1000
    int score;
    bool custom;
    bool asked;
  } cases[] = {
      {"empty table", {}, 0, 1, false, true},
      {"empty table, score 0", {}, 0, 0, false, false},
      {"negative score", {}, 0, -5, false, false},
      {"custom set", {}, 0, 900, true, false},
      {"short table, lowest", {50, 60, 70}, 0, 1, false, true},
      {"nine rows", {9, 9, 9, 9, 9, 9, 9, 9, 9}, 0, 1, false, true},
      {"ties the tenth", {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 0, 100, false, false},
      {"beats the tenth", {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 0, 101, false, true},
      {"below the tenth, above the eleventh", {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 10}, 0, 50, false, false},
      {"fillers only", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, false, true},
      {"other tables do not count", {}, 10, 1, false, true},
  };
  for (const Case& c : cases) {
    TScoresTable t;
    for (int s : c.rows) t.AddRecord("d\tn\t0\t" + std::to_string(s));
    for (int i = 0; i < c.otherTable; ++i) t.AddRecord("d\tn\t7\t1000");
    EXPECT_EQ(AGameOverWnd::Qualifies(c.score, c.custom, t), c.asked) << c.what;
  }
}

// Without a name: the digits and OK only; OK closes with DialogOk, asks for
// a new game and records nothing.
TEST_F(GameOverTest, WithoutAPlaceOnlyTheScoreAndOk) {
  struct Case {
    int score;
    bool custom;
    int tenthRow;  // ten rows of this score, or none
  } cases[] = {{0, false, -1}, {4321, true, -1}, {100, false, 100}};
  for (const Case& c : cases) {
    game->scores.Clear();
    for (int i = 0; c.tenthRow >= 0 && i < 10; ++i) AddRow("R", c.tenthRow);
    const std::vector<Row> before = Rows();
    game->CustomMode = c.custom;
    Open(c.score);
    EXPECT_EQ(gameOver->nameEdit, nullptr);
    EXPECT_EQ(gameOver->nameFrame, nullptr);
    ASSERT_EQ(gameOver->controls, std::vector<OClipControl*>{gameOver->okControl});
    EXPECT_EQ(gameOver->captionClip->currentFrame, 0);
    EXPECT_EQ(Shown(), c.score);
    const double anchorBottom = gameOver->layoutAnchor->y + gameOver->layoutAnchor->height;
    EXPECT_EQ(gameOver->scorePanel->y, anchorBottom + 185);
    EXPECT_EQ(gameOver->okControl->y, 600 - gameOver->okControl->height - 140);
    EXPECT_FALSE(gameOver->layoutAnchor->visible);
    EXPECT_TRUE(g_NewGameNeeded);
    Key(key::Enter);
    EXPECT_EQ(TickUntilClosed(), DialogOk) << c.score;
    EXPECT_FALSE(game->stopped);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(g_CurrentScreen, game);
  }
}

// A name asked: OK has the dialog's focus and the field the keys; Space
// types a blank and DEL nothing; Enter records the row with the date and
// opens the top ten, whose Esc closes both.
TEST_F(GameOverTest, ANameIsTypedRecordedAndTheTopTenFollows) {
  hp.SetTime(kTenthOfFebruary1970);
  game->PlayerName = "Ann";
  Open(1234);
  ASSERT_NE(gameOver->nameEdit, nullptr);
  EXPECT_EQ(gameOver->controls, (std::vector<OClipControl*>{gameOver->okControl, gameOver->nameEdit}));
  EXPECT_EQ(gameOver->FocusedControl(), gameOver->okControl);
  EXPECT_TRUE(gameOver->nameEdit->focused);
  EXPECT_EQ(gameOver->nameEdit->text, "Ann");
  EXPECT_EQ(gameOver->nameEdit->maxLength, 50);
  EXPECT_EQ(gameOver->captionClip->currentFrame, 1);
  EXPECT_EQ(Shown(), 1234);
  Key(key::Down);  // the field never takes the dialog's focus
  EXPECT_EQ(gameOver->FocusedControl(), gameOver->okControl);
  Key(key::End);
  Key(key::Space);  // goes to the field; its character follows
  Type(" Lee\x7f");
  EXPECT_EQ(gameOver->nameEdit->text, "Ann Lee");
  EXPECT_EQ(g_CurrentScreen, gameOver.get());
  Key(key::Enter);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"Ann Lee", 1234}}));
  EXPECT_EQ(game->scores.records.begin()->second.date, "10-2-70");
  EXPECT_EQ(game->PlayerName, "Ann Lee");
  EXPECT_EQ(gameOver->nameEdit, nullptr);
  EXPECT_EQ(g_PendingScreen, top10.get());
  EXPECT_EQ(gameOver->frameState, FrameHiding);
  TickUntilIdle(top10.get());
  EXPECT_EQ(top10->parent, gameOver.get());
  EXPECT_FALSE(game->stopped);
  EXPECT_TRUE(game->closed.empty());
  EXPECT_EQ(CloseTopTen(key::Esc), DialogCancel);
  EXPECT_EQ(g_CurrentScreen, game);
}

TEST_F(GameOverTest, NamesAreOfferedAndRecordedAsThePlayerLeftThem) {
  const std::string end = "\x01";
  struct Case {
    const char* what;
    std::string remembered;
    std::string edits;  // characters typed; \x01 presses End
    std::string offered;
    std::string recorded;
  } cases[] = {
      {"remembered blanks", "   ", "", "Anonymous", "Anonymous"},
      {"nothing remembered", "", "", "Anonymous", "Anonymous"},
      {"typed blanks", "Bob", end + "\b\b\b   ", "Bob", "   "},
      {"emptied", "Bob", end + "\b\b\b", "Bob", "Anonymous"},
      {"longer than 25", "", end + std::string(9, '\b') + std::string(60, 'x'), "Anonymous", std::string(25, 'x')},
      {"control codes and DEL", "", end + std::string(9, '\b') + "a\x7f\tb\r\x1b" + "c", "Anonymous", "abc"},
      {"markup stays text", "", end + std::string(9, '\b') + "<b>Zo&", "Anonymous", "<b>Zo&"},
      // The row is made field by field: a TAB cannot move the name's end.
      {"a TAB in a remembered name", "Jo\tX", "", "Jo\tX", "JoX"},
  };
  for (const Case& c : cases) {
    game->scores.Clear();
    game->PlayerName = c.remembered;
    Open(10);
    ASSERT_NE(gameOver->nameEdit, nullptr) << c.what;
    EXPECT_EQ(gameOver->nameEdit->text, c.offered) << c.what;
    for (char ch : c.edits) {
      if (ch == '\x01') Key(key::End);
      else Type(std::string(1, ch));
    }
    EXPECT_LE(gameOver->nameEdit->text.size(), 50u);
    Key(key::Enter);
    EXPECT_EQ(Rows(), (std::vector<Row>{{c.recorded, 10}})) << c.what;
    EXPECT_EQ(game->PlayerName, c.recorded) << c.what;
    EXPECT_EQ(CloseTopTen(key::Enter), DialogOk) << c.what;
  }
}

// Esc while the name is asked: DialogCancel, no row, the name as it was,
// and the next game asked for.
TEST_F(GameOverTest, EscRecordsNothing) {
  game->PlayerName = "Kim";
  Open(700);
  Type("Zed");
  Key(key::Esc);
  EXPECT_EQ(gameOver->nameEdit, nullptr);
  EXPECT_EQ(TickUntilClosed(), DialogCancel);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(game->PlayerName, "Kim");
  EXPECT_TRUE(g_NewGameNeeded);
  EXPECT_FALSE(game->stopped);
  EXPECT_EQ(top10->backBuffer, nullptr);  // never shown
}

TEST_F(GameOverTest, TheWonOrTheLostSoundPlays) {
  struct Case {
    int state;
    int frame;  // of the layout anchor
  } cases[] = {{2, 1}, {1, 0}};
  for (const Case& c : cases) {
    const int won = Plays(SoundWon), lost = Plays(SoundLost);
    game->state = c.state;
    Open(0);
    EXPECT_EQ(Plays(SoundWon), won + (c.state == 2));
    EXPECT_EQ(Plays(SoundLost), lost + (c.state == 1));
    EXPECT_EQ(gameOver->layoutAnchor->currentFrame, c.frame);
    Key(key::Enter);
    TickUntilClosed();
  }
}

TEST_F(GameOverTest, AtRestWithTheNameAsked) {
  game->PlayerName = "Player One";
  Open(98765);
  // The digits, the name field with its caret and the focused OK.
  EXPECT_TRUE(golden::MatchesGolden(Crop(215, 255, 370, 240), "screens/game_over"));
}

}  // namespace
