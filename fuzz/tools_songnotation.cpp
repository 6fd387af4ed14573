// Fuzzes the song notation: whatever it accepts must come out as a MIDI
// file that the checker passes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/midicheck.h"
#include "tools/songnotation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> midi;
  std::string error;
  if (!tools::SongToMidi(text, midi, error)) return 0;
  tools::MidiInfo info;
  if (!tools::CheckMidi(midi, info, error)) std::abort();
  return 0;
}
