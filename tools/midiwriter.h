// Standard MIDI File writer: format 1, one chunk per track, delta times as
// variable-length quantities, running status for channel messages, and an
// End-of-Track on every track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Appends v (at most 0x0FFFFFFF) as a variable-length quantity.
void AppendVarLen(std::vector<uint8_t>& out, uint32_t v);

class MidiTrack {
 public:
  // Channels are 0-15 (9 is General MIDI's drum channel).
  void Note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
  void Program(uint32_t tick, int channel, int program);
  void Control(uint32_t tick, int channel, int controller, int value);
  void Tempo(uint32_t tick, uint32_t microsPerQuarter);
  void TimeSignature(uint32_t tick, int numerator, int denominator);
  void Name(const std::string& name);  // at tick 0
  // Moves the End-of-Track to at least this tick (it is never before the
  // last event).
  void EndAt(uint32_t tick);

  uint32_t LastTick() const;

 private:
  friend std::vector<uint8_t> WriteMidi(const std::vector<MidiTrack>&, uint16_t);
  struct Event {
    uint32_t tick;
    int order;  // at one tick: meta first, then note-offs, then the rest
    std::vector<uint8_t> bytes;
  };
  void Add(uint32_t tick, int order, std::vector<uint8_t> bytes);
  std::vector<Event> events_;
  uint32_t end_ = 0;
};

// The whole file; division is ticks per quarter note.
std::vector<uint8_t> WriteMidi(const std::vector<MidiTrack>& tracks, uint16_t division);

}  // namespace tools
