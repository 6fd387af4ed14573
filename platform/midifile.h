// Standard MIDI files from outside, read as untrusted bytes: the one walk
// over their chunks and events, shared by the game's player (which needs a
// file its decoder can trust, and its length) and the data tool's checker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace plat {

// Larger files are refused unread: the game's songs are a few kilobytes.
inline constexpr std::size_t kMaxMidiFile = std::size_t{4} << 20;

struct MidiInfo {
  int format = 0;
  int tracks = 0;
  int division = 0;            // ticks per quarter note
  uint32_t endTick = 0;        // latest End-of-Track
  uint32_t lastNoteOff = 0;    // latest note end
  double seconds = 0;          // length up to the latest End-of-Track
  double trailingSeconds = 0;  // from the last note end to that End-of-Track
  int notes = 0;
  size_t size = 0;             // bytes up to the end of the last track
  int soundingTrack = -1;      // the first track ending with a note still on
};

// Reads a format 0 or 1 file timed in ticks per quarter note: the header,
// then as many track chunks as it announces (chunks of other kinds between
// them are skipped), every event of each (delta times, running status, meta
// and system events) and an End-of-Track closing each exactly at its
// chunk's end. Fills info and returns true, or returns false with a
// one-line reason. Time and memory grow with the file's size alone.
bool ReadMidi(std::span<const uint8_t> bytes, MidiInfo& info, std::string& error);

}  // namespace plat
