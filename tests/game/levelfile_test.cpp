// The one level reader: what a level file must be before play, a demo, the
// editor or the data tool takes it, and what each refusal says.
#include "game/levelfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "store/oconfig.h"
#include "tests/game/battle_fixture.h"
#include "tests/support/datatool.h"

namespace fs = std::filesystem;

namespace {

// Level 1 of the standard set with a Tower whose robot parameters are the
// text's last value.
std::string GoodText() {
  battletest::Level level;
  level.rows = {"@...T"};
  level.rparams[{5, 1}] = "10-15-20";
  return level.Config().SaveText();
}

void WriteText(const fs::path& path, const std::string& text) {
  ASSERT_TRUE(SaveCryptFile(path.string(), text, CryptKey(CryptKind::Level)));
}

TEST(LevelFile, ReadsALevelOnlyWhenTheGameCanPlayAllOfIt) {
  const fs::path dir = testsupport::ScratchDir("levelfile");
  const std::string good = GoodText();
  // The cases below cut the text at fixed distances from its end, so they need this exact tail.
  // For example, size - 1 is the last line feed and size - 5 is the final 0 of the value, so
  // rfind('"', size - 5) finds the quote that opens "10-15-20" and leaves text ending in "=".
  ASSERT_TRUE(good.ends_with("\t0005x0001=\"10-15-20\"\n}\n")) << good;
  // text(t) gives a maker that writes t, encrypted, at whatever path the case is given.
  auto text = [&](std::string t) { return [t](const fs::path& p) { WriteText(p, t); }; };
  // Only the erased key differs from the good level, so the refusal can be pinned on that key
  // alone.
  auto without = [&](const char* key) {
    OConfig cfg;
    cfg.LoadString(good);
    cfg.values.erase(key);
    return text(cfg.SaveText());
  };
  // make puts whatever the case needs at the path, and an empty fault means Read must accept the
  // file.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string fault;
  } cases[] = {
      {"a good level", text(good), ""},
      {"no line feed after the last closing", text(good.substr(0, good.size() - 1)), ""},
      {"a value cut off after its \"=\"", text(good.substr(0, good.rfind('"', good.size() - 5))),
       "the level text does not parse"},
      {"a table running to the end", text(good + "extra={[1 2]"), "the level text does not parse"},
      {"a closing with no block open", text(good + "}"), "the level text does not parse"},
      {"no map", without("level.map"), "the level has no map: \"level.map\" is missing"},
      {"no width", without("level.width"), "the level has no width: \"level.width\" is missing"},
      {"a missing file", [](const fs::path&) {}, "cannot read the level file: no such file"},
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "is a named pipe, not a level file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a level file"},
      {"a link to a good level",
       [&](const fs::path& p) {
         // The target is a good level that can be read, so the refusal can come only from the path
         // being a link.
         WriteText(dir / "elsewhere.cfg", good);
         fs::create_symlink(dir / "elsewhere.cfg", p);
       },
       "is a link, not a level file"},
      // Refused by its size alone: the sparse file is never read.
      {"a file above the size limit",
       [](const fs::path& p) {
         std::ofstream(p).put('x');
         fs::resize_file(p, levelfile::kMaxSize + 1);
       },
       "cannot read the level file: file too large"},
  };
  int i = 0;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // Each case gets a path of its own, so a pipe or folder made by one case never meets a later
    // one.
    const fs::path path = dir / ("level" + std::to_string(i++) + ".cfg");
    t.make(path);
    OConfig level;
    // Read returns the empty string on success and the refusal text otherwise.
    EXPECT_EQ(levelfile::Read(path.string(), "standard", 1, level), t.fault);
    if (t.fault.empty()) {
      // The Tower's key is written as column 5, row 1, each padded to four digits.
      EXPECT_EQ(level.GetString("rparams.0005x0001", ""), "10-15-20");
    }
  }
}

}  // namespace
