// Fuzzes the demo manifest of build-data: whatever is accepted numbers its
// demos from 1 without gaps, with levels 1-999.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/builddata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<tools::DemoSource> demos;
  std::string error;
  if (!tools::ParseDemoManifest(text, demos, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (demos.empty()) std::abort();
  for (size_t i = 0; i < demos.size(); ++i)
    if (demos[i].number != static_cast<int>(i) + 1 || demos[i].level < 1 || demos[i].level > 999) std::abort();
  return 0;
}
