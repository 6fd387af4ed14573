// The one MIDI reader: what the game's player takes (formats 0 and 1, other
// chunks skipped), what it refuses before the decoder sees it (chunks that
// do not hold together, and damaged events inside well-formed chunks), and
// the length it finds from the file's own events and tempo.
#include "platform/midifile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Chunk(const char* tag, const Bytes& body, int64_t declared = -1) {
  const uint32_t size = declared < 0 ? uint32_t(body.size()) : uint32_t(declared);
  Bytes c(tag, tag + 4);
  for (int s = 24; s >= 0; s -= 8) c.push_back((size >> s) & 0xFF);
  c.insert(c.end(), body.begin(), body.end());
  return c;
}
Bytes Header(int format, int tracks, int division = 480) {
  return Chunk("MThd", {0, uint8_t(format), 0, uint8_t(tracks), uint8_t(division >> 8), uint8_t(division)});
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
Bytes Track(Bytes events) {
  events.insert(events.end(), kEnd.begin(), kEnd.end());
  return Chunk("MTrk", events);
}
const Bytes kNote = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};  // a quarter note

TEST(MidiFile, WhatThePlayerTakesAndRefuses) {
  const std::vector<std::pair<const char*, Bytes>> good = {
      {"format 0", Cat({Header(0, 1), Track(kNote)})},
      {"format 1, two tracks", Cat({Header(1, 2), Track({}), Track(kNote)})},
      {"other chunks between", Cat({Header(1, 2), Track({}), Chunk("XFIH", {1, 2}), Track(kNote)})},
      {"longer header", Cat({Chunk("MThd", {0, 1, 0, 1, 1, 0xE0, 0, 0}), Track(kNote)})},
      {"bytes after the tracks", Cat({Header(1, 1), Track(kNote), {1, 2, 3}})},
      {"a note left on", Cat({Header(1, 1), Track({0x00, 0x90, 60, 100})})},
  };
  for (const auto& [what, file] : good) {
    plat::MidiInfo info;
    std::string error;
    EXPECT_TRUE(plat::ReadMidi(file, info, error)) << what << ": " << error;
  }
  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"empty", {}},
      {"RIFF", Cat({Chunk("RIFF", {0, 1, 0, 1, 1, 0xE0}), Track(kNote)})},
      {"short header", Cat({Chunk("MThd", {0, 1, 0, 1, 1}), Track(kNote)})},
      {"header past the end", Chunk("MThd", {0, 1, 0, 1, 1, 0xE0}, 0xFFFFFFF0u)},
      {"format 2", Cat({Header(2, 1), Track(kNote)})},
      {"SMPTE timing", Cat({Header(1, 1, 0xE728), Track(kNote)})},
      {"no track", Cat({Header(1, 1), Chunk("XFIH", {1, 2})})},
      {"fewer tracks than announced", Cat({Header(1, 2), Track(kNote)})},
      {"track past the end", Cat({Header(1, 1), Chunk("MTrk", kEnd, 5)})},
      {"chunk size wrapping", Cat({Header(1, 1), Chunk("MTrk", Bytes(8), 0xFFFFFFFFu)})},
      // Chunks that hold together around events that do not.
      {"garbage events", Cat({Header(1, 1), Chunk("MTrk", {0x00, 0x3C, 0x64, 0xF8, 0x00, 0x00, 0xFF, 0x2F, 0x00})})},
      {"cut event", Cat({Header(1, 1), Chunk("MTrk", {0x00, 0x90, 60})})},
      {"no End-of-Track", Cat({Header(1, 1), Chunk("MTrk", kNote)})},
      {"zero tempo", Cat({Header(1, 1), Track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0})})},
  };
  for (const auto& [what, file] : bad) {
    plat::MidiInfo info;
    std::string error;
    EXPECT_FALSE(plat::ReadMidi(file, info, error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
}

TEST(MidiFile, TheLengthComesFromTheEventsAndTheTempo) {
  // 480 ticks a quarter; 120 beats a minute until a tempo event halves the
  // speed at tick 960 (1 s), then the last track ends at tick 1920 (+2 s).
  const Bytes tempo = {0x87, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};  // 1,000,000 us a quarter
  const Bytes late = {0x8F, 0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0};    // a note at tick 1920
  const Bytes file = Cat({Header(1, 2), Track(tempo), Track(late)});
  plat::MidiInfo info;
  std::string error;
  ASSERT_TRUE(plat::ReadMidi(file, info, error)) << error;
  EXPECT_EQ(info.endTick, 1920u);
  EXPECT_DOUBLE_EQ(info.seconds, 3.0);
  EXPECT_DOUBLE_EQ(info.trailingSeconds, 0.0);
  EXPECT_EQ(info.notes, 1);
  EXPECT_EQ(info.size, file.size());
}

}  // namespace
