// Fuzzes the configuration parser: any input parses without fault, a text
// it fails on with nothing unread only lacks its last line feed, the getters
// read every stored value, and whatever was stored and can be written reads
// back unchanged after SaveText.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "store/oconfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OConfig cfg;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int result = cfg.LoadString(input);
  if (cfg.unread > size) std::abort();
  // Nothing unread but a failed parse: only the line feed after the last
  // closing brace is missing, and with it the same values read cleanly.
  if (result != 0 && cfg.unread == 0) {
    OConfig whole;
    if (whole.LoadString(std::string(input) + "\n") != 0 || whole.values != cfg.values) std::abort();
  }
  for (const auto& [key, value] : cfg.values) {
    cfg.GetInt(key, 0);
    cfg.GetInts(key, ' ');
    cfg.GetInts(key, ',');
    cfg.GetString(key, "");
  }
  cfg.ListSubKeys("");
  cfg.ListSubKeys("rparams");

  std::map<std::string, std::string> expected;
  std::string lastTopEmpty;
  for (const auto& [key, value] : cfg.values) {
    if (!OConfig::IsWritableKey(key) || !OConfig::IsWritableValue(value)) continue;
    if (key.find('.') == std::string::npos && value.empty()) {
      lastTopEmpty = key;  // only one can end the text
      continue;
    }
    expected[key] = value;
  }
  if (!lastTopEmpty.empty()) expected[lastTopEmpty] = "";

  const std::string text = cfg.SaveText();
  OConfig back;
  if (back.LoadString(text) != 0) std::abort();
  if (std::map<std::string, std::string>(back.values.begin(), back.values.end()) != expected)
    std::abort();
  if (back.SaveText() != text) std::abort();
  return 0;
}
