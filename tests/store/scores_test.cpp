#include "store/scores.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

// (score, date, name, table) from the highest score down, as readers see it.
using Row = std::tuple<int, std::string, std::string, std::string>;

std::vector<Row> Rows(const TScoresTable& t) {
  std::vector<Row> v;
  for (auto it = t.records.rbegin(); it != t.records.rend(); ++it)
    v.emplace_back(it->first, it->second.date, it->second.name, it->second.table);
  return v;
}

std::string Save(TScoresTable& t) {
  std::string s;
  EXPECT_TRUE(t.SaveToText(s));
  return s;
}

TEST(ScoresTable, LoadFromText) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"no LF at the end", "d\tn\t0\t12", {{12, "d", "n", "0"}}},
      {"CR LF", "d\tn\t0\t12\r\n", {{12, "d", "n", "0"}}},
      {"CR inside a field is skipped", "d\rx\tn\t0\t1\n", {{1, "dx", "n", "0"}}},
      {"CR inside the score is skipped", "d\tn\t0\t1\r2\n", {{12, "d", "n", "0"}}},
      {"two TABs, then a good line", "a\tb\t3\nd\tn\t0\t4\n", {{4, "d", "n", "0"}}},
      {"four TABs, then a good line", "a\tb\tc\t3\tz\nd\tn\t0\t4\n", {{4, "d", "n", "0"}}},
      {"score without digits", "d\tn\t0\tabc\n", {{0, "d", "n", "0"}}},
      {"leading blanks and trailing junk", "d\tn\t0\t   42xyz\n", {{42, "d", "n", "0"}}},
      {"signs", "d\tn\t0\t-7\nd\tn\t0\t+8\n", {{8, "d", "n", "0"}, {-7, "d", "n", "0"}}},
      {"saturates like a 32-bit long", "a\tn\t0\t99999999999\nb\tn\t0\t-99999999999\n",
       {{INT_MAX, "a", "n", "0"}, {INT_MIN, "b", "n", "0"}}},
      {"last character TAB belongs to the score", "d\tn\t0\t5\t", {{5, "d", "n", "0"}}},
      {"last character TAB as the third TAB", "d\tn\t0\t", {}},
      {"empty fields", "\t\t\t\n", {{0, "", "", ""}}},
      {"blank lines", "\n\n", {}},
      {"highest first", "a\tn\t0\t1\nb\tn\t0\t300\nc\tn\t0\t20\n",
       {{300, "b", "n", "0"}, {20, "c", "n", "0"}, {1, "a", "n", "0"}}},
      // The file is outside data: what a row shows is cleaned as it comes in.
      {"control characters leave every field", "d\x01\tn\x1b" "a\x7f\t0\x02\t5\n", {{5, "d", "na", "0"}}},
      {"a name is cut to 25 characters", "d\t" + std::string(60, 'x') + "\t0\t5\n", {{5, "d", std::string(25, 'x'), "0"}}},
  };
  for (const Case& c : cases) {
    TScoresTable t;
    EXPECT_TRUE(t.LoadFromText(c.text));
    EXPECT_EQ(Rows(t), c.rows) << c.what;
  }
}

TEST(ScoresTable, AddRecord) {
  struct Case {
    const char* line;
    Row row;
  };
  const Case cases[] = {
      {"x\ty\t0\t   42", {42, "x", "y", "0"}},
      {"17", {17, "", "", ""}},                       // no TAB: score from the whole line
      {"d\t5", {5, "d", "", ""}},                     // score after the last TAB
      {"d\tn\t9", {9, "d", "n", ""}},
      {"a\tb\tc\td\te\t9", {9, "a", "b", "c"}},       // more TABs: the last field scores
      {"a\r\tb\t0\t3\r\n", {3, "a", "b", "0"}},      // the score field reads past CR LF
      {"d\tAn\rn\n\x01\x7f\t0\t3", {3, "d", "Ann", "0"}},  // no control character stays in a text
  };
  for (const Case& c : cases) {
    TScoresTable t;
    t.AddRecord(c.line);
    EXPECT_EQ(Rows(t), std::vector<Row>{c.row}) << c.line;
  }
}

TEST(ScoresTable, SaveWritesTenRowsPerNameAndTable) {
  TScoresTable t;
  for (int i = 1; i <= 12; ++i) t.AddRecord("d\tann\t0\t" + std::to_string(i * 10));
  t.AddRecord("d\tbob\t0\t5");
  t.AddRecord("d\tann\t1\t1");  // another table id: its own ten
  std::string expected;
  for (int i = 12; i >= 3; --i) expected += "d\tann\t0\t" + std::to_string(i * 10) + "\n";
  expected += "d\tbob\t0\t5\nd\tann\t1\t1\n";
  EXPECT_EQ(Save(t), expected);
  EXPECT_EQ(Save(t), expected) << "counters start again at every save";
  EXPECT_EQ(t.records.size(), 14u) << "the limit applies to the text only";

  std::string out = "prefix\n";
  t.SaveToText(out);
  EXPECT_EQ(out, "prefix\n" + expected);

  TScoresTable empty;
  EXPECT_EQ(Save(empty), "");
}

TEST(ScoresTable, EqualScoresSwapOrderOnEveryWriteAndRead) {
  TScoresTable t;
  t.AddRecord("first\tn\t0\t5");
  t.AddRecord("second\tn\t0\t5");
  const std::string once = Save(t);
  EXPECT_EQ(once, "second\tn\t0\t5\nfirst\tn\t0\t5\n");

  TScoresTable back;
  back.LoadFromText(once);
  EXPECT_EQ(Save(back), "first\tn\t0\t5\nsecond\tn\t0\t5\n");
}

TEST(ScoresTable, LoadAddsClearAndRemoveTable) {
  TScoresTable t;
  t.AddRecord("a\tn\t0\t1");
  t.LoadFromText("b\tn\t00\t2\nc\tn\t0 \t3\nd\tn\t0\t4\n");
  EXPECT_EQ(t.records.size(), 4u);

  t.RemoveTable("0");
  EXPECT_EQ(Rows(t), (std::vector<Row>{{3, "c", "n", "0 "}, {2, "b", "n", "00"}}));

  Save(t);
  EXPECT_FALSE(t.rowCounts.empty());
  t.Clear();
  EXPECT_TRUE(t.records.empty());
  EXPECT_TRUE(t.rowCounts.empty());
}

// A crafted options file may hold millions of rows: reading stops at the
// cap and keeps the first rows, which in a file the game wrote are the best.
TEST(ScoresTable, ReadingStopsAtTheRowCap) {
  const int cap = TScoresTable::kMaxRows;
  std::string text;
  for (int i = 0; i < cap + 50; ++i) text += "d\tn" + std::to_string(i) + "\t0\t" + std::to_string(100000 - i) + "\n";
  TScoresTable t;
  t.LoadFromText(text);
  ASSERT_EQ(t.records.size(), static_cast<std::size_t>(cap));
  EXPECT_EQ(t.records.begin()->first, 100000 - (cap - 1));
  EXPECT_EQ(t.records.rbegin()->first, 100000);
  t.LoadFromText("d\tx\t0\t999999\n");  // a full table reads no more
  EXPECT_EQ(t.records.size(), static_cast<std::size_t>(cap));
  t.AddRecord("d\tlast game\t0\t7");  // the game's own rows still go in
  EXPECT_EQ(t.records.size(), static_cast<std::size_t>(cap) + 1);
}

// A name carrying CR or LF would split its row in the text form and shift
// every field after it: it loses them when the row is added.
TEST(ScoresTable, NamesNeverBreakTheTextForm) {
  TScoresTable t;
  t.AddRecord("1-2-2026\tAnn\r\nx\ty\t0\t50");
  t.AddRecord("1-2-2026\t" + TScoresTable::CleanField("Bob\tby") + "\t0\t40");
  TScoresTable back;
  back.LoadFromText(Save(t));
  EXPECT_EQ(Rows(back), (std::vector<Row>{{50, "1-2-2026", "Annx", "y"}, {40, "1-2-2026", "Bobby", "0"}}));
  EXPECT_EQ(TScoresTable::CleanField("a\tb\rc\nd\x1f\x7f\xe9"), "abcd\xe9");  // bytes above 127 stay
}

// The top-ten dialog tops the fillers up each time it opens and after the
// list is cleared; they never pile up.
TEST(ScoresTable, FillersNeverPileUp) {
  TScoresTable t;
  t.AddRecord("1-2-2026\tNOBODY\t0\t10");  // a real game of a player called so
  t.AddRecord("1-2-2026\tAnn\t0\t0");
  for (int open = 0; open < 5; ++open) t.AddFillers("00-00-00", "NOBODY", "0", 11);
  EXPECT_EQ(t.records.count(0), 12u);  // eleven fillers and Ann's row
  EXPECT_EQ(t.records.size(), 13u);
  t.RemoveTable("0");
  t.AddFillers("USD", "NOBODY", "0", 11);
  EXPECT_EQ(t.records.size(), 11u);
  t.AddFillers("00-00-00", "NOBODY", "0", 11);  // the dates of fillers do not count
  EXPECT_EQ(t.records.size(), 11u);
  TScoresTable back;
  back.LoadFromText(Save(t));  // ten survive a save, the next opening adds one
  back.AddFillers("00-00-00", "NOBODY", "0", 11);
  EXPECT_EQ(back.records.size(), 11u);
}

TEST(ScoresTable, TopTenFillersAndAFinishedGame) {
  // The top-ten dialog adds eleven filler rows each time it opens; the
  // game-over dialog adds the player's row with a right-aligned score.
  TScoresTable t;
  for (int i = 0; i < 11; ++i) t.AddRecord("00-00-00\tNOBODY\t0\t0");
  char line[64];
  std::snprintf(line, sizeof line, "%d-%d-%d\t%s\t0\t%7d", 16, 12, 2026, "Player1", 1234);
  t.AddRecord(line);
  const std::string text = Save(t);

  TScoresTable back;
  back.LoadFromText(text);
  const std::vector<Row> rows = Rows(back);
  ASSERT_EQ(rows.size(), 11u);  // ten fillers survive
  EXPECT_EQ(rows[0], (Row{1234, "16-12-2026", "Player1", "0"}));
  EXPECT_EQ(text.substr(0, text.find('\n')), "16-12-2026\tPlayer1\t0\t1234");
}

}  // namespace

namespace {

// The top ten's order: highest score first, equal scores as they were
// added, one table id only, at most the count asked for.
TEST(ScoresTable, BestRowsOfATable) {
  TScoresTable t;
  for (const char* line : {"d\tfirst\t0\t5", "d\tother\t1\t900", "d\thigh\t0\t70", "d\tsecond\t0\t5",
                           "d\tthird\t0\t5", "d\tlow\t0\t-3"})
    t.AddRecord(line);
  auto names = [&](std::size_t count) {
    std::vector<std::string> v;
    for (auto it : t.Best("0", count)) v.push_back(it->second.name);
    return v;
  };
  EXPECT_EQ(names(10), (std::vector<std::string>{"high", "first", "second", "third", "low"}));
  EXPECT_EQ(names(3), (std::vector<std::string>{"high", "first", "second"}));
  EXPECT_TRUE(names(0).empty());
  EXPECT_TRUE(t.Best("2", 10).empty());
  EXPECT_TRUE(TScoresTable().Best("0", 10).empty());
}

}  // namespace
