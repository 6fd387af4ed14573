// Feeds arbitrary text to the score table reader. Whatever it reads must
// write well-formed lines that read back to the same rows, and two write and
// read cycles (each reverses rows of equal score) must give the first text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/scores.h"

namespace {

std::string Cycle(std::string_view text) {
  TScoresTable t;
  t.LoadFromText(text);
  std::string out;
  t.SaveToText(out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string once = Cycle(in);

  std::size_t lines = 0, tabs = 0;
  for (char c : once) {
    if (c == '\n') {
      if (tabs != 3) std::abort();
      ++lines;
      tabs = 0;
    } else if (c == '\t') {
      ++tabs;
    } else if (c == '\r') {
      std::abort();
    }
  }
  if (!once.empty() && once.back() != '\n') std::abort();

  TScoresTable back;
  back.LoadFromText(once);
  if (back.records.size() != lines) std::abort();
  if (Cycle(Cycle(once)) != once) std::abort();

  TScoresTable added;
  added.AddRecord(in);
  if (added.records.size() != 1) std::abort();
  return 0;
}
