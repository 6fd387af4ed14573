// The whole program on a data folder with hostile files in it: a named pipe
// where the options file, a custom level, a sound or a sprite file should
// be, an options file nested far too deep, a help file of thousands of
// picture tags and a link planted where the options file's temporary could
// go. The game starts at once, within a memory budget, keeps a damaged
// options file aside and writes through no link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/osound.h"
#include "engine/clpformat.h"
#include "engine/crypt.h"
#include "engine/databudget.h"
#include "engine/cryptkeys.h"
#include "tests/app/e2e_fixture.h"
#include "tests/screens/gamescreen_fixture.h"
#include "tests/support/allocation_budget.h"
#include "tests/support/playfolder.h"
#include "screens/ahelpdialogwnd.h"
#include "text/ascrolltext.h"
#include "text/afileview.h"
#include "text/atextbox.h"
#include "text/markuppicture.h"
#include "tools/clpwriter.h"

namespace fs = std::filesystem;

namespace {

using e2e::GameRun;

// The built data folder with its own copy of every folder on the way to
// `file` (a path below the data folder), the rest of each linked, so the
// test can put anything at `file`.
void EnterPlayCopyOwning(const std::string& name, const fs::path& file) {
  testsupport::EnterPlayCopy(name, {file.begin()->string()});
  fs::path folder;
  for (auto part = file.begin(); std::next(part) != file.end(); ++part) {
    folder /= *part;
    fs::create_directory(folder);
    const fs::path next = folder / *std::next(part);
    if (!fs::is_directory(testsupport::BuiltData() / folder)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(testsupport::BuiltData() / folder))
      if (folder / e.path().filename() != next) fs::create_symlink(e.path(), folder / e.path().filename());
  }
}

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "a={\n";
  return text;
}

// A help text that names two sprite files under thousands of names, with
// a picture tag for every hundredth: each name used to read its file again
// and keep a picture of its own (gigabytes at start-up with a large one;
// here a few hundred megabytes, which the test tells by what the view holds).
std::string PictureTags(int names) {
  std::string text;
  for (int i = 0; i < names; ++i) {
    const std::string name = "p" + std::to_string(i);
    text += "<add_clip_" + name + (i % 250 ? "_clp/set01/clp028.clp> " : "_clp/bg22.clp> ");
    if (i % 100 == 0) text += "<pic_up_" + name + "> ";
  }
  return text;
}

// The pictures the help view's markup holds: how many, and their pixels.
std::pair<size_t, int64_t> HelpPictures() {
  auto* help = dynamic_cast<AHelpDialogWnd*>(g_HelpWnd);
  if (!help || !help->helpView) return {0, 0};
  const AScrollText& view = *help->helpView->view;
  int64_t pixels = 0;
  for (const auto& picture : view.ownedPictures) pixels += HeldPixels(*picture);
  return {view.ownedPictures.size(), pixels};
}

enum class Put { Pipe, DeepOptions, PictureTags, LinkOut };

struct HostileFile {
  const char* name;
  const char* path;
  Put put;
  const char* message;  // what the player is told, if anything
};

void PrintTo(const HostileFile& h, std::ostream* os) { *os << h.path; }

class HostileDataFolder : public e2e::GameRun, public ::testing::WithParamInterface<HostileFile> {};

// The program runs from the intro to the battle and to Alt+F4 on virtual
// time; a reader that waits on a pipe would never let it get there. What
// it allocates over the whole run stays within 64 MiB (a start takes about 5).
TEST_P(HostileDataFolder, TheGameStartsAtOnce) {
  const HostileFile& h = GetParam();
  EnterPlayCopyOwning(std::string("e2e-hostile-") + h.name, h.path);
  const std::string deep = EncipherFile(Nested(100000), CryptKey(CryptKind::Options));
  const std::string outside = "outside.txt";  // where a planted link leads
  std::ofstream(outside) << "keep";
  switch (h.put) {
    case Put::Pipe: ASSERT_EQ(mkfifo(h.path, 0600), 0); break;
    case Put::DeepOptions: std::ofstream(h.path, std::ios::binary) << deep; break;
    case Put::PictureTags: {
      const std::string help = EncipherFile(PictureTags(25000), CryptKey(CryptKind::Help));
      ASSERT_GT(help.size(), 512u << 10);
      ASSERT_LE(help.size(), kMaxShownFile);
      std::ofstream(h.path, std::ios::binary) << help;
      break;
    }
    case Put::LinkOut: fs::create_symlink(fs::absolute(outside), h.path); break;
  }

  bool playing = false;
  bool soundsRegistered = false;
  std::pair<size_t, int64_t> helpPictures;
  int rc = -1;
  {
    AllocationBudget budget(64 << 20);
    rc = Run(600, [&](uint32_t) {
      playing = g_CurrentScreen == g_ControlCenter && Battle();
      soundsRegistered = g_Sound && g_Sound->waves.size() == (std::string(h.path).starts_with("wav/") ? 13u : 14u);
      helpPictures = std::max(helpPictures, HelpPictures());
    });
  }
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(playing);
  EXPECT_TRUE(soundsRegistered);
  if (h.message) EXPECT_EQ(hp.Messages(), std::vector<std::string>{h.message});
  else EXPECT_TRUE(hp.Messages().empty());

  // A damaged options file is kept aside and a good one written.
  if (std::string(h.path) == "velmoquin.dat") {
    if (h.put == Put::Pipe) EXPECT_TRUE(fs::is_fifo("velmoquin.dat.bad"));
    else EXPECT_EQ(Slurp("velmoquin.dat.bad"), deep);
  }
  EXPECT_EQ(gamescreen::ReadOptions().GetInt("Game.Options.WindowMode", -1), 1);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("velmoquin.dat")));
  EXPECT_EQ(Slurp(outside), "keep");
  if (h.put == Put::LinkOut) {
    EXPECT_TRUE(fs::is_symlink(h.path));
  }
  // Each file once, within the pictures' budget.
  if (h.put == Put::PictureTags) {
    EXPECT_EQ(helpPictures.first, 2u);
  }
  EXPECT_LE(helpPictures.second, kMaxMarkupPixels);
  if (h.put == Put::Pipe && std::string(h.path) != "velmoquin.dat") {
    EXPECT_TRUE(fs::is_fifo(h.path));
  }
}

INSTANTIATE_TEST_SUITE_P(
    DataFolder, HostileDataFolder,
    ::testing::Values(HostileFile{"OptionsPipe", "velmoquin.dat", Put::Pipe, nullptr},
                      HostileFile{"DeepOptions", "velmoquin.dat", Put::DeepOptions, nullptr},
                      HostileFile{"CustomLevelPipe", "custom/map001.cfg", Put::Pipe, nullptr},
                      HostileFile{"SoundPipe", "wav/i3.wav", Put::Pipe, nullptr},
                      HostileFile{"SpritePipe", "clp/set01/clp005.clp", Put::Pipe,
                                  "error loading file\nclp/set01/clp005.clp\nplease reinstall the game"},
                      HostileFile{"HelpPictureTags", "help.dat", Put::PictureTags, nullptr},
                      HostileFile{"OptionsTempLink", "velmoquin.dat.tmp", Put::LinkOut, nullptr}),
    [](const ::testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.name); });

// Sprite files of 4096 x 4096 pictures (a few kilobytes of JPEG each, 48 MiB
// once decoded) in place of 20 battle sprites: the game took a gigabyte for
// them. It loads them only while the folder's pictures stay within their
// budget, refuses the rest before decoding them, naming each on stderr and
// telling the player once, and plays on.
TEST_F(GameRun, LargePicturesStayWithinTheFoldersBudget) {
  EnterPlayCopyOwning("e2e-large-pictures", "clp/set01/clp000.clp");
  tools::ClpFile large;
  large.images.push_back(tools::ClpImage::Solid(4096, 4096, 0x336699, clp::kKindJpeg));
  std::string error;
  std::vector<std::string> replaced;
  for (int n = 0; n < 20; ++n) {
    char path[32];
    std::snprintf(path, sizeof path, "clp/set01/clp%03d.clp", n);
    fs::remove(path);
    if (replaced.empty()) ASSERT_TRUE(tools::WriteClp(large, path, error)) << error;
    else fs::copy_file(replaced.front(), path);
    replaced.push_back(path);
  }
  ASSERT_LT(fs::file_size(replaced.front()), 1u << 20);

  std::vector<std::string> loaded;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(600, [&](uint32_t) {
              if (!loaded.empty()) return;
              for (int n = 0; n < 20; ++n)
                if (g_ControlCenter->playClips.clips[static_cast<size_t>(n)]->width == 4096) loaded.push_back(replaced[static_cast<size_t>(n)]);
            }),
            0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LE(FolderBudget().Held(), FolderBudget().Limit());
  // Two fit beside the rest of the data set.
  EXPECT_EQ(loaded, (std::vector<std::string>{replaced[0], replaced[1]}));
  std::string refused = "error loading files\n";
  for (size_t n = loaded.size(); n < loaded.size() + 10; ++n) refused += replaced[n] + "\n";
  refused += "and 8 more\nplease reinstall the game";
  EXPECT_EQ(hp.Messages(), (std::vector<std::string>{"The game's pictures need more memory than it allows (128 MiB).\n"
                                                      "Pictures that would pass it are not loaded.",
                                                      refused}));
  for (size_t n = loaded.size(); n < replaced.size(); ++n)
    EXPECT_NE(err.find(replaced[n] + " not loaded: with it the data folder's pictures would hold"), std::string::npos)
        << replaced[n] << "\n" << err;
}

// What the default data set holds against the budget: far below it.
TEST_F(GameRun, TheDefaultDataSetHoldsAFractionOfTheBudget) {
  testsupport::EnterPlayCopy("e2e-default-pictures");
  EXPECT_EQ(Run(600), 0);
  EXPECT_TRUE(hp.Messages().empty());
  std::printf("the default data set holds %lld of %lld bytes\n", static_cast<long long>(FolderBudget().Held()),
              static_cast<long long>(FolderBudget().Limit()));
  EXPECT_LT(FolderBudget().Held(), FolderBudget().Limit() / 4);
  EXPECT_GT(FolderBudget().Held(), 0);
}

}  // namespace
