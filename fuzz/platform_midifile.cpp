// MIDI files as the game's player and the data tool read them: whatever
// passes has its tracks inside the file and a length that is a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/midifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::MidiInfo info;
  std::string error;
  if (!plat::ReadMidi({data, size}, info, error)) return 0;
  if (info.size > size || !std::isfinite(info.seconds) || info.seconds < 0 || info.trailingSeconds < -1e-9)
    std::abort();
  return 0;
}
