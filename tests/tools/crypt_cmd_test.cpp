// Drives the real datatool binary: encrypt / decrypt.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"

namespace fs = std::filesystem;

namespace {

class DatatoolCrypt : public ::testing::Test {
 protected:
  void SetUp() override {
    // VMQ_BUILD_DIR must name the build tree that holds tools/datatool; without it, every test
    // fails in SetUp.
    const char* build = std::getenv("VMQ_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    tool_ = fs::path(build) / "tools" / "datatool";
    ASSERT_TRUE(fs::exists(tool_));
    // The process id keeps concurrent test processes from sharing a directory, and remove_all
    // clears anything left over.
    dir_ = fs::temp_directory_path() / ("vmq_dtcrypt_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs datatool with args; returns its exit code, stderr in err_.
  int Run(const std::string& args) {
    const fs::path err = dir_ / "stderr.txt";
    // The command runs through the shell, with stderr sent to a file in the scratch directory and
    // then read back into err_.
    const std::string cmd = tool_.string() + " " + args + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    err_ = Read(err);
    // A command ended by a signal gives -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing file reads as an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string P(const char* name) const { return (dir_ / name).string(); }
  void Write(const char* name, const std::string& s) const {
    std::ofstream(dir_ / name, std::ios::binary) << s;
  }

  fs::path tool_, dir_;
  std::string err_;
};

TEST_F(DatatoolCrypt, EveryKindRoundTripsAndMatchesTheGameKey) {
  struct Case {
    const char* name;
    CryptKind kind;
  };
  const Case cases[] = {{"config", CryptKind::Config},
                        {"options", CryptKind::Options},
                        {"level", CryptKind::Level},
                        {"help", CryptKind::Help},
                        {"clp", CryptKind::ClipImage}};
  const std::string text = "level = {\n  map = [1 2 3]\n}\n";
  Write("plain.txt", text);
  for (const Case& c : cases) {
    const std::string kind = std::string("--kind ") + c.name + " ";
    // Encrypts with the tool but decrypts in-process with the game's key for the kind, so the
    // tool's key must match the game's. The tool's own decrypt must then restore the text.
    ASSERT_EQ(Run("encrypt " + kind + P("plain.txt") + " " + P("enc.dat")), 0) << err_;
    std::string loaded;
    ASSERT_TRUE(LoadCryptFile(P("enc.dat"), loaded, CryptKey(c.kind))) << c.name;
    EXPECT_EQ(loaded, text);
    ASSERT_EQ(Run("decrypt " + kind + P("enc.dat") + " " + P("back.txt")), 0) << err_;
    EXPECT_EQ(Read(P("back.txt")), text);
  }
}

TEST_F(DatatoolCrypt, ExplicitKeyTextUsesItsFirstEightCharacters) {
  Write("plain.txt", "hello");
  // Only the first eight characters form the key. abcdefgh-one and abcdefgh-two decrypt each
  // other, while abcdefgX differs in the eighth character and fails.
  ASSERT_EQ(Run("encrypt --key-text abcdefgh-one " + P("plain.txt") + " " + P("e.dat")), 0);
  ASSERT_EQ(Run("decrypt --key-text abcdefgh-two " + P("e.dat") + " " + P("b.txt")), 0);
  EXPECT_EQ(Read(P("b.txt")), "hello");
  EXPECT_EQ(Run("decrypt --key-text abcdefgX " + P("e.dat") + " " + P("c.txt")), 1);
  // A failed decrypt leaves no output file behind.
  EXPECT_FALSE(fs::exists(P("c.txt")));
}

TEST_F(DatatoolCrypt, DamagedFilesFailWithOneLine) {
  Write("plain.txt", "some options text");
  ASSERT_EQ(Run("encrypt --kind options " + P("plain.txt") + " " + P("e.dat")), 0);
  std::string bytes = Read(P("e.dat"));
  // Flipping one bit keeps the file's size but breaks its check; "ab" is too short, and
  // missing.dat does not exist.
  bytes[2] ^= 1;
  Write("flipped.dat", bytes);
  Write("short.dat", "ab");

  for (const char* name : {"flipped.dat", "short.dat", "missing.dat"}) {
    EXPECT_EQ(Run("decrypt --kind options " + P(name) + " " + P("out.txt")), 1) << name;
    // Each failure writes exactly one line to stderr, naming the file.
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    EXPECT_NE(err_.find(name), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(P("out.txt")));
  }
  Run("decrypt --kind options " + P("flipped.dat") + " " + P("out.txt"));
  // The bit flip is reported as a CRC mismatch.
  EXPECT_NE(err_.find("CRC"), std::string::npos) << err_;
}

TEST_F(DatatoolCrypt, BadArgumentsAreRefused) {
  Write("plain.txt", "x");
  const std::string io = P("plain.txt") + " " + P("o.dat");
  // Argument errors exit 2, apart from the 1 used for files that fail. The cases are an unknown
  // kind, a key text under eight characters, a missing output path and an unknown option.
  EXPECT_EQ(Run("encrypt --kind nosuch " + io), 2);
  EXPECT_EQ(Run("encrypt --key-text short " + io), 2);
  EXPECT_EQ(Run("encrypt --kind config " + P("plain.txt")), 2);
  EXPECT_EQ(Run("decrypt --key config " + io), 2);
  // None of the refused runs created the output file.
  EXPECT_FALSE(fs::exists(P("o.dat")));
}

}  // namespace
