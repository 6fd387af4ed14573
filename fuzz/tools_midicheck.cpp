// Fuzzes the MIDI checker, which reads files from outside the program.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tools/midicheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools::MidiInfo info;
  std::string error;
  tools::CheckMidi(std::span<const uint8_t>(data, size), info, error);
  return 0;
}
