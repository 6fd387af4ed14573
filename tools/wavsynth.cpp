/*
 * Parses a line-based sound recipe into a Recipe and renders it to 16-bit samples at the WAV rate.
 * ParseRecipe splits each line with RecipeLine and sends the four whole-recipe keys to
 * RecipeSetting. Other keys go to VoiceSetting, which edits the current Draft. Each new "voice"
 * line and the end of the text close the draft through CloseDraft, which turns a notes line into
 * one Voice per note. Synthesize renders every voice into a shared double mix through Render
 * (oscillator, Svf filters, drive, Envelope), then adds the echo, fades and zeroes both ends, and
 * scales the peak to peakDb.
 */
#include "tools/wavsynth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tools/comments.h"
#include "tools/wavfile.h"

namespace tools {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Ties the "10 s" wording in the error messages to the constant.
static_assert(kMaxRecipeSeconds == 10, "the messages say 10 seconds");

// One voice as written, before its "notes" line (if any) repeats it.
struct Draft {
  Voice voice;
  bool freqGiven = false;
  double step = 0;
  std::vector<std::string> notes;
  int line = 0;
};

// Succeeds only when strtod consumes the whole word and the result is finite, so "3x", "nan" and
// "inf" are refused.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// A frequency in Hz or a note name.
bool ParseFreq(const std::string& s, double& out) {
  // A number must be positive; any other word goes to note lookup, where a non-note gives 0 and
  // fails.
  if (ParseNumber(s, out)) return out > 0;
  out = NoteFrequency(s);
  return out > 0;
}

bool CloseDraft(Draft& d, Recipe& r, std::string& error) {
  Voice v = d.voice;
  // With no freq line, noise holds each value for one sample: dt = kWavRate / kWavRate = 1, so
  // Render draws a new value every sample.
  if (v.wave == Wave::Noise && !d.freqGiven) v.freq0 = v.freq1 = kWavRate;
  if (v.dur <= 0 || v.start < 0) {
    error = "line " + std::to_string(d.line) + ": voice needs dur > 0 and start >= 0";
    return false;
  }
  // The last note plays longest after the start.
  const size_t repeats = d.notes.empty() ? 0 : d.notes.size() - 1;
  // Rests count as slots too, so with start 1, step 0.5, four notes and dur 0.3 the voice ends at
  // 1 + 1.5 + 0.3 = 2.8 s.
  if (v.start + d.step * static_cast<double>(repeats) + v.dur > kMaxRecipeSeconds) {
    error = "line " + std::to_string(d.line) + ": voice ends after 10 s";
    return false;
  }
  if (d.notes.empty()) {
    r.voices.push_back(v);
    return true;
  }
  // Each note keeps the freq line's sweep ratio. With freq 440 880 the ratio is 2, so a C4 of
  // about 261.6 Hz sweeps to about 523.3 Hz; rests keep their time slot, and each note's seed is
  // offset by its index.
  const double ratio = v.freq1 / v.freq0;
  for (size_t i = 0; i < d.notes.size(); ++i) {
    if (d.notes[i] == "-") continue;
    Voice n = v;
    n.start = v.start + d.step * static_cast<double>(i);
    n.freq0 = NoteFrequency(d.notes[i]);
    n.freq1 = n.freq0 * ratio;
    n.seed = v.seed + static_cast<uint32_t>(i);
    r.voices.push_back(n);
  }
  return true;
}

// One line of a recipe: its words, the numbers after the first, and how to
// refuse it.
struct RecipeLine {
  int number = 0;
  std::vector<std::string> words;
  std::vector<double> num;
  bool numeric = true;  // every word after the first is a number

  // Strips the comment and splits on whitespace; num gets one value per word after the first, and
  // numeric turns false if any of them fails to parse.
  explicit RecipeLine(int lineNo, const std::string& raw) : number(lineNo) {
    std::istringstream in(StripComment(raw));
    for (std::string s; in >> s;) words.push_back(s);
    for (size_t i = 1; i < words.size(); ++i) {
      double d = 0;
      numeric = numeric && ParseNumber(words[i], d);
      num.push_back(d);
    }
  }
  // Needs a non-empty line; ParseRecipe skips empty ones before any key lookup.
  const std::string& Key() const { return words[0]; }
  // Always returns false, so callers can write return l.Bad(...).
  bool Bad(const char* why, std::string& error) const {
    error = "line " + std::to_string(number) + ": " + Key() + ": " + why;
    return false;
  }
  // Between lo and hi numbers and nothing else.
  bool Wants(size_t lo, size_t hi) const { return numeric && num.size() >= lo && num.size() <= hi; }
};

// These keys are accepted anywhere, even inside a voice, and set the recipe rather than the draft.
bool IsRecipeSetting(const std::string& key) {
  return key == "length" || key == "peak" || key == "fade" || key == "echo";
}

// The settings of the whole recipe.
bool RecipeSetting(const RecipeLine& l, Recipe& recipe, std::string& error) {
  const std::string& key = l.Key();
  const std::vector<double>& num = l.num;
  if (key == "length") {
    if (!l.Wants(1, 1) || num[0] <= 0 || num[0] > kMaxRecipeSeconds) return l.Bad("wants seconds (0-10]", error);
    recipe.length = num[0];
  } else if (key == "peak") {
    if (!l.Wants(1, 1) || num[0] > 0) return l.Bad("wants dBFS <= 0", error);
    recipe.peakDb = num[0];
  } else if (key == "fade") {
    if (!l.Wants(2, 2) || std::min(num[0], num[1]) < 0 || std::max(num[0], num[1]) > kMaxRecipeSeconds)
      return l.Bad("wants two durations of 0-10 seconds", error);
    recipe.fadeIn = num[0], recipe.fadeOut = num[1];
  } else {
    // This branch is "echo", since IsRecipeSetting admits only the four keys. Feedback below 1
    // makes each repeat quieter than the one before it.
    if (!l.Wants(2, 2) || num[0] <= 0 || num[0] > kMaxRecipeSeconds || num[1] < 0 || num[1] >= 1)
      return l.Bad("wants time (0-10], feedback < 1", error);
    recipe.echoTime = num[0], recipe.echoFeedback = num[1];
  }
  return true;
}

// The settings of the voice being written.
bool VoiceSetting(const RecipeLine& l, Draft& draft, std::string& error) {
  const std::string& key = l.Key();
  const std::vector<std::string>& w = l.words;
  const std::vector<double>& num = l.num;
  Voice& v = draft.voice;
  if (key == "wave") {
    // The order must match Wave, because the index found is cast to it.
    static const char* kNames[] = {"sine", "square", "saw", "triangle", "noise"};
    const auto* it = std::find_if(std::begin(kNames), std::end(kNames),
                                  [&](const char* n) { return w.size() > 1 && w[1] == n; });
    // The w.size() > 1 test in the lambda makes a bare "wave" fail.
    if (it == std::end(kNames) || w.size() > 3) return l.Bad("sine, square [duty], saw, triangle or noise", error);
    v.wave = static_cast<Wave>(it - std::begin(kNames));
    if (w.size() == 3) {
      if (v.wave != Wave::Square || !ParseNumber(w[2], v.duty) || v.duty <= 0 || v.duty >= 1)
        return l.Bad("only a square takes a duty in (0, 1)", error);
    }
  } else if (key == "freq") {
    if (w.size() < 2 || w.size() > 3 || !ParseFreq(w[1], v.freq0)) return l.Bad("wants Hz or a note", error);
    // One value means a steady pitch; a second value becomes the sweep's end.
    v.freq1 = v.freq0;
    if (w.size() == 3 && !ParseFreq(w[2], v.freq1)) return l.Bad("wants Hz or a note", error);
    draft.freqGiven = true;
  } else if (key == "notes") {
    // A second notes line appends to the notes but replaces the step; "-" is a rest.
    if (w.size() < 3 || !ParseNumber(w[1], draft.step) || draft.step <= 0) return l.Bad("wants step and notes", error);
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i] != "-" && NoteFrequency(w[i]) <= 0) return l.Bad("unknown note", error);
      draft.notes.push_back(w[i]);
    }
  } else if (key == "start" || key == "dur") {
    // Zero passes here; a dur of 0 is refused later in CloseDraft.
    if (!l.Wants(1, 1) || num[0] < 0 || num[0] > kMaxRecipeSeconds) return l.Bad("wants seconds 0-10", error);
    (key == "start" ? v.start : v.dur) = num[0];
  } else if (key == "level" || key == "drive" || key == "highpass" || key == "seed") {
    if (!l.Wants(1, 1) || num[0] < 0) return l.Bad("wants one number >= 0", error);
    if (key == "level") v.level = num[0];
    if (key == "drive") v.drive = num[0];
    if (key == "highpass") v.highpass = num[0];
    // Fractions are dropped by the cast.
    if (key == "seed") v.seed = static_cast<uint32_t>(num[0]);
  } else if (key == "env") {
    if (!l.Wants(4, 4) || *std::min_element(num.begin(), num.end()) < 0 || num[2] > 1)
      return l.Bad("wants attack decay sustain(0-1) release", error);
    v.attack = num[0], v.decay = num[1], v.sustain = num[2], v.release = num[3];
  } else if (key == "vibrato") {
    if (!l.Wants(2, 2) || num[0] < 0 || num[1] < 0 || num[1] >= 1) return l.Bad("wants rate and depth < 1", error);
    v.vibRate = num[0], v.vibDepth = num[1];
  } else if (key == "lowpass") {
    // One value gives a fixed cutoff, two give a sweep, and a third sets the Q, which Svf clamps
    // to at least 0.1.
    if (!l.Wants(1, 3) || num[0] <= 0 || (num.size() > 1 && num[1] <= 0)) return l.Bad("wants Hz [end Hz [q]]", error);
    v.lowpass0 = v.lowpass1 = num[0];
    if (num.size() > 1) v.lowpass1 = num[1];
    if (num.size() > 2) v.resonance = num[2];
  } else {
    return l.Bad("unknown setting", error);
  }
  return true;
}

// Topology-preserving state-variable filter.
struct Svf {
  double ic1 = 0, ic2 = 0;
  // Returns {low, high}.
  std::pair<double, double> Run(double x, double cutoff, double q) {
    // The cutoff is clamped to 10 Hz..9922.5 Hz so the tan stays finite below Nyquist. ic1 and ic2
    // carry the two integrator states between samples, so each voice needs its own Svf.
    const double fc = std::clamp(cutoff, 10.0, 0.45 * kWavRate);
    const double g = std::tan(kPi * fc / kWavRate);
    const double k = 1.0 / std::max(q, 0.1);
    const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return {v2, x - k * v1 - v2};
  }
};

// Band-limited step correction for the square and saw edges.
double PolyBlep(double t, double dt) {
  // t is the phase in [0, 1) and dt the phase step per sample. In the step after a wrap the
  // correction rises from -1 to 0; in the step before one it rises from 0 to 1, softening the
  // jump.
  if (dt <= 0) return 0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0;
}

// The attack is linear from 0 to 1, the decay falls quadratically to the sustain, and the last
// min(release, dur) seconds are multiplied by a squared ramp to 0. With sustain 0.5, halfway
// through the decay e = 0.5 + 0.5 * 0.25 = 0.625.
double Envelope(const Voice& v, double t) {
  double e = 1.0;
  if (v.attack > 0 && t < v.attack) {
    e = t / v.attack;
  } else if (v.decay > 0 && t < v.attack + v.decay) {
    const double x = 1.0 - (t - v.attack) / v.decay;
    e = v.sustain + (1.0 - v.sustain) * x * x;
  } else {
    e = v.sustain;
  }
  const double rel = std::min(v.release, v.dur);
  if (rel > 0 && t > v.dur - rel) {
    const double x = std::max(0.0, (v.dur - t) / rel);
    e *= x * x;
  }
  return e;
}

void Render(const Voice& v, std::vector<double>& mix) {
  // Samples past the end of mix are not written, so a recipe length shorter than a voice cuts it
  // off.
  const size_t first = static_cast<size_t>(std::lround(v.start * kWavRate));
  const size_t count = static_cast<size_t>(std::lround(v.dur * kWavRate));
  double phase = 0, held = 0;
  // A linear congruential generator seeded from v.seed. random() maps the top 24 bits to [-1, 1):
  // (0..2^24-1) / 2^23 - 1.
  uint32_t rng = v.seed * 2654435761u + 1;
  auto random = [&rng] {
    rng = rng * 1664525u + 1013904223u;
    return static_cast<double>(rng >> 8) / 8388608.0 - 1.0;
  };
  Svf low, high;
  // Dividing by tanh(drive) keeps a full-scale ±1 input at ±1 after clipping.
  const double drive = v.drive > 0 ? std::tanh(v.drive) : 1.0;
  for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
    const double t = static_cast<double>(i) / kWavRate;
    const double x = t / v.dur;
    // Exponential sweep: 100 to 400 Hz is at 200 Hz halfway through.
    double f = v.freq0 * std::pow(v.freq1 / v.freq0, x);
    if (v.vibDepth > 0) f *= 1.0 + v.vibDepth * std::sin(2 * kPi * v.vibRate * t);
    // Capped at one cycle per sample.
    const double dt = std::min(f / kWavRate, 1.0);
    double s = 0;
    switch (v.wave) {
      case Wave::Sine: s = std::sin(2 * kPi * phase); break;
      case Wave::Square: {
        s = phase < v.duty ? 1.0 : -1.0;
        s += PolyBlep(phase, dt);
        // The falling edge sits at phase == duty; shifting by 1 - duty moves it to 0 so the same
        // correction applies there.
        s -= PolyBlep(std::fmod(phase + 1.0 - v.duty, 1.0), dt);
        s -= 2.0 * v.duty - 1.0;  // a narrow pulse would sit off centre
        break;
      }
      case Wave::Saw: s = 2.0 * phase - 1.0 - PolyBlep(phase, dt); break;
      case Wave::Triangle: s = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
      case Wave::Noise:
        // The value holds until the phase wraps, so the frequency sets how often noise changes.
        if (i == 0 || phase + dt >= 1.0) held = random();
        s = held;
        break;
    }
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    if (v.lowpass0 > 0) {
      const double fc = v.lowpass0 * std::pow(v.lowpass1 / v.lowpass0, x);
      s = low.Run(s, fc, v.resonance).first;
    }
    if (v.highpass > 0) s = high.Run(s, v.highpass, 0.7).second;
    if (v.drive > 0) s = std::tanh(v.drive * s) / drive;
    mix[first + i] += s * v.level * Envelope(v, t);
  }
}

}  // namespace

// kSteps gives semitones above C. MIDI = 12 * (octave + 1) + semi, so A4 is 60 + 9 = 69, which
// gives 440 Hz. Only one accidental and a single-digit octave are accepted.
double NoteFrequency(const std::string& name) {
  static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
  int semi = kSteps[name[0] - 'A'];
  size_t at = 1;
  if (name[at] == '#') semi++, at++;
  else if (name[at] == 'b') semi--, at++;
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') return 0;
  const int midi = 12 * (name[at] - '0' + 1) + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool ParseRecipe(const std::string& text, Recipe& recipe, std::string& error) {
  // The recipe is reset first, so earlier contents never mix with this parse.
  recipe = Recipe{};
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  bool inVoice = false;
  Draft draft;
  while (std::getline(in, raw)) {
    const RecipeLine line(++lineNo, raw);
    if (line.words.empty()) continue;
    if (line.Key() == "voice") {
      if (line.words.size() != 1) return line.Bad("takes nothing", error);
      if (inVoice && !CloseDraft(draft, recipe, error)) return false;
      draft = Draft{};
      draft.line = lineNo;
      // The default seed is one more than the number of voices already pushed, note copies
      // included, so noise voices differ unless a seed is given.
      draft.voice.seed = static_cast<uint32_t>(recipe.voices.size() + 1);
      inVoice = true;
    } else if (IsRecipeSetting(line.Key())) {
      if (!RecipeSetting(line, recipe, error)) return false;
    } else if (!inVoice) {
      return line.Bad("unknown setting, or needs a voice line first", error);
    } else if (!VoiceSetting(line, draft, error)) {
      return false;
    }
  }
  if (inVoice && !CloseDraft(draft, recipe, error)) return false;
  // A length with no voices is allowed and renders silence.
  if (recipe.voices.empty() && recipe.length <= 0) {
    error = "a recipe needs a voice or a length";
    return false;
  }
  return true;
}

std::vector<int16_t> Synthesize(const Recipe& r) {
  // A length of 0 means the end of the latest-ending voice.
  double end = r.length;
  if (end <= 0)
    for (const Voice& v : r.voices) end = std::max(end, v.start + v.dur);
  // At least two samples, so the first and last samples are distinct for the fades and the zeroing
  // below.
  const size_t n = std::max<size_t>(2, static_cast<size_t>(std::lround(end * kWavRate)));
  std::vector<double> mix(n, 0.0);
  for (const Voice& v : r.voices) Render(v, mix);
  if (r.echoTime > 0) {
    const size_t d = static_cast<size_t>(std::lround(r.echoTime * kWavRate));
    // The loop runs forward over samples that already hold echoes, so repeats feed further
    // repeats. With echo 0.25 s, d = lround(5512.5) = 5513.
    for (size_t i = d; i < n; ++i) mix[i] += r.echoFeedback * mix[i - d];
  }
  // Each fade is a linear ramp capped at half the sound.
  const size_t in = std::min(n / 2, static_cast<size_t>(r.fadeIn * kWavRate));
  const size_t out = std::min(n / 2, static_cast<size_t>(r.fadeOut * kWavRate));
  for (size_t i = 0; i < in; ++i) mix[i] *= static_cast<double>(i) / in;
  for (size_t i = 0; i < out; ++i) mix[n - 1 - i] *= static_cast<double>(i) / out;
  // Zero ends satisfy CheckWav's rule that the first and last samples be near zero.
  mix[0] = mix[n - 1] = 0;
  double peak = 0;
  for (double s : mix) peak = std::max(peak, std::fabs(s));
  // At -3 dB the peak maps to 10^-0.15 * 32768, about 23197. A silent mix gets scale 0 and stays
  // all zero.
  const double scale = peak > 0 ? std::pow(10.0, r.peakDb / 20.0) * 32768.0 / peak : 0.0;
  std::vector<int16_t> pcm(n);
  for (size_t i = 0; i < n; ++i)
    pcm[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i] * scale), -32767L, 32767L));
  return pcm;
}

}  // namespace tools
