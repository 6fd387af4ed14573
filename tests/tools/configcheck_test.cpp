// datatool config-check: the escaped listing and the exit codes.
#include "tools/configcheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "tests/support/datatool.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quote;

class ConfigCheckTool : public ::testing::Test {
 protected:
  // Each test gets its own scratch directory, removed with everything in it afterwards.
  void SetUp() override { dir_ = testsupport::ScratchDir("configcheck"); }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  testsupport::ToolRun Datatool(const std::string& args) { return testsupport::RunDatatool(args, dir_); }

  fs::path dir_;
};

TEST(ConfigCheckEscape, EveryByteClass) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text ~!", "plain text ~!"},
      {"a\\b", "a\\\\b"},
      {"\n\t\r", "\\n\\t\\r"},
      {std::string("\0\x01\x1F\x7F", 4), "\\x00\\x01\\x1F\\x7F"},
      {"\x80\xAB\xFF", "\\x80\\xAB\\xFF"},
      {"\"q\"", "\"q\""},
  };
  // The backslash is doubled, and newline, tab and CR get named escapes. Other bytes below 0x20,
  // 0x7F and high bytes such as 0xAB print as \xHH in upper-case hex, while quotes and other
  // printable ASCII pass unchanged.
  for (const Case& c : cases) EXPECT_EQ(tools::EscapeBytes(c.in), c.out) << c.out;
}

TEST(ConfigCheckEscape, ReportListsKeysInByteOrder) {
  OConfig cfg;
  // The string for x holds the two characters backslash and t, and the report escapes that
  // backslash again. Keys sort by byte value: A (0x41), then b (0x62), then 0xE9. Nested keys are
  // joined with a dot.
  int result = cfg.LoadString("b = {\n\tx=\"a\\tb\"\n}\nA=1\n\xE9=[1 2]\n");
  EXPECT_EQ(tools::ConfigReport(cfg, result),
            "result 0\nA\t1\nb.x\t\"a\\\\tb\"\n\\xE9\t[1 2]\n");
}

TEST_F(ConfigCheckTool, PrintsTheStoreAndExitsByResult) {
  testsupport::ToolRun ok = Datatool("config-check " + Quote(Write("ok.txt", "level = {\n\twidth=16\n\tmap=[1,\n0]\n}\n")));
  EXPECT_EQ(ok.exitCode, 0);
  // The array's newline is kept in the stored text and shows escaped as \n; level.map sorts before
  // level.width.
  EXPECT_EQ(ok.out, "result 0\nlevel.map\t[1,\\n0]\nlevel.width\t16\n");
  EXPECT_EQ(ok.err, "");

  // A parse error still lists what was read before it.
  testsupport::ToolRun bad = Datatool("config-check " + Quote(Write("bad.txt", "a=1\n}\nb=2\n")));
  EXPECT_NE(bad.exitCode, 0);
  // The stray brace gives result 1 and stops parsing, so b=2 after it is never stored.
  EXPECT_EQ(bad.out, "result 1\na\t1\n");
}

TEST_F(ConfigCheckTool, RefusesMissingFilesAndBadArguments) {
  testsupport::ToolRun missing = Datatool("config-check " + Quote((dir_ / "nope.txt").string()));
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("nope.txt"), std::string::npos);

  // Giving no file or two files are both usage errors.
  EXPECT_NE(Datatool("config-check").exitCode, 0);
  EXPECT_NE(Datatool("config-check a b").exitCode, 0);
  testsupport::ToolRun kind = Datatool("config-check " + Quote(Write("k.txt", "a=1\n")) + " --kind nonsense");
  EXPECT_NE(kind.exitCode, 0);
  EXPECT_NE(kind.err, "");
}

TEST_F(ConfigCheckTool, ReadsEncipheredFilesOfEveryKind) {
  const std::string text = "Game = {\n\tScores = {\n\t\tTable=\"x\\ty\"\n\t}\n}\n";
  for (auto [name, kind] : {std::pair{"config", CryptKind::Config}, {"options", CryptKind::Options},
                            {"level", CryptKind::Level}, {"help", CryptKind::Help}}) {
    SCOPED_TRACE(name);
    // The first pass writes config.dat with the config key; the damage test below reuses that
    // file.
    const std::string path = (dir_ / (std::string(name) + ".dat")).string();
    ASSERT_TRUE(SaveCryptFile(path, text, CryptKey(kind)));
    testsupport::ToolRun ok = Datatool("config-check " + Quote(path) + " --kind " + name);
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.out, "result 0\nGame.Scores.Table\t\"x\\\\ty\"\n");
    // The wrong key, or the file read as plain text, fails.
    const char* other = kind == CryptKind::Config ? "options" : "config";
    testsupport::ToolRun wrong = Datatool("config-check " + Quote(path) + " --kind " + other);
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err, "");
  }
  // A damaged file is refused with a message.
  const std::string path = (dir_ / "config.dat").string();
  std::string bytes;
  {
    std::ifstream f(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  // Flips one bit inside the enciphered data.
  bytes[3] ^= 0x10;
  Write("damaged.dat", bytes);
  testsupport::ToolRun damaged = Datatool("config-check " + Quote((dir_ / "damaged.dat").string()) + " --kind config");
  EXPECT_NE(damaged.exitCode, 0);
  EXPECT_NE(damaged.err.find("damaged.dat"), std::string::npos);
  // The undamaged config file is still refused with --kind clp, a kind the encrypt and decrypt
  // commands accept.
  EXPECT_NE(Datatool("config-check " + Quote(path) + " --kind clp").exitCode, 0);
}

TEST_F(ConfigCheckTool, BuildWritesTheCheckedTextEnciphered) {
  const std::string in = Write("in.txt", "// palette\nb=[1 2]\na = {\n  x = 1 // one\n}\n");
  const std::string out = (dir_ / "out.cfg").string();
  testsupport::ToolRun build = Datatool("config-build " + Quote(in) + " " + Quote(out) + " --kind config");
  ASSERT_EQ(build.exitCode, 0) << build.err;
  std::string text;
  ASSERT_TRUE(LoadCryptFile(out, text, CryptKey(CryptKind::Config)));
  // The build drops comments, sorts the keys, indents with a tab and writes leaf values as
  // key=value without spaces.
  EXPECT_EQ(text, "a = {\n\tx=1\n}\nb=[1 2]\n");

  // Texts that do not parse, or hold what the writer would drop, are refused.
  for (const char* bad : {"a=1\n}\n", "a b\n", "x=\"open\\"}) {
    SCOPED_TRACE(bad);
    testsupport::ToolRun r = Datatool("config-build " + Quote(Write("bad.txt", bad)) + " " + Quote(out) + " --kind config");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err, "");
  }
  // Leaving out --kind is refused, as is an output path whose directory does not exist.
  EXPECT_NE(Datatool("config-build " + Quote(in) + " " + Quote(out)).exitCode, 0);
  EXPECT_NE(Datatool("config-build " + Quote(in) + " " + Quote((dir_ / "no" / "x.cfg").string()) + " --kind config").exitCode, 0);
}

}  // namespace
