// Sound effect synthesis from a small text recipe: voices of oscillators or
// noise with pitch sweeps, envelopes and filters, mixed, faded at both ends
// and normalised to a peak level. The recipe format is described in
// data/sounds/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Voice {
  Wave wave = Wave::Sine;
  double start = 0;                // seconds
  double dur = 0.1;                // seconds
  double freq0 = 440, freq1 = 440; // exponential sweep over the voice
  double duty = 0.5;               // square only
  double level = 1.0;
  double attack = 0.002, decay = 0, sustain = 1.0, release = 0.01;
  double vibRate = 0, vibDepth = 0;       // Hz, fraction of the frequency
  double lowpass0 = 0, lowpass1 = 0;      // Hz, 0 = off; swept like the pitch
  double resonance = 0.7;                 // filter Q
  double highpass = 0;                    // Hz, 0 = off
  double drive = 0;                       // soft clipping, 0 = off
  uint32_t seed = 1;                      // noise
};

// Every time a recipe gives (its length, a voice's start, length and end, the
// fades and the echo) is at most this many seconds: longer than any sound
// the game plays, and a bound on what a build may take.
inline constexpr double kMaxRecipeSeconds = 10;

struct Recipe {
  double length = 0;          // seconds; 0 = up to the end of the last voice
  double peakDb = -3.0;
  double fadeIn = 0.002, fadeOut = 0.008;  // seconds
  double echoTime = 0, echoFeedback = 0;   // one feedback delay over the mix
  std::vector<Voice> voices;
};

// Parses a recipe; on failure returns false with "line N: reason".
bool ParseRecipe(const std::string& text, Recipe& recipe, std::string& error);

// Renders at the WAV rate: mixed, faded, normalised to recipe.peakDb (a
// silent recipe stays silent).
std::vector<int16_t> Synthesize(const Recipe& recipe);

// Frequency of a note name such as "A4" (440 Hz), "C#5" or "Eb3"; 0 when
// the text is no note.
double NoteFrequency(const std::string& name);

}  // namespace tools
