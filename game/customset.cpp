/*
 * Maps the custom set's level numbers to paths and back, steps through the levels in number order,
 * reads and writes single levels, and closes gaps in the numbering. Every path goes through
 * IsLevelPath, which accepts a path only if rebuilding it from its number gives the same string,
 * so Read, Write and the moves touch only names the set's pattern makes. RenumberSet and NewNumber
 * both step past the numbers Blocked finds: names that are taken on disk but are not among the
 * listed levels.
 */
#include "game/customset.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/levelfile.h"
#include "game/levelsets.h"
#include "store/oconfig.h"

namespace fs = std::filesystem;

namespace customset {

// A round trip: a number below 1 is refused, and so is any spelling other than the one LevelPath
// builds for that number.
bool IsLevelPath(std::string_view path) {
  const int n = LevelNumberOf(kCustomSet, path);
  return n >= 1 && LevelPath(kCustomSet, n) == path;
}

int NumberOf(std::string_view path) { return IsLevelPath(path) ? LevelNumberOf(kCustomSet, path) : 0; }

std::string PathOf(int number) { return LevelPath(kCustomSet, number); }

std::vector<int> Numbers() { return ListLevels(kCustomSet); }

std::string NextLevelFile(std::string_view path) {
  // An empty path starts below number 1, so the first level comes back; a path that is no level
  // also gives 0 and so the first level. Numbers is rising, so the first greater number is the
  // next one.
  const int after = path.empty() ? 0 : NumberOf(path);
  for (int n : Numbers())
    if (n > after) return PathOf(n);
  return "";
}

std::string PrevLevelFile(std::string_view path) {
  // An empty path starts above kMaxLevelNumber, so the highest level comes back; the reverse walk
  // over the rising list finds the nearest lower number.
  const int before = path.empty() ? kMaxLevelNumber + 1 : NumberOf(path);
  const std::vector<int> numbers = Numbers();
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
    if (*it < before) return PathOf(*it);
  return "";
}

std::string Read(const std::string& path, OConfig& level) {
  if (!IsLevelPath(path)) return "is no level of the custom set";
  return levelfile::Read(path, kCustomSet.name, NumberOf(path), level);
}

bool Write(const std::string& path, OConfig& level) {
  // A folder with a fault is never written to; any error from create_directories is not checked,
  // and the result rests on SaveCryptFile alone.
  if (!IsLevelPath(path) || !SetFolderFault(kCustomSet).empty()) return false;
  std::error_code error;
  fs::create_directories(kCustomSet.folder, error);
  return SaveCryptFile(path, level.SaveText(), CryptKey(CryptKind::Level));
}

namespace {

// A binary search, so `numbers` must be rising, as Numbers and Blocked give them.
bool Holds(const std::vector<int>& numbers, int n) { return std::binary_search(numbers.begin(), numbers.end(), n); }

// The names taken by something that is no level, rising.
std::vector<int> Blocked(const std::vector<int>& levels) {
  std::vector<int> blocked;
  for (int n : TakenLevelNumbers(kCustomSet))
    if (!Holds(levels, n)) blocked.push_back(n);
  return blocked;
}

// Level `from` to the free number `to`; "" when it moved, else why not.
std::string Move(int from, int to) {
  const std::string source = PathOf(from), target = PathOf(to);
  std::error_code error;
  // symlink_status does not follow a link, so even a dangling link is in the way; file_type::none
  // means the status could not be read, and that counts as taken too.
  const fs::file_status there = fs::symlink_status(target, error);
  if (fs::exists(there) || there.type() == fs::file_type::none) return target + " is in the way";
  OConfig level;
  if (const std::string fault = Read(source, level); !fault.empty()) return source + ": " + fault;
  level.SetInt("editor.num", to);
  if (!Write(target, level)) return target + ": cannot be written";
  // remove gives false when nothing was removed; on any failure the copy just written is removed
  // again.
  if (!fs::remove(source, error) || error) {
    fs::remove(target, error);  // the level stays once, where it was
    return source + ": cannot be removed";
  }
  return "";
}

}  // namespace

Renumbered RenumberSet() {
  Renumbered result;
  const std::vector<int> levels = Numbers(), blocked = Blocked(levels);
  // Example: levels {1, 3, 5} and blocked {2}. Level 1 stays and free becomes 2; for level 3, free
  // 2 is blocked, so free becomes 3 and level 3 stays; for level 5, free 4 is open, so level 5
  // moves to 4 and last is PathOf(4). The free < n guard means a level never moves up.
  int free = 1;
  for (int n : levels) {
    while (free < n && Holds(blocked, free)) ++free;  // never written over
    if (n != free) {
      result.fault = Move(n, free);
      if (!result.fault.empty()) return result;
      result.last = PathOf(free);
    }
    ++free;
  }
  return result;
}

int NewNumber() {
  const std::vector<int> levels = Numbers(), blocked = Blocked(levels);
  // Example: levels {1, 2} and blocked {3} give 3, which is blocked, so 4. An empty set starts at
  // 1, and a result past kMaxLevelNumber gives 0.
  int n = levels.empty() ? 1 : levels.back() + 1;
  while (n <= kMaxLevelNumber && Holds(blocked, n)) ++n;
  return n <= kMaxLevelNumber ? n : 0;
}

}  // namespace customset
