/*
 * Checks and measures a Standard MIDI file. ReadMidi validates the header, walks the announced
 * track chunks in order and skips other chunk kinds that fit. It passes each track's bytes to
 * ScanTrack, which decodes every event through Reader, a bounds-checked cursor. ScanTrack reports
 * each track's end tick, last note end, note count and whether a note still sounds, and appends
 * tempo changes to one list shared by all tracks. After the walk, the tempos are sorted by tick
 * and Seconds turns ticks into time piecewise. Malformed input yields false with a message that
 * names the track.
 */
#include "platform/midifile.h"

#include <algorithm>
#include <array>
#include <vector>

namespace plat {
namespace {

// Big-endian; the caller guarantees four bytes at `at`.
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Reads the bytes of one track chunk.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  bool AtEnd() const { return at_ >= b_.size(); }
  size_t Left() const { return b_.size() - at_; }
  bool Byte(uint8_t& v) {
    if (AtEnd()) return false;
    v = b_[at_++];
    return true;
  }
  bool Peek(uint8_t& v) const {
    if (AtEnd()) return false;
    v = b_[at_];
    return true;
  }
  // At most four bytes, as the format allows.
  bool VarLen(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t c = 0;
      if (!Byte(c)) return false;
      // Example: bytes 0x81 0x00 give (0<<7|1)<<7|0 = 128. A fourth byte that still has its top
      // bit set is refused, so values stay below 2^28.
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return false;
  }
  bool Skip(uint32_t n) {
    if (n > Left()) return false;
    at_ += n;
    return true;
  }
  // Used to keep the start of meta data before Skip proves its length is present.
  const uint8_t* Here() const { return b_.data() + at_; }

 private:
  std::span<const uint8_t> b_;
  size_t at_ = 0;
};

using Tempos = std::vector<std::pair<uint32_t, uint32_t>>;  // tick, microseconds per quarter

// Per-track results, merged by ReadMidi across tracks.
struct TrackScan {
  uint32_t end = 0;
  uint32_t lastNoteOff = 0;
  int notes = 0;
  bool sounding = false;  // a note was still on at End-of-Track
};

// Returns false so a caller can return its result directly.
bool Fail(std::string& error, int track, const char* why) {
  error = "track " + std::to_string(track) + ": " + why;
  return false;
}

bool ScanTrack(std::span<const uint8_t> chunk, int index, TrackScan& scan, Tempos& tempos, std::string& error) {
  Reader r(chunk);
  uint32_t tick = 0;
  uint8_t running = 0;
  // One counter per channel (low nibble of status) and key, counting note-ons not yet ended.
  std::array<uint8_t, 16 * 128> sounding{};  // note-ons not yet ended, per channel and key
  while (!r.AtEnd()) {
    uint32_t delta = 0;
    if (!r.VarLen(delta)) return Fail(error, index, "bad or cut delta time");
    // Keeps the running tick below 2^31 without overflowing the addition.
    if (tick > 0x7FFFFFFFu - delta) return Fail(error, index, "track too long");
    tick += delta;
    uint8_t status = 0;
    if (!r.Peek(status)) return Fail(error, index, "event cut after its delta time");
    // A status byte is consumed. A data byte is left for the message and reuses the previous
    // channel status.
    if (status & 0x80) {
      r.Byte(status);
    } else if (running == 0) {
      return Fail(error, index, "data byte without a running status");
    } else {
      status = running;
    }
    if (status == 0xFF) {
      // Meta and system exclusive events cancel running status, so a data byte right after one is
      // refused.
      running = 0;
      uint8_t type = 0;
      uint32_t len = 0;
      if (!r.Byte(type) || !r.VarLen(len)) return Fail(error, index, "meta event cut");
      const uint8_t* data = r.Here();
      if (!r.Skip(len)) return Fail(error, index, "meta event longer than its chunk");
      if (type == 0x2F) {
        if (len != 0) return Fail(error, index, "End-of-Track with data");
        if (!r.AtEnd()) return Fail(error, index, "events after End-of-Track");
        // End-of-Track must be the chunk's last event.
        scan.sounding = std::any_of(sounding.begin(), sounding.end(), [](uint8_t c) { return c != 0; });
        scan.end = tick;
        return true;
      }
      if (type == 0x51) {
        if (len != 3) return Fail(error, index, "tempo event not 3 bytes");
        // A 24-bit big-endian count of microseconds per quarter note.
        const uint32_t us = (uint32_t{data[0]} << 16) | (uint32_t{data[1]} << 8) | data[2];
        if (us == 0) return Fail(error, index, "tempo of zero");
        tempos.emplace_back(tick, us);
      } else if (type == 0x58 && len != 4) {
        return Fail(error, index, "time signature not 4 bytes");
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      running = 0;
      uint32_t len = 0;
      if (!r.VarLen(len) || !r.Skip(len)) return Fail(error, index, "system exclusive event cut");
      continue;
    }
    if (status >= 0xF0) return Fail(error, index, "status byte not allowed in a file");
    running = status;
    const int kind = status & 0xF0;
    // Program change and channel pressure carry one data byte; the other channel messages carry
    // two.
    const int size = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    uint8_t d[2] = {0, 0};
    for (int i = 0; i < size; ++i)
      if (!r.Byte(d[i]) || (d[i] & 0x80)) return Fail(error, index, "bad or cut channel message data");
    // d[0] is below 128 here, so the index stays inside the 2048 counters.
    uint8_t& count = sounding[(status & 15) * 128 + d[0]];
    // A note-on with velocity 0 ends a note. Example: on key 60 velocity 100, then on key 60
    // velocity 0, brings the counter back to 0 and sets lastNoteOff to that tick.
    if (kind == 0x90 && d[1] > 0) {
      if (count == 255) return Fail(error, index, "too many overlapping notes");
      ++count;
      ++scan.notes;
    } else if (kind == 0x80 || kind == 0x90) {
      // An unmatched note end leaves the counter at 0 but still moves lastNoteOff.
      if (count > 0) --count;
      scan.lastNoteOff = std::max(scan.lastNoteOff, tick);
    }
  }
  return Fail(error, index, "no End-of-Track");
}

// Tempos sorted by tick; of several at one tick the last counts.
double Seconds(uint32_t tick, const Tempos& tempos, int division) {
  // Example: division 480, one tempo (960, 250000), tick 1920 gives 960 ticks at 500000 (1.0 s)
  // plus 960 at 250000 (0.5 s), which is 1.5 s.
  double seconds = 0;
  uint32_t at = 0, us = 500000;  // 120 beats a minute until told otherwise
  for (const auto& [t, tempo] : tempos) {
    // A tempo at or after the target tick does not affect it. Several at one tick make zero-length
    // segments, so the last one counts.
    if (t >= tick) break;
    seconds += double(t - at) * us / division / 1e6;
    at = t;
    us = tempo;
  }
  return seconds + double(tick - at) * us / division / 1e6;
}

constexpr uint32_t kMThd = 0x4D546864, kMTrk = 0x4D54726B;

}  // namespace

bool ReadMidi(std::span<const uint8_t> b, MidiInfo& info, std::string& error) {
  // Each call starts from defaults. After a failure, info may hold values from tracks read before
  // it.
  info = MidiInfo{};
  if (b.size() < 14 || Get32(b, 0) != kMThd) return error = "no MThd header", false;
  // Since the size is at least 14, b.size() - 8 cannot wrap. A header longer than 6 bytes is
  // allowed, and the rest of it is skipped.
  if (Get32(b, 4) < 6 || Get32(b, 4) > b.size() - 8) return error = "bad header length", false;
  info.format = (b[8] << 8) | b[9];
  info.tracks = (b[10] << 8) | b[11];
  info.division = (b[12] << 8) | b[13];
  if (info.format > 1) return error = "format is " + std::to_string(info.format) + ", not 0 or 1", false;
  if (info.tracks == 0) return error = "no tracks", false;
  // A division with its top bit set is frame-based time code, which is refused.
  if (info.division == 0 || (info.division & 0x8000)) return error = "division is not ticks per quarter", false;
  size_t at = 8 + Get32(b, 4);
  Tempos tempos;
  for (int t = 0; t < info.tracks; ++t) {
    // Chunks of other kinds are skipped, as the format asks.
    while (b.size() - at >= 8 && Get32(b, at) != kMTrk && Get32(b, at + 4) <= b.size() - at - 8)
      at += 8 + Get32(b, at + 4);
    if (b.size() - at < 8 || Get32(b, at) != kMTrk)
      return error = "track " + std::to_string(t) + ": no MTrk chunk", false;
    const uint32_t len = Get32(b, at + 4);
    if (len > b.size() - at - 8) return error = "track " + std::to_string(t) + ": chunk longer than the file", false;
    TrackScan scan;
    if (!ScanTrack(b.subspan(at + 8, len), t, scan, tempos, error)) return false;
    info.endTick = std::max(info.endTick, scan.end);
    info.lastNoteOff = std::max(info.lastNoteOff, scan.lastNoteOff);
    info.notes += scan.notes;
    // Only the first such track is reported.
    if (scan.sounding && info.soundingTrack < 0) info.soundingTrack = t;
    at += 8 + len;
  }
  // Bytes after the last track are not counted.
  info.size = at;
  // The stable sort keeps file order within a tick, so a later track's tempo at the same tick
  // wins.
  std::stable_sort(tempos.begin(), tempos.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  info.seconds = Seconds(info.endTick, tempos, info.division);
  info.trailingSeconds = info.seconds - Seconds(info.lastNoteOff, tempos, info.division);
  return true;
}

}  // namespace plat
