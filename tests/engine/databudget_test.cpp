// The memory budget over the data folder's pictures, and the sprite reader
// that counts against it before it allocates.
#include "engine/databudget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/clipfile.h"
#include "engine/oclip.h"
#include "tests/support/allocation_budget.h"
#include "tests/support/clpfixtures.h"
#include "tests/support/datatool.h"

namespace {

namespace fs = std::filesystem;

using fixtures::ClpBytes;

// The folder's budget is the program's: each test starts with it empty and
// leaves it so for the next.
class FolderBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override { FolderBudget().Clear(); }
  void TearDown() override { FolderBudget().Clear(); }
};

// Each file counts once, at the most one read of it held: read again it
// adds nothing, read larger it replaces its own count, and a file that would
// pass the limit beside the others is refused without being counted.
TEST(DataBudget, EachFileCountsOnceAtItsLargest) {
  DataBudget budget(100);
  struct Step {
    const char* file;
    std::int64_t bytes;
    bool fits;
    std::int64_t heldAfter;  // once recorded when it fits
  } steps[] = {
      {"a", 60, true, 60},  {"a", 60, true, 60},   // the same again
      {"a", 40, true, 60},                         // smaller: its largest stays
      {"b", 41, false, 60}, {"b", 40, true, 100},  // up to the limit exactly
      {"a", 61, false, 100},                       // growing past it beside b
      {"c", 1, false, 100},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.file) + " " + std::to_string(s.bytes));
    EXPECT_EQ(budget.Fits(s.file, s.bytes), s.fits);
    if (s.fits) budget.Record(s.file, s.bytes);
    EXPECT_EQ(budget.Held(), s.heldAfter);
  }
  EXPECT_EQ(DataBudget(3 << 20).Refusal("x", 5 << 20),
            "with it the data folder's pictures would hold 5 MiB, more than the 3 MiB the game allows them");
}

// A sprite file that would pass the folder's budget is refused at the field
// that tells its size, before its pixels or frames are allocated, and the
// clip keeps nothing of it.
TEST_F(FolderBudgetTest, TheReaderRefusesBeforeItAllocates) {
  DataBudget& budget = FolderBudget();
  budget.Record("the rest of the folder", budget.Limit() - (2 << 20));

  // A 1024 x 1024 picture takes 3 MiB.
  const std::vector<std::uint8_t> big = ClpBytes().Header(1, 0).Raw(1024, 1024, 0, 0x123456).bytes;
  // One small picture and a sequence of 100000 frames: about 8 MiB of records.
  ClpBytes many;
  many.Header(1, 1).Raw(2, 2, 0, 0x123456).Int(100000);
  for (int f = 0; f < 100000; ++f) many.Frame(f, 0, 0, -1);

  for (const auto& [name, file] : {std::pair<std::string, const std::vector<std::uint8_t>&>{"big.clp", big},
                                   {"frames.clp", many.bytes}}) {
    SCOPED_TRACE(name);
    OClip clip;
    std::string why;
    bool loaded = true;
    {
      AllocationBudget allocations(256 << 10);
      loaded = LoadClipMemory(clip, file.data(), file.size(), &why, &name);
    }
    EXPECT_FALSE(loaded);
    EXPECT_NE(why.find("more than the 128 MiB the game allows them"), std::string::npos) << why;
    EXPECT_EQ(clip.frameCount + clip.stateCount, 0);
    EXPECT_EQ(clip.sharedDib, nullptr);
    EXPECT_EQ(budget.Held(), budget.Limit() - (2 << 20));  // nothing counted for it
  }
  // Without a name the reader counts nothing: the data tool's checks.
  OClip clip;
  EXPECT_TRUE(LoadClipMemory(clip, big.data(), big.size()));
}

// The budget counts a frame at what it really holds (a frame record of 28
// bytes becomes a picture object and its place in the list), so a file of
// millions of records cannot slip through at a fraction of its cost.
TEST_F(FolderBudgetTest, FramesCountAtWhatTheyHold) {
  constexpr int kFrames = 50000;
  ClpBytes file;
  file.Header(1, 1).Raw(2, 2, 0, 0x123456).Int(kFrames);
  for (int f = 0; f < kFrames; ++f) file.Frame(f, 0, 0, -1);
  const std::string name = "frames.clp";
  const long long before = allocation_budget::inUse.load();
  auto clip = std::make_unique<OClip>();
  ASSERT_TRUE(LoadClipMemory(*clip, file.bytes.data(), file.bytes.size(), nullptr, &name));
  const long long held = allocation_budget::inUse.load() - before;
  ASSERT_EQ(clip->frameCount, kFrames);
  EXPECT_GE(FolderBudget().Held(), held);
  // And no more than a frame object and its place in the list each: a list
  // grown by doubling kept up to twice the places it needs.
  EXPECT_LE(held, kFrames * static_cast<long long>(malloc_usable_size(clip->frames[1].get()) + sizeof(void*)) +
                      (64 << 10));
}

// A file counts once by whatever name it is read: a screen reads a sprite
// file relative to the data folder, the help by its real path, and a path
// may pass through ".", ".." or a link. Another file counts beside it.
TEST_F(FolderBudgetTest, AFileCountsOnceWhateverNameItIsReadBy) {
  DataBudget& budget = FolderBudget();
  const fs::path dir = fs::canonical(testsupport::ScratchDir("budgetnames"));
  fs::create_directories(dir / "clp");
  const std::vector<std::uint8_t> bytes = ClpBytes().Header(1, 0).Raw(64, 64, 0, 0x123456).bytes;
  for (const char* name : {"clp/x.clp", "clp/y.clp"})
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  fs::create_symlink("clp/x.clp", dir / "link.clp");

  const std::string real = (dir / "clp/x.clp").string();
  OClip first;
  ASSERT_TRUE(first.LoadFile(fs::relative(real).c_str()));
  const std::int64_t once = budget.Held();
  ASSERT_GT(once, 0);
  for (const std::string& name : {real, (dir / "clp/./x.clp").string(), (dir / "clp/../clp//x.clp").string(),
                                   (dir / "link.clp").string()}) {
    SCOPED_TRACE(name);
    OClip again;
    EXPECT_TRUE(again.LoadFile(name.c_str()));
    EXPECT_EQ(budget.Held(), once);
  }
  OClip help;  // as the help's pictures read it
  EXPECT_TRUE(LoadClipMemory(help, bytes.data(), bytes.size(), nullptr, &real));
  EXPECT_EQ(budget.Held(), once);
  OClip other;
  EXPECT_TRUE(other.LoadFile((dir / "clp/y.clp").c_str()));
  EXPECT_EQ(budget.Held(), 2 * once);
}

}  // namespace
