// The shared button and background clips: loaded once from the data folder,
// and a missing one ends the program with its message.
#include "screens/shared.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/services.h"
#include "platform/headless/headless.h"

namespace fs = std::filesystem;

namespace {

fs::path BuiltData() {
  const char* build = std::getenv("VMQ_BUILD_DIR");
  return fs::path(build ? build : ".") / "play";
}

class SharedClips : public ::testing::Test {
 protected:
  headless::Headless hp;
  fs::path dir;
  void SetUp() override {
    SetHostPlatform(&hp);
    dir = fs::temp_directory_path() / ("vmq-shared-" + std::to_string(getpid()));
    fs::create_directories(dir / "clp");
    for (const char* prefix : {"bg", "but"})
      for (int n = 0; n < 29; ++n) {
        fs::path from = BuiltData() / "clp" / (prefix + std::to_string(n) + ".clp");
        if (fs::exists(from)) fs::copy_file(from, dir / "clp" / from.filename());
      }
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    FreeSharedButtons();
    FreeSharedBackgrounds();
    // After a failed load the program has ended: what it loaded is left over.
    for (OClip* c : g_SharedBackgrounds) delete c;
    for (OClipButton* c : g_SharedButtons) delete c;
    g_SharedBackgrounds.clear();
    g_SharedButtons.clear();
    fs::remove_all(dir);
  }
};

TEST_F(SharedClips, LoadOnceAndAgainAfterFreeing) {
  LoadSharedBackgrounds();
  LoadSharedButtons();
  ASSERT_EQ(g_SharedBackgrounds.size(), 28u);
  ASSERT_EQ(g_SharedButtons.size(), 29u);
  OClipButton* first = g_SharedButtons[0];
  LoadSharedButtons();  // a second load changes nothing
  EXPECT_EQ(g_SharedButtons.size(), 29u);
  EXPECT_EQ(g_SharedButtons[0], first);
  for (OClipButton* b : g_SharedButtons) EXPECT_TRUE(b->frameCount > 0 || b->stateCount > 0);
  EXPECT_EQ(g_SharedButtons[0]->stateCount, 3);  // normal, pressed, hover
  FreeSharedButtons();
  EXPECT_TRUE(g_SharedButtons.empty());
  LoadSharedButtons();
  EXPECT_EQ(g_SharedButtons.size(), 29u);
  EXPECT_TRUE(hp.Messages().empty());
}

TEST_F(SharedClips, MissingBackgroundEndsTheProgramBeforeAnyButton) {
  fs::remove(dir / "clp" / "bg5.clp");
  try {
    LoadSharedBackgrounds();
    LoadSharedButtons();
    FAIL() << "the program went on";
  } catch (const headless::ExitCalled& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_EQ(hp.Messages(), std::vector<std::string>{"Error: file clp/bg5.clp not found!"});
  EXPECT_EQ(g_SharedBackgrounds.size(), 6u);  // 0-4 and the one that failed
  EXPECT_TRUE(g_SharedButtons.empty());
}

}  // namespace
