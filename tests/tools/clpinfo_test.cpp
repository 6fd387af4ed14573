// datatool clp-info: describes sprite files and refuses what the game's
// reader refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "tests/support/clpfixtures.h"
#include "tools/clpinfo.h"

namespace {

// The expected text traces the fixture field by field. Image 0 is 2x3 raw, so it has 2*3*3 = 18
// pixel bytes. Image 1 adds one alpha byte per pixel, 3*2 = 6. The shared size 5x3 matches the two
// widths side by side (2+3) and the taller height. Key -2 prints as "none", both -1 and 16777216
// print as "top-left", and other keys print in hex.
TEST(ClpInfo, DescribesEveryField) {
  const std::vector<std::uint8_t> file = fixtures::AllFieldsClp();
  std::string text, error;
  ASSERT_TRUE(tools::DescribeClpMemory(file.data(), file.size(), text, error)) << error;
  EXPECT_EQ(text,
            "images 2\n"
            "sequences 2\n"
            "shared 5x3\n"
            "unused 0\n"
            "image 0: 2x3 kind 0 raw, 18 bytes\n"
            "image 1: 3x2 kind 5 raw+alpha, 18 bytes + 6 alpha\n"
            "sequence 0: 2 frames\n"
            "  frame 0: image 0 at 1,2 key 0x102030 action 0 args 0 0\n"
            "  frame 1: image 1 at 3,4 key top-left (-1) action 1 args 0 0\n"
            "sequence 1: 2 frames\n"
            "  frame 0: image 1 at 5,6 key none (-2) action 3 args 0 0\n"
            "  frame 1: image 0 at 7,8 key top-left (16777216) action 4 args 1 1000\n");
}

TEST(ClpInfo, RefusesEveryProperPrefix) {
  const std::vector<std::uint8_t> file = fixtures::AllFieldsClp();
  // n runs from 0 to size-1, so every truncation, including the empty buffer, must fail and set a
  // message; only the full length is accepted.
  for (std::size_t n = 0; n < file.size(); ++n) {
    std::string text, error;
    EXPECT_FALSE(tools::DescribeClpMemory(file.data(), n, text, error)) << "cut at " << n;
    EXPECT_NE(error, "") << "cut at " << n;
  }
}

TEST(ClpInfo, RefusesHostileFiles) {
  // Each fixture carries a name, printed with any failure so the offending file can be found.
  for (const fixtures::HostileClp& f : fixtures::HostileClpFiles()) {
    std::string text, error;
    EXPECT_FALSE(tools::DescribeClpMemory(f.bytes.data(), f.bytes.size(), text, error)) << f.name;
    EXPECT_NE(error, "") << f.name;
  }
}

TEST(ClpInfo, CommandExitsNonZeroForARefusedFile) {
  const std::string path = testing::TempDir() + "/clpinfo_refused.clp";
  const std::vector<std::uint8_t> file = fixtures::AllFieldsClp();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The file is written one byte short, so the reader stops inside the last record, which the
  // stderr check below names as a frame record.
  std::fwrite(file.data(), 1, file.size() - 1, f);
  std::fclose(f);
  char name[] = "clp-info";
  std::string arg = path;
  char* argv[] = {name, arg.data()};
  testing::internal::CaptureStderr();
  // Stdout is captured as well and then thrown away, so any description printed before the failure
  // stays out of the test log.
  testing::internal::CaptureStdout();
  EXPECT_EQ(tools::ClpInfoCommand(2, argv), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("file ends in a frame record"),
            std::string::npos);
  // Files that are not there or not files: refused at once with what they are.
  const std::string missing = path + ".missing", pipe = path + ".pipe";
  // Removing the path first lets mkfifo succeed when an earlier run left the pipe behind, since
  // mkfifo fails on an existing path.
  std::remove(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Opening a FIFO for reading blocks until a writer appears, so the pipe case would hang unless
  // the command checks the file type before opening it.
  for (auto [file, why] : {std::pair{missing, "is missing"}, std::pair{pipe, "is not a regular file"}}) {
    arg = file;
    // arg was reassigned, so argv[1] is taken again from its data() rather than kept from before.
    argv[1] = arg.data();
    testing::internal::CaptureStderr();
    EXPECT_EQ(tools::ClpInfoCommand(2, argv), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(file + " " + why), std::string::npos) << file;
  }
  std::remove(pipe.c_str());
}

}  // namespace
