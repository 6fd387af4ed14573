#include "game/customset.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/levelsets.h"
#include "store/oconfig.h"

namespace fs = std::filesystem;

namespace customset {

bool IsLevelPath(std::string_view path) {
  const int n = LevelNumberOf(kCustomSet, path);
  return n >= 1 && LevelPath(kCustomSet, n) == path;
}

int NumberOf(std::string_view path) { return IsLevelPath(path) ? LevelNumberOf(kCustomSet, path) : 0; }

std::string PathOf(int number) { return LevelPath(kCustomSet, number); }

std::vector<int> Numbers() {
  std::vector<int> numbers;
  std::error_code error;
  const std::string folder = kCustomSet.folder;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const int n = NumberOf(folder + "/" + it->path().filename().string());
    if (n) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string NextLevelFile(std::string_view path) {
  const int after = path.empty() ? 0 : NumberOf(path);
  for (int n : Numbers())
    if (n > after) return PathOf(n);
  return "";
}

std::string PrevLevelFile(std::string_view path) {
  const int before = path.empty() ? kMaxLevelNumber + 1 : NumberOf(path);
  const std::vector<int> numbers = Numbers();
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
    if (*it < before) return PathOf(*it);
  return "";
}

std::string Read(const std::string& path, OConfig& level) {
  if (!IsLevelPath(path)) return "is no level of the custom set";
  std::string text;
  const CryptError read = LoadCryptFileStatus(path, text, CryptKey(CryptKind::Level));
  if (read != CryptOk) return CryptErrorText(read);
  if (level.LoadString(text) != 0) return "does not parse";
  if (level.GetString("editor.set", "") != kCustomSet.name) return "belongs to no custom set";
  return "";
}

bool Write(const std::string& path, OConfig& level) {
  if (!IsLevelPath(path)) return false;
  std::error_code error;
  fs::create_directories(kCustomSet.folder, error);
  return SaveCryptFile(path, level.SaveText(), CryptKey(CryptKind::Level));
}

namespace {

// Level `from` to the free number `to`; "" when it moved, else why not.
std::string Move(int from, int to) {
  const std::string source = PathOf(from), target = PathOf(to);
  std::error_code error;
  if (fs::exists(target, error) || error) return target + " is in the way";
  std::string text;
  const CryptError read = LoadCryptFileStatus(source, text, CryptKey(CryptKind::Level));
  if (read != CryptOk) return source + ": " + CryptErrorText(read);
  OConfig level;
  if (level.LoadString(text) != 0) return source + ": does not parse";
  level.SetInt("editor.num", to);
  if (!SaveCryptFile(target, level.SaveText(), CryptKey(CryptKind::Level))) return target + ": cannot be written";
  if (!fs::remove(source, error) || error) {
    fs::remove(target, error);  // the level stays once, where it was
    return source + ": cannot be removed";
  }
  return "";
}

}  // namespace

Renumbered RenumberSet() {
  Renumbered result;
  int free = 1;
  for (int n : Numbers()) {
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
  const std::vector<int> numbers = Numbers();
  const int n = numbers.empty() ? 1 : numbers.back() + 1;
  return n <= kMaxLevelNumber ? n : 0;
}

}  // namespace customset
