// The real backend hands a web page to xdg-open, found on PATH, and says
// when it could not: an address it refuses (not http or https, or longer
// than one program argument) or no program to start. No X server needed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/sdl/sdl_platform.h"

namespace fs = std::filesystem;

namespace {

class SdlBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vmq_browser_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "empty");
    if (const char* path = std::getenv("PATH")) oldPath = path;
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(dir);
  }
  // What the stand-in browser was given, once it has written all of want.
  std::string Opened(const std::string& want) {
    std::string got;
    for (int i = 0; i < 1000 && got != want; ++i) {
      std::ifstream in(dir / "opened", std::ios::binary);
      got.assign(std::istreambuf_iterator<char>(in), {});
      if (got != want) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
  }
  fs::path dir;
  std::string oldPath;
};

TEST_F(SdlBrowser, OpensWhatItCanAndSaysWhenItCannot) {
  // A stand-in xdg-open that writes down the address it is given.
  const fs::path program = dir / "bin" / "xdg-open";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir / "opened").string() << "\"\n";
  fs::permissions(program, fs::perms::owner_all);
  setenv("PATH", (dir / "bin").c_str(), 1);
  sdlp::SdlPlatform p;
  const std::string page = "https://www.example.org/?r=vmq";
  EXPECT_TRUE(p.OpenAddress(page));
  EXPECT_EQ(Opened(page), page);

  EXPECT_FALSE(p.OpenAddress("file:///etc/passwd"));
  EXPECT_FALSE(p.OpenAddress("https://www.example.org/e=" + std::string(150000, '1')));

  // No xdg-open anywhere on PATH: nothing could be started.
  setenv("PATH", (dir / "empty").c_str(), 1);
  EXPECT_FALSE(p.OpenAddress(page));
}

}  // namespace
