/*
 * Validates a MIDI buffer in three stages: a hand-checked header, then plat::ReadMidi, then checks
 * for trailing bytes and notes still sounding at End-of-Track.
 */
#include "tools/midicheck.h"

namespace tools {

bool CheckMidi(std::span<const uint8_t> b, MidiInfo& info, std::string& error) {
  info = MidiInfo{};
  // Each failure sets error and yields false through the comma operator.
  if (b.size() < 14 || b[0] != 'M' || b[1] != 'T' || b[2] != 'h' || b[3] != 'd') return error = "no MThd header", false;
  if (b[4] != 0 || b[5] != 0 || b[6] != 0 || b[7] != 6) return error = "header length is not 6", false;
  const int format = (b[8] << 8) | b[9];
  if (format != 1) return error = "format is " + std::to_string(format) + ", not 1", false;
  if (!plat::ReadMidi(b, info, error)) return false;
  if (info.size != b.size()) return error = "bytes after the last track", false;
  if (info.soundingTrack >= 0)
    return error = "track " + std::to_string(info.soundingTrack) + ": a note still sounds at End-of-Track", false;
  return true;
}

}  // namespace tools
