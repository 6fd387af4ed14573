// The top ten on the data set: the rows of table "0" with fillers, the
// clear and submit buttons offered only for a positive score, clearing
// after the confirmation, names shown as they stand, and the submission.
#include "screens/atop10wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/scorerecord.h"
#include "tests/screens/scoredialogs_fixture.h"
#include "text/ascrolltext.h"

namespace {

using scoredialogs::Row;

// The words of a text view's first line, one blank between them.
std::string Words(const AScrollText* t) {
  std::string s;
  if (t->lines.empty()) return s;
  for (const AScrollWord& w : t->lines[0].words) {
    if (w.text.empty()) continue;
    s += (s.empty() ? "" : " ") + w.text;
  }
  return s;
}

class Top10Test : public scoredialogs::ScoreDialogsTest {
 protected:
  void Open() {
    ShowTop10Wnd();
    TickUntilIdle(top10.get());
  }
  // The shown rows as (name words, score words).
  std::vector<std::pair<std::string, std::string>> Shown() const {
    std::vector<std::pair<std::string, std::string>> v;
    for (int k = 0; k < ATop10Wnd::kRows; ++k) v.emplace_back(Words(top10->nameTexts[k]), Words(top10->scoreTexts[k]));
    return v;
  }
  std::vector<std::pair<std::string, std::string>> Nobodies(int n) const {
    return std::vector<std::pair<std::string, std::string>>(n, {"NOBODY", "0"});
  }
  double CloseButtonX() const { return top10->closeButton->x; }
};

// Only fillers: ten rows of NOBODY, no clear or submit, the close button
// 10 pixels left of the centre; the fillers do not pile up.
TEST_F(Top10Test, OnlyFillersShowTenNobodiesAndNoButtons) {
  game->stopped = true;
  Open();
  EXPECT_FALSE(game->stopped);  // opening clears the game-over flag
  EXPECT_EQ(Shown(), Nobodies(10));
  EXPECT_EQ(top10->controls, std::vector<OClipControl*>{top10->closeButton});
  EXPECT_EQ(top10->clearButton, nullptr);
  EXPECT_EQ(top10->submitButton, nullptr);
  EXPECT_EQ(CloseButtonX(), (800 - top10->closeButton->width) / 2 - 10);
  EXPECT_EQ(top10->closeButton->y, 600 - top10->closeButton->height - 90);
  Key(key::Enter);
  EXPECT_EQ(TickUntilClosed(), DialogOk);
  Open();
  EXPECT_EQ(Rows().size(), 11u);
  Key(key::Esc);
  EXPECT_EQ(TickUntilClosed(), DialogCancel);
}

// A positive row offers clear and submit; the focus goes close, clear,
// submit; closing takes the buttons away until the next showing.
TEST_F(Top10Test, APositiveScoreOffersClearAndSubmit) {
  AddRow("Ann", 1500);
  AddRow("Bo", 1500);  // after Ann: equal scores as they came
  AddRow("Cy", 20);
  Open();
  auto expected = Nobodies(10);
  expected[0] = {"Ann", "1500"};
  expected[1] = {"Bo", "1500"};
  expected[2] = {"Cy", "20"};
  EXPECT_EQ(Shown(), expected);
  ASSERT_NE(top10->clearButton, nullptr);
  ASSERT_NE(top10->submitButton, nullptr);
  EXPECT_EQ(top10->controls,
            (std::vector<OClipControl*>{top10->closeButton, top10->clearButton, top10->submitButton}));
  EXPECT_EQ(top10->FocusedControl(), top10->closeButton);
  Key(key::Down);
  EXPECT_EQ(top10->FocusedControl(), top10->clearButton);
  Key(key::Down);
  EXPECT_EQ(top10->FocusedControl(), top10->submitButton);
  Key(key::Down);
  EXPECT_EQ(top10->FocusedControl(), top10->closeButton);
  const OClipButton *clear = top10->clearButton, *submit = top10->submitButton, *close = top10->closeButton;
  EXPECT_EQ(submit->x, 60);
  EXPECT_EQ(clear->x, 800 - clear->width - 80);
  for (const OClipButton* b : {clear, submit, close}) EXPECT_EQ(b->y, 600 - close->height - 90);
  EXPECT_DOUBLE_EQ(CloseButtonX(), (submit->x + clear->x - close->width) / 2 + submit->width / 2 - 10);
  Key(key::Enter);
  EXPECT_EQ(top10->clearButton, nullptr);
  EXPECT_EQ(top10->submitButton, nullptr);
  EXPECT_EQ(TickUntilClosed(), DialogOk);
}

// Clear asks first; only Yes leaves just the fillers and withdraws the two
// buttons, and the dialog comes back either way.
TEST_F(Top10Test, ClearingAsksFirst) {
  struct Case {
    int answer;
    std::size_t rows;  // of table "0" afterwards
    bool buttons;
  } cases[] = {{DialogCancel, 12, true}, {DialogOk, 11, false}};
  for (const Case& c : cases) {
    game->scores.Clear();
    AddRow("Ann", 1500);
    game->scores.AddRecord("d\tkept\t1\t5");  // another table
    confirm.answer = c.answer;
    Open();
    const int shown = confirm.shown;
    ClickOn(top10->clearButton);
    EXPECT_EQ(g_PendingScreen, &confirm);
    TickUntilIdle(top10.get());
    EXPECT_EQ(confirm.shown, shown + 1);
    EXPECT_EQ(Rows().size(), c.rows);
    EXPECT_EQ(top10->clearButton != nullptr, c.buttons);
    EXPECT_EQ(Shown()[0].first, c.buttons ? "Ann" : "NOBODY");
    EXPECT_EQ(game->scores.records.size(), c.rows + 1);
    Key(key::Esc);
    EXPECT_EQ(TickUntilClosed(), DialogCancel);
  }
}

// Names are shown as they stand: no tag acts, blanks and all stay on one
// clipped line.
TEST_F(Top10Test, NamesShowAsTheyStand) {
  const std::string longName(60, 'W');
  AddRow("<b>Bold</b>", 50);
  AddRow("a <br> b", 40);
  AddRow("Jo Ann Lee", 30);
  AddRow(longName, 20);
  AddRow("<font_size_90>x", 10);
  Open();
  const auto shown = Shown();
  EXPECT_EQ(shown[0].first, "<b>Bold</b>");
  EXPECT_EQ(shown[1].first, "a <br> b");
  EXPECT_EQ(shown[2].first, "Jo Ann Lee");
  EXPECT_EQ(shown[3].first, longName);
  EXPECT_EQ(shown[4].first, "<font_size_90>x");
  EXPECT_EQ(top10->nameTexts[4]->lines[0].words[0].style.points, 18);
  EXPECT_GT(top10->nameTexts[3]->lines[0].width, top10->nameTexts[3]->width);  // clipped at the edge
}

// The best row as the address's record: 3 digits per byte of the record
// and its two check bytes.
TEST_F(Top10Test, TheSubmissionAddressCarriesTheBestRow) {
  EXPECT_EQ(top10->SubmissionAddress("https://example.org/e="), "");  // no row
  AddRow("zz", 20);
  AddRow("abc", 1500);
  game->scores.AddRecord("d\tother\t1\t99999");  // another table
  const std::string prefix = "https://example.org/cgi-bin/gameres.pl?g=vmq&e=";
  const std::string address = top10->SubmissionAddress(prefix);
  ASSERT_EQ(address.substr(0, prefix.size()), prefix);
  const std::string digits = address.substr(prefix.size());
  EXPECT_EQ(digits.size(), 60u);
  std::string record;
  ASSERT_TRUE(scorerecord::Decode(digits, record));
  EXPECT_EQ(record, "1500\t0\tabc\tvmq\texe");
  EXPECT_EQ(digits, ATop10Wnd::EncodeScoreRecord(record));
}

// This build has no web host: submit opens nothing, says so once, closes
// with DialogOk and keeps its buttons for the next showing.
TEST_F(Top10Test, SubmitWithoutAnAddressOpensNothingAndCloses) {
  AddRow("abc", 1500);
  Open();
  const OClipButton* submit = top10->submitButton;
  ClickOn(submit);
  EXPECT_EQ(TickUntilClosed(), DialogOk);
  EXPECT_TRUE(hp.OpenedAddresses().empty());
  EXPECT_EQ(hp.Messages().size(), 1u);
  EXPECT_EQ(top10->submitButton, submit);
  Open();
  EXPECT_EQ(top10->submitButton, submit);
  ClickOn(top10->submitButton);
  EXPECT_EQ(TickUntilClosed(), DialogOk);
  EXPECT_EQ(hp.Messages().size(), 1u);
}

TEST_F(Top10Test, AtRest) {
  AddRow("Ann Lee", 123456);
  AddRow("<b>Bo</b>", 700);
  Open();
  // The first rows and the three buttons.
  EXPECT_TRUE(golden::MatchesGolden(Crop(60, 110, 680, 120), "screens/top_ten_rows"));
  EXPECT_TRUE(golden::MatchesGolden(Crop(50, 460, 700, 60), "screens/top_ten_buttons"));
}

}  // namespace
