#include "game/battledata.h"

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/datafolder.h"

namespace {

// Palettes and theme tables: about a kilobyte.
constexpr std::size_t kMaxGameConfig = 1u << 20;

}  // namespace

std::string ReadGameConfig(const std::string& path, OConfig& config) {
  std::string text;
  const CryptError read = LoadCryptFileStatus(path, text, CryptKey(CryptKind::Config), kMaxGameConfig);
  if (read != CryptOk) return path + ": " + CryptErrorText(read);
  if (config.LoadString(text) != 0) return path + ": does not parse";
  return "";
}

bool BattleData::Load(const std::string& dir) {
  namespace df = datafolder;
  configFault = ReadGameConfig(dir + "/" + df::kConfigFile, config);
  missing = play.Load(dir + "/" + df::kPlaySprites.folder, df::kPlaySprites.count);
  const std::vector<std::string> noIcons = icons.Load(dir + "/" + df::kIconSprites.folder, df::kIconSprites.count);
  missing.insert(missing.end(), noIcons.begin(), noIcons.end());
  return configFault.empty();
}
