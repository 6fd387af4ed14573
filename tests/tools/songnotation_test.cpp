/*
 * Checks SongToMidi, which turns the text song notation into MIDI bytes. Each result is run
 * through CheckMidi, and its note-ons are read back with NoteOns. Build reports failures through
 * expectations rather than stopping, so later assertions still run. The output puts a tempo track
 * first, which makes the first declared track track 1, and expected ticks assume 480 ticks a
 * quarter. The error cases look for a phrase, often with a line number, in the message SongToMidi
 * returns.
 */
#include "tools/songnotation.h"

#include <gtest/gtest.h>

#include <set>

#include "tools/midicheck.h"

namespace {

using tools::MidiInfo;
using tools::SongToMidi;

// Channels are stored 1-based, as the notation writes them.
struct Note {
  uint32_t tick;
  int channel, key, velocity;
  bool operator==(const Note&) const = default;
};

// The note-ons of one track of a file this writer made (the checker has
// already vouched for its form).
std::vector<Note> NoteOns(const std::vector<uint8_t>& f, int track) {
  size_t at = 14;
  auto len = [&](size_t p) { return size_t(f[p + 4]) << 24 | size_t(f[p + 5]) << 16 | size_t(f[p + 6]) << 8 | f[p + 7]; };
  // Skips the 14-byte MThd and every earlier chunk by its big-endian length, then walks this
  // chunk's events up to its end.
  for (int i = 0; i < track; ++i) at += 8 + len(at);
  const size_t end = at + 8 + len(at);
  at += 8;
  std::vector<Note> out;
  uint32_t tick = 0;
  uint8_t status = 0;
  while (at < end) {
    uint32_t delta = 0;
    // A delta is variable-length: 7 bits per byte, and reading continues while a byte's top bit is
    // set.
    do delta = (delta << 7) | (f[at] & 0x7F);
    while (f[at++] & 0x80);
    tick += delta;
    // A byte with its top bit set is a new status. Otherwise the previous status is reused
    // (running status), and the byte is data.
    if (f[at] & 0x80) status = f[at++];
    if (status == 0xFF) {
      // at points at the meta type, so the single length byte read at at + 1 covers meta lengths
      // under 128. Running status is cleared after a meta event, as the format requires.
      at += 2 + f[at + 1];
      status = 0;
      continue;
    }
    const int kind = status & 0xF0;
    // Program change and channel pressure carry one data byte; the other channel messages read
    // here carry two.
    if (kind == 0xC0 || kind == 0xD0) {
      at += 1;
      continue;
    }
    // A note-on with velocity zero acts as a note-off, so only positive velocities are collected.
    if (kind == 0x90 && f[at + 1] > 0) out.push_back({tick, (status & 15) + 1, f[at], f[at + 1]});
    at += 2;
  }
  return out;
}

std::vector<uint8_t> Build(const std::string& text, MidiInfo& info) {
  std::vector<uint8_t> midi;
  std::string error;
  EXPECT_TRUE(SongToMidi(text, midi, error)) << error;
  EXPECT_TRUE(tools::CheckMidi(midi, info, error)) << error;
  return midi;
}

const char* kHeader =
    "tempo 120\n"
    "track lead\n  channel 2\n  program 81\n  velocity 80\n  transpose 12\n"
    "track drums\n  channel 10\n  velocity 100\n";

TEST(SongNotation, PlacesPatternsRepeatsAndTranspositions) {
  const std::string song = std::string(kHeader) +
                           "pattern m\n  C4:q D4 r:h |\n"
                           "pattern beat\n  kick x...x...\n  hat  ..o...X.\n"
                           "section a\n  lead m m^-2*2\n  drums beat*6\n"
                           "song a\n";
  MidiInfo info;
  const std::vector<uint8_t> midi = Build(song, info);
  EXPECT_EQ(info.tracks, 3);  // the tempo track and two more
  // C4 is key 60, so the lead's transpose of 12 gives 72, and m^-2 subtracts 2 more, giving 70.
  // One bar of m is 1920 ticks, so its two transposed repeats start at 1920 and 3840.
  const std::vector<Note> lead = {
      {0, 2, 72, 80},    {480, 2, 74, 80},    // the track's transposition
      {1920, 2, 70, 80}, {2400, 2, 72, 80},   // the item's, added to it
      {3840, 2, 70, 80}, {4320, 2, 72, 80},
  };
  EXPECT_EQ(NoteOns(midi, 1), lead);
  const std::vector<Note> drums = NoteOns(midi, 2);
  // Each grid step is a sixteenth of 120 ticks. Each eight-step pass has the kick at steps 0 and 4
  // and the hat at steps 2 and 6, which is four notes. Six passes of 960 ticks fill the lead's
  // three bars, giving 24 notes.
  ASSERT_EQ(drums.size(), 24u);
  EXPECT_EQ(drums[0], (Note{0, 10, 36, 100}));
  EXPECT_EQ(drums[1], (Note{240, 10, 42, 55}));   // ghost: about half
  EXPECT_EQ(drums[2], (Note{480, 10, 36, 100}));
  EXPECT_EQ(drums[3], (Note{720, 10, 42, 125}));  // accent
  // The sixth pass starts at 5 × 960 = 4800, and its accented hat at step 6 adds 720.
  EXPECT_EQ(drums[23], (Note{5520, 10, 42, 125}));
}

TEST(SongNotation, EndsWithTheLastNote) {
  // Gate 1 and a rest at the end: the file stops where the last note does.
  const std::string song =
      "tempo 60\nmeter 3 4\ntrack pad\n  channel 1\n  gate 1\n"
      "pattern p\n  C4+E4+G4:h. | r:h. |\nsection s\n  pad p\nsong s s\n";
  MidiInfo info;
  Build(song, info);
  // In 3/4 a dotted half fills a 1440-tick bar. song s s is four bars, but the closing rest bar is
  // dropped, so the file ends with the second chord at 2880 + 1440 = 4320 ticks. That is nine
  // quarters, or nine seconds at 60.
  EXPECT_EQ(info.endTick, 480u * 9);
  EXPECT_DOUBLE_EQ(info.seconds, 9.0);
  EXPECT_DOUBLE_EQ(info.trailingSeconds, 0.0);
  EXPECT_EQ(info.notes, 6);
}

TEST(SongNotation, SectionTempoAndDurations) {
  const std::string song =
      "tempo 120\ntrack t\n  channel 1\n"
      "pattern p\n  C4:e. D4:s E4:qt F4 G4 A4:q~ |\n"
      "section slow\n  tempo 60\n  t p\nsection fast\n  t p\nsong fast slow\n";
  MidiInfo info;
  const std::vector<uint8_t> midi = Build(song, info);
  std::vector<uint32_t> ticks;
  for (const Note& n : NoteOns(midi, 1)) ticks.push_back(n.tick);
  // e. is 360 ticks, s is 120 and qt is a 320-tick quarter triplet. F4 and G4 keep the 320 because
  // they give no duration of their own. A4 starts at 1440 and fills the bar to 1920, where the
  // second section plays the pattern again.
  const std::vector<uint32_t> expected = {0, 360, 480, 800, 1120, 1440, 1920, 2280, 2400, 2720, 3040, 3360};
  EXPECT_EQ(ticks, expected);
  EXPECT_DOUBLE_EQ(info.seconds, 2.0 + 4.0);  // a bar at 120, then one at 60
}

TEST(SongNotation, HumanizeVariesVelocitiesWithinItsRange) {
  const std::string song =
      "track t\n  channel 1\n  velocity 100\n  humanize 5\n"
      "pattern p\n  C4:s C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 |\nsection s\n  t p*4\nsong s\n";
  MidiInfo info;
  const std::vector<uint8_t> first = Build(song, info);
  std::set<int> seen;
  for (const Note& n : NoteOns(first, 1)) {
    // humanize 5 keeps every velocity within 5 of the track's 100.
    EXPECT_GE(n.velocity, 95);
    EXPECT_LE(n.velocity, 105);
    seen.insert(n.velocity);
  }
  EXPECT_GE(seen.size(), 8u);          // it does vary
  EXPECT_EQ(Build(song, info), first);  // and the same way every time
}

TEST(SongNotation, SharpsAreNotComments) {
  MidiInfo info;
  const std::vector<uint8_t> midi = Build(
      "track t # a comment\n  channel 1\npattern p\n  C#4:w # and another\nsection s\n  t p\nsong s\n", info);
  ASSERT_EQ(NoteOns(midi, 1).size(), 1u);
  EXPECT_EQ(NoteOns(midi, 1)[0].key, 61);
}

TEST(SongNotation, RefusesMistakes) {
  struct Case {
    const char* body;
    const char* reason;
  };
  const std::string head = "track t\n  channel 1\ntrack d\n  channel 10\npattern w\n  C4:w |\n";
  const Case cases[] = {
      {"pattern p\n  C4:q D4 E4 | F4 |\nsection s\n  t p\nsong s\n", "line 8: bar line"},
      {"section s\n  t w\n  d w*2\nsong s\n", "line 9: track d plays 3840 ticks, the section 1920"},
      {"section s\n  t nope\nsong s\n", "no pattern nope"},
      {"section s\n  x w\nsong s\n", "no track x"},
      {"section s\n  t w\n  t w\nsong s\n", "twice"},
      {"section s\n  t w\nsong s other\n", "no section other"},
      {"section s\n  t w\n", "no song"},
      {"pattern p\n  C4:z\n", "line 8: bad duration"},
      {"pattern p\n  Q4:q\n", "unknown note"},
      {"pattern p\n  C4:q v200\n", "velocity"},
      {"pattern p\n  kick x...\n  hat x.\n", "different lengths"},
      {"pattern p\n  C4:q\n  kick x...\n", "either notes or a drum grid"},
      {"pattern w\n  C4\n", "given twice"},
      {"track t\n", "given twice"},
      {"track u\n  channel 17\n", "channel wants 1-16"},
      {"track u\n  program 0\n", "program wants 1-128"},
      {"track u\n  gate 0\n", "gate"},
      {"track u\n  wobble 3\n", "unknown track setting"},
      {"section s\n  t w^90\nsong s\n", "transpose"},
      {"pattern h\n  G9:w |\nsection s\n  t h^1\nsong s\n", "out of range"},
      {"section s\n  t w*0\nsong s\n", "bad repeat"},
      {"pattern r\n  r:w\nsection s\n  t r\nsong s\n", "no notes"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> midi;
    std::string error;
    EXPECT_FALSE(SongToMidi(head + c.body, midi, error)) << c.body;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.body << "\n-> " << error;
  }
  // Header lines, before any block.
  const Case headers[] = {{"tempo 5\n", "line 1: tempo"}, {"meter 4 3\n", "meter"}, {"bogus\n", "unknown line"}};
  for (const Case& c : headers) {
    std::vector<uint8_t> midi;
    std::string error;
    EXPECT_FALSE(SongToMidi(c.body, midi, error)) << c.body;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.body << "\n-> " << error;
  }
}

TEST(SongNotation, DrumNames) {
  // Names match regardless of case, and an unknown name gives -1.
  EXPECT_EQ(tools::DrumKey("kick"), 36);
  EXPECT_EQ(tools::DrumKey("Snare"), 38);
  EXPECT_EQ(tools::DrumKey("ohat"), 46);
  EXPECT_EQ(tools::DrumKey("banjo"), -1);
}

}  // namespace
