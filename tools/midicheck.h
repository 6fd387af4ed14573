// Standard MIDI File checker: reads a file from outside as untrusted bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tools {

struct MidiInfo {
  int format = 0;
  int tracks = 0;
  int division = 0;         // ticks per quarter note
  uint32_t endTick = 0;     // latest End-of-Track
  uint32_t lastNoteOff = 0; // latest note end
  double seconds = 0;       // length up to the latest End-of-Track
  double trailingSeconds = 0;  // from the last note end to that End-of-Track
  int notes = 0;
};

// Checks a format 1 file: the header, every chunk length, every event
// (delta times, running status, meta and system events), an End-of-Track
// closing each track exactly at its chunk's end, and no note left sounding.
// Fills info and returns true, or returns false with a one-line reason.
bool CheckMidi(std::span<const uint8_t> bytes, MidiInfo& info, std::string& error);

}  // namespace tools
