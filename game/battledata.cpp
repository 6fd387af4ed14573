/*
 * Reads a data folder's enciphered game configuration, checks that its theme tables and editor
 * palettes can draw something, and loads the play and icon sprite sets beside it. BattleData::Load
 * calls ReadGameConfig, which decrypts and parses the text and then runs ThemesFault. Every fault
 * comes back as text, with "" meaning none, and the path is put in front only by ReadGameConfig.
 */
#include "game/battledata.h"

#include <algorithm>
#include <optional>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/datafolder.h"

namespace {

// Palettes and theme tables: about a kilobyte.
constexpr std::size_t kMaxGameConfig = 1u << 20;

// A number of the play sprite set, 0 to count - 1; negatives and the count itself fail.
bool IsSprite(int n) { return n >= 0 && n < datafolder::kPlaySprites.count; }

// Why the theme tables cannot draw a battle, or "": without one every cell
// is drawn black. A table where only some entries are out of range still
// draws the rest.
std::string ThemesFault(OConfig& config) {
  // When GetInts gives no value for the main table, the check stops here and the other tables are
  // not looked at.
  if (!config.GetInts("themes.main", ' ')) return "it has no theme table \"themes.main\"";
  for (const std::string& name : config.ListSubKeys("themes")) {
    // A table that GetInts gives no value for becomes an empty list, and none_of on an empty list
    // is true, so such a table is refused like one with no sprite in it.
    const std::vector<int> table = config.GetInts("themes." + name, ' ').value_or(std::vector<int>{});
    if (std::none_of(table.begin(), table.end(), IsSprite))
      return "no entry of the theme table \"themes." + name + "\" is a sprite number from 0 to " +
             std::to_string(datafolder::kPlaySprites.count - 1);
  }
  return "";
}

}  // namespace

std::string EditorPalettesFault(OConfig& config) {
  const std::vector<int> main = config.GetInts("themes.main", ' ').value_or(std::vector<int>{});
  // A code is drawn when it indexes themes.main and that entry is a sprite: with main = {5, -1},
  // code 0 is drawn if 5 is below the sprite count, code 1 never is, and code 2 lies past the end.
  auto drawn = [&main](int code) {
    return code >= 0 && static_cast<std::size_t>(code) < main.size() && IsSprite(main[static_cast<std::size_t>(code)]);
  };
  // The palettes are checked in this order, and the first fault ends the check.
  for (const char* palette : {"elements", "chassis", "guns", "mguns"}) {
    const std::optional<std::vector<int>> codes = config.GetInts(palette, ' ');
    if (!codes) return std::string("it has no editor palette \"") + palette + "\"";
    if (std::none_of(codes->begin(), codes->end(), drawn))
      return std::string("no code of the editor palette \"") + palette + "\" has a sprite in \"themes.main\"";
  }
  return "";
}

std::string ReadGameConfig(const std::string& path, OConfig& config) {
  std::string text;
  const CryptError read = LoadCryptFileStatus(path, text, CryptKey(CryptKind::Config), kMaxGameConfig);
  if (read != CryptOk) return path + ": " + CryptErrorText(read);
  // A nonzero LoadString result counts as text that does not parse.
  if (config.LoadString(text) != 0) return path + ": does not parse";
  const std::string themes = ThemesFault(config);
  return themes.empty() ? "" : path + ": " + themes;
}

bool BattleData::Load(const std::string& dir) {
  namespace df = datafolder;
  configFault = ReadGameConfig(dir + "/" + df::kConfigFile, config);
  // The sprite sets load even when the configuration is refused, so missing lists every failed
  // file either way; only the configuration decides the result.
  missing = play.Load(dir + "/" + df::kPlaySprites.folder, df::kPlaySprites.count);
  const std::vector<std::string> noIcons = icons.Load(dir + "/" + df::kIconSprites.folder, df::kIconSprites.count);
  missing.insert(missing.end(), noIcons.begin(), noIcons.end());
  return configFault.empty();
}
