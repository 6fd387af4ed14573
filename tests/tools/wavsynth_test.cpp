/*
 * Parses recipes from text, renders them to 16-bit samples and checks the result: sample count,
 * peak level, fades, centring, pitch and repeatability. A note line must repeat its voice, and a
 * bad recipe must be refused with an error naming the line or the rule. The counts below go by
 * 2205 samples per tenth of a second.
 */
#include "tools/wavsynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tools/wavfile.h"

namespace {

using tools::ParseRecipe;
using tools::Recipe;
using tools::Synthesize;

// EXPECT rather than ASSERT, so a recipe that fails to parse still returns a default Recipe and
// the test goes on, with the parser's error in the failure message.
Recipe Parse(const std::string& text) {
  Recipe r;
  std::string error;
  EXPECT_TRUE(ParseRecipe(text, r, error)) << error;
  return r;
}

// Widening each sample to int before abs means -32768 gives 32768 instead of overflowing int16_t.
int Peak(const std::vector<int16_t>& pcm) {
  int peak = 0;
  for (int16_t s : pcm) peak = std::max(peak, std::abs(int{s}));
  return peak;
}

TEST(WavSynth, NormalisesToThePeakAndFadesBothEnds) {
  const char* waves[] = {"sine", "square", "square 0.2", "saw", "triangle", "noise"};
  for (const char* wave : waves) {
    // Every wave shape gets the same voice: 0.2 s sweeping from 300 to 900 Hz, with a 0.01 s fade
    // in and a 0.02 s fade out.
    const Recipe r = Parse(std::string("fade 0.01 0.02\nvoice\n wave ") + wave + "\n dur 0.2\n freq 300 900\n");
    const std::vector<int16_t> pcm = Synthesize(r);
    // 0.2 s at 2205 samples per tenth of a second gives 4410.
    ASSERT_EQ(pcm.size(), 4410u) << wave;
    EXPECT_NEAR(Peak(pcm), 23198, 1) << wave;  // -3 dBFS
    EXPECT_EQ(pcm.front(), 0) << wave;
    EXPECT_EQ(pcm.back(), 0) << wave;
    // Inside the fades the level grows from nothing: no sample above its ramp.
    const size_t in = 220, out = 441;
    // The fades in samples: 0.01 s is 220.5, taken as 220, and 0.02 s is 441; sample i of the fade
    // in, or i from the end, may reach at most i/in of the peak, plus one for rounding.
    for (size_t i = 0; i < in; ++i) EXPECT_LE(std::abs(pcm[i]), 23198.0 * i / in + 1) << wave << " at " << i;
    for (size_t i = 0; i < out; ++i)
      EXPECT_LE(std::abs(pcm[pcm.size() - 1 - i]), 23198.0 * i / out + 1) << wave << " at end-" << i;
    // Centred: a narrow pulse must not leave a constant offset.
    const double mean = std::accumulate(pcm.begin(), pcm.end(), 0.0) / pcm.size();
    // An uncentred duty-0.2 square at ±23198 would average 0.2·23198 − 0.8·23198 ≈ −13919, far
    // outside this bound of 600.
    EXPECT_LT(std::fabs(mean), 600) << wave;
    std::string error;
    tools::WavInfo info;
    // The samples must also make a WAV file that CheckWav accepts.
    EXPECT_TRUE(tools::CheckWav(tools::WriteWav(pcm), info, error)) << wave << ": " << error;
  }
}

TEST(WavSynth, OtherPeakLevelsAndSilence) {
  // Where -3 dBFS gives 23198, -6 gives 16423; a recipe with only a length renders that many
  // silent samples.
  EXPECT_NEAR(Peak(Synthesize(Parse("peak -6\nvoice\n dur 0.05\n"))), 16423, 1);
  const std::vector<int16_t> silence = Synthesize(Parse("length 0.1\n"));
  EXPECT_EQ(silence.size(), 2205u);
  EXPECT_EQ(Peak(silence), 0);
}

TEST(WavSynth, LengthComesFromTheVoicesOrTheRecipe) {
  // With no length, the sound lasts until the last voice ends: start 0.1 plus dur 0.2 is 0.3 s, or
  // 6615 samples.
  EXPECT_EQ(Synthesize(Parse("voice\n start 0.1\n dur 0.2\n")).size(), 6615u);
  const std::vector<int16_t> cut = Synthesize(Parse("length 0.05\nvoice\n dur 0.2\n"));
  // A length shorter than the voice cuts it: 0.05 s is 1102.5 samples, given as 1103, and the cut
  // sound still ends on zero.
  EXPECT_EQ(cut.size(), 1103u);
  EXPECT_EQ(cut.back(), 0);
}

// Up to the bound, a recipe still gets all it asks for.
TEST(WavSynth, TenSecondsIsTheLongestSound) {
  // Each text ends at exactly 10 s: 9.5 + 0.5; the second C4 five steps of 1.9 in, at 9.5, plus
  // its 0.5 duration; and a plain length of 10.
  for (const char* text : {"voice\n start 9.5\n dur 0.5\n", "voice\n dur 0.5\n notes 1.9 C4 - - - - C4\n",
                           "length 10\nvoice\n"}) {
    Recipe r;
    std::string error;
    ASSERT_TRUE(ParseRecipe(text, r, error)) << text << error;
    EXPECT_EQ(Synthesize(r).size(), 10u * tools::kWavRate) << text;
  }
}

TEST(WavSynth, NotesRepeatTheVoiceAtEachStep) {
  // Steps of 0.25 s from the voice's start of 0.5 put A4 at 0.5, the '-' rest makes no voice, and
  // C#5 falls at 1.0; the '#' starts a comment. Each note replaces freq0 and scales freq1 by the
  // same ratio, so 100→50 becomes 440→220.
  const Recipe r = Parse("voice\n start 0.5\n dur 0.1\n freq 100 50\n notes 0.25 A4 - C#5 # rest, then a sharp\n");
  ASSERT_EQ(r.voices.size(), 2u);
  EXPECT_DOUBLE_EQ(r.voices[0].start, 0.5);
  EXPECT_NEAR(r.voices[0].freq0, 440.0, 1e-9);
  EXPECT_NEAR(r.voices[0].freq1, 220.0, 1e-9);  // the sweep's ratio is kept
  EXPECT_DOUBLE_EQ(r.voices[1].start, 1.0);
  EXPECT_NEAR(r.voices[1].freq0, 554.365, 0.001);
}

TEST(WavSynth, RendersTheSameEveryTime) {
  const Recipe r = Parse("voice\n wave noise\n dur 0.05\n lowpass 3000 300\n");
  // Noise and filter included, two renderings of one recipe must match sample for sample.
  EXPECT_EQ(Synthesize(r), Synthesize(r));
}

TEST(WavSynth, PitchIsWhereTheRecipeSaysIt) {
  // A steady 441 Hz sine crosses zero upwards 441 times a second.
  const std::vector<int16_t> pcm = Synthesize(Parse("fade 0 0\nvoice\n dur 1\n freq 441\n env 0 0 1 0\n"));
  int rising = 0;
  // An upward crossing is a negative sample followed by one at or above zero; 1 s of 441 Hz has
  // 441 of them, with one either way allowed for the edges.
  for (size_t i = 1; i < pcm.size(); ++i) rising += pcm[i - 1] < 0 && pcm[i] >= 0;
  EXPECT_NEAR(rising, 441, 1);
}

TEST(WavSynth, NoteFrequencies) {
  EXPECT_DOUBLE_EQ(tools::NoteFrequency("A4"), 440.0);
  EXPECT_NEAR(tools::NoteFrequency("C4"), 261.626, 0.001);
  EXPECT_NEAR(tools::NoteFrequency("Eb3"), 155.563, 0.001);
  EXPECT_NEAR(tools::NoteFrequency("C#5"), tools::NoteFrequency("Db5"), 1e-9);
  // Each of these must give 0: empty, no octave, a letter outside A-G, lower case, octave 10, a
  // sharp with no octave, and an unknown accidental.
  for (const char* bad : {"", "A", "H4", "a4", "C10", "C#", "Cx4"}) EXPECT_EQ(tools::NoteFrequency(bad), 0) << bad;
}

TEST(WavSynth, RefusesBadRecipes) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each bad recipe must fail, and its error must contain the given text, which often includes the
  // line it names.
  const Case cases[] = {
      {"", "needs a voice"},
      {"dur 0.1\n", "line 1"},
      {"voice\n wave pink\n", "line 2"},
      {"voice\n wave sine 0.5\n", "duty"},
      {"voice\n wave square 1.5\n", "duty"},
      {"voice\n dur 0.1x\n", "line 2"},
      {"voice\n dur 0\n", "dur > 0"},
      {"voice\n\n freq Q4\n", "line 3"},
      {"voice\n env 0 0 2 0\n", "sustain"},
      {"voice\n notes 0.1 C4 Z9\n", "unknown note"},
      {"voice\n vibrato 5 1.5\n", "depth"},
      {"voice\n lowpass 0\n", "line 2"},
      {"length 20\n", "length"},
      {"peak 1\nvoice\n", "dBFS"},
      {"echo 0.1 1\nvoice\n", "feedback"},
      {"voice\n colour red\n", "unknown"},
      {"voice 2\n", "takes nothing"},
      // Every time is bounded, so no recipe asks for more than 10 s of
      // samples (dur 1e9 ran out of memory, dur 3000 took 658 MB).
      {"voice\n dur 1e9\n", "line 2: dur: wants seconds 0-10"},
      {"length 1\nvoice\n dur 3000\n", "line 3: dur: wants seconds 0-10"},
      {"voice\n start 1e9\n", "line 2: start: wants seconds 0-10"},
      {"length 10.5\nvoice\n", "line 1: length"},
      {"voice\n\n start 6\n dur 4.5\n", "line 1: voice ends after 10 s"},
      {"voice\n dur 0.5\n notes 2 C4 - - - - C4\n", "line 1: voice ends after 10 s"},  // the last at 10 s
      {"fade 1e300 0\nvoice\n", "line 1: fade"},
      {"voice\necho 20 0.5\n", "line 2: echo"},
  };
  for (const Case& c : cases) {
    Recipe r;
    std::string error;
    EXPECT_FALSE(ParseRecipe(c.text, r, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
}

}  // namespace
