// datatool config-check: the escaped listing and the exit codes.
#include "tools/configcheck.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exitCode;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ConfigCheckTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test case runs in its own process, possibly in parallel.
    dir_ = fs::path(::testing::TempDir()) / ("configcheck." + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  ToolRun Datatool(const std::string& args) {
    const char* build = std::getenv("VMQ_BUILD_DIR");
    EXPECT_NE(build, nullptr);
    std::string cmd = "'" + std::string(build ? build : ".") + "/tools/datatool' " + args + " >'" +
                      (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir_ / "out"), Slurp(dir_ / "err")};
  }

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
  for (const Case& c : cases) EXPECT_EQ(tools::EscapeBytes(c.in), c.out) << c.out;
}

TEST(ConfigCheckEscape, ReportListsKeysInByteOrder) {
  OConfig cfg;
  int result = cfg.LoadString("b = {\n\tx=\"a\\tb\"\n}\nA=1\n\xE9=[1 2]\n");
  EXPECT_EQ(tools::ConfigReport(cfg, result),
            "result 0\nA\t1\nb.x\t\"a\\\\tb\"\n\\xE9\t[1 2]\n");
}

TEST_F(ConfigCheckTool, PrintsTheStoreAndExitsByResult) {
  ToolRun ok = Datatool("config-check '" + Write("ok.txt", "level = {\n\twidth=16\n\tmap=[1,\n0]\n}\n").string() + "'");
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.out, "result 0\nlevel.map\t[1,\\n0]\nlevel.width\t16\n");
  EXPECT_EQ(ok.err, "");

  // A parse error still lists what was read before it.
  ToolRun bad = Datatool("config-check '" + Write("bad.txt", "a=1\n}\nb=2\n").string() + "'");
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_EQ(bad.out, "result 1\na\t1\n");
}

TEST_F(ConfigCheckTool, RefusesMissingFilesAndBadArguments) {
  ToolRun missing = Datatool("config-check '" + (dir_ / "nope.txt").string() + "'");
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("nope.txt"), std::string::npos);

  EXPECT_NE(Datatool("config-check").exitCode, 0);
  EXPECT_NE(Datatool("config-check a b").exitCode, 0);
  ToolRun kind = Datatool("config-check '" + Write("k.txt", "a=1\n").string() + "' --kind nonsense");
  EXPECT_NE(kind.exitCode, 0);
  EXPECT_NE(kind.err, "");
}

}  // namespace
