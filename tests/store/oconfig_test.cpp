// The configuration store: parser cases, writer bytes, typed getters and
// read-back properties.
#include "store/oconfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/allocation_budget.h"

namespace {

using Values = std::map<std::string, std::string>;

// Copies the store's entries into an ordered map, so a whole store can be compared at once with a
// Values literal whatever container the store uses.
Values ValuesOf(const OConfig& c) { return Values(c.values.begin(), c.values.end()); }

// Reads the file's exact bytes in binary mode, so they compare byte for byte with SaveText; a file
// that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// One parser case: the text to load, LoadString's expected return (0 when the text was accepted, 1
// when it failed), the entries it should leave, and the block paths in the order they were opened.
struct ParseCase {
  const char* what;
  std::string text;
  int result;
  Values values;
  std::vector<std::string> blockPaths;
};

TEST(OConfigParse, CaseTable) {
  using namespace std::string_literals;
  const ParseCase cases[] = {
      {"empty text", "", 0, {}, {}},
      {"blanks and comments only", " \t\r\n// note\n\0  // last"s, 0, {}, {}},
      {"leaf at the very end", "a=1", 0, {{"a", "1"}}, {}},
      {"lone name", "a", 1, {}, {}},
      {"closing brace last", "x = {\nb=2\n}", 1, {{"x.b", "2"}}, {"x"}},
      {"closing brace then LF", "x = {\nb=2\n}\n", 0, {{"x.b", "2"}}, {"x"}},
      {"closing with no block open", "a=1\n}\nb=2\n", 1, {{"a", "1"}}, {}},
      {"name without =", "a b=1", 1, {}, {}},
      {"= as the last character", "a =", 1, {}, {}},
      {"= then one LF", "a =\n", 0, {{"a", ""}}, {}},
      {"= then a comment to the end", "a = // c", 1, {}, {}},
      {"{ as the last character", "a = {", 1, {}, {}},
      // The rules step past the "{" and then find only an empty name.
      {"{ then a comment to the end", "a = { // c", 0, {}, {"a"}},
      {"block left open", "x = {\nb=2\n", 0, {{"x.b", "2"}}, {"x"}},
      {"escaped quote in a quoted value", "q=\"x\\\"y\"\n", 0, {{"q", "\"x\\\"y\""}}, {}},
      {"quote after two backslashes ends the value", "q=\"a\\\\\" b=1\n", 0,
       {{"q", "\"a\\\\\""}, {"b", "1"}}, {}},
      {"quoted value spans lines and braces", "q=\"a\n}b\" c=2\n", 0,
       {{"q", "\"a\n}b\""}, {"c", "2"}}, {}},
      {"unterminated quoted value", "q=\"ab", 0, {{"q", "\"ab\""}}, {}},
      {"unterminated bracket list", "l = [1 2", 0, {{"l", "[1 2]"}}, {}},
      {"bracket list takes everything to ]", "l=[1 //x\n}\"2] m=3\n", 0,
       {{"l", "[1 //x\n}\"2]"}, {"m", "3"}}, {}},
      {"brace ends a bare word and closes", "x = {\nv=12}\nw=3\n", 0,
       {{"x.v", "12"}, {"w", "3"}}, {"x"}},
      {"no comment inside a bare word", "v=1//c", 0, {{"v", "1//c"}}, {}},
      {"comment after a bare word", "v=1 //c", 0, {{"v", "1"}}, {}},
      {"table", "t = {[1 2], [3 4]}\n", 0, {{"t", "{[1 2][3 4]}"}}, {}},
      {"table with comments between groups", "t = {\n[1] // one\n, [2 } //]\n}\nu=1\n", 0,
       {{"t", "{[1][2 } //]}"}, {"u", "1"}}, {}},
      {"table at the very end", "t = {[1 2], [3 4]}", 1, {}, {}},
      {"table with a comment to the end", "t = {[1 2] // c}", 1, {}, {}},
      {"same key twice", "a=1\na=2\n", 0, {{"a", "2"}}, {}},
      {"dotted block name closes one component", "a.b = {\nx=1\n}\ny=2\n", 0,
       {{"a.b.x", "1"}, {"a.y", "2"}}, {"a.b"}},
      {"dotted leaf name", "a.b=1\n", 0, {{"a.b", "1"}}, {}},
      {"nested blocks", "G = {\n O = {\n  S=1\n }\n M=2\n}\n", 0,
       {{"G.O.S", "1"}, {"G.M", "2"}}, {"G", "G.O"}},
      {"empty name at the start", "= 5", 0, {}, {}},
      {"empty name ends the parse", "a=1\n= 5\nb=2\n", 0, {{"a", "1"}}, {}},
      {"brace then a name", "x = {\n}y=1\n", 0, {{"y", "1"}}, {"x"}},
      {"brace later in a name", "a}=1\n", 0, {{"a}", "1"}}, {}},
      {"empty value before a closing", "x = {\na=\n}\n", 0, {{"x.a", ""}}, {"x"}},
      {"empty value swallows the next line", "a=\nb=1\n", 0, {{"a", "b=1"}}, {}},
      {"NUL and CR are blanks", "a=1\r\n\0b=2\r\n"s, 0, {{"a", "1"}, {"b", "2"}}, {}},
  };
  // Every case starts from a fresh store, so values or block paths from an earlier case cannot
  // pass for this one.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    OConfig cfg;
    // The flag is preset to the opposite of the expected outcome, so a parse that never writes it
    // fails the next check.
    cfg.failed = c.result == 0;  // the parse must set the flag either way
    EXPECT_EQ(cfg.LoadString(c.text), c.result);
    EXPECT_EQ(cfg.failed, c.result != 0);
    EXPECT_EQ(ValuesOf(cfg), c.values);
    EXPECT_EQ(cfg.blockPaths, c.blockPaths);
    // The store keeps the text exactly as given, NUL bytes and failing input included, whether or
    // not the parse succeeded.
    EXPECT_EQ(cfg.text, c.text);
  }
}

TEST(OConfigParse, ValueKeysKeepFileOrderAndRepeats) {
  OConfig cfg;
  // The key "b" appears twice, so values keeps only its last value while valueKeys records both
  // occurrences in file order.
  ASSERT_EQ(cfg.LoadString("b=1\nx = {\na=1\n}\nb=2\n"), 0);
  EXPECT_EQ(cfg.valueKeys, (std::vector<std::string>{"b", "x.a", "b"}));
  // A new load empties everything.
  ASSERT_EQ(cfg.LoadString("c=1\n"), 0);
  EXPECT_EQ(cfg.valueKeys, std::vector<std::string>{"c"});
  EXPECT_TRUE(cfg.blockPaths.empty());
  EXPECT_EQ(ValuesOf(cfg), (Values{{"c", "1"}}));
}

// How much of a text was lost: nothing for a text that only lacks the line
// feed after its last closing brace (result 1 all the same), the item that
// failed and all after it otherwise, also where the result is 0.
TEST(OConfigParse, UnreadIsWhatWentIntoNoKey) {
  // "a.b." plus this name makes a key of exactly kMaxKey bytes; with "a.bc." it is one byte
  // longer. In that case unread is the failing leaf line (name, "=1", LF: size + 3) plus the
  // closing "}\n", so size + 5.
  const std::string longName(OConfig::kMaxKey - 4, 'n');  // "a.b." and it make the longest key
  struct Case {
    const char* what;
    std::string text;
    int result;
    std::size_t unread;
  } cases[] = {
      {"everything read", "x = {\nb=2\n}\n", 0, 0},
      {"only the last line feed missing", "x = {\nb=2\n}", 1, 0},
      {"the same two blocks deep", "G = {\n O = {\n  S=1\n }\n}", 1, 0},
      {"a block left open", "x = {\nb=2\n", 0, 0},
      {"trailing blanks and comments", "a=1\n  // c\n\n", 0, 0},
      {"lone name", "a", 1, 1},
      {"stray closing at the very end", "a=1\n}", 1, 1},
      {"stray closing, more after it", "a=1\n}\nb=2\n", 1, 6},
      {"name without =", "a=1\na b=1", 1, 5},
      {"= as the last character", "a=1\n a =", 1, 3},
      {"table at the very end", "t = {[1 2]}", 1, 11},
      {"empty name ends the parse", "a=1\n= 5\nb=2\n", 0, 8},
      {"a key of the longest length", "a.b = {\n" + longName + "=1\n}\n", 0, 0},
      {"a key one byte longer", "a.bc = {\n" + longName + "=1\n}\n", 1, longName.size() + 5},
      {"a block path too long", "k=1\n" + std::string(OConfig::kMaxKey + 1, 'n') + " = {\n}\n", 1,
       OConfig::kMaxKey + 8},
  };
  // Each case is traced by hand: "a=1\n}\nb=2\n" leaves the 6 bytes from the stray brace on, and
  // "a=1\n a =" leaves 3, so a blank before the failing item counts as read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OConfig cfg;
    // Preset to a value no case expects, so a loader that leaves unread untouched is caught.
    cfg.unread = 99;
    EXPECT_EQ(cfg.LoadString(c.text), c.result);
    EXPECT_EQ(cfg.unread, c.unread);
  }
  OConfig cfg;
  // One byte over kMaxText is refused as a whole: nothing is parsed, so every byte counts as
  // unread.
  std::string huge(OConfig::kMaxText + 1, ' ');
  EXPECT_EQ(cfg.LoadString(huge), 1);
  EXPECT_EQ(cfg.unread, huge.size());
}

// Keys cost memory in line with the text: 100,000 nested blocks stop at the
// longest key, and so does a block with a name of 200,000 bytes holding
// leaves, each well within a small budget, instead of a copy of the whole
// path for every level or every leaf (gigabytes). Keys the writer is given
// that would not read back are left out.
TEST(OConfigParse, DeepNestingStaysWithinAMemoryBudget) {
  // Each "a={\n" line is 4 bytes and adds ".a" to the path, so the paths grow by two bytes a level
  // until the next one would pass kMaxKey.
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "a={\n";
  nested += "b=1\n";
  // The block name alone is longer than any allowed key, so that block cannot open and none of its
  // 20,000 leaves can be stored.
  std::string longBlock = std::string(200000, 'n') + "={\n";
  for (int i = 0; i < 20000; ++i) longBlock += "b=1\n";
  for (const std::string* text : {&nested, &longBlock}) {
    OConfig cfg;
    {
      // Allocations made inside this scope are measured against four times the text's size; the
      // peak must then stay under three times it.
      AllocationBudget budget(4 * static_cast<long long>(text->size()));
      EXPECT_EQ(cfg.LoadString(*text), 1);
      EXPECT_LT(budget.Peak(), 3 * static_cast<long long>(text->size()));  // the text and a name
    }
    EXPECT_TRUE(cfg.failed);
    EXPECT_TRUE(cfg.values.empty());
    // The deep text keeps the paths it could open; the long-named block opens none, so everything
    // in it counts as unread.
    if (text == &nested) {
      EXPECT_EQ(cfg.blockPaths.size(), OConfig::kMaxKey / 2);
      EXPECT_EQ(cfg.unread, text->size() - 4 * cfg.blockPaths.size());  // from the first block too deep
    } else {
      EXPECT_TRUE(cfg.blockPaths.empty());
      EXPECT_EQ(cfg.unread, text->size());
    }
  }

  // Two keys one byte apart around kMaxKey: only the one that the parser could read back is
  // written out.
  OConfig written;
  written.SetInt(std::string(OConfig::kMaxKey, 'k'), 1);
  written.SetInt(std::string(OConfig::kMaxKey + 1, 'k'), 2);
  OConfig back;
  ASSERT_EQ(back.LoadString(written.SaveText()), 0);
  EXPECT_EQ(ValuesOf(back), (Values{{std::string(OConfig::kMaxKey, 'k'), "1"}}));
}

TEST(OConfigParse, LoadTextStopsAtNulAndLoadersCapTheSize) {
  OConfig cfg;
  const char withNul[] = "a=1\n\0b=2\n";
  // LoadText takes a C string, so it stops at the first NUL; LoadString with an explicit length
  // reads past it, treating the NUL as a blank.
  ASSERT_EQ(cfg.LoadText(withNul), 0);
  EXPECT_EQ(ValuesOf(cfg), (Values{{"a", "1"}}));
  ASSERT_EQ(cfg.LoadString(std::string_view(withNul, sizeof withNul - 1)), 0);
  EXPECT_EQ(ValuesOf(cfg), (Values{{"a", "1"}, {"b", "2"}}));
  // A null pointer is loaded as empty text: it succeeds and clears what the previous load left.
  EXPECT_EQ(cfg.LoadText(nullptr), 0);
  EXPECT_TRUE(cfg.values.empty());

  std::string huge = "a=1\n";
  // The text is padded with blanks to one byte over kMaxText; it is refused and the store is
  // emptied, text included. Cut to exactly kMaxText, the same content loads.
  huge.resize(OConfig::kMaxText + 1, ' ');
  EXPECT_EQ(cfg.LoadString(huge), 1);
  EXPECT_TRUE(cfg.failed);
  EXPECT_TRUE(cfg.values.empty());
  EXPECT_TRUE(cfg.text.empty());
  huge.resize(OConfig::kMaxText);
  EXPECT_EQ(cfg.LoadString(huge), 0);
  EXPECT_EQ(ValuesOf(cfg), (Values{{"a", "1"}}));
}

// One writer case: the entries put into the store and the exact bytes SaveText must produce from
// them.
struct WriteCase {
  const char* what;
  Values values;
  std::string text;
};

// The writer nests dotted keys into tab-indented blocks, merges shared leading components, orders
// keys by unsigned byte value, and drops any key or value that would not read back as it was.
TEST(OConfigWrite, ExactBytes) {
  const WriteCase cases[] = {
      {"empty store", {}, ""},
      {"nested blocks",
       {{"Game.Options.Music", "1"}, {"Game.Options.Sound", "1"}, {"level.width", "20"}},
       "Game = {\n\tOptions = {\n\t\tMusic=1\n\t\tSound=1\n\t}\n}\nlevel = {\n\twidth=20\n}\n"},
      {"top-level key between blocks",
       {{"a.x", "1"}, {"b", "2"}, {"c.y", "3"}},
       "a = {\n\tx=1\n}\nb=2\nc = {\n\ty=3\n}\n"},
      {"shared leading components",
       {{"a.b.c", "1"}, {"a.b.d", "2"}, {"a.e.f", "3"}, {"a.g", "4"}},
       "a = {\n\tb = {\n\t\tc=1\n\t\td=2\n\t}\n\te = {\n\t\tf=3\n\t}\n\tg=4\n}\n"},
      {"keys in unsigned byte order", {{"\xE9", "2"}, {"b", "1"}, {"B", "0"}},
       "B=0\nb=1\n\xE9=2\n"},
      {"values exactly as stored", {{"q", "\"a\\\"b\""}, {"t", "{[1 2][3]}"}, {"l", "[1,2]"}},
       "l=[1,2]\nq=\"a\\\"b\"\nt={[1 2][3]}\n"},
      // An empty value reads back empty only before a closing: its block is
      // closed after it and opened again for what follows.
      {"empty value in a block", {{"a.b", ""}, {"a.c", "1"}},
       "a = {\n\tb=\n}\na = {\n\tc=1\n}\n"},
      {"empty value deep in blocks", {{"a.b.c", ""}, {"a.d", "1"}},
       "a = {\n\tb = {\n\t\tc=\n\t}\n\td=1\n}\n"},
      // At the top level only the end of the text can follow it.
      {"top-level empty values", {{"a", ""}, {"b", "1"}, {"c", ""}, {"d.e", "2"}},
       "b=1\nd = {\n\te=2\n}\nc=\n"},
      {"keys that cannot be read back are left out",
       {{"a..b", "1"}, {".a", "1"}, {"a.", "1"}, {"", "1"}, {"a b", "1"}, {"a\tb.c", "1"},
        {"x.=", "1"}, {"}x", "1"}, {"x.}y", "1"}, {"//c", "1"}, {"x.//c", "1"},
        {"x.[y", "1"}, {"[x", "1"}, {"z", "1"}},
       "[x=1\nz=1\n"},
      {"values that cannot be read back are left out",
       {{"a", "\"x\\\""}, {"b", "1 2"}, {"c", "1}"}, {"d", "[1]2]"}, {"e", " 1"},
       {"f", "//x"}, {"g", "{x}"}, {"h", "ok"}, {"i", "a=b{"}, {"j", "/x"}},
       "h=ok\ni=a=b{\nj=/x\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    OConfig cfg;
    // Entries go straight into the map, bypassing the setters, so raw values that are not writable
    // can be tested.
    cfg.values.insert(c.values.begin(), c.values.end());
    // SaveText must clear a failed flag left over from before.
    cfg.failed = true;
    EXPECT_EQ(cfg.SaveText(), c.text);
    EXPECT_FALSE(cfg.failed);
    // Whatever is written reads back.
    OConfig back;
    // The round trip only checks the keys that do read back; a written key must come back with
    // exactly its stored value.
    ASSERT_EQ(back.LoadString(c.text), 0);
    for (const auto& [k, v] : back.values) EXPECT_EQ(c.values.at(k), v) << k;
  }
}

TEST(OConfigWrite, SaveFileReplacesTheTargetAndReportsFailure) {
  namespace fs = std::filesystem;
  // A directory named after the process id, so concurrent test runs do not share files.
  fs::path dir = fs::path(::testing::TempDir()) / ("oconfig_savefile." + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path target = dir / "map999.cfg";
  {
    std::ofstream(target) << "old contents";
  }
  OConfig cfg;
  cfg.SetInt("level.width", 16);
  cfg.SetString("level.theme", "main");
  cfg.failed = true;
  // Replacing an existing file succeeds with 0 and leaves the file holding exactly what SaveText
  // produces.
  EXPECT_EQ(cfg.SaveFile(target.c_str()), 0);
  EXPECT_TRUE(cfg.failed);  // left as it was
  EXPECT_EQ(ReadFile(target), cfg.SaveText());
  // Only the target is left in the directory, so no temporary file survives a successful save.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  cfg.failed = false;
  // A target whose folder does not exist fails with 1 and sets the flag.
  EXPECT_EQ(cfg.SaveFile((dir / "missing" / "x.cfg").c_str()), 1);
  EXPECT_TRUE(cfg.failed);
  // A target that cannot be replaced keeps its contents.
  fs::create_directories(dir / "busy");
  {
    std::ofstream(dir / "busy" / "keep") << "x";
  }
  // A target that is a directory cannot be replaced: the save fails, the directory and its
  // contents stay, and no "busy.tmp" side file is left.
  EXPECT_EQ(cfg.SaveFile((dir / "busy").c_str()), 1);
  EXPECT_TRUE(fs::is_directory(dir / "busy"));
  EXPECT_FALSE(fs::exists(dir / "busy.tmp"));
  fs::remove_all(dir);
}

// One GetInt case: the raw stored value and the number it must read as, with 99 as the default.
struct IntCase {
  const char* value;
  int expected;
};

// Lowercase "0x" selects hexadecimal, read as 32 bits, so "0xFFFFFFFF" is -1 and "0x80000000" is
// INT_MIN. "0X" is read as decimal and stops at the X, giving 0. Decimal values stop at the first
// non-digit and saturate at INT_MAX or INT_MIN.
TEST(OConfigGet, IntTable) {
  const IntCase cases[] = {
      {"0x1F", 31},          {"0xff", 255},          {"0xFFFFFFFF", -1},
      {"0x80000000", INT_MIN}, {"0x00000000FF", 255}, {"0x123456789", -1},  // over-long saturates
      {"0x0x10", 16},        {"0x-1", -1},           {"0x 1F", 31},
      {"0X1F", 0},           {"12abc", 12},          {"-7", -7},
      {"+5", 5},             {" \t42", 42},          {"", 0},
      {"\"5\"", 0},          {"[3]", 0},             {"2147483647", INT_MAX},
      {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN},
      {"99999999999999999999", INT_MAX}, {"4294967297", INT_MAX},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.value);
    OConfig cfg;
    cfg.values["k"] = c.value;
    // A key that is found clears the flag even when its value is not a number.
    cfg.failed = true;
    EXPECT_EQ(cfg.GetInt("k", 99), c.expected);
    EXPECT_FALSE(cfg.failed);
  }
  // No hexadecimal digit after "0x": the default.
  for (const char* v : {"0x", "0xg", "0x-", "0x "}) {
    OConfig cfg;
    cfg.values["k"] = v;
    EXPECT_EQ(cfg.GetInt("k", 99), 99) << v;
  }
}

TEST(OConfigGet, MissingKeySetsFailedUntilTheNextHit) {
  OConfig cfg;
  cfg.SetInt("Game.Options.Sound", 1);
  // Only the exact case matches: the miss returns the default and sets the flag.
  EXPECT_EQ(cfg.GetInt("game.options.sound", 7), 7);  // keys are case-sensitive
  EXPECT_TRUE(cfg.failed);
  EXPECT_EQ(cfg.GetInt("Game.Options.Sound", 7), 1);
  EXPECT_FALSE(cfg.failed);
  EXPECT_EQ(cfg.GetString("nope", "dflt"), "dflt");
  EXPECT_TRUE(cfg.failed);
  // A missing key gives no list at all (nullopt), unlike a present value with an empty body.
  EXPECT_EQ(cfg.GetInts("nope", ' '), std::nullopt);
  EXPECT_TRUE(cfg.failed);
  EXPECT_EQ(cfg.GetInts("Game.Options.Sound", ' '), std::vector<int>{});  // "1" has no body
  EXPECT_FALSE(cfg.failed);
}

// One GetInts case: the raw value, the separator to split on, and the expected numbers.
struct IntsCase {
  const char* value;
  char separator;
  std::vector<int> expected;
};

// The first and last characters are dropped whatever they are, so "(7 8)" reads like "[7 8]".
// Pieces split on the separator; empty pieces are skipped, a piece reads up to its first non-digit
// ("9z" gives 9, "a" and "0x10" give 0), and out-of-range pieces saturate.
TEST(OConfigGet, IntsTable) {
  const IntsCase cases[] = {
      {"[1 2  3]", ' ', {1, 2, 3}},  {"[ 1 2 ]", ' ', {1, 2}},
      {"[]", ' ', {}},               {"x", ' ', {}},
      {"", ' ', {}},                 {"[1,2]", ' ', {1}},
      {"[12,0,-3]", ',', {12, 0, -3}}, {"[1, 2]", ',', {1, 2}},
      {"[,,5,,]", ',', {5}},          {"(7 8)", ' ', {7, 8}},
      {"[a 0x10 9z]", ' ', {0, 0, 9}}, {"[99999999999 -99999999999]", ' ', {INT_MAX, INT_MIN}},
  };
  for (const IntsCase& c : cases) {
    SCOPED_TRACE(c.value);
    OConfig cfg;
    cfg.values["k"] = c.value;
    EXPECT_EQ(cfg.GetInts("k", c.separator), c.expected);
  }
}

// One GetString case: the raw stored value and the string it must decode to.
struct StringCase {
  std::string value;
  std::string expected;
};

TEST(OConfigGet, StringTable) {
  using namespace std::string_literals;
  const StringCase cases[] = {
      {"\"a\\tb\"", "a\tb"},
      {"\"\\n\\0\\\"\\\\\"", "\n\0\"\\"s},
      {"\"\\x\"", "\\x"},
      {"\"ab\\\"", "ab\\"},          // a backslash standing last stays
      {"\"\\\\n\"", "\\n"},          // left to right: an escaped backslash, then n
      {"abc", "b"},
      {"x", ""},
      {"", ""},
      {"\"\"", ""},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.value);
    OConfig cfg;
    cfg.values["k"] = c.value;
    EXPECT_EQ(cfg.GetString("k", "dflt"), c.expected);
  }
}

TEST(OConfigSet, FormsTheGettersRead) {
  OConfig cfg;
  cfg.SetInt("i", -12);
  // With the hex flag set the value is written as lowercase 32-bit hexadecimal without "0x", so -1
  // becomes "ffffffff".
  cfg.SetInt("h", 255, true);
  cfg.SetInt("n", -1, true);
  const int nums[] = {3, 0, 12};
  cfg.SetInts("s", nums, ' ');
  cfg.SetInts("c", nums, ',');
  cfg.SetInts("e", {}, ' ');
  // SetString escapes the quote, backslash, tab and line feed, but writes the carriage return as a
  // raw byte.
  cfg.SetString("q", "a\"\\\t\n\r");
  EXPECT_EQ(ValuesOf(cfg), (Values{{"i", "-12"}, {"h", "ff"}, {"n", "ffffffff"},
                                   {"s", "[3 0 12]"}, {"c", "[3,0,12]"}, {"e", "[]"},
                                   {"q", "\"a\\\"\\\\\\t\\n\r\""}}));
  EXPECT_EQ(cfg.GetInt("i", 0), -12);
  EXPECT_EQ(cfg.GetInt("h", 5), 0);  // no "0x": not read as hexadecimal
  EXPECT_EQ(cfg.GetInts("c", ','), (std::vector<int>{3, 0, 12}));
  EXPECT_EQ(cfg.GetInts("e", ' '), std::vector<int>{});
  // Setting a key that is already there replaces its value.
  cfg.SetInt("i", 4);
  EXPECT_EQ(cfg.GetInt("i", 0), 4);
}

TEST(OConfigSet, EveryByteSurvivesStringAndTextRoundTrips) {
  std::string all;
  // Every byte value from 0 to 255; the samples also cover escape-heavy strings, an empty string
  // and lone braces.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string samples[] = {all, all + all, "\\", "\"", "\\\"", "\\\\\"", "", "}", "\r\n"};
  for (const std::string& s : samples) {
    OConfig cfg;
    // Each sample is stored both inside a block and at the top level, so both placements go
    // through the writer and the parser.
    cfg.SetString("a.b", s);
    cfg.SetString("z", s);
    EXPECT_EQ(cfg.GetString("a.b", "x"), s);
    OConfig back;
    ASSERT_EQ(back.LoadString(cfg.SaveText()), 0);
    EXPECT_EQ(back.GetString("a.b", "x"), s);
    EXPECT_EQ(back.GetString("z", "x"), s);
  }
}

TEST(OConfigListSubKeys, NamesDirectlyUnderThePrefix) {
  OConfig cfg;
  // The "a" block contains a nested leaf, so "a" itself is not a direct child; "top" occurs twice
  // in the file.
  ASSERT_EQ(cfg.LoadString("rparams.0003x0007=\"01-02-03\"\nrparams = {\n a = {\n  b=1\n }\n"
                           " 0001x0001=\"02-02-02\"\n}\nlevel.map=[1]\ntop=1\ntop=2\n"),
            0);
  // Names come from the leaves directly under the prefix, in file order; deeper leaves are
  // excluded.
  EXPECT_EQ(cfg.ListSubKeys("rparams"), (std::vector<std::string>{"0003x0007", "0001x0001"}));
  EXPECT_EQ(cfg.ListSubKeys("rparams."), cfg.ListSubKeys("rparams"));
  // Duplicates are kept, as in valueKeys, and an empty prefix lists the top-level leaves.
  EXPECT_EQ(cfg.ListSubKeys(""), (std::vector<std::string>{"top", "top"}));
  EXPECT_EQ(cfg.ListSubKeys("rparams.a"), std::vector<std::string>{"b"});
  // The prefix must match whole components, so "rpar" matches nothing.
  EXPECT_TRUE(cfg.ListSubKeys("rpar").empty());

  // Keys set since the parse appear only after a write and a new parse.
  cfg.SetInt("rparams.0009x0009", 1);
  // The listing comes from the last parse, so the new key is not there yet.
  EXPECT_EQ(cfg.ListSubKeys("rparams").size(), 2u);
  ASSERT_EQ(cfg.LoadString(cfg.SaveText()), 0);
  // After the reload the order is the writer's byte order, not the order the keys were added in.
  EXPECT_EQ(cfg.ListSubKeys("rparams"),
            (std::vector<std::string>{"0001x0001", "0003x0007", "0009x0009"}));
}

// Random stores from a fixed seed: every writable entry reads back, and keys
// built from plain name characters are always writable.
TEST(OConfigProperty, SaveTextThenLoadStringKeepsEveryWritableEntry) {
  // A fixed seed makes every run draw the same 300 stores; draw returns bits 16 to 30 of the
  // state, modulo n.
  std::uint32_t seed = 12345;
  auto draw = [&seed](std::uint32_t n) {
    seed = seed * 22695477u + 1u;
    return ((seed >> 16) & 0x7FFF) % n;
  };
  const std::string plain = "abcXYZ019_-";
  // Characters the writer must refuse or escape: dots, blanks, braces, brackets, quotes, slashes,
  // control bytes and 0xFF.
  const std::string awkward = "ab.. =}{[]\"\\/\t\n\xFF\x01";
  for (int round = 0; round < 300; ++round) {
    OConfig cfg;
    std::vector<std::string> plainKeys;
    const int entries = 1 + static_cast<int>(draw(30));
    for (int e = 0; e < entries; ++e) {
      // About two thirds of the keys are plain; a plain key is at least one character a part, so
      // it never has an empty component.
      const bool isPlain = draw(3) != 0;
      const std::string& alphabet = isPlain ? plain : awkward;
      std::string key;
      const int parts = 1 + static_cast<int>(draw(4));
      for (int p = 0; p < parts; ++p) {
        if (p > 0) key += '.';
        const int len = (isPlain ? 1 : 0) + static_cast<int>(draw(4));
        for (int i = 0; i < len; ++i) key += alphabet[draw(static_cast<std::uint32_t>(alphabet.size()))];
      }
      // Six kinds of entry: an int, a list, an empty value, a raw value of awkward bytes, and (two
      // of the six) a string of random bytes.
      switch (draw(6)) {
        // draw(0x7FFF) gives 0 to 32766, so the ints range from -16000 to 16766.
        case 0: cfg.SetInt(key, static_cast<int>(draw(0x7FFF)) - 16000); break;
        case 1: {
          std::vector<int> v(draw(5));
          for (int& x : v) x = static_cast<int>(draw(200)) - 100;
          cfg.SetInts(key, v, draw(2) ? ' ' : ',');
          break;
        }
        // An empty value is put in directly; at the top level only one can survive the round trip.
        case 2: cfg.values[key] = ""; break;
        case 3: {  // a raw value, writable or not
          std::string v;
          for (int i = static_cast<int>(draw(5)); i > 0; --i) v += awkward[draw(static_cast<std::uint32_t>(awkward.size()))];
          cfg.values[key] = v;
          break;
        }
        default: {
          std::string s;
          for (int i = static_cast<int>(draw(12)); i > 0; --i) s += static_cast<char>(draw(256));
          cfg.SetString(key, s);
        }
      }
      if (isPlain) plainKeys.push_back(key);
    }
    Values expected;
    std::string lastTopEmpty;
    for (const auto& [k, v] : cfg.values) {
      // The model keeps only what the writer may emit: writable keys holding writable values.
      if (!OConfig::IsWritableKey(k) || !OConfig::IsWritableValue(v)) continue;
      // An empty top-level value would swallow the line after it, so only the one written at the
      // very end reads back.
      if (k.find('.') == std::string::npos && v.empty()) {
        lastTopEmpty = k;  // only the last one can be kept
        continue;
      }
      expected[k] = v;
    }
    // The last top-level empty key met in iteration is the one expected back, matching the single
    // one the writer places last.
    if (!lastTopEmpty.empty()) expected[lastTopEmpty] = "";
    const std::string text = cfg.SaveText();
    OConfig back;
    ASSERT_EQ(back.LoadString(text), 0) << text;
    ASSERT_EQ(ValuesOf(back), expected) << text;
    // Plain keys are the guarantee: any plain key whose value is writable and not a top-level
    // empty must come back.
    for (const std::string& k : plainKeys) {
      const std::string& v = cfg.values[k];
      const bool topEmpty = k.find('.') == std::string::npos && v.empty();
      if (topEmpty || !OConfig::IsWritableValue(v)) continue;
      EXPECT_EQ(back.values.count(k), 1u) << k;
    }
  }
}

}  // namespace
