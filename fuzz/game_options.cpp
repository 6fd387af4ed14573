// Fuzzes the options file as the game screen reads it: the input is the
// deciphered text, parsed into the screen's options image and read key by
// key (the score table included), then the saved game's set and level are
// looked up as a load would. Whatever it reads must leave a bounded table of
// well-formed rows, a level path made only from the set table, and options
// that write out again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/owindow.h"
#include "engine/services.h"
#include "game/levelsets.h"
#include "platform/headless/headless.h"
#include "screens/agamewnd.h"

namespace {

struct Screen {
  headless::Headless host;
  OWindow window;
  AGameWnd* screen = nullptr;
  Screen() {
    // The screen writes its options file where it stands: somewhere else
    // than the fuzzer's corpus, which is named from here.
    const auto here = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / ("vmq-fuzz-options." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    if (chdir(dir.c_str()) != 0) std::abort();
    SetHostPlatform(&host);
    window.SetPlatform(&host);
    screen = new AGameWnd(&window, 0, 0, 800, 600);
    screen->optionsFile = (dir / "velmoquin.dat").string();
    if (chdir(here.c_str()) != 0) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Screen s;
  AGameWnd& g = *s.screen;
  g.options.LoadString(std::string(reinterpret_cast<const char*>(data), size));
  g.ReadOptions();
  if (g.scores.records.size() > static_cast<size_t>(TScoresTable::kMaxRows)) std::abort();
  for (const auto& [score, row] : g.scores.records)
    for (const std::string* text : {&row.date, &row.name, &row.table})
      if (text->find_first_of("\t\n") != std::string::npos) std::abort();

  const LevelSet* set = LevelSetNamed(g.options.GetString("game.cset", ""));
  if (set) {
    const int number = LevelNumberOf(*set, g.options.GetString("game.clevel", ""));
    if (number < 0 || number > kMaxLevelNumber) std::abort();
    if (number) {
      const std::string path = LevelPath(*set, number);
      if (path.rfind(std::string(set->folder) + "/map", 0) != 0 || path.find("..") != std::string::npos) std::abort();
      if (LevelNumberOf(*set, path) != number) std::abort();
    }
  }
  std::string table;
  g.scores.SaveToText(table);
  g.options.SetString("Game.Scores.Table", table);
  g.options.SetString("Game.Options.PlayerName", g.PlayerName);
  g.options.SaveText();
  return 0;
}
