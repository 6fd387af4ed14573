// The music source notation: tracks (General MIDI instruments), patterns of
// notes or drum grids, sections that play patterns on tracks side by side,
// and a song order of sections. Described in data/music/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

inline constexpr int kTicksPerQuarter = 480;

// Parses a song and writes it as a format 1 Standard MIDI File. On failure
// returns false with "line N: reason" (or a reason for the whole song).
bool SongToMidi(const std::string& text, std::vector<uint8_t>& midi, std::string& error);

// General MIDI drum key of a drum name such as "kick" or "hat"; -1 when
// the name is not one.
int DrumKey(const std::string& name);

}  // namespace tools
