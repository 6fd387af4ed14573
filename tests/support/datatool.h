// Runs the built data tool from a test, with its output captured.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

struct ToolRun {
  int exitCode;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// A fresh scratch folder for this test process (test cases run in parallel).
std::filesystem::path ScratchDir(const std::string& name);

// Runs "$VMQ_BUILD_DIR/tools/datatool ARGS" (ARGS already quoted for the
// shell); stdout and stderr go through files in dir.
ToolRun RunDatatool(const std::string& args, const std::filesystem::path& dir);

// Single-quoted for the shell.
std::string Quote(const std::string& s);

}  // namespace testsupport
