// Fuzzes the keys scripts of datatool battle-run: whatever is accepted has
// rising ticks in range and only the seven battle keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tools/battlerun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<tools::KeyChange> script;
  std::string error;
  if (!tools::ParseKeyScript(text, script, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  int last = -1;
  for (const tools::KeyChange& c : script) {
    if (c.tick <= last || c.tick > tools::kMaxTicks) std::abort();
    last = c.tick;
    for (int vk : c.keys)
      if (vk != key::Alt && vk != key::Space && vk != key::Ctrl && (vk < key::Left || vk > key::Down)) std::abort();
  }
  return 0;
}
