#include "game/levelfile.h"

#include <filesystem>
#include <system_error>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/levelrules.h"
#include "platform/files.h"
#include "store/oconfig.h"

namespace levelfile {

std::string Load(const std::string& path, OConfig& level) {
  std::error_code error;
  const std::filesystem::file_status kind = std::filesystem::symlink_status(path, error);
  // A link could lead anywhere, out of the data folder too: a set holds its
  // own files. Anything else but a file is refused before it is opened.
  if (std::filesystem::is_symlink(kind)) return "is a link, not a level file";
  if (std::filesystem::exists(kind) && !std::filesystem::is_regular_file(kind))
    return std::string("is ") + plat::FileKindText(path) + ", not a level file";
  std::string text;
  const CryptError read = LoadCryptFileStatus(path, text, CryptKey(CryptKind::Level), kMaxSize);
  if (read != CryptOk) return std::string("cannot read the level file: ") + CryptErrorText(read);
  return Parse(text, level);
}

std::string Parse(std::string_view text, OConfig& level) {
  if (level.LoadString(text) == 0) return "";
  // Everything was stored when the parse stopped at a last "}" with nothing
  // after it; any other failure left something out (an unterminated value,
  // a table running to the end), and the level would play without it.
  if (text.ends_with('}') && level.LoadString(std::string(text) + '\n') == 0) return "";
  return "the level text does not parse";
}

std::string Check(OConfig& level, std::string_view set, int number) {
  const int own = level.GetInt("editor.num", 0);
  if (own != number) return "editor.num is " + std::to_string(own) + ", expected " + std::to_string(number);
  const std::string ownSet = level.GetString("editor.set", "");
  if (ownSet != set) return "editor.set is \"" + ownSet + "\", expected \"" + std::string(set) + "\"";
  const auto codes = level.GetInts("level.map", ',');
  if (!codes) return "the level has no map: \"level.map\" is missing";
  if (!level.values.contains("level.width")) return "the level has no width: \"level.width\" is missing";
  const LevelCheck check = CheckLevel(level.GetInt("level.width", 0), *codes);
  if (!check) return std::string("the map breaks the level rules: ") + LevelFaultText(check.fault);
  return "";
}

std::string Read(const std::string& path, std::string_view set, int number, OConfig& level) {
  std::string fault = Load(path, level);
  return fault.empty() ? Check(level, set, number) : fault;
}

}  // namespace levelfile
