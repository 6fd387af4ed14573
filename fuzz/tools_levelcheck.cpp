// Fuzzes `datatool level-check`'s rules on a level text: checked as a
// custom level it passes exactly when the one level reader takes it as a
// custom level of its own number, and whatever passes the standard set's
// design rules (or a demo's) the reader takes too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/levelfile.h"
#include "store/oconfig.h"
#include "tools/levels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  OConfig level;
  const bool parses = levelfile::Parse(text, level).empty();
  const int number = level.GetInt("editor.num", 0);
  for (std::string_view set : {"custom", "standard", "demo"}) {
    const tools::LevelReport report = tools::CheckLevelFile(text, set);
    OConfig again;
    const bool taken = parses && number >= 1 && levelfile::Parse(text, again).empty() &&
                       levelfile::Check(again, set, number).empty();
    if (report.errors.empty() && (!taken || report.number != number)) std::abort();
    if (set == "custom" && !report.errors.empty() && taken) std::abort();
  }
  return 0;
}
