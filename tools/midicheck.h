// Standard MIDI File checker for the data set's music: the game's own MIDI
// reader, held to the stricter rules of the files the data tool writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/midifile.h"

namespace tools {

using MidiInfo = plat::MidiInfo;

// Checks a format 1 file as plat::ReadMidi reads it, with a header of
// exactly 6 bytes, nothing after the last track and no note left sounding.
// Fills info and returns true, or returns false with a one-line reason.
bool CheckMidi(std::span<const uint8_t> bytes, MidiInfo& info, std::string& error);

}  // namespace tools
