/*
 * Exercises the MIDI writer and checker together. MidiTrack collects timed events, WriteMidi turns
 * tracks and a ticks-per-quarter division into file bytes, and CheckMidi parses bytes back,
 * filling MidiInfo or an error string. The writer tests compare exact track bytes, so they pin
 * down delta encoding, running status and the order of events that share a tick. The checker tests
 * build small files by hand with OneTrack or damage single header and chunk bytes, then expect a
 * failure whose message contains a given phrase. TrackBody and OneTrack rely on the standard
 * layout: a 14-byte MThd chunk, then MTrk chunks with big-endian lengths.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tools/midicheck.h"
#include "tools/midiwriter.h"

namespace {

using tools::CheckMidi;
using tools::MidiInfo;
using tools::MidiTrack;
using tools::WriteMidi;
using Bytes = std::vector<uint8_t>;

// Each value is split into 7-bit groups, most significant first, and every byte but the last has
// its top bit set. For example, 0x80 is the groups 1 and 0, written 0x81 0x00. The cases sit on
// both sides of each width change, from one byte up to the largest four-byte value, 0x0FFFFFFF.
TEST(MidiWriter, VariableLengthQuantitiesAtTheirBoundaries) {
  struct Case {
    uint32_t value;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, {0x00}},
      {0x40, {0x40}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x2000, {0xC0, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    Bytes out;
    tools::AppendVarLen(out, c.value);
    EXPECT_EQ(out, c.bytes) << std::hex << c.value;
  }
}

// The bytes of track chunk `index` (after its 8-byte header).
Bytes TrackBody(const Bytes& file, int index) {
  // Offset 14 is just past MThd (4-byte tag, 4-byte length, 6 bytes of data). Each earlier chunk
  // is skipped by its 8-byte header plus the big-endian length in bytes 4-7 of that header, so the
  // file must hold at least index + 1 chunks.
  size_t at = 14;
  for (int i = 0; i < index; ++i) at += 8 + ((file[at + 4] << 24) | (file[at + 5] << 16) | (file[at + 6] << 8) | file[at + 7]);
  const size_t len = (file[at + 4] << 24) | (file[at + 5] << 16) | (file[at + 6] << 8) | file[at + 7];
  return Bytes(file.begin() + at + 8, file.begin() + at + 8 + len);
}

// The expected bytes show the argument order of Note: start tick, length, zero-based channel, key,
// velocity. Channel 9 gives status 0x99, and a length of 96 gives a delta of 0x60. The program
// change is added last but sits at tick 0, and it lands after the note-on that was added first at
// that tick.
TEST(MidiWriter, WritesHeaderRunningStatusAndEndOfTrack) {
  MidiTrack t;
  t.Note(0, 96, 9, 36, 100);    // drums: channel 10
  t.Note(96, 96, 9, 38, 90);    // same status: running status
  t.Program(0, 9, 0);
  const Bytes file = WriteMidi({t}, 96);
  // Format 1, one track and division 96, each a big-endian 16-bit field after the 6-byte header
  // length.
  const Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  ASSERT_GE(file.size(), header.size());
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  // The program change sets the running status to 0xC9, so the note-off at tick 96 has to write
  // 0x99 again. The note-on after it shares that status and leaves it out.
  const Bytes body = {
      0x00, 0x99, 36, 100,  // note-on
      0x00, 0xC9, 0,        // program change (new status)
      0x60, 0x99, 36, 0,    // note-off as a zero-velocity note-on
      0x00, 38, 90,         // running status
      0x60, 38, 0,
      0x00, 0xFF, 0x2F, 0x00,
  };
  EXPECT_EQ(TrackBody(file, 0), body);
}

TEST(MidiWriter, MetaEventsCancelRunningStatus) {
  MidiTrack t;
  t.Note(0, 10, 0, 60, 80);
  t.Tempo(5, 500000);
  t.Note(10, 10, 0, 62, 80);
  const Bytes body = TrackBody(WriteMidi({t}, 480), 0);
  // A tempo of 500000 microseconds a quarter is written as three big-endian bytes, and a meta
  // event clears running status even though the next status is 0x90 again.
  const Bytes expected = {
      0x00, 0x90, 60, 80,
      0x05, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,
      0x05, 0x90, 60, 0,  // status written again after the meta event
      0x00, 62, 80,
      0x0A, 62, 0,
      0x00, 0xFF, 0x2F, 0x00,
  };
  EXPECT_EQ(body, expected);
}

TEST(MidiWriter, RepeatedNoteEndsBeforeItStartsAgain) {
  MidiTrack t;
  t.Note(0, 100, 0, 60, 80);
  t.Note(100, 100, 0, 60, 80);
  const Bytes body = TrackBody(WriteMidi({t}, 480), 0);
  // At tick 100 the first note's end comes before the second note's start.
  const Bytes expected = {0x00, 0x90, 60, 80, 0x64, 60, 0, 0x00, 60, 80, 0x64, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(body, expected);
  MidiInfo info;
  std::string error;
  // The checker refuses a note that still sounds at its track's end, so it must also accept this
  // off-before-on order at a shared tick.
  EXPECT_TRUE(CheckMidi(WriteMidi({t}, 480), info, error)) << error;
}

TEST(MidiWriter, RoundTripsThroughTheChecker) {
  // Gaps at every delta-time width, across three tracks and a tempo change.
  MidiTrack conductor, a, b;
  conductor.Name("song");
  conductor.TimeSignature(0, 3, 4);
  conductor.Tempo(0, 500000);        // 120 a minute
  conductor.Tempo(480, 1000000);     // then 60
  uint32_t at = 0;
  // 0x7F and 0x80 straddle the one-to-two-byte boundary, 0x3FFF and 0x4000 the two-to-three-byte
  // one, and 0x1FFFFF is the largest three-byte value. Each note fills its own gap, so track a's
  // notes follow one another without space between them.
  for (uint32_t gap : {0x7Fu, 0x80u, 0x3FFFu, 0x4000u, 0x1FFFFFu}) {
    a.Note(at, gap, 0, 60, 100);
    at += gap;
  }
  b.Name("drums");
  b.Note(0, 480, 9, 36, 100);
  b.EndAt(at + 10);  // the latest End-of-Track sets the length
  const Bytes file = WriteMidi({conductor, a, b}, 480);
  MidiInfo info;
  std::string error;
  ASSERT_TRUE(CheckMidi(file, info, error)) << error;
  EXPECT_EQ(info.format, 1);
  EXPECT_EQ(info.tracks, 3);
  EXPECT_EQ(info.division, 480);
  // Five notes come from track a and one drum note from b; the conductor track has none.
  EXPECT_EQ(info.notes, 6);
  EXPECT_EQ(info.endTick, at + 10);
  // lastNoteOff is the end of a's last note, 10 ticks before the End-of-Track placed on track b.
  EXPECT_EQ(info.lastNoteOff, at);
  // The first 480 ticks run at 500000 microseconds a quarter, which is 0.5 s. Every later tick
  // runs at one second per 480 ticks, which adds (at + 10 - 480) / 480 s.
  EXPECT_DOUBLE_EQ(info.seconds, 0.5 + (at + 10 - 480) / 480.0);
  EXPECT_NEAR(info.trailingSeconds, 10 / 480.0, 1e-9);
}

// A valid file of one track around these event bytes (End-of-Track added).
Bytes OneTrack(Bytes events, bool addEnd = true) {
  if (addEnd) events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  // Division 0x01 0xE0 is 480. The chunk length occupies bytes 18-21, but only the low two bytes
  // are set, so the events must fit in 65535 bytes.
  Bytes f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
  f[21] = static_cast<uint8_t>(events.size());
  f[20] = static_cast<uint8_t>(events.size() >> 8);
  f.insert(f.end(), events.begin(), events.end());
  return f;
}

// Every accepted case ends its notes, because a note left sounding fails the check.
TEST(MidiCheck, AcceptsWhatTheFormatAllows) {
  const Bytes cases[] = {
      OneTrack({0x00, 0x90, 60, 100, 0x10, 0x80, 60, 64}),                 // a real note-off
      OneTrack({0x00, 0x90, 60, 100, 0x10, 60, 0}),                        // running status
      OneTrack({0x00, 0xF0, 0x02, 0x7E, 0xF7}),                            // system exclusive
      OneTrack({0x00, 0xFF, 0x01, 0x00}),                                  // empty text
      OneTrack({0x00, 0xE0, 0x00, 0x40, 0x00, 0xD0, 0x10, 0x00, 0xA0, 60, 1}),  // bend, pressure
      OneTrack({0x83, 0xFF, 0xFF, 0x7F, 0x90, 60, 1, 0x00, 60, 0}),        // a four-byte delta
  };
  for (const Bytes& f : cases) {
    MidiInfo info;
    std::string error;
    EXPECT_TRUE(CheckMidi(f, info, error)) << error;
  }
}

TEST(MidiCheck, RefusesBrokenFiles) {
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  };
  // The damaged cases edit this file by offset. Byte 7 is the low byte of the header length, 9 the
  // low byte of the format and 11 the low byte of the track count. Bytes 12-13 hold the division,
  // and 18-21 hold the track's big-endian chunk length.
  Bytes good = OneTrack({0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0});
  auto with = [&](std::function<void(Bytes&)> f) {
    Bytes b = good;
    f(b);
    return b;
  };
  // A division whose top bit is set, such as 0xE7, means SMPTE timing in the MIDI format; it is
  // refused just like a division of zero. Setting byte 18 to 0xFF makes the chunk claim more than
  // four billion bytes.
  const Case cases[] = {
      {"empty", {}, "MThd"},
      {"wrong magic", with([](Bytes& b) { b[0] = 'X'; }), "MThd"},
      {"header length 7", with([](Bytes& b) { b[7] = 7; }), "header length"},
      {"format 0", with([](Bytes& b) { b[9] = 0; }), "format"},
      {"format 2", with([](Bytes& b) { b[9] = 2; }), "format"},
      {"no tracks", with([](Bytes& b) { b[11] = 0; }), "no tracks"},
      {"SMPTE timing", with([](Bytes& b) { b[12] = 0xE7; }), "division"},
      {"division 0", with([](Bytes& b) { b[12] = 0; b[13] = 0; }), "division"},
      {"more tracks than chunks", with([](Bytes& b) { b[11] = 2; }), "track 1: no MTrk"},
      {"chunk past the end", with([](Bytes& b) { b[21] += 1; }), "longer than the file"},
      {"huge chunk length", with([](Bytes& b) { b[18] = 0xFF; }), "longer than the file"},
      {"bytes after the last track", with([](Bytes& b) { b.push_back(0); }), "after the last track"},
      {"no End-of-Track", OneTrack({0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0}, false), "no End-of-Track"},
      {"event after End-of-Track", OneTrack({0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 60, 0}), "after End-of-Track"},
      {"End-of-Track with data", OneTrack({0x00, 0xFF, 0x2F, 0x01, 0x00}, false), "with data"},
      {"data byte first", OneTrack({0x00, 60, 100}), "running status"},
      {"running status after meta", OneTrack({0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x00, 0x00, 60, 0}),
       "running status"},
      {"running status after sysex", OneTrack({0x00, 0x90, 60, 1, 0x00, 0xF0, 0x01, 0xF7, 0x00, 60, 0}),
       "running status"},
      {"five-byte delta", OneTrack({0x81, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00}, false), "delta"},
      {"cut delta", OneTrack({0x81}, false), "delta"},
      {"cut after delta", OneTrack({0x00}, false), "cut after its delta"},
      {"cut meta", OneTrack({0x00, 0xFF}, false), "meta event cut"},
      {"meta past the chunk", OneTrack({0x00, 0xFF, 0x01, 0x05, 'a'}, false), "longer than its chunk"},
      {"short tempo", OneTrack({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}), "tempo"},
      {"zero tempo", OneTrack({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}), "tempo of zero"},
      {"short time signature", OneTrack({0x00, 0xFF, 0x58, 0x02, 4, 2}), "time signature"},
      {"cut sysex", OneTrack({0x00, 0xF0, 0x05, 0x7E}, false), "system exclusive"},
      {"real-time byte", OneTrack({0x00, 0xF8}), "not allowed"},
      {"cut channel message", OneTrack({0x00, 0x90, 60}, false), "channel message"},
      {"status inside a message", OneTrack({0x00, 0x90, 60, 0x90}), "channel message"},
      {"note left sounding", OneTrack({0x00, 0x90, 60, 100}), "still sounds"},
      {"note ended on another channel", OneTrack({0x00, 0x90, 60, 100, 0x10, 0x81, 60, 0}), "still sounds"},
  };
  // Each broken file must fail, and its error must contain the case's phrase, so an error message
  // change means updating the phrase here.
  for (const Case& c : cases) {
    MidiInfo info;
    std::string error;
    EXPECT_FALSE(CheckMidi(c.file, info, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(MidiCheck, EveryTrackNeedsItsOwnEndOfTrack) {
  MidiTrack a, b;
  a.Note(0, 10, 0, 60, 90);
  b.Note(0, 10, 1, 62, 90);
  Bytes file = WriteMidi({a, b}, 480);
  MidiInfo info;
  std::string error;
  ASSERT_TRUE(CheckMidi(file, info, error)) << error;
  // Drop the first track's End-of-Track and shrink its chunk to match.
  const size_t firstEnd = 14 + 8 + TrackBody(file, 0).size();
  file.erase(file.begin() + firstEnd - 4, file.begin() + firstEnd);
  // The first body is 11 bytes (note-on, note-off, End-of-Track). Lowering only the low length
  // byte, from 11 to 7, therefore keeps the big-endian length right.
  file[21] -= 4;
  EXPECT_FALSE(CheckMidi(file, info, error));
  // The error names the track by its zero-based index.
  EXPECT_EQ(error, "track 0: no End-of-Track");
}

}  // namespace
