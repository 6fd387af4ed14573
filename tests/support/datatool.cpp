/*
 * Makes a scratch folder for each test process and runs the built data tool through the shell,
 * reading back what it printed from files in that folder.
 */
#include "tests/support/datatool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

std::filesystem::path ScratchDir(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when set and non-empty; the process id keeps parallel test processes
  // apart, and a folder left by an earlier run is removed first.
  std::filesystem::path dir = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                              (name + "." + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  // Each single quote closes the quoted text, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

ToolRun RunDatatool(const std::string& args, const std::filesystem::path& dir) {
  const char* build = std::getenv("VMQ_BUILD_DIR");
  const std::string tool = std::string(build ? build : ".") + "/tools/datatool";
  const std::string cmd = Quote(tool) + " " + args + " >" + Quote((dir / "stdout").string()) + " 2>" +
                          Quote((dir / "stderr").string());
  const int status = std::system(cmd.c_str());
  // An output file that cannot be read yields an empty string.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "stdout"), Slurp(dir / "stderr")};
}

}  // namespace testsupport
