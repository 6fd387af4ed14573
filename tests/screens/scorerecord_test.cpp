// The score submission text: check bytes, chaining, three digits a byte,
// and the decode the web site does.
#include "screens/scorerecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scorerecord::Check;

// Small values that can be followed by hand.
Check HandCheck() {
  Check c;
  c.mask = 0x0F;
  c.start = 0x01;
  for (int i = 0; i < 10; ++i) c.table[i] = static_cast<uint8_t>(i + 1);
  return c;
}

TEST(ScoreRecord, TheRecordOfARow) {
  EXPECT_EQ(scorerecord::Record(1500, "abc"), "1500\t0\tabc\tvmq\texe");
  EXPECT_EQ(scorerecord::Record(1500, "abc").size(), 18u);
  EXPECT_EQ(scorerecord::Record(-7, ""), "-7\t0\t\tvmq\texe");
}

// "A" (65): sums 65 and 65 ^ 15 = 78; plain 65, 78, 65; each XOR the plain
// byte before it (the start byte first) and its table byte.
TEST(ScoreRecord, EncodingByHand) {
  EXPECT_EQ(scorerecord::Encode("A", HandCheck()), "065013012");
  // Empty: two check bytes of 0.
  EXPECT_EQ(scorerecord::Encode("", HandCheck()), "000002");
}

TEST(ScoreRecord, EveryByteIsThreeDigitsAndDecodesBack) {
  const Check hand = HandCheck();
  struct Case {
    std::string record;
    std::size_t digits;
  } cases[] = {
      {"", 6},
      {"x", 9},
      {scorerecord::Record(1500, "abc"), 60},
      {scorerecord::Record(2147483647, std::string(25, 'N')), 3 * (10 + 3 + 25 + 8 + 2)},
      {"\xff\x80\x7f\x01 caf\xe9", 3 * 11},  // bytes above 127 count by their unsigned value
      {std::string(300, '\xff'), 3 * 302},    // sums wrap at 256
  };
  for (const Case& c : cases) {
    for (const Check& check : {hand, scorerecord::Settings()}) {
      const std::string text = scorerecord::Encode(c.record, check);
      EXPECT_EQ(text.size(), c.digits) << c.record;
      EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);
      for (std::size_t i = 0; i < text.size(); i += 3) EXPECT_LE(std::stoi(text.substr(i, 3)), 255) << c.record;
      std::string back = "junk";
      EXPECT_TRUE(scorerecord::Decode(text, back, check)) << c.record;
      EXPECT_EQ(back, c.record);
    }
  }
}

// Anything the encoding cannot have made is refused: the site's check.
TEST(ScoreRecord, DecodeRefusesWhatEncodeCannotMake) {
  const Check hand = HandCheck();
  const std::string good = scorerecord::Encode("1500\t0\tabc\tvmq\texe", hand);
  std::string flipped = good;
  flipped[good.size() - 1] = flipped[good.size() - 1] == '0' ? '1' : '0';
  Check other = hand;
  other.mask ^= 1;
  const struct {
    std::string text;
    const Check* check;
  } cases[] = {
      {"", &hand},
      {"065013", &hand},            // check bytes of a record that is not there
      {good.substr(1), &hand},      // not a whole number of groups
      {good + "0", &hand},
      {"06501301a", &hand},         // not a digit
      {"065013256", &hand},         // above 255
      {flipped, &hand},             // a changed byte breaks the sums
      {good, &other},               // another mask
  };
  std::string record;
  for (const auto& c : cases) {
    EXPECT_FALSE(scorerecord::Decode(c.text, record, *c.check)) << c.text;
    EXPECT_TRUE(record.empty());
  }
}

}  // namespace
