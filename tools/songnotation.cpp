/*
 * Compiles the song notation into a Standard MIDI File in two passes. Parse feeds each non-blank,
 * comment-stripped line to Line, which either opens a track, pattern or section block or hands the
 * line to the open block. Patterns hold notes at pattern-relative ticks, and each section line
 * places patterns on one track at section-relative ticks. Render then lays out the song order's
 * sections end to end, applies gates and velocities, and turns each track into MidiTrack events
 * after a conductor track. The meter is read as each pattern line is parsed and again at render
 * time, so a meter line given after the patterns would check their bar lines against the old
 * meter.
 */
#include "tools/songnotation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tools/comments.h"
#include "tools/midiwriter.h"

namespace tools {
namespace {

// Far above any real piece; keeps a runaway file from eating the memory.
constexpr size_t kMaxNotes = 1000000;

// One note as parsed. Its start is relative to its pattern, then to its section, and finally
// absolute; velocity and gate stay 0 until Render replaces them with the track's values.
struct NoteEvent {
  uint32_t start = 0, length = 0;
  int key = 60;
  int velocity = 0;   // 0 = the track's
  int accent = 0;     // added to the velocity
  double scale = 1;   // velocity factor (ghost notes)
  double gate = 0;    // 0 = the track's
};

// For a note pattern, length is the sum of every token's duration, rests included; for a grid it
// is cells times step. Grid notes are never transposed.
struct Pattern {
  std::vector<NoteEvent> notes;
  uint32_t length = 0;
  bool grid = false;
  // The default step is a sixteenth note, 120 ticks.
  uint32_t step = kTicksPerQuarter / 4;
  int line = 0;
};

// The channel and program hold the 1-based numbers as written; Render subtracts one from each.
struct Track {
  std::string name;
  int channel = 0, program = 0;
  int volume = 100, pan = 64, reverb = 40, chorus = 0;
  int velocity = 90, transpose = 0;
  int humanize = 0;  // largest velocity change either way
  double gate = 0.9;
  std::vector<NoteEvent> notes;  // rendered, absolute ticks
};

// The length is set by the section's first track line; every later track line must play exactly as
// many ticks.
struct Section {
  int tempo = 0;  // 0 = keep
  uint32_t length = 0;
  // Per track index: the rendered notes at section-relative ticks.
  std::map<size_t, std::vector<NoteEvent>> parts;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end != s.c_str() + s.size() || v < -100000 || v > 100000) return false;
  out = static_cast<int>(v);
  return true;
}

// The key is 12 * (octave + 1) plus the semitone: "C4" gives 60, "A4" 69, "Bb3" 58. Strings that
// do not start with A-G, or are shorter than two characters, are looked up as drum names instead.
int NoteKey(const std::string& s) {
  static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return DrumKey(s);
  int semi = kSteps[s[0] - 'A'];
  size_t at = 1;
  if (s[at] == '#') semi++, at++;
  else if (s[at] == 'b') semi--, at++;
  if (at + 1 != s.size() || s[at] < '0' || s[at] > '9') return -1;
  const int key = 12 * (s[at] - '0' + 1) + semi;
  return key >= 0 && key <= 127 ? key : -1;
}

// "q", "e.", "qt", "3e": whole, half, quarter, eighth, sixteenth; "." dots,
// "t" makes a triplet; a leading count multiplies.
bool ParseDuration(const std::string& s, uint32_t& ticks) {
  size_t at = 0;
  int count = 0;
  while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
    count = count * 10 + (s[at++] - '0');
    // A leading count of at most 64 keeps the product small; 64 whole notes is 122880 ticks.
    if (count > 64) return false;
  }
  // With no digits the count defaults to 1, while an explicit "0q" fails on the next line.
  if (at == 0) count = 1;
  if (count == 0 || at >= s.size()) return false;
  uint32_t base = 0;
  switch (s[at++]) {
    case 'w': base = 4 * kTicksPerQuarter; break;
    case 'h': base = 2 * kTicksPerQuarter; break;
    case 'q': base = kTicksPerQuarter; break;
    case 'e': base = kTicksPerQuarter / 2; break;
    case 's': base = kTicksPerQuarter / 4; break;
    default: return false;
  }
  // A dot adds half of the base and "t" takes two thirds of it: an eighth of 240 becomes 360
  // dotted or 160 as a triplet, and "3e" gives 720.
  if (at < s.size() && s[at] == '.') base += base / 2, ++at;
  else if (at < s.size() && s[at] == 't') base = base * 2 / 3, ++at;
  if (at != s.size()) return false;
  ticks = base * static_cast<uint32_t>(count);
  return true;
}

// State builds up across the lines of a single text, so each parse uses a fresh Parser.
class Parser {
 public:
  bool Parse(const std::string& text, std::vector<uint8_t>& midi, std::string& error);

 private:
  bool Line(const std::vector<std::string>& w);
  bool TrackLine(const std::vector<std::string>& w);
  bool PatternLine(const std::vector<std::string>& w);
  bool SectionLine(const std::vector<std::string>& w);
  // "name", "name*4", "name^-2*3": appends the pattern's notes at `at`.
  bool PlaceItem(const std::string& item, size_t track, uint32_t& at, std::vector<NoteEvent>& out);
  // During Render line_ is 0, so errors about the whole song carry no line prefix.
  bool Fail(const std::string& why) {
    error_ = (line_ > 0 ? "line " + std::to_string(line_) + ": " : "") + why;
    return false;
  }
  bool Render(std::vector<uint8_t>& midi);

  // Selects the handler for lines that are not headers; a song line sets it back to None.
  enum class Block { None, Track, Pattern, Section } block_ = Block::None;
  std::string title_ = "Untitled";
  int tempo_ = 120, meterTop_ = 4, meterBottom_ = 4;
  std::vector<Track> tracks_;
  std::map<std::string, Pattern> patterns_;
  std::map<std::string, Section> sections_;
  std::vector<std::string> song_;
  std::string current_;
  // The pattern being written: sticky duration and velocity.
  uint32_t duration_ = kTicksPerQuarter;
  // 0 means the track's velocity; a "vN" token changes it until the pattern ends.
  int velocity_ = 0;
  int line_ = 0;
  std::string error_;
};

// Ticks per bar: 4/4 gives 4*4*480/4 = 1920, and 6/8 gives 6*4*480/8 = 1440.
uint32_t BarTicks(int top, int bottom) { return static_cast<uint32_t>(top * 4 * kTicksPerQuarter / bottom); }

bool Parser::Parse(const std::string& text, std::vector<uint8_t>& midi, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    ++line_;
    raw = StripComment(raw);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Parsing stops at the first failing line, and that line's message is returned.
    if (!w.empty() && !Line(w)) return error = error_, false;
  }
  line_ = 0;
  if (!Render(midi)) return error = error_, false;
  return true;
}

bool Parser::Line(const std::vector<std::string>& w) {
  const std::string& key = w[0];
  // A header sets current_, which the block handlers and the duplicate checks key on.
  if (key == "track" || key == "pattern" || key == "section") {
    if (w.size() != 2) return Fail(key + " wants one name");
    current_ = w[1];
    if (key == "track") {
      for (const Track& t : tracks_)
        if (t.name == current_) return Fail("track " + current_ + " given twice");
      // Together with the conductor track that Render adds, a file holds at most 16 tracks.
      if (tracks_.size() >= 15) return Fail("at most 15 tracks");
      tracks_.push_back(Track{});
      tracks_.back().name = current_;
      block_ = Block::Track;
    } else if (key == "pattern") {
      // "_" is refused as a pattern name because PlaceItem reads it as a one-bar rest.
      if (current_ == "_" || patterns_.count(current_)) return Fail("pattern " + current_ + " given twice");
      patterns_[current_].line = line_;
      // Resetting the sticky duration and velocity keeps values from carrying over from the
      // previous pattern.
      duration_ = kTicksPerQuarter;
      velocity_ = 0;
      block_ = Block::Pattern;
    } else {
      if (sections_.count(current_)) return Fail("section " + current_ + " given twice");
      // Creates the empty section now, so the duplicate check works and SectionLine finds it.
      sections_[current_];
      block_ = Block::Section;
    }
    return true;
  }
  if (key == "song") {
    block_ = Block::None;
    // Song words from several song lines append in order. Ending the block makes the lines that
    // follow top-level again.
    song_.insert(song_.end(), w.begin() + 1, w.end());
    return true;
  }
  // Inside a block every line goes to its handler, so title, tempo and meter are recognized only
  // outside blocks.
  switch (block_) {
    case Block::Track: return TrackLine(w);
    case Block::Pattern: return PatternLine(w);
    case Block::Section: return SectionLine(w);
    case Block::None: break;
  }
  if (key == "title") {
    title_.clear();
    // The title is rejoined with single spaces, so the original spacing between words is lost.
    for (size_t i = 1; i < w.size(); ++i) title_ += (i > 1 ? " " : "") + w[i];
    return true;
  }
  if (key == "tempo") {
    if (w.size() != 2 || !ParseInt(w[1], tempo_) || tempo_ < 20 || tempo_ > 300)
      return Fail("tempo wants beats a minute, 20-300");
    return true;
  }
  if (key == "meter") {
    if (w.size() != 3 || !ParseInt(w[1], meterTop_) || !ParseInt(w[2], meterBottom_) || meterTop_ < 1 ||
        meterTop_ > 16 || (meterBottom_ != 2 && meterBottom_ != 4 && meterBottom_ != 8))
      return Fail("meter wants beats and 2, 4 or 8");
    return true;
  }
  return Fail("unknown line " + key);
}

bool Parser::TrackLine(const std::vector<std::string>& w) {
  // The open track is always the last one, because each track header pushes a new Track.
  Track& t = tracks_.back();
  if (w[0] == "gate") {
    char* end = nullptr;
    // strtod runs only when there is exactly one argument. The range test is written negated so
    // that a NaN is refused as well.
    if (w.size() == 2) t.gate = std::strtod(w[1].c_str(), &end);
    if (w.size() != 2 || end != w[1].c_str() + w[1].size() || !(t.gate > 0 && t.gate <= 1))
      return Fail("gate wants a fraction (0, 1]");
    return true;
  }
  struct Setting {
    const char* name;
    int* value;
    int lo, hi;
  };
  // Integer settings with inclusive ranges; an unknown word falls through to the error after the
  // loop.
  const Setting settings[] = {
      {"program", &t.program, 1, 128}, {"channel", &t.channel, 1, 16},  {"volume", &t.volume, 0, 127},
      {"pan", &t.pan, 0, 127},         {"reverb", &t.reverb, 0, 127},   {"chorus", &t.chorus, 0, 127},
      {"velocity", &t.velocity, 1, 127}, {"transpose", &t.transpose, -48, 48},
      {"humanize", &t.humanize, 0, 30},
  };
  for (const Setting& s : settings) {
    if (w[0] != s.name) continue;
    int v = 0;
    if (w.size() != 2 || !ParseInt(w[1], v) || v < s.lo || v > s.hi)
      return Fail(std::string(s.name) + " wants " + std::to_string(s.lo) + "-" + std::to_string(s.hi));
    *s.value = v;
    return true;
  }
  return Fail("unknown track setting " + w[0]);
}

bool Parser::PatternLine(const std::vector<std::string>& w) {
  Pattern& p = patterns_[current_];
  if (w[0] == "step") {
    // The step sets the cell size of grid rows as they are stored, so it must come before the
    // first row.
    if (w.size() != 2 || !ParseDuration(w[1], p.step) || !p.notes.empty())
      return Fail("step wants a duration, before the grid");
    return true;
  }
  // A drum grid row: a drum name and one character per step.
  const int drum = DrumKey(w[0]);
  // A line counts as a grid row only when its first word is a drum and its second is made of grid
  // characters. Otherwise it is parsed as note tokens, where drum names also work through NoteKey.
  if (drum >= 0 && w.size() >= 2 && w[1].find_first_not_of("xXo.-|") == std::string::npos) {
    std::string cells;
    for (size_t i = 1; i < w.size(); ++i) cells += w[i];
    std::erase(cells, '|');
    // With the default step, 16 cells give 16 * 120 = 1920 ticks, one bar of 4/4.
    const uint32_t length = static_cast<uint32_t>(cells.size()) * p.step;
    if (!p.notes.empty() && !p.grid) return Fail("a pattern is either notes or a drum grid");
    // Every row must fill the same length as the first row, so the pattern has one well-defined
    // length.
    if (p.grid && length != p.length) return Fail("grid rows of different lengths");
    p.grid = true;
    p.length = length;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i] == '.' || cells[i] == '-') continue;
      NoteEvent n;
      n.start = static_cast<uint32_t>(i) * p.step;
      n.length = p.step;
      n.key = drum;
      // 'X' adds 25 to the velocity, 'o' scales it by 0.55 as a ghost note, and every hit sounds
      // for half a step.
      n.accent = cells[i] == 'X' ? 25 : 0;
      n.scale = cells[i] == 'o' ? 0.55 : 1.0;
      n.gate = 0.5;
      p.notes.push_back(n);
    }
    return true;
  }
  if (p.grid) return Fail("a pattern is either notes or a drum grid");
  const uint32_t bar = BarTicks(meterTop_, meterBottom_);
  for (const std::string& tok : w) {
    if (tok == "|") {
      // The bar line checks the running length. In 4/4, "q q q |" stops at 1440, and the message
      // reports "1440 ticks off the bar".
      if (p.length % bar != 0) return Fail("bar line " + std::to_string(p.length % bar) + " ticks off the bar");
      continue;
    }
    if (tok.size() > 1 && tok[0] == 'v' && std::isdigit(static_cast<unsigned char>(tok[1]))) {
      if (!ParseInt(tok.substr(1), velocity_) || velocity_ < 1 || velocity_ > 127)
        return Fail("velocity wants 1-127");
      continue;
    }
    std::string body = tok;
    int accent = 0;
    double gate = 0;
    // Suffixes are stripped from the right, so of two gate marks the leftmost wins: "C4~'" ends
    // with gate 1.0.
    while (!body.empty() && (body.back() == '>' || body.back() == '\'' || body.back() == '~')) {
      if (body.back() == '>') accent = 20;
      if (body.back() == '\'') gate = 0.45;
      if (body.back() == '~') gate = 1.0;
      body.pop_back();
    }
    const size_t colon = body.find(':');
    if (colon != std::string::npos) {
      // The duration after ':' stays in force for the tokens that follow, until another one is
      // given.
      if (!ParseDuration(body.substr(colon + 1), duration_)) return Fail("bad duration in " + tok);
      body.resize(colon);
    }
    if (body != "r") {
      std::stringstream keys(body);
      // Each '+'-separated name becomes a note at the same start, and the token advances time only
      // once.
      for (std::string name; std::getline(keys, name, '+');) {
        NoteEvent n;
        n.key = NoteKey(name);
        if (n.key < 0) return Fail("unknown note " + name);
        n.start = p.length;
        n.length = duration_;
        n.velocity = velocity_;
        n.accent = accent;
        n.gate = gate;
        p.notes.push_back(n);
      }
    }
    p.length += duration_;
  }
  return true;
}

bool Parser::PlaceItem(const std::string& item, size_t track, uint32_t& at, std::vector<NoteEvent>& out) {
  std::string name = item;
  int repeat = 1, shift = 0;
  // The repeat is split off before the transpose, so the transpose must come first: "riff^-2*3"
  // parses, while "riff*3^-2" fails.
  if (size_t star = name.find('*'); star != std::string::npos) {
    if (!ParseInt(name.substr(star + 1), repeat) || repeat < 1 || repeat > 256) return Fail("bad repeat in " + item);
    name.resize(star);
  }
  if (size_t hat = name.find('^'); hat != std::string::npos) {
    if (!ParseInt(name.substr(hat + 1), shift) || shift < -48 || shift > 48) return Fail("bad transpose in " + item);
    name.resize(hat);
  }
  const bool isRest = name == "_";
  auto it = patterns_.find(name);
  if (!isRest && it == patterns_.end()) return Fail("no pattern " + name);
  // "_" rests for one bar at the current meter.
  const uint32_t length = isRest ? BarTicks(meterTop_, meterBottom_) : it->second.length;
  if (length == 0) return Fail("pattern " + name + " is empty");
  for (int r = 0; r < repeat; ++r) {
    if (!isRest) {
      for (NoteEvent n : it->second.notes) {
        n.start += at;
        // Note patterns take the item's shift plus the track's transpose: C4 (60) with ^-2 on a
        // track transposed by 12 becomes 70.
        if (!it->second.grid) n.key += shift + tracks_[track].transpose;
        if (n.key < 0 || n.key > 127) return Fail("pattern " + name + " transposed out of range");
        out.push_back(n);
      }
    }
    at += length;
    // Keeps ticks well under 0x0FFFFFFF, the largest variable-length value the MIDI writer takes,
    // leaving room for the section offsets that Render adds.
    if (at > 0x0FFFFFFF / 2) return Fail("section too long");
    if (out.size() > kMaxNotes) return Fail("too many notes");
  }
  return true;
}

bool Parser::SectionLine(const std::vector<std::string>& w) {
  Section& s = sections_[current_];
  if (w[0] == "tempo") {
    if (w.size() != 2 || !ParseInt(w[1], s.tempo) || s.tempo < 20 || s.tempo > 300)
      return Fail("tempo wants beats a minute, 20-300");
    return true;
  }
  size_t track = 0;
  while (track < tracks_.size() && tracks_[track].name != w[0]) ++track;
  if (track == tracks_.size()) return Fail("no track " + w[0]);
  if (s.parts.count(track)) return Fail("track " + w[0] + " twice in one section");
  uint32_t at = 0;
  std::vector<NoteEvent>& notes = s.parts[track];
  for (size_t i = 1; i < w.size(); ++i)
    if (!PlaceItem(w[i], track, at, notes)) return false;
  // parts already contains this track, so a size above 1 means an earlier track line has set the
  // length.
  if (s.parts.size() > 1 && at != s.length)
    return Fail("track " + w[0] + " plays " + std::to_string(at) + " ticks, the section " +
                std::to_string(s.length));
  s.length = at;
  return true;
}

bool Parser::Render(std::vector<uint8_t>& midi) {
  if (tracks_.empty()) return Fail("no tracks");
  if (song_.empty()) return Fail("no song order");
  // The top-level tempo applies at tick 0. Each play of a section with its own tempo adds a change
  // at its start.
  std::vector<std::pair<uint32_t, int>> tempos = {{0, tempo_}};
  uint32_t at = 0, lastNoteEnd = 0;
  size_t total = 0;
  for (const std::string& item : song_) {
    std::string name = item;
    int repeat = 1;
    if (size_t star = name.find('*'); star != std::string::npos) {
      if (!ParseInt(name.substr(star + 1), repeat) || repeat < 1 || repeat > 256)
        return Fail("bad repeat in song item " + item);
      name.resize(star);
    }
    auto it = sections_.find(name);
    if (it == sections_.end()) return Fail("no section " + name);
    if (it->second.length == 0) return Fail("section " + name + " is empty");
    for (int r = 0; r < repeat; ++r) {
      if (it->second.tempo) tempos.emplace_back(at, it->second.tempo);
      for (const auto& [track, notes] : it->second.parts) {
        for (NoteEvent n : notes) {
          n.start += at;
          const Track& t = tracks_[track];
          const double gate = n.gate > 0 ? n.gate : t.gate;
          // The sounding length is the written length times the gate, but never below 1 tick: a
          // quarter of 480 at gate 0.9 gives 432, and a sixteenth of 120 at 0.45 gives 54.
          n.length = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(n.length * gate)));
          lastNoteEnd = std::max(lastNoteEnd, n.start + n.length);
          if (++total > kMaxNotes) return Fail("too many notes");
          tracks_[track].notes.push_back(n);
        }
      }
      at += it->second.length;
      if (at > 0x0FFFFFFF / 2) return Fail("song too long");
    }
  }
  // A song made only of rests or empty drum cells has no note end and fails here.
  if (lastNoteEnd == 0) return Fail("the song has no notes");
  std::vector<MidiTrack> out(1);
  out[0].Name(title_);
  out[0].TimeSignature(0, meterTop_, meterBottom_);
  for (const auto& [tick, bpm] : tempos)
    if (tick < lastNoteEnd) out[0].Tempo(tick, static_cast<uint32_t>(60000000 / bpm));
  for (const Track& t : tracks_) {
    MidiTrack m;
    const int ch = t.channel - 1;
    m.Name(t.name);
    m.Program(0, ch, t.program - 1);
    // Controllers 7, 10, 91 and 93 are General MIDI's volume, pan, reverb send and chorus send.
    m.Control(0, ch, 7, t.volume);
    m.Control(0, ch, 10, t.pan);
    m.Control(0, ch, 91, t.reverb);
    m.Control(0, ch, 93, t.chorus);
    // Fixed seed per track: every build plays the same.
    uint32_t seed = static_cast<uint32_t>(ch + 1) * 2654435761u;
    for (const NoteEvent& n : t.notes) {
      const int base = n.velocity > 0 ? n.velocity : t.velocity;
      int jitter = 0;
      if (t.humanize > 0) {
        // Each note advances the generator; bits from 16 up are reduced into [-h, h], so humanize
        // 5 gives a change of -5 to 5.
        seed = seed * 1664525u + 1013904223u;
        jitter = static_cast<int>((seed >> 16) % static_cast<uint32_t>(2 * t.humanize + 1)) - t.humanize;
      }
      // With track velocity 90, a ghost 'o' gives lround(49.5) = 50, and an 'X' gives 90 + 25 =
      // 115; the result is clamped to 1-127.
      const int vel = std::clamp(static_cast<int>(std::lround(base * n.scale)) + n.accent + jitter, 1, 127);
      m.Note(n.start, n.length, ch, n.key, vel);
    }
    out.push_back(std::move(m));
  }
  // Every track ends with the last note: no silence after it.
  for (MidiTrack& m : out) m.EndAt(lastNoteEnd);
  midi = WriteMidi(out, kTicksPerQuarter);
  return true;
}

}  // namespace

// Lookup ignores case through Lower; the values are General MIDI percussion key numbers.
int DrumKey(const std::string& name) {
  static const std::map<std::string, int> kDrums = {
      {"kick", 36},  {"kick2", 35},  {"snare", 38}, {"snare2", 40}, {"rim", 37},   {"clap", 39},
      {"hat", 42},   {"pedal", 44},  {"ohat", 46},  {"tom1", 50},   {"tom2", 48},  {"tom3", 45},
      {"tom4", 43},  {"crash", 49},  {"crash2", 57}, {"ride", 51},  {"bell", 53},  {"splash", 55},
      {"china", 52}, {"tamb", 54},   {"cow", 56},   {"cabasa", 69},
  };
  auto it = kDrums.find(Lower(name));
  return it == kDrums.end() ? -1 : it->second;
}

// A fresh Parser per call keeps tracks, patterns and sections from leaking between songs.
bool SongToMidi(const std::string& text, std::vector<uint8_t>& midi, std::string& error) {
  Parser parser;
  return parser.Parse(text, midi, error);
}

}  // namespace tools
