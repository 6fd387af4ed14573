#include "game/battledata.h"

#include "engine/crypt.h"
#include "engine/cryptkeys.h"

bool BattleData::Load(const std::string& dir) {
  const std::string path = dir + "/velmoquin.cfg";
  std::string text;
  const CryptError read = LoadCryptFileStatus(path, text, CryptKey(CryptKind::Config));
  configFault.clear();
  if (read != CryptOk)
    configFault = path + ": " + CryptErrorText(read);
  else if (config.LoadString(text) != 0)
    configFault = path + ": does not parse";
  missing = play.Load(dir + "/clp/set01", kPlaySprites);
  const std::vector<std::string> noIcons = icons.Load(dir + "/clp/set03", kIcons);
  missing.insert(missing.end(), noIcons.begin(), noIcons.end());
  return configFault.empty();
}
