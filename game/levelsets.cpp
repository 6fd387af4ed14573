#include "game/levelsets.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr const LevelSet* kSets[] = {&kStandardSet, &kCustomSet, &kDemoSet};

// "map" digits ".cfg": the digits, or 0 for any other name.
int NumberInName(std::string_view name) {
  constexpr std::string_view head = "map", tail = ".cfg";
  if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return 0;
  const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    if (n > kMaxLevelNumber) return 0;
  }
  return n;
}

// A set holds its own files: a link (which could lead out of the data
// folder), a pipe or a folder under a level's name is no level. Whether it
// would open is asked without opening it, so a pipe put there meanwhile
// cannot hold the listing.
bool Opens(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error)) && plat::IsReadableFile(path.string());
}

// The numbers of the entries named as the set's pattern names them
// ("map001.cfg", not "map1.cfg") that `keep` takes, rising.
template <class Keep>
std::vector<int> NamedNumbers(const LevelSet& set, Keep keep) {
  std::vector<int> numbers;
  if (!SetFolderFault(set).empty()) return numbers;
  std::error_code error;
  for (fs::directory_iterator it(set.folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const int n = NumberInName(name);
    if (n < 1 || LevelPath(set, n) != set.folder + ("/" + name) || !keep(it->path())) continue;
    numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace

std::string SetFolderFault(const LevelSet& set) {
  if (&set != &kCustomSet) return "";
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(set.folder, error))) return "";
  return std::string(set.folder) + " is a link, not a folder";
}

const LevelSet* LevelSetNamed(std::string_view name) {
  for (const LevelSet* s : kSets)
    if (name == s->name) return s;
  return nullptr;
}

const LevelSet* LevelSetOfPattern(std::string_view pattern) {
  for (const LevelSet* s : kSets)
    if (pattern == s->pattern) return s;
  return nullptr;
}

std::string LevelPath(const LevelSet& set, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/map%03d.cfg", number);
  return set.folder + std::string(name);
}

int LevelNumberOf(const LevelSet& set, std::string_view path) {
  const std::string_view folder = set.folder;
  if (path.size() <= folder.size() || !path.starts_with(folder) || path[folder.size()] != '/') return 0;
  return NumberInName(path.substr(folder.size() + 1));
}

std::vector<int> ListLevels(const LevelSet& set) { return NamedNumbers(set, Opens); }

std::vector<int> TakenLevelNumbers(const LevelSet& set) {
  return NamedNumbers(set, [](const fs::path&) { return true; });
}

std::string NextLevelPath(const LevelSet& set, std::string_view path) {
  const int after = path.empty() ? 0 : LevelNumberOf(set, path);
  for (int n : ListLevels(set))
    if (n > after) return LevelPath(set, n);
  return "";
}
