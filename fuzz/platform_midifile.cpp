// MIDI files as the real backend checks them before its decoder sees them:
// whatever passes has its chunks inside the file.
#include <cstddef>
#include <cstdint>

#include "platform/musiccommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::IsMidiFile({data, size});
  return 0;
}
