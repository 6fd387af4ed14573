// data-check on small folders: sprite files against their uses, the
// configuration, the level set and the help, and what it lists as missing.
#include "tools/datacheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/databudget.h"
#include "store/oconfig.h"
#include "tests/support/datatool.h"
#include "tools/clpwriter.h"
#include "tools/jpegenc.h"
#include "tools/levels.h"

namespace {

namespace fs = std::filesystem;

// A raw picture of one colour (0xRRGGBB), or with a 2-pixel border of
// another colour around a hollow middle.
tools::ClpImage Picture(int w, int h, int colour, int border = -1) {
  tools::ClpImage img;
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A pixel is border when it lies within 2 of any side, so a 6 x 6 picture keeps a 2 x 2
      // middle; with border left at -1 the test border >= 0 fails and every pixel takes colour.
      const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      const int c = border >= 0 && edge ? border : colour;
      // The three bytes go low byte first, so 0x336633 pushes 0x33, 0x66, 0x33 in blue, green, red
      // order to match the bgr field.
      img.bgr.push_back(static_cast<std::uint8_t>(c));
      img.bgr.push_back(static_cast<std::uint8_t>(c >> 8));
      img.bgr.push_back(static_cast<std::uint8_t>(c >> 16));
    }
  return img;
}

// states sequences of frames frames each, all showing image 0.
tools::ClpFile Clip(const tools::ClpImage& img, int states, int frames, int key = -2) {
  // A key passed in is set on every frame; tests that want keyed frames pass 0xFF00FF or another
  // colour, and the rest keep -2.
  tools::ClpFile f;
  f.images.push_back(img);
  for (int s = 0; s < states; ++s) {
    std::vector<tools::ClpFrame> seq(static_cast<std::size_t>(frames));
    for (tools::ClpFrame& fr : seq) fr.key = key;
    f.sequences.push_back(seq);
  }
  return f;
}

void Put(const fs::path& dir, const std::string& rel, const tools::ClpFile& clp) {
  // The parent folder is created first because rel may name a subfolder such as clp/set01 that
  // does not exist yet.
  fs::create_directories((dir / rel).parent_path());
  std::string error;
  // ASSERT_TRUE in a void helper only leaves this helper on failure; the calling test goes on and
  // runs its check on the folder.
  ASSERT_TRUE(tools::WriteClp(clp, (dir / rel).string(), error)) << error;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  // Each entry ends in a newline, so an empty list joins to "" and the expected texts below end
  // each problem with "\n".
  for (const std::string& s : v) out += s + "\n";
  return out;
}

tools::DataFindings Sprites(const fs::path& dir) {
  // A fresh findings object per call keeps problems from one folder out of the next.
  tools::DataFindings f;
  tools::CheckSprites(dir.string(), f);
  return f;
}

// Each case writes one file into its own scratch folder and expects a problem line that starts
// with the file's path and contains the case's text.
TEST(SpriteCheck, FindsFilesThatDoNotSuitTheirUse) {
  struct Case {
    const char* path;
    std::function<tools::ClpFile()> make;
    const char* problem;
  };
  // Key colour for the cases that need keyed frames; the lambdas that use it capture it by copy
  // with [=].
  const int key = 0xFF00FF;
  // A path may appear in more than one case with different faults, such as num.clp with 10 states
  // of 2 frames against 10 states of 1 frame with one narrower image.
  const Case cases[] = {
      {"clp/but0.clp", [] { return Clip(Picture(150, 38, 0x336633), 2, 1); }, "has 2 states, its use needs 3"},
      {"clp/but9.clp", [] { return Clip(Picture(230, 34, 0x336633), 3, 1); }, "has 3 states, its use needs 6"},
      {"clp/but7.clp", [] { return Clip(Picture(200, 36, 0x336633), 3, 1); }, "its place wants about 360 x 36"},
      {"clp/but12.clp", [] { return Clip(Picture(44, 30, 0x336633), 3, 1); }, "allows at most 40 x 600"},
      {"clp/but25.clp", [=] { return Clip(Picture(20, 40, 0x336633), 1, 1, key); }, "its use needs it opaque"},
      {"clp/bg21.clp", [] { return Clip(Picture(640, 480, 0x001E00), 1, 1); }, "its use needs 800 x 600"},
      {"clp/bg22.clp", [=] { return Clip(Picture(76, 52, 0x112211), 1, 1, key); }, "its middle is not keyed"},
      {"clp/bg3.clp", [] { return Clip(Picture(360, 40, 0x112211), 1, 1); }, "has 1 frames, its use needs 2"},
      {"clp/bg5.clp", [] { return Clip(Picture(30, 90, 0x112211), 1, 1); }, "allows at most 24 x 600"},
      {"clp/i1.clp", [] { return Clip(Picture(400, 400, 0x224422), 1, 1, 0x004129); },
       "the version text needs it close to 0xE5C60F"},
      {"clp/i1.clp", [] { return Clip(Picture(400, 400, 0xE5C60F), 1, 1, 0x000000); },
       "the intro needs 0x004129"},
      {"clp/num.clp", [=] { return Clip(Picture(20, 30, 0xFFFFFF), 10, 2, key); }, "a digit state has 2 frames"},
      {"clp/num.clp",
       [=] {
         tools::ClpFile f = Clip(Picture(20, 30, 0xFFFFFF), 10, 1, key);
         // The second image is 16 wide against the first's 20, and only state 1 shows it, so one
         // digit is narrower than the others.
         f.images.push_back(Picture(16, 30, 0xFFFFFF));
         f.sequences[1][0].image = 1;
         return f;
       },
       "the digits differ in width"},
      {"clp/ba.clp", [] { return Clip(Picture(240, 36, 0x336633), 3, 1); }, "allows at most 237 x 36"},
      {"clp/set01/clp000.clp", [] { return Clip(Picture(48, 40, 0x555555), 1, 1); }, "its use needs 48 x 48"},
      {"clp/set01/clp005.clp",
       [] {
         tools::ClpFile f = Clip(Picture(48, 48, 0x884422), 1, 3);
         // The last of the three frames gets action 2, which the expected text calls die.
         f.sequences[0][2].action = 2;
         return f;
       },
       "has a frame with action 2 (die)"},
      {"clp/set01/clp005.clp", [] { return Clip(Picture(48, 48, 0x884422), 1, 2); }, "at least 3 looping ones"},
      {"clp/set01/clp024.clp",
       [] {
         tools::ClpFile f = Clip(Picture(16, 16, 0xFFFF00), 4, 2);
         // State 0's second frame gets action 3 with argB 2, so the sprite leaves state 0 without
         // outside help.
         f.sequences[0][1].action = 3;  // frame 0 of state 2
         f.sequences[0][1].argB = 2;
         return f;
       },
       "state 0 has a frame that changes the state by itself"},
      {"clp/set01/clp010.clp", [] { return Clip(Picture(40, 40, 0x445544), 4, 1); }, "at least 2 looping ones"},
      {"clp/set02/clp004.clp", [] { return Clip(Picture(48, 40, 0x445544), 1, 2); }, "the zoom needs two equal squares"},
      {"clp/set02/clp004.clp",
       [] {
         // Frame 0 shows a white picture and frame 1 a black one; the expected message states the
         // order the check wants.
         tools::ClpFile f = Clip(Picture(48, 48, 0xFFFFFF), 1, 2);
         f.images.push_back(Picture(48, 48, 0x000000));
         f.sequences[0][1].image = 1;
         return f;
       },
       "frame 0 is the picture over black, frame 1 over white"},
      {"clp/set02/clp004.clp", [] { return Clip(Picture(48, 48, 0x445544), 2, 1); }, "has states"},
      {"clp/set03/clp015.clp", [=] { return Clip(Picture(6, 6, 0xFFF8A0), 1, 3, key); }, "does not end with action 2"},
      {"clp/set03/clp039.clp",
       [=] {
         tools::ClpFile f = Clip(Picture(12, 12, 0xFFE040), 3, 2, key);
         // Every state first ends with action 2, then state 2's last frame is set back to 0, so
         // exactly one state fails.
         for (auto& s : f.sequences) s.back().action = 2;
         f.sequences[2].back().action = 0;
         return f;
       },
       "does not end with action 2"},
      {"clp/set03/clp007.clp",
       [=] {
         tools::ClpFile f = Clip(Picture(11, 15, 0xE5E05A), 10, 3, key);
         // All ten digit states end with action 1 except state 4, reset to 0.
         for (auto& s : f.sequences) s.back().action = 1;
         f.sequences[4].back().action = 0;
         return f;
       },
       "does not end on its digit with action 1"},
      {"clp/set03/clp002.clp", [=] { return Clip(Picture(30, 30, 0xFFFFFF, 0x00FF00), 1, 1, 0x00FF00); },
       "its middle is not keyed"},
      {"clp/set03/clp009.clp",
       [] {
         tools::ClpFile f = Clip(Picture(36, 24, 0x336633), 3, 1);
         // A jump from state 1 to frame 4 of state 0, which has only frame 0.
         f.sequences[1][0].action = 3;
         f.sequences[1][0].argA = 4;  // state 0 has one frame
         f.sequences[1][0].argB = 0;
         return f;
       },
       "goes to frame 4, which its state does not have"},
      {"clp/set03/clp009.clp",
       [] {
         tools::ClpFile f = Clip(Picture(36, 24, 0x336633), 3, 1);
         // Action 4 names state 7, but the file has only states 0 to 2.
         f.sequences[1][0].action = 4;
         f.sequences[1][0].argB = 7;
         return f;
       },
       "goes to state 7, which the file does not have"},
  };
  for (const Case& c : cases) {
    const fs::path dir = testsupport::ScratchDir("spritecheck");
    // The folder holds just this one file, so the findings come from it alone.
    Put(dir, c.path, c.make());
    const tools::DataFindings f = Sprites(dir);
    const std::string got = Joined(f.problems);
    // Both checks use find, so other problems in got do not fail the case; the path and the text
    // need not be on the same line.
    EXPECT_NE(got.find(std::string(c.path) + ": "), std::string::npos) << c.path << "\ngot: " << got;
    EXPECT_NE(got.find(c.problem), std::string::npos) << c.path << ": " << c.problem << "\ngot: " << got;
  }
}

TEST(SpriteCheck, PassesFilesThatSuitTheirUse) {
  const fs::path dir = testsupport::ScratchDir("spritecheck");
  const int key = 0xFF00FF;
  // Ten files that each suit their place; the same paths fail above with other sizes, state counts
  // or keys.
  Put(dir, "clp/but0.clp", Clip(Picture(150, 38, 0x336633), 3, 1, key));
  Put(dir, "clp/but10.clp", Clip(Picture(28, 31, 0x336633), 6, 1, key));
  // Unlike the failing bg22 case, only the middle takes the key colour and a 0x223322 border
  // surrounds it.
  Put(dir, "clp/bg22.clp", Clip(Picture(76, 52, key, 0x223322), 1, 1, key));
  Put(dir, "clp/num.clp", Clip(Picture(20, 30, 0xFFFFFF), 10, 1, key));
  // A picture of 0xE0C010 passes where the failing case's 0x224422 was reported as not close to
  // 0xE5C60F.
  tools::ClpFile intro = Clip(Picture(400, 400, 0xE0C010), 1, 1, 0x004129);
  Put(dir, "clp/i1.clp", intro);
  tools::ClpFile loop = Clip(Picture(48, 48, 0x884422), 1, 3);
  // The loop's last frame returns to frame 0 of its own state, so the sprite keeps looping.
  loop.sequences[0][2].action = 3;  // back to its own first frame
  loop.sequences[0][2].argB = -1;
  Put(dir, "clp/set01/clp005.clp", loop);
  Put(dir, "clp/set01/clp009.clp", Clip(Picture(40, 40, 0x445544), 4, 2));
  Put(dir, "clp/set01/clp014.clp", Clip(Picture(40, 40, 0x445544), 4, 1));
  tools::ClpFile editor = Clip(Picture(48, 48, 0x202020), 1, 2);
  editor.images.push_back(Picture(48, 48, 0xE0E0E0));
  editor.sequences[0][1].image = 1;
  Put(dir, "clp/set02/clp000.clp", editor);
  tools::ClpFile tracer = Clip(Picture(6, 6, 0xFFF8A0), 1, 3, key);
  // The last of three frames ends with action 2, the ending the failing clp015 case lacks.
  tracer.sequences[0][2].action = 2;
  Put(dir, "clp/set03/clp015.clp", tracer);
  const tools::DataFindings f = Sprites(dir);
  EXPECT_EQ(Joined(f.problems), "");
  // Each of the ten written files is counted as read.
  EXPECT_EQ(f.files, 10);
}

TEST(SpriteCheck, ListsEveryMissingGameFileAndRefusesWhatTheReaderRefuses) {
  const fs::path dir = testsupport::ScratchDir("spritecheck");
  fs::create_directories(dir / "clp");
  // Bytes the sprite reader cannot read, written as the only file in the folder.
  std::ofstream(dir / "clp/but3.clp", std::ios::binary) << "quorbant clp but not really";
  const tools::DataFindings f = Sprites(dir);
  // Exactly one problem: every other expected file is absent, and absence goes to missing, not to
  // problems.
  EXPECT_EQ(Joined(f.problems), "clp/but3.clp: the game's reader refuses it\n");
  // 28 + 29 shared clips, 7 screen pictures, 41 + 41 + 42 sprites, one read.
  EXPECT_EQ(f.missing.size(), 28u + 29u + 7u + 41u + 41u + 42u - 1u);
  // A sample from every group; set01 and set02 run from clp000 to clp040 and set03 to clp041.
  for (const char* p : {"clp/bg0.clp", "clp/bg27.clp", "clp/but28.clp", "clp/i1.clp", "clp/num.clp", "clp/bck.clp",
                        "clp/bd.clp", "clp/ba.clp", "clp/bc.clp", "clp/be.clp", "clp/set01/clp040.clp",
                        "clp/set02/clp000.clp", "clp/set03/clp041.clp"})
    EXPECT_NE(std::find(f.missing.begin(), f.missing.end(), p), f.missing.end()) << p;
  // 42 set03 files numbered from 000 end at clp041, so clp042 is not expected.
  EXPECT_EQ(std::find(f.missing.begin(), f.missing.end(), "clp/set03/clp042.clp"), f.missing.end());
}

void SaveText(const fs::path& p, const std::string& text, CryptKind kind) {
  // Parent folders such as maps or demo are made before the enciphered file is saved with the key
  // of kind.
  fs::create_directories(p.parent_path());
  ASSERT_TRUE(SaveCryptFile(p.string(), text, CryptKey(kind)));
}

// An enciphered file whose CRC trailer no longer matches.
void SaveDamaged(const fs::path& p, const std::string& text, CryptKind kind) {
  SaveText(p, text, kind);
  std::string bytes;
  {
    std::ifstream in(p, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // XOR with 0x5A changes bits of the last byte, part of the CRC trailer, so the check reports a
  // CRC mismatch.
  bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
  // Opening the output stream truncates the file, so it is rewritten whole with the one byte
  // changed.
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string LevelText(int number) {
  tools::LevelSource level;
  std::string error;
  // A 16 x 12 map walled by #, with @ and one T that the symbol line declares as a tower; only the
  // level number changes between calls.
  const std::string source = "level " + std::to_string(number) +
                             "\nsymbol T tower 09-14-19\nmap\n"
                             "################\n#@.............#\n#..............#\n#..............#\n"
                             "#...#....#..T..#\n#..............#\n#..............#\n#..............#\n"
                             "#..............#\n#..............#\n#..............#\n################\n";
  // EXPECT_TRUE reports a parse failure but still returns the text, so the test goes on.
  EXPECT_TRUE(tools::ParseLevelSource(source, level, error)) << error;
  return tools::MakeLevelConfig(level).SaveText();
}

TEST(LevelSetCheck, WantsTenGoodLevelsNumberedWithoutGaps) {
  const fs::path dir = testsupport::ScratchDir("levelcheck");
  // Writes 001, 002, 004 and 005; the next two lines overwrite 005 with level 6's text and 004
  // with a damaged copy, so this order matters.
  for (int n : {1, 2, 4, 5})
    SaveText(dir / ("maps/map00" + std::to_string(n) + ".cfg"), LevelText(n), CryptKind::Level);
  SaveText(dir / "maps/map005.cfg", LevelText(6), CryptKind::Level);
  SaveDamaged(dir / "maps/map004.cfg", LevelText(4), CryptKind::Level);
  tools::DataFindings f;
  tools::CheckLevels(dir.string(), f);
  // Problems come in file-number order, with the count of levels last.
  EXPECT_EQ(Joined(f.problems),
            "maps/map003.cfg: missing; the set must run from 001 without gaps\n"
            "maps/map004.cfg: CRC mismatch (damaged file or wrong key)\n"
            "maps/map005.cfg: editor.num 6 differs from the file name\n"
            "maps: 5 standard levels, the set needs at least 10\n");
}

TEST(LevelSetCheck, PassesTenGoodLevels) {
  const fs::path dir = testsupport::ScratchDir("levelcheck");
  char name[32];
  for (int n = 1; n <= 10; ++n) {
    // %03d pads to three digits, giving map001.cfg to map010.cfg.
    std::snprintf(name, sizeof name, "maps/map%03d.cfg", n);
    SaveText(dir / name, LevelText(n), CryptKind::Level);
  }
  tools::DataFindings f;
  tools::CheckLevels(dir.string(), f);
  EXPECT_EQ(Joined(f.problems), "");
  EXPECT_EQ(f.files, 10);
}

// A demo level: level 1 of LevelText (one Tower, no Trap or turret) with a
// recording; a key of `change` set to a value ("" removes it).
std::string DemoText(const std::map<std::string, std::string>& change = {}) {
  OConfig cfg;
  // LoadString returning 0 means level 1's text loaded.
  EXPECT_EQ(cfg.LoadString(LevelText(1)), 0);
  cfg.SetString("editor.set", "demo");
  // Defaults that suit the level: demo.keys holds 3 records of 2 numbers, and demo.guidetimers
  // holds 1 record, matching the 1 the level has by the expected messages.
  std::map<std::string, std::string> values = {
      {"demo.keys", "[1 40 5 17 5 32]"}, {"demo.turns", "[3 0 2 1]"}, {"demo.goodies", "[]"},
      {"demo.guidetimers", "[100]"},     {"demo.traptimers", "[]"},    {"demo.gunmans", "[]"},
      {"demo.last", "10"}};
  // A change replaces the default for its key or adds the key, such as editor.set or editor.num,
  // and it is written after the SetString above, so it wins.
  for (const auto& [k, v] : change) values[k] = v;
  for (const auto& [k, v] : values)
    if (!v.empty()) cfg.values[k] = v;
  return cfg.SaveText();
}

TEST(DemoSetCheck, WantsAStandardLevelWithARecordingThatFitsIt) {
  struct Case {
    std::map<std::string, std::string> change;
    const char* problem;  // "" for a good demo
  } cases[] = {
      {{}, ""},
      {{{"demo.last", ""}}, "demo.last must be the recording's last tick"},
      {{{"demo.turns", ""}}, "\"demo.turns\" is missing"},
      {{{"demo.keys", "[1 40 5]"}}, "\"demo.keys\" does not hold whole records of 2"},
      {{{"demo.goodies", "[4 35 3]"}}, "\"demo.goodies\" does not hold whole records of 4"},
      {{{"demo.guidetimers", "[]"}}, "\"demo.guidetimers\" holds 0 records for 1 in the level"},
      {{{"demo.gunmans", "[1 300]"}}, "\"demo.gunmans\" holds 1 records for 0 in the level"},
      {{{"demo.keys", "[5 40 1 40]"}}, "\"demo.keys\": record 2 at tick 1 is out of order"},
      {{{"demo.turns", "[11 0 2 1]"}}, "\"demo.turns\": record 1 at tick 11 is out of order or outside"},
      {{{"editor.set", "\"standard\""}}, "editor.set must be the quoted text \"demo\""},
      {{{"editor.num", "2"}}, "editor.num 2 differs from the file name"},
  };
  for (const Case& c : cases) {
    const fs::path dir = testsupport::ScratchDir("democheck");
    SaveText(dir / "demo/map001.cfg", DemoText(c.change), CryptKind::Level);
    tools::DataFindings f;
    tools::CheckDemos(dir.string(), f);
    const std::string got = Joined(f.problems);
    // A good demo must give no problem at all; a bad one needs its text after the file's path.
    if (*c.problem == 0) EXPECT_EQ(got, "");
    else EXPECT_NE(got.find(std::string("demo/map001.cfg: ") + c.problem), std::string::npos) << got;
  }
  const fs::path none = testsupport::ScratchDir("democheck");
  tools::DataFindings f;
  // In a folder without demo/map001.cfg the file is listed as missing, not as a problem.
  tools::CheckDemos(none.string(), f);
  EXPECT_EQ(Joined(f.missing), "demo/map001.cfg\n");
}

TEST(ConfigCheck, WantsTheThemeTableThePartListsAndAPaintablePalette) {
  // The good themes table: main holds 0 to 40 in order.
  const std::string themes = "themes = {\n\tmain=[0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "
                             "26 27 28 29 30 31 32 33 34 35 36 37 38 39 40]\n}\n";
  // Part lists: chassis 9-13, guns 14-18, mguns 19-23, each code once.
  const std::string parts = "chassis=[9 10 11 12 13]\nguns=[14 15 16 17 18]\nmguns=[19 20 21 22 23]\n";
  struct Case {
    std::string text;
    const char* problem;  // "" for a good file
  };
  // Failing cases: 14 in chassis is a gun code; 9 twice repeats a code; 25 elements exceed the
  // palette's 24.
  const Case cases[] = {
      {themes + parts + "elements=[1 4 37 38 0 3 5 6 33 7 8 39]\n", ""},
      {"themes = {\n\tmain=[1 0]\n}\n" + parts + "elements=[1]\n", "\"themes.main\" is not [0 1 ... 40]"},
      {themes + "chassis=[9 14]\nguns=[14 15 16 17 18]\nmguns=[19 20 21 22 23]\nelements=[1]\n",
       "\"chassis\" holds 14: codes 9-13, each once"},
      {themes + "chassis=[9 9]\nguns=[14]\nmguns=[19]\nelements=[1]\n", "\"chassis\" holds 9: codes 9-13, each once"},
      {themes + "guns=[14]\nmguns=[19]\nelements=[1]\n", "\"chassis\" is missing or empty"},
      {themes + parts + "elements=[1 35]\n", "\"elements\" holds 35, which is no paintable level element"},
      {themes + parts + "elements=[1 28]\n", "\"elements\" holds 28"},
      {themes + parts + "elements=[0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0]\n",
       "\"elements\" has 25 codes; the palette shows 24"},
      {"themes = {\n\tmain=[0]\n}", "velmoquin.cfg: does not parse"},
  };
  for (const Case& c : cases) {
    const fs::path dir = testsupport::ScratchDir("configcheck");
    // The check finds the configuration under the name velmoquin.cfg.
    SaveText(dir / "velmoquin.cfg", c.text, CryptKind::Config);
    tools::DataFindings f;
    tools::CheckConfig(dir.string(), f);
    const std::string got = Joined(f.problems);
    if (*c.problem == 0) EXPECT_EQ(got, "") << c.text;
    else EXPECT_NE(got.find(c.problem), std::string::npos) << c.text << "\ngot: " << got;
  }
}

TEST(HelpCheck, FollowsEveryPictureToItsFile) {
  const fs::path dir = testsupport::ScratchDir("helpcheck");
  Put(dir, "clp/i1.clp", Clip(Picture(40, 40, 0xE5C60F), 1, 1));
  std::ofstream(dir / "clp/empty.clp", std::ios::binary) << "";
  SaveText(dir / "help.dat",
           "<add_clip_intro_clp/i1.clp> <add_clip_gone_clp/nothere.clp> <add_clip_tank_clp/set01/clp028.clp>\n"
           "<add_clip_bad_clp/empty.clp> <add_jpeg_photo_clp/i1.clp>\n"
           "<pic_up_intro> <pic_up_gone> <pic_up_tank> <pic_up_bad> <pic_up_photo> <pic_up_ghost> text <br>\n",
           CryptKind::Help);
  tools::DataFindings f;
  tools::CheckHelp(dir.string(), f);
  // Line problems come first, then the pictures' file problems in the order they were registered.
  EXPECT_EQ(Joined(f.problems),
            "help.dat: line 3: picture ghost is shown before it is registered\n"
            "help.dat: picture gone loads clp/nothere.clp, which is not there\n"
            "help.dat: picture bad loads clp/empty.clp, which gives no picture\n"
            "help.dat: picture photo loads clp/i1.clp, which is no JPEG file\n");
  // A game sprite file still to come is missing, not wrong.
  EXPECT_EQ(Joined(f.missing), "clp/set01/clp028.clp\n");
}

TEST(HelpCheck, WantsTheHelpKeyAndBreaks) {
  const fs::path dir = testsupport::ScratchDir("helpcheck");
  SaveText(dir / "help.dat", "one paragraph only\n", CryptKind::Help);
  tools::DataFindings f;
  tools::CheckHelp(dir.string(), f);
  EXPECT_EQ(Joined(f.problems), "help.dat: no \"<br>\": the whole text would be one paragraph\n");

  SaveDamaged(dir / "help.dat", "text <br>\n", CryptKind::Help);
  // The findings are reset so the damaged file's report is not mixed with the earlier one.
  f = {};
  tools::CheckHelp(dir.string(), f);
  EXPECT_EQ(Joined(f.problems), "help.dat: CRC mismatch (damaged file or wrong key)\n");
}

// What the game reads of a folder (its sprite files and the help's
// pictures, JPEG ones too) is held to the game's memory budget, each file
// once by its real path; a file that would pass it is named with the game's
// reason, and files the game never reads do not count. The rest of the
// folder leaves 4 MiB here; a 1024 x 800 picture holds 2.35 MiB.
TEST(BudgetCheck, HoldsWhatTheGameReadsToItsBudget) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> sprites;  // path, height of a picture 1024 wide
    std::string help;                                  // "" for none
    const char* problem;                               // "" when the folder fits
  } cases[] = {
      {"a help picture by another name", {{"clp/set01/clp002.clp", 800}},
       "<add_clip_tank_clp/./set01/clp002.clp> <pic_up_tank> <br>\n", ""},
      {"a file the game never reads", {{"clp/set01/clp002.clp", 800}, {"clp/old/big.clp", 1024}}, "", ""},
      {"a sprite file", {{"clp/set01/clp002.clp", 800}, {"clp/set01/clp007.clp", 800}}, "",
       "clp/set01/clp007.clp: the game would not load it: with it the data folder's pictures would hold 129 MiB, "
       "more than the 128 MiB the game allows them"},
      {"a JPEG picture of the help", {{"clp/set01/clp002.clp", 800}}, "<add_jpeg_photo_photo.jpg> <pic_up_photo> <br>\n",
       "help.dat: picture photo loads photo.jpg: the game would not load it: with it the data folder's pictures "
       "would hold 130 MiB, more than the 128 MiB the game allows them"},
  };
  // One grey 1024 x 1024 JPEG at quality 80 is encoded once and written into every case's folder
  // as photo.jpg.
  std::vector<std::uint8_t> grey(1024 * 1024, 0x80), photo;
  ASSERT_TRUE(tools::EncodeJpeg(grey.data(), grey.size(), 1024, 1024, tools::JpegColour::Grey, 80, photo));
  // FolderBudget is shared state, so it is cleared before each case and after the loop.
  DataBudget& budget = FolderBudget();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    budget.Clear();
    // 4 << 20 is 4 MiB, so the check has 4 MiB left: one 2.35 MiB picture fits, but two make 124 +
    // 2.35 + 2.35 = 128.7 MiB, past the 128 MiB limit.
    budget.Record("the rest of the folder", budget.Limit() - (4 << 20));
    const fs::path dir = testsupport::ScratchDir("budgetcheck");
    // Each sprite file holds one 1024-wide picture of the listed height, so big.clp at 1024 high
    // would overflow if counted.
    for (const auto& [path, height] : c.sprites) Put(dir, path, Clip(Picture(1024, height, 0x445544), 1, 1));
    std::ofstream(dir / "photo.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
    if (!c.help.empty()) SaveText(dir / "help.dat", c.help, CryptKind::Help);
    tools::DataFindings f;  // read in data-check's order
    // Sprites are counted before the help, so in the fourth case the help's JPEG is the file that
    // overflows.
    tools::CheckSprites(dir.string(), f);
    if (!c.help.empty()) tools::CheckHelp(dir.string(), f);
    EXPECT_EQ(Joined(f.problems), *c.problem ? std::string(c.problem) + "\n" : "");
  }
  budget.Clear();
}

TEST(DataCheckCommand, ExitsNonZeroOnProblemsAndOnMissingFilesUnlessAllowed) {
  const fs::path dir = testsupport::ScratchDir("datacheckcmd");
  fs::create_directories(dir / "game");
  const std::string game = testsupport::Quote((dir / "game").string());
  // An empty game folder: every file is missing, so the command fails with exit code 1.
  testsupport::ToolRun run = testsupport::RunDatatool("data-check " + game, dir);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("\nmissing in clp/set01: clp000.clp clp001.clp"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nmissing in .: velmoquin.cfg help.dat\n"), std::string::npos) << run.out;

  run = testsupport::RunDatatool("data-check " + game + " --allow-missing", dir);
  // --allow-missing turns missing files into warnings but leaves other failures.
  EXPECT_NE(run.out.find("warning: missing in clp/set01: "), std::string::npos) << run.out;
  // The sound check still fails: there are no sounds.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("wav/i0.wav"), std::string::npos) << run.out;

  // No folder, or an extra argument, is a usage error with exit code 2.
  EXPECT_EQ(testsupport::RunDatatool("data-check", dir).exitCode, 2);
  EXPECT_EQ(testsupport::RunDatatool("data-check " + game + " extra", dir).exitCode, 2);
}

}  // namespace
