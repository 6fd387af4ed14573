/*
 * Builds Standard MIDI File bytes. MidiTrack collects events, each with an absolute tick, a rank
 * and its encoded bytes, and tracks an end tick. WriteMidi sorts each track, writes delta times
 * with running status and closes with End-of-Track. Same-tick events go meta first (rank 0), then
 * note-offs (1), then all else (2), so a key released and struck on one tick sounds again.
 */
#include "tools/midiwriter.h"

#include <algorithm>

namespace tools {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
}

// Clamps to the 7-bit data range; Status keeps only the low four bits of the channel, so channel
// 16 becomes 0.
uint8_t Data(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 127)); }
uint8_t Status(int kind, int channel) { return static_cast<uint8_t>(kind | (channel & 15)); }

}  // namespace

// Writes 7-bit groups, most significant first, with the high bit set on all but the last; v is cut
// to 28 bits, at most four bytes. For example, 200 gives 0x81 0x48.
void AppendVarLen(std::vector<uint8_t>& out, uint32_t v) {
  v &= 0x0FFFFFFF;
  uint8_t groups[4];
  int n = 0;
  do {
    groups[n++] = v & 0x7F;
    v >>= 7;
  } while (v != 0);
  while (n > 1) out.push_back(groups[--n] | 0x80);
  out.push_back(groups[0]);
}

void MidiTrack::Add(uint32_t tick, int order, std::vector<uint8_t> bytes) {
  events_.push_back({tick, order, std::move(bytes)});
  end_ = std::max(end_, tick);
}

void MidiTrack::Note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
  // Velocity is at least 1 because a velocity-0 note-on reads as a note-off; length is at least 1
  // tick.
  Add(tick, 2, {Status(0x90, channel), Data(key), Data(std::max(velocity, 1))});
  // A note-off as note-on with velocity 0, so runs of notes share one status.
  Add(tick + std::max<uint32_t>(length, 1), 1, {Status(0x90, channel), Data(key), 0});
}

void MidiTrack::Program(uint32_t tick, int channel, int program) {
  Add(tick, 2, {Status(0xC0, channel), Data(program)});
}

void MidiTrack::Control(uint32_t tick, int channel, int controller, int value) {
  Add(tick, 2, {Status(0xB0, channel), Data(controller), Data(value)});
}

// us is microseconds per quarter note, written as three big-endian bytes; higher bits are dropped.
void MidiTrack::Tempo(uint32_t tick, uint32_t us) {
  Add(tick, 0,
      {0xFF, 0x51, 3, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
}

void MidiTrack::TimeSignature(uint32_t tick, int numerator, int denominator) {
  uint8_t power = 0;
  while ((1 << power) < denominator) ++power;
  Add(tick, 0, {0xFF, 0x58, 4, Data(numerator), power, 24, 8});
}

void MidiTrack::Name(const std::string& name) {
  std::vector<uint8_t> bytes = {0xFF, 0x03};
  AppendVarLen(bytes, static_cast<uint32_t>(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  Add(0, 0, std::move(bytes));
}

void MidiTrack::EndAt(uint32_t tick) { end_ = std::max(end_, tick); }

uint32_t MidiTrack::LastTick() const { return end_; }

std::vector<uint8_t> WriteMidi(const std::vector<MidiTrack>& tracks, uint16_t division) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  out.push_back(static_cast<uint8_t>(tracks.size() >> 8));
  out.push_back(static_cast<uint8_t>(tracks.size()));
  out.push_back(static_cast<uint8_t>(division >> 8));
  out.push_back(static_cast<uint8_t>(division));
  for (const MidiTrack& track : tracks) {
    std::vector<const MidiTrack::Event*> order;
    for (const auto& e : track.events_) order.push_back(&e);
    // stable_sort keeps insertion order among events with equal tick and rank.
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
      return a->tick != b->tick ? a->tick < b->tick : a->order < b->order;
    });
    std::vector<uint8_t> body;
    uint32_t now = 0;
    uint8_t running = 0;
    for (const auto* e : order) {
      AppendVarLen(body, e->tick - now);
      now = e->tick;
      const uint8_t status = e->bytes[0];
      if (status >= 0xF0) {
        running = 0;  // meta and system events cancel running status
        body.insert(body.end(), e->bytes.begin(), e->bytes.end());
      } else {
        // Omits a channel status byte equal to the previous one (running status).
        body.insert(body.end(), e->bytes.begin() + (status == running ? 1 : 0), e->bytes.end());
        running = status;
      }
    }
    // end_ is at least every event tick, so this delta never underflows.
    AppendVarLen(body, track.end_ - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

}  // namespace tools
