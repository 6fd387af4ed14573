// Standard levels: the grid notation, the level keys and the level rules,
// and the shipped sources under data/.
#include "tools/levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/elementcode.h"
#include "tests/support/datatool.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes, with no newline translation. A file that cannot be opened leaves
// the stream failed, and the result is an empty string rather than an error, so the callers' later
// checks are what catch a missing file.
std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A small good level: one page, the Base, a Tower, a turret.
const char kGood[] =
    "// a comment\n"
    "level 3   // trailing comment\n"
    "symbol T tower 09-14-19\n"
    "symbol G turret 13-18-23\n"
    "symbol c item 11\n"
    "\n"
    "map\n"
    "################\n"
    "#@.............#\n"
    "#..............#\n"
    "#...######.....#\n"
    "#...#....#..T..#\n"
    "#...#.G..#.....#\n"
    "#...##.###.....#\n"
    "#..............#\n"
    "#.c.1.2.3.*^~=.#\n"
    "#..............#\n"
    "#..............#\n"
    "################\n";

// Returns a fresh copy of the 16 x 12 source on every call, so each case's edit starts from the
// unedited text and no case sees another's change.
std::string Good() { return kGood; }

tools::LevelSource Parse(const std::string& text) {
  tools::LevelSource level;
  std::string error;
  // A parse failure is recorded as a non-fatal failure carrying the parser's message, and the
  // half-filled level is still returned, so the calling test goes on and may report follow-on
  // failures.
  EXPECT_TRUE(tools::ParseLevelSource(text, level, error)) << error;
  return level;
}

TEST(LevelSource, ReadsTheGridTheLegendAndTheSymbols) {
  tools::LevelSource level = Parse(Good());
  EXPECT_EQ(level.number, 3);
  EXPECT_EQ(level.width, 16);
  EXPECT_EQ(level.height, 12);
  ASSERT_EQ(level.codes.size(), 16u * 12u);
  // Codes are stored row by row: the cell at column c, row r sits at r * width + c, and width is
  // 16 here.
  auto at = [&](int c, int r) { return level.codes[r * 16 + c]; };
  // The legend as these checks read it: '#' gives 1, '@' gives 7, and the symbols T and G declared
  // as tower and turret give 8 and 39.
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(1, 1), 7);
  EXPECT_EQ(at(12, 4), 8);
  EXPECT_EQ(at(6, 5), 39);
  // Row 8 is "#.c.1.2.3.*^~=.#". Traced cell by cell, 'c' gives item 11, '1' gives 4, '2' gives
  // 37, '3' gives 38, '*' gives 5, '^' gives 6, '~' gives 33, '=' gives 3, and each '.' gives 0.
  const std::vector<int> row8(level.codes.begin() + 8 * 16, level.codes.begin() + 9 * 16);
  EXPECT_EQ(row8, (std::vector<int>{1, 0, 11, 0, 4, 0, 37, 0, 38, 0, 5, 6, 33, 3, 0, 1}));
  // Robot parameters are keyed by (column, row) of the symbol's cell, not by the symbol, so each
  // placed T or G gets its own entry.
  EXPECT_EQ(level.rparams, (std::map<std::pair<int, int>, std::string>{{{12, 4}, "09-14-19"},
                                                                      {{6, 5}, "13-18-23"}}));
}

TEST(LevelSource, RefusesBadSourcesWithTheLine) {
  struct Case {
    const char* what;
    std::function<std::string(std::string)> edit;
    const char* error;
  } cases[] = {
      {"no level line", [](std::string s) { return s.replace(s.find("level 3"), 7, "       "); }, "no \"level N\""},
      {"level twice", [](std::string s) { return s.insert(0, "level 4\n"); }, "line 3: level given twice"},
      {"level out of range", [](std::string s) { return s.replace(s.find("level 3"), 7, "level 0"); }, "line 2:"},
      {"unknown cell", [](std::string s) { return s.replace(s.find("#@"), 2, "#X"); }, "line 9: unknown cell 'X'"},
      {"ragged row", [](std::string s) { return s.replace(s.find("#@"), 2, "#@."); }, "line 9: row has 17 cells"},
      {"blank line in the map", [](std::string s) { return s.replace(s.find("#@"), 0, "\n"); }, "line 9: blank line"},
      {"no map", [](std::string s) { return s.substr(0, s.find("map\n")); }, "no map"},
      {"symbol taken by the legend",
       [](std::string s) { return s.replace(s.find("symbol c"), 8, "symbol #"); }, "line 5: symbol '#'"},
      {"symbol twice", [](std::string s) { return s.insert(s.find("map\n"), "symbol c item 12\n"); }, "declared twice"},
      {"bad robot parameters",
       [](std::string s) { return s.replace(s.find("09-14-19"), 8, "08-14-19"); }, "line 3: robot parameters"},
      {"item that is no part or bonus",
       [](std::string s) { return s.replace(s.find("item 11"), 7, "item 24"); }, "line 5: an item"},
      {"unknown kind", [](std::string s) { return s.replace(s.find("item 11"), 7, "wall 11"); }, "line 5:"},
      {"unknown line", [](std::string s) { return s.insert(0, "width 16\n"); }, "line 1: unknown line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tools::LevelSource level;
    std::string error;
    // Only a fragment of the message is pinned, so the wording around the line number and the
    // symbol may change freely.
    EXPECT_FALSE(tools::ParseLevelSource(c.edit(Good()), level, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Turns the parsed level into its configuration keys, then saves that text and checks it as a
// finished level file. The round trip is what proves the generated keys meet the level rules.
TEST(LevelSource, MakesTheLevelKeys) {
  OConfig cfg = tools::MakeLevelConfig(Parse(Good()));
  EXPECT_EQ(cfg.values.at("level.width"), "16");
  EXPECT_EQ(cfg.values.at("level.theme"), "\"main\"");
  EXPECT_EQ(cfg.values.at("editor.set"), "\"standard\"");
  EXPECT_EQ(cfg.values.at("editor.num"), "3");
  // The key is built from column then row, each zero-padded to four digits: the Tower at (12, 4)
  // becomes rparams.0012x0004. String values keep their quotes in the stored text.
  EXPECT_EQ(cfg.values.at("rparams.0012x0004"), "\"09-14-19\"");
  EXPECT_EQ(cfg.values.at("rparams.0006x0005"), "\"13-18-23\"");
  EXPECT_EQ(cfg.values.at("level.map").substr(0, 20), "[1,1,1,1,1,1,1,1,1,1");
  // Exactly seven keys: width, theme, set, number, the map and the two robot entries. No height
  // key is written; the height follows from the map's length divided by the width.
  EXPECT_EQ(cfg.values.size(), 7u);
  tools::LevelReport rep = tools::CheckLevelFile(cfg.SaveText());
  // The streamed errors[0] is evaluated only when the expectation fails, which happens only when
  // the list is not empty, so it never indexes an empty vector.
  EXPECT_TRUE(rep.errors.empty()) << rep.errors[0];
  EXPECT_EQ(tools::DescribeLevel(rep), "level 3: 16 x 12 cells, 1 pages, 1 towers, 1 turrets");
}

// A grid edit of the good level, then the level text checked.
std::vector<std::string> Errors(const std::function<void(tools::LevelSource&)>& edit,
                                const std::function<void(OConfig&)>& keys = nullptr) {
  // The grid edit runs on the parsed level before the keys are generated, and the key edit runs
  // afterwards on the finished configuration. Either may be empty, and an empty std::function
  // tests false.
  tools::LevelSource level = Parse(Good());
  if (edit) edit(level);
  OConfig cfg = tools::MakeLevelConfig(level);
  if (keys) keys(cfg);
  return tools::CheckLevelFile(cfg.SaveText()).errors;
}

// Indexes with the level's current width, so a test that changes the width must rebuild codes to
// the new size first.
void Set(tools::LevelSource& l, int c, int r, int code) { l.codes[r * l.width + c] = code; }

// "seventeen pages across" works because widths run 1 + 15k, so 256 = 1 + 15 * 17 columns. A width
// of 17 fits no k. Width 31 fits (k = 2), but the 192 cells of the map give 192 / 31, which is no
// whole number of rows.
TEST(LevelRules, EachRuleRefusesItsFault) {
  using Level = tools::LevelSource;
  struct Case {
    const char* what;
    std::function<void(Level&)> edit;
    std::function<void(OConfig&)> keys;
    const char* error;
  } cases[] = {
      {"open border", [](Level& l) { Set(l, 0, 5, 0); }, nullptr, "the border is open at column 0, row 5"},
      {"seventeen pages across", [](Level& l) { l.width = 256; l.codes.assign(256 * 12, 1); }, nullptr,
       "256 x 12 cells: map is larger than 16 pages each way"},
      {"two Bases", [](Level& l) { Set(l, 2, 2, 7); }, nullptr, "2 Bases"},
      {"no Base", [](Level& l) { Set(l, 1, 1, 0); }, nullptr, "0 Bases"},
      {"no Tower", [](Level& l) { Set(l, 12, 4, 0); l.rparams.erase({12, 4}); }, nullptr, "no Tower"},
      {"Tower without robot parameters", [](Level& l) { l.rparams.erase({12, 4}); }, nullptr,
       "no rparams entry for the Tower at column 12, row 4"},
      {"turret without robot parameters", [](Level& l) { l.rparams.erase({6, 5}); }, nullptr,
       "no rparams entry for the turret"},
      {"robot parameters out of range", [](Level& l) { l.rparams[{12, 4}] = "09-14-24"; }, nullptr,
       "rparams.0012x0004 must be"},
      {"unquoted robot parameters", nullptr, [](OConfig& c) { c.values["rparams.0012x0004"] = "09-14-19"; },
       "rparams.0012x0004 must be"},
      {"robot parameters on a floor cell", [](Level& l) { l.rparams[{3, 3}] = "09-14-19"; }, nullptr,
       "rparams.0003x0003 names no"},
      {"malformed cell key", nullptr, [](OConfig& c) { c.SetString("rparams.12x4", "09-14-19"); }, "rparams.12x4 names no"},
      {"wrong set", nullptr, [](OConfig& c) { c.SetString("editor.set", "custom"); }, "editor.set"},
      {"unquoted set", nullptr, [](OConfig& c) { c.values["editor.set"] = "standard"; }, "editor.set"},
      {"no theme", nullptr, [](OConfig& c) { c.values.erase("level.theme"); }, "level.theme"},
      {"no number", nullptr, [](OConfig& c) { c.values.erase("editor.num"); }, "editor.num"},
      {"width not 1 + 15k", nullptr, [](OConfig& c) { c.SetInt("level.width", 17); }, "width 17"},
      {"cells not a whole height", nullptr, [](OConfig& c) { c.SetInt("level.width", 31); }, "do not make a height"},
      {"code that no level holds", [](Level& l) { Set(l, 3, 3, 24); }, nullptr, "code 24 at column 3, row 3"},
      {"Tower walled in",
       [](Level& l) {
         for (int c = 11; c <= 13; ++c) Set(l, c, 3, 1), Set(l, c, 5, 1);
         Set(l, 11, 4, 1), Set(l, 13, 4, 1);
       },
       nullptr, "the Tower at column 12, row 4 cannot be shot"},
  };
  // One edit can raise several faults. For example, walling in the Tower may also change what else
  // can be reached, so the case passes when any one message holds its fragment.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors = Errors(c.edit, c.keys);
    ASSERT_FALSE(errors.empty());
    bool found = std::any_of(errors.begin(), errors.end(),
                             [&](const std::string& e) { return e.find(c.error) != std::string::npos; });
    // ASSERT_FALSE above stops the case when the list is empty, so errors[0] exists here.
    EXPECT_TRUE(found) << errors[0];
  }
}

// The whole inside becomes wall except three cells in column 2. The player at (1, 1) can step only
// to (2, 1), and from there the Tower at (2, 3) is straight down with the tested code at (2, 2)
// between them.
TEST(LevelRules, ShotsPassWhatTheyCanDestroyButNotWalls) {
  // The Tower stands in a closed room; the player reaches only the cell
  // in line with it, with breakable blocks, a turret and an Explosive between.
  auto room = [](int between) {
    return [between](tools::LevelSource& l) {
      // The old Tower and turret cells are now walls, so their entries are dropped. Left in place,
      // they would be refused as naming no robot and would hide the result under test.
      l.rparams.clear();
      for (int c = 1; c <= 14; ++c)
        for (int r = 1; r <= 10; ++r) Set(l, c, r, 1);
      Set(l, 1, 1, 7);
      Set(l, 2, 1, 0);
      Set(l, 2, 2, between);
      Set(l, 2, 3, 8);
      l.rparams[{2, 3}] = "09-14-19";
      // Code 39 is a turret, and the rules require robot parameters for a turret, as for the
      // Tower.
      if (between == 39) l.rparams[{2, 2}] = "09-14-19";
    };
  };
  // Floor, the breakable and destructible codes and a turret all let the shot through to the
  // Tower. Wall (code 1) is the only code here that stops it, so that room alone has errors.
  for (int between : {4, 37, 38, 39, 5, 0, 6}) EXPECT_TRUE(Errors(room(between)).empty()) << between;
  EXPECT_FALSE(Errors(room(1)).empty());
}

TEST(LevelRules, PageEdgesNeedWallsOpeningsAndReachablePages) {
  // Two pages across: column 15 is the shared edge.
  auto twoPages = [](const std::function<void(tools::LevelSource&)>& more) {
    // Each row keeps its 16 old cells, then gains 15 new ones: wall on rows 0 and 11 and in the
    // new last column, floor elsewhere. That gives 12 x 31 = 372 codes, and the width set below is
    // 1 + 15 * 2.
    return [more](tools::LevelSource& l) {
      std::vector<int> codes;
      for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 16; ++c) codes.push_back(l.codes[r * 16 + c]);
        for (int c = 1; c < 16; ++c) codes.push_back(r == 0 || r == 11 || c == 15 ? 1 : 0);
      }
      l.codes = codes;
      l.width = 31;
      // column 15 is now the old east border; open rows 5 and 6 of it
      Set(l, 15, 5, 0);
      Set(l, 15, 6, 0);
      if (more) more(l);
    };
  };
  // The plain two-page layout must pass; otherwise each failure below could come from the layout
  // and not from its edit.
  EXPECT_TRUE(Errors(twoPages(nullptr)).empty());
  struct Case {
    const char* what;
    std::function<void(tools::LevelSource&)> edit;
    const char* error;
  } cases[] = {
      {"no opening", [](tools::LevelSource& l) { Set(l, 15, 5, 1), Set(l, 15, 6, 1); },
       "page edge column 15, rows 1-10 has no opening"},
      {"less than half wall",
       [](tools::LevelSource& l) {
         // Opening rows 1 to 6 leaves only rows 7 to 10 as wall: 4 of the edge's 10 inner cells,
         // under half.
         for (int r = 1; r <= 6; ++r) Set(l, 15, r, 0);
       },
       "is less than half wall"},
      {"page out of reach",
       [](tools::LevelSource& l) {
         Set(l, 15, 5, 4);  // a breakable block does not count as a way
         Set(l, 15, 6, 4);
       },
       "page 1 has no cell the player reaches"},
  };
  // As in the rules test, a case passes when any error carries its fragment. The stream guards
  // errors[0], because here nothing has asserted the list is non-empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors = Errors(twoPages(c.edit));
    bool found = std::any_of(errors.begin(), errors.end(),
                             [&](const std::string& e) { return e.find(c.error) != std::string::npos; });
    EXPECT_TRUE(found) << (errors.empty() ? "no error" : errors[0]);
  }
}

// The shipped standard levels: numbered 1..N, every one good, rising in
// size and in the number of towers and turrets, the larger ones over pages.
TEST(ShippedLevels, AllPassTheRules) {
  // VMQ_SOURCE_DIR is a path supplied when the test is compiled. Directory iteration has no set
  // order, so the files are sorted before their names are compared with their positions.
  fs::path dir = fs::path(VMQ_SOURCE_DIR) / "data" / "levels";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  int lastThreats = 0, multiPage = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].filename().string());
    char name[32];
    // The i-th sorted file must be named mapNNN.txt with NNN = i + 1. A gap or an extra file
    // therefore shifts every later name and fails.
    std::snprintf(name, sizeof name, "map%03zu.txt", i + 1);
    EXPECT_EQ(files[i].filename(), name);
    tools::LevelSource level;
    std::string error;
    ASSERT_TRUE(tools::ParseLevelSource(Slurp(files[i]), level, error)) << error;
    EXPECT_EQ(level.number, static_cast<int>(i + 1));
    tools::LevelReport rep = tools::CheckLevelFile(tools::MakeLevelConfig(level).SaveText());
    for (const std::string& e : rep.errors) ADD_FAILURE() << e;
    const int threats = rep.towers + rep.turrets;
    // Towers plus turrets may stay level from one file to the next but never drop.
    EXPECT_GE(threats, lastThreats);
    lastThreats = threats;
    if (rep.pages > 1) ++multiPage;
  }
  EXPECT_GE(multiPage, 5);
}

// The game configuration source: the theme table, the selectors' codes and
// an editor palette that fits its one page.
TEST(ShippedConfig, ThemesSelectorsAndPalette) {
  OConfig cfg;
  // LoadString reports success as 0.
  ASSERT_EQ(cfg.LoadString(Slurp(fs::path(VMQ_SOURCE_DIR) / "data" / "velmoquin.cfg.txt")), 0);
  std::vector<int> all(kElementCount);
  for (int i = 0; i < kElementCount; ++i) all[i] = i;
  // The main theme lists every element code from 0 to kElementCount - 1, in order.
  EXPECT_EQ(cfg.GetInts("themes.main", ' '), all);
  EXPECT_EQ(cfg.GetInts("chassis", ' '), (std::vector<int>{9, 10, 11, 12, 13}));
  EXPECT_EQ(cfg.GetInts("guns", ' '), (std::vector<int>{14, 15, 16, 17, 18}));
  EXPECT_EQ(cfg.GetInts("mguns", ' '), (std::vector<int>{19, 20, 21, 22, 23}));
  // GetInts returns an optional, so the comparisons above fail when a key is missing.
  std::optional<std::vector<int>> elements = cfg.GetInts("elements", ' ');
  ASSERT_TRUE(elements);
  // The editor palette holds at most 24 codes and no code twice. The set's size equals the list's
  // only when nothing repeats.
  EXPECT_LE(elements->size(), 24u);
  EXPECT_EQ(std::set<int>(elements->begin(), elements->end()).size(), elements->size());
  for (int code : *elements) {
    // A palette entry must be a level code, 0 to 23 or 33 to 39, but neither 2 nor 34 to 36.
    const bool levelCode = (code >= 0 && code <= 23) || (code >= 33 && code <= 39);
    const bool moverOrBonus = code == 2 || (code >= 34 && code <= 36);
    EXPECT_TRUE(levelCode && !moverOrBonus) << code;
  }
  // Wall, Base, Tower and turret (1, 7, 8, 39) must each be offered.
  for (int needed : {1, 7, 8, 39}) EXPECT_NE(std::find(elements->begin(), elements->end(), needed), elements->end());
  // The editor tests and the element table's palette places are this palette.
  std::vector<int> places;
  // Negative entries of DefaultPalette are skipped, so only its real codes must match the
  // configured list in the same order.
  for (int code : DefaultPalette())
    if (code >= 0) places.push_back(code);
  EXPECT_EQ(*elements, places);
  // Five keys in all: the theme, the three selector lists and the palette. Any extra key fails.
  EXPECT_EQ(cfg.values.size(), 5u);
}

// The legend the notation's README gives is the element table's.
TEST(ShippedConfig, TheReadmeLegendIsTheNotations) {
  const std::string readme = Slurp(fs::path(VMQ_SOURCE_DIR) / "data" / "levels" / "README.md");
  std::map<char, int> documented;
  // Each table row starts after a newline with "| `". For example, a row "| `#` | wall | 1 |"
  // would yield the symbol '#' and the code 1.
  for (size_t at = readme.find("\n| `"); at != std::string::npos; at = readme.find("\n| `", at + 1)) {
    const std::string row = readme.substr(at + 1, readme.find('\n', at + 1) - at - 1);
    // Symbols are taken from the first column, which ends at the second '|'. Codes come from the
    // text after the third '|'.
    const size_t second = row.find('|', 1), third = row.find('|', second + 1);
    std::vector<char> symbols;
    // Each symbol is the character after an opening backtick. The next search starts three places
    // on, past the character and its closing backtick. If no backtick is found, the npos result
    // ends the loop.
    for (size_t q = row.find('`'); q < second; q = row.find('`', q + 3)) symbols.push_back(row[q + 1]);
    std::vector<int> codes;
    for (const char* p = row.c_str() + third + 1; *p;) {
      char* end = nullptr;
      // strtol skips leading spaces and reads one number. A comma after it is stepped over, and
      // the first text that is not a number ends the list.
      const long code = std::strtol(p, &end, 10);
      if (end == p) break;
      codes.push_back(static_cast<int>(code));
      p = end + (*end == ',' ? 1 : 0);
    }
    // Symbols and codes pair up by position, so the two counts must agree.
    ASSERT_EQ(symbols.size(), codes.size()) << row;
    for (size_t i = 0; i < symbols.size(); ++i) documented[symbols[i]] = codes[i];
  }
  std::map<char, int> table;
  // Every ASCII character from 1 to 127 is asked for its element, and a negative answer means it
  // has none. Comparing the two maps whole fails on a symbol missing from either side.
  for (int ch = 1; ch < 128; ++ch)
    if (const int code = ElementOfSymbol(static_cast<char>(ch)); code >= 0) table[static_cast<char>(ch)] = code;
  EXPECT_EQ(documented, table);
}

class LevelTool : public ::testing::Test {
 protected:
  // Every test gets its own scratch folder, and TearDown removes it with everything written there.
  void SetUp() override { dir_ = testsupport::ScratchDir("levels"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) {
    // Written in binary, so the text reaches the file unchanged. The full path is returned for use
    // on the command line.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return Path(name);
  }
  testsupport::ToolRun Datatool(const std::string& args) { return testsupport::RunDatatool(args, dir_); }
  fs::path dir_;
};

using testsupport::Quote;

TEST_F(LevelTool, BuildsAnEncipheredLevelThatChecks) {
  const std::string in = Write("map003.txt", Good());
  testsupport::ToolRun build = Datatool("level-build " + Quote(in) + " " + Quote(Path("map003.cfg")));
  ASSERT_EQ(build.exitCode, 0) << build.err;
  std::string text;
  // The built file is enciphered with the level key. Deciphered, it must equal the generated
  // configuration text byte for byte.
  ASSERT_TRUE(LoadCryptFile(Path("map003.cfg"), text, CryptKey(CryptKind::Level)));
  EXPECT_EQ(text, tools::MakeLevelConfig(Parse(Good())).SaveText());

  testsupport::ToolRun check = Datatool("level-check " + Quote(Path("map003.cfg")));
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out, "level 3: 16 x 12 cells, 1 pages, 1 towers, 1 turrets\n");

  // The same file under another number of the set is refused.
  fs::copy_file(Path("map003.cfg"), Path("map004.cfg"));
  testsupport::ToolRun moved = Datatool("level-check " + Quote(Path("map004.cfg")));
  EXPECT_NE(moved.exitCode, 0);
  EXPECT_NE(moved.err.find("differs from the file name"), std::string::npos) << moved.err;
}

TEST_F(LevelTool, RefusesBadSourcesAndFiles) {
  std::string open = Good();
  // Only the '#' is replaced, so column 0 of row 1 opens while the Base stays.
  open.replace(open.find("#@"), 1, ".");
  testsupport::ToolRun bad = Datatool("level-build " + Quote(Write("open.txt", open)) + " " + Quote(Path("o.cfg")));
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.err.find("the border is open at column 0, row 1"), std::string::npos) << bad.err;
  // A refused build leaves no output file.
  EXPECT_FALSE(fs::exists(Path("o.cfg")));

  testsupport::ToolRun syntax = Datatool("level-build " + Quote(Write("s.txt", "level 1\nmap\n#X#\n")) + " " + Quote(Path("s.cfg")));
  EXPECT_NE(syntax.exitCode, 0);
  EXPECT_NE(syntax.err.find("line 3: unknown cell 'X'"), std::string::npos) << syntax.err;

  // A plain text is no level file; neither is a missing one.
  EXPECT_NE(Datatool("level-check " + Quote(Write("plain.cfg", "level.width=16\n"))).exitCode, 0);
  EXPECT_NE(Datatool("level-check " + Quote(Path("none.cfg"))).exitCode, 0);
  // Running without its file argument must also fail.
  EXPECT_NE(Datatool("level-check").exitCode, 0);
  EXPECT_NE(Datatool("level-build " + Quote(Path("none.txt")) + " " + Quote(Path("n.cfg"))).exitCode, 0);
}

// A custom level as the editor writes it: a walled map of the given size,
// the cells `paint` sets, the robot parameters given.
std::string CustomText(int number, int width, int height, const std::function<void(std::vector<int>&)>& paint,
                       const std::map<std::string, std::string>& rparams = {}) {
  // Only the outer ring is wall and the rest floor, before paint applies its changes. The keys
  // written are the ones the editor writes: no height key, and the set "custom".
  std::vector<int> codes(static_cast<size_t>(width * height), 0);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      if (r == 0 || c == 0 || r == height - 1 || c == width - 1) codes[static_cast<size_t>(r * width + c)] = 1;
  if (paint) paint(codes);
  OConfig cfg;
  cfg.SetInts("level.map", codes, ',');
  cfg.SetInt("level.width", width);
  cfg.SetString("level.theme", "main");
  // The cell names are passed ready-formatted, so a test can give a name in the form the tool
  // expects.
  for (const auto& [cell, value] : rparams) cfg.SetString("rparams." + cell, value);
  cfg.SetString("editor.set", "custom");
  cfg.SetInt("editor.num", number);
  return cfg.SaveText();
}

// A custom level is checked by what the game plays, which is all the
// editor writes; the name and the folder must be ones the game reads it
// under.
TEST_F(LevelTool, ChecksACustomLevelByWhatTheGamePlays) {
  fs::create_directories(dir_ / "custom");
  fs::create_directories(dir_ / "maps");
  auto put = [&](const std::string& rel, const std::string& text) {
    EXPECT_TRUE(SaveCryptFile(Path(rel), text, CryptKey(CryptKind::Level)));
    return rel;
  };
  // Fresh has no Base, no Tower and no turret. As a custom level it is still expected to pass.
  const std::string fresh = CustomText(1, 16, 12, nullptr);
  // Grown to the right (the page edge at column 15 all wall), the Base
  // moved from (2, 2) to (3, 3) with its old entry left behind.
  const std::string grown = CustomText(
      2, 31, 12,
      [](std::vector<int>& codes) {
        // Column 15 is a page edge made all wall, with no opening. The stray 0002x0002 entry names
        // a floor cell. The standard rules refuse both, yet this level is expected to pass.
        for (int r = 0; r < 12; ++r) codes[static_cast<size_t>(r * 31 + 15)] = 1;
        codes[3 * 31 + 3] = 7;
      },
      {{"0002x0002", "09-14-19"}});
  const std::string third = CustomText(3, 16, 12, nullptr);
  const std::string cut = CustomText(4, 16, 12, nullptr, {{"0005x0005", "09-14-19"}});
  struct Case {
    std::string rel;
    std::string fault;  // "" passes
  } cases[] = {
      {put("custom/map001.cfg", fresh), ""},
      {put("custom/map002.cfg", grown), ""},
      {put("custom/map003.cfg", third.substr(0, third.size() - 1)), ""},  // no final line feed
      {put("custom/map004.cfg", cut.substr(0, cut.rfind('=') + 1)), "the level text does not parse"},
      {put("custom/map01.cfg", fresh), "the game reads no level file of this name"},
      {put("custom/map12345.cfg", fresh), "the game reads no level file of this name"},
      {put("custom/map005.cfg", fresh), "editor.num 1 differs from the file name"},
      {put("maps/map001.cfg", fresh), "a level of the custom set in the folder of the standard set"},
  };
  // A link named like a valid level is refused as a link rather than checked through.
  fs::create_symlink("map001.cfg", dir_ / "custom/map006.cfg");
  for (const Case& t : cases) {
    SCOPED_TRACE(t.rel);
    const testsupport::ToolRun run = Datatool("level-check " + Quote(Path(t.rel)));
    if (t.fault.empty()) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
    } else {
      EXPECT_NE(run.exitCode, 0);
      // Each fault is reported after the path as given, followed by ": ".
      EXPECT_NE(run.err.find(Path(t.rel) + ": " + t.fault), std::string::npos) << run.err;
    }
  }
  EXPECT_NE(Datatool("level-check " + Quote(Path("custom/map006.cfg"))).err.find("is a link, not a level file"),
            std::string::npos);
  // Checked where it stands, by a name without its folder.
  fs::current_path(dir_ / "custom");
  const testsupport::ToolRun inside = Datatool("level-check map002.cfg");
  EXPECT_EQ(inside.exitCode, 0) << inside.err;
  // Two pages with no Tower or turret is expected for the grown custom level.
  EXPECT_EQ(inside.out, "level 2: 31 x 12 cells, 2 pages, 0 towers, 0 turrets\n");
}

TEST_F(LevelTool, EveryShippedLevelBuildsAndChecks) {
  fs::path src = fs::path(VMQ_SOURCE_DIR) / "data" / "levels";
  int built = 0;
  for (const auto& e : fs::directory_iterator(src)) {
    if (e.path().extension() != ".txt") continue;
    SCOPED_TRACE(e.path().filename().string());
    // The output keeps the source's stem. level-check compares the number in a file's name with
    // editor.num, so a renamed output could be refused.
    const std::string out = Path(e.path().stem().string() + ".cfg");
    testsupport::ToolRun b = Datatool("level-build " + Quote(e.path().string()) + " " + Quote(out));
    ASSERT_EQ(b.exitCode, 0) << b.err;
    testsupport::ToolRun c = Datatool("level-check " + Quote(out));
    EXPECT_EQ(c.exitCode, 0) << c.err;
    ++built;
  }
  // At least ten sources must have been found and built, so an empty or moved folder cannot pass
  // silently.
  EXPECT_GE(built, 10);
}

}  // namespace
