// Sound effects on the recording audio fake: the two ways an effect plays,
// the fall-backs to the wave channel, the volume and its level table.
#include "audio/osound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/wavfixtures.h"

namespace fs = std::filesystem;
using headless::Heard;

namespace {

// Builds a canonical WAV whose data chunk is exactly the given bytes, 16-bit unless told
// otherwise. The tests later compare buffer and wave-channel samples against these same bytes, so
// Wav({1, 2, 3, 4, 5, 6}) is expected back byte for byte.
std::vector<uint8_t> Wav(const std::vector<uint8_t>& samples, uint16_t bits = 16) {
  return fixtures::CanonicalWav(samples, bits);
}

// Every test in the fixture shares one headless host, so flags set on its fake audio
// (refuseBuffers, lockFails, wavePlays, wavesLoaded) outlive each OSound made in a loop. That is
// why the looping tests clear those counters themselves at the start of each pass.
class SoundTest : public ::testing::Test {
 protected:
  headless::Headless hp;
  // The reference is taken from hp during member initialisation, so hp must stay declared above
  // it.
  headless::FakeAudio& audio = hp.Audio();
  fs::path dir;

  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory. TearDown removes the directory with everything written into it.
    dir = fs::temp_directory_path() / ("vmq-sound-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes the bytes to a file of that name inside the test directory, replacing any earlier file
  // of the same name, and returns its full path for Register or MapFile.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (dir / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  // The default six-byte effect; most tests expect exactly {1, 2, 3, 4, 5, 6} to reach a buffer or
  // the wave channel.
  std::string Effect(const std::string& name = "a.wav") { return Write(name, Wav({1, 2, 3, 4, 5, 6})); }
};

TEST(SoundLevel, AttenuationInHundredthsOfADecibel) {
  // Each pair is a volume and its expected attenuation, running from -3000 at volume 0 to 0 at
  // 65535. Neighbouring points pin the rounding: 32767 gives -1500 but 32768 gives -1499, and 1
  // gives -2999, so any change in how the level is rounded fails here.
  const std::vector<std::pair<int, int>> table = {
      {0, -3000},     {16383, -2250}, {32767, -1500}, {49151, -750},  {65535, 0},     {32768, -1499},
      {1, -2999},     {4369, -2800},  {8738, -2600},  {13107, -2399}, {17476, -2200}, {21845, -2000},
      {26214, -1799}, {30583, -1599}, {34952, -1400}, {52428, -599},  {56797, -399},  {61166, -199},
  };
  for (const auto& [volume, level] : table) EXPECT_EQ(OSoundData::Attenuation(volume), level) << volume;
}

TEST_F(SoundTest, BuffersOfTheirOwnDependOnTheSystemVersionAndTheDevice) {
  struct Case {
    int major, minor;
    bool device, result;
  };
  // The expected results refuse buffers on 3.9, 4.0 and 4.9 but grant them on 3.10, 4.10 and 5.0.
  // With no device, even 6.1 is refused.
  const std::vector<Case> cases = {
      {4, 0, true, false}, {4, 9, true, false}, {3, 9, true, false}, {4, 10, true, true},
      {5, 0, true, true},  {3, 10, true, true}, {6, 1, false, false},
  };
  for (const Case& c : cases) {
    hp.SetSystemVersion({c.major, c.minor});
    audio.deviceAvailable = c.device;
    OSound sound(hp);
    EXPECT_EQ(sound.SetDirectSound(true), c.result) << c.major << "." << c.minor;
    // Mode 1 follows a granted request for buffers and mode 0 the wave channel.
    EXPECT_EQ(sound.mode, c.result ? 1 : 0);
    // Going back to the wave channel needs no device, so it succeeds in every case.
    EXPECT_TRUE(sound.SetDirectSound(false));
    EXPECT_EQ(sound.mode, 0);
  }
}

// A game started without a sound device plays its effects on the wave
// channel. The first device that comes gives them buffers of their own, as
// a normal start does, unless the wave channel was asked for or the system
// is too old for buffers.
TEST_F(SoundTest, EffectsGetBuffersOfTheirOwnWhenADeviceComesAfterTheStart) {
  struct Case {
    const char* what;
    int major;
    bool buffers;
    int mode;  // once the device has come
  };
  const std::vector<Case> cases = {
      {"buffers asked for", 5, true, 1},
      {"the wave channel asked for", 5, false, 0},
      {"a system too old for buffers", 4, true, 0},
  };
  // The file is written once, but each case builds its own host so its buffer and wave lists start
  // empty.
  const std::string path = Effect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::Headless host;
    headless::FakeAudio& fake = host.Audio();
    host.SetSystemVersion({c.major, 0});
    fake.deviceAvailable = false;
    OSound sound(host);
    // Without a device the request for buffers fails here. The second call below records which
    // mode the case wants once a device appears; its result is not checked.
    EXPECT_FALSE(sound.SetDirectSound(true));
    sound.SetDirectSound(c.buffers);
    ASSERT_TRUE(sound.Register(SoundGunShot, path));
    sound.Play(SoundGunShot, true);
    // Before the device comes, the single play can only go to the wave channel.
    EXPECT_EQ(fake.wavePlays.size(), 1u);
    fake.RegainDevice();
    // Two plays after the device: in the buffers case the first creates and starts the buffer, and
    // the second, with interrupt, restarts it. That gives {Started, Restarted} and leaves the wave
    // count at 1.
    sound.Play(SoundGunShot, true);
    sound.Play(SoundGunShot, true);
    EXPECT_EQ(sound.mode, c.mode);
    if (c.mode == 1) {
      ASSERT_EQ(fake.buffers.size(), 1u);
      EXPECT_EQ(fake.buffers[0]->samples, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
      EXPECT_EQ(fake.buffers[0]->plays, (std::vector<Heard>{Heard::Started, Heard::Restarted}));
      EXPECT_EQ(fake.wavePlays.size(), 1u);
    } else {
      EXPECT_TRUE(fake.buffers.empty());
      EXPECT_EQ(fake.wavePlays.size(), 3u);
    }
  }
}

// Expected outcomes: on a buffer, interrupting a sounding effect restarts it, while not
// interrupting lets it go on. On the wave channel, a play always starts unless the channel is
// already sounding and interrupt is false, in which case it is dropped.
TEST_F(SoundTest, PlayMatrix) {
  struct Case {
    bool buffers, interrupt, sounding;
    Heard heard;
  };
  const std::vector<Case> cases = {
      {true, true, true, Heard::Restarted},   {true, true, false, Heard::Started},
      {true, false, true, Heard::WentOn},     {true, false, false, Heard::Started},
      {false, true, true, Heard::Started},    {false, true, false, Heard::Started},
      {false, false, true, Heard::Dropped},   {false, false, false, Heard::Started},
  };
  const std::string path = Effect();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.buffers ? "buffers" : "wave channel") + (c.interrupt ? " interrupt" : "") +
                 (c.sounding ? " sounding" : ""));
    // Only wavePlays needs clearing. Each pass's OSound releases its buffer when it goes out of
    // scope, which is why the next pass can assert exactly one buffer.
    audio.wavePlays.clear();
    OSound sound(hp);
    ASSERT_EQ(sound.SetDirectSound(c.buffers), true);
    ASSERT_TRUE(sound.Register(SoundGunShot, path));
    if (c.buffers) {
      ASSERT_EQ(audio.buffers.size(), 1u);
      // Marks the fake buffer as still playing before Play, so the interrupt flag decides what is
      // heard.
      audio.buffers[0]->sounding = c.sounding;
      sound.Play(SoundGunShot, c.interrupt);
      EXPECT_EQ(audio.buffers[0]->plays, std::vector<Heard>{c.heard});
      EXPECT_TRUE(audio.wavePlays.empty());
    } else {
      audio.waveSounding = c.sounding;
      sound.Play(SoundGunShot, c.interrupt);
      ASSERT_EQ(audio.wavePlays.size(), 1u);
      EXPECT_EQ(audio.wavePlays[0].heard, c.heard);
      EXPECT_EQ(audio.wavePlays[0].samples, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    }
  }
}

// Each effect gets its own buffer. The second play is Started, not WentOn, even without interrupt,
// because its own buffer was silent.
TEST_F(SoundTest, TwoEffectsSoundTogetherOnBuffersOfTheirOwn) {
  OSound sound(hp);
  ASSERT_TRUE(sound.SetDirectSound(true));
  sound.Register(SoundGunShot, Effect("a.wav"));
  sound.Register(SoundPowerUp, Write("b.wav", Wav({9, 9})));
  sound.Play(SoundGunShot, true);
  sound.Play(SoundPowerUp, false);
  ASSERT_EQ(audio.buffers.size(), 2u);
  for (auto* b : audio.buffers) EXPECT_EQ(b->plays, std::vector<Heard>{Heard::Started});
  // Each buffer holds its own file's samples.
  EXPECT_EQ(audio.buffers[0]->samples, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(audio.buffers[1]->samples, (std::vector<uint8_t>{9, 9}));
}

// Playing an id that was never registered must reach neither output, and with enabled at 0 even a
// registered id stays silent. Both modes are checked.
TEST_F(SoundTest, NothingPlaysForAnUnregisteredIdOrWhileDisabled) {
  for (bool buffers : {false, true}) {
    OSound sound(hp);
    sound.SetDirectSound(buffers);
    sound.Register(SoundClick, Effect());
    sound.Play(SoundHover, true);
    sound.enabled = 0;
    sound.Play(SoundClick, true);
    EXPECT_TRUE(audio.wavePlays.empty());
    for (auto* b : audio.buffers) EXPECT_TRUE(b->plays.empty());
  }
}

TEST_F(SoundTest, RegistrationReadsTheFileAndReplacesAnEarlierOne) {
  OSound sound(hp);
  ASSERT_TRUE(sound.SetDirectSound(true));
  // A failed first registration leaves no entry at all.
  EXPECT_FALSE(sound.Register(SoundClick, (dir / "missing.wav").string()));
  EXPECT_TRUE(sound.waves.empty());
  ASSERT_TRUE(sound.Register(SoundClick, Effect("a.wav")));
  // A failed re-registration keeps the earlier, working entry instead of clearing it.
  EXPECT_FALSE(sound.Register(SoundClick, (dir / "missing.wav").string()));
  EXPECT_EQ(sound.waves.at(SoundClick).fileName, (dir / "a.wav").string());  // kept
  ASSERT_TRUE(sound.Register(SoundClick, Write("b.wav", Wav({7, 7, 7, 7}))));
  EXPECT_EQ(sound.waves.at(SoundClick).bytes, Wav({7, 7, 7, 7}));
  // The buffer's view is the registered bytes, not a second copy.
  EXPECT_EQ(sound.waves.at(SoundClick).soundData->view.data(), sound.waves.at(SoundClick).bytes.data());
  ASSERT_EQ(audio.buffers.size(), 1u);  // the first buffer is gone
  EXPECT_EQ(audio.buffers[0]->samples, (std::vector<uint8_t>{7, 7, 7, 7}));
}

// Effects registered in wave mode get no buffers until buffers are switched on. At that point one
// buffer is made per registered effect, and switching back to the wave channel releases them all.
TEST_F(SoundTest, SwitchingModesMakesAndReleasesTheBuffers) {
  OSound sound(hp);
  sound.Register(SoundClick, Effect("a.wav"));
  sound.Register(SoundWon, Effect("b.wav"));
  EXPECT_TRUE(audio.buffers.empty());
  ASSERT_TRUE(sound.SetDirectSound(true));
  EXPECT_EQ(audio.buffers.size(), 2u);
  EXPECT_TRUE(sound.SetDirectSound(true));  // already in force
  // The repeated request for buffers must not open the device a second time.
  EXPECT_EQ(audio.devicesOpened, 1);
  ASSERT_TRUE(sound.SetDirectSound(false));
  EXPECT_TRUE(audio.buffers.empty());
  sound.Play(SoundWon, false);
  EXPECT_EQ(audio.wavePlays.size(), 1u);
}

TEST_F(SoundTest, AnEffectWithoutABufferPlaysOnTheWaveChannelMadeReadyOnce) {
  // A buffer the device refuses, and a buffer that cannot be locked for
  // filling.
  struct Case {
    const char* what;
    bool refuse, lockFails;
  };
  const std::vector<Case> cases = {{"refused buffer", true, false}, {"lock failure", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    audio.wavePlays.clear();
    // Both counters live on the shared fake, so they are reset for each case.
    audio.wavesLoaded = 0;
    audio.refuseBuffers = c.refuse;
    audio.lockFails = c.lockFails;
    OSound sound(hp);
    ASSERT_TRUE(sound.SetDirectSound(true));
    ASSERT_TRUE(sound.Register(SoundLost, Write("x.wav", Wav({1, 2}))));
    // Either failure leaves the effect without sound data, so Play falls back to the wave channel.
    EXPECT_EQ(sound.waves.at(SoundLost).soundData, nullptr);
    EXPECT_EQ(audio.wavesLoaded, 1);  // at registration
    for (int i = 0; i < 3; ++i) sound.Play(SoundLost, true);
    EXPECT_EQ(audio.wavesLoaded, 1);  // never again at a play
    ASSERT_EQ(audio.wavePlays.size(), 3u);
    EXPECT_EQ(audio.wavePlays[0].samples, (std::vector<uint8_t>{1, 2}));
  }
}

// What the reader refuses is not handed to any other loader: no buffer, no
// wave, nothing heard in either mode.
TEST_F(SoundTest, AFileTheReaderRefusesIsSilentInBothModes) {
  // Dropping the final byte leaves the data chunk claiming more bytes than the file holds.
  std::vector<uint8_t> shortFile = Wav({1, 2, 3, 4});
  shortFile.pop_back();
  std::vector<uint8_t> badHeader = Wav({1, 2});
  // Byte 22 is the channel count in the canonical layout, whose format block starts at byte 20.
  badHeader[22] = 0;  // no channels
  std::vector<uint8_t> adpcm = Wav({1, 2, 3, 4});
  adpcm[20] = 2;  // format tag 2: compressed
  // 8-bit mono at 1000 Hz: 20 s, which would grow 350 times in the device.
  std::vector<uint8_t> tooLong = fixtures::RiffWave(
      {{"fmt ", 16, fixtures::WavFormatBlock(1, 1, 1000, 8)}, {"data", 20000, std::vector<uint8_t>(20000, 0x80)}});
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"bad header", badHeader}, {"short file", shortFile}, {"compressed", adpcm}, {"too long", tooLong}};
  for (bool buffers : {true, false})
    for (const auto& [what, file] : cases) {
      SCOPED_TRACE(std::string(what) + (buffers ? ", buffers" : ", wave channel"));
      audio.wavePlays.clear();
      audio.wavesLoaded = 0;
      OSound sound(hp);
      ASSERT_TRUE(sound.SetDirectSound(buffers));
      // Register succeeds because the file itself was read. The refusal happens later, when the
      // layout is checked, and wavesLoaded staying 0 shows that no wave-channel fallback is tried
      // either.
      EXPECT_TRUE(sound.Register(SoundLost, Write("x.wav", file)));  // read, but refused
      sound.Play(SoundLost, true);
      EXPECT_EQ(sound.waves.at(SoundLost).soundData, nullptr);
      EXPECT_TRUE(audio.buffers.empty());
      EXPECT_EQ(audio.wavesLoaded, 0);
      EXPECT_TRUE(audio.wavePlays.empty());
    }
}

// Buffers and the wave channel follow one curve: volume 0 is 30 dB down on
// either, never silence on one and sound on the other.
TEST_F(SoundTest, EveryEffectFollowsOneVolumeCurve) {
  // Refusing buffers sends the effect to the wave channel even in buffers mode. This lets the wave
  // levels be checked against the same Attenuation values that buffers use.
  audio.refuseBuffers = true;
  OSound sound(hp);
  ASSERT_TRUE(sound.SetDirectSound(true));
  sound.Register(SoundClick, Effect());
  for (const auto& [volume, level] : std::vector<std::pair<int, int>>{{0, -3000}, {32767, -1500}, {65535, 0}}) {
    sound.SetVolume(volume);
    sound.Play(SoundClick, true);
    ASSERT_FALSE(audio.wavePlays.empty());
    EXPECT_EQ(audio.wavePlays.back().level, level) << volume;
    EXPECT_EQ(audio.wavePlays.back().level, OSoundData::Attenuation(volume));
  }
}

// A lost buffer is restored once, refilled from the registered bytes and then started. If
// refilling fails because the lock fails, the play moves to the wave channel and the buffer's play
// list stays at one entry.
TEST_F(SoundTest, ALostBufferIsRestoredAndFilledAgainAtItsNextPlay) {
  OSound sound(hp);
  ASSERT_TRUE(sound.SetDirectSound(true));
  sound.Register(SoundGunShot, Effect());
  headless::FakeBuffer* b = audio.buffers.at(0);
  b->samples.assign(b->samples.size(), 0);  // lost samples
  b->lost = true;
  sound.Play(SoundGunShot, true);
  EXPECT_EQ(b->restores, 1);
  EXPECT_EQ(b->samples, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(b->plays, std::vector<Heard>{Heard::Started});
  // One that cannot be filled again sounds on the wave channel instead.
  b->lost = true;
  b->lockFails = true;
  sound.Play(SoundGunShot, true);
  EXPECT_EQ(b->plays.size(), 1u);
  EXPECT_EQ(audio.wavePlays.size(), 1u);
}

TEST_F(SoundTest, TheVolumeLivesInTheWaveOutLineInBothModes) {
  for (bool buffers : {true, false}) {
    SCOPED_TRACE(buffers ? "buffers" : "wave channel");
    // The line is set before OSound exists, so the constructor finds 40000 there and saves it. The
    // working volume starts at 32768.
    audio.SetLineVolume(plat::MixerLine::WaveOut, 40000);
    {
      OSound sound(hp);
      EXPECT_EQ(sound.savedVolume, 40000);
      EXPECT_EQ(sound.volume, 32768);
      sound.SetDirectSound(buffers);
      sound.Register(SoundClick, Effect());
      sound.SetVolume(0);
      EXPECT_EQ(sound.volumeOut.GetVolume(), 0);  // reads back what was set
      // SetVolume writes the WaveOut line at once, in either mode.
      EXPECT_EQ(audio.LineVolume(plat::MixerLine::WaveOut), 0u);
      if (buffers) {
        headless::FakeBuffer* b = audio.buffers.at(0);
        EXPECT_EQ(b->volumeSets, 0);  // applied at the next play
        sound.Play(SoundClick, false);
        EXPECT_EQ(b->volume, -3000);  // 30 dB down, still heard
        EXPECT_EQ(b->plays.size(), 1u);
      }
      // -1 lies outside the line's range, so the line keeps 0.
      sound.SetVolume(-1);  // refused by the line
      EXPECT_EQ(sound.volumeOut.GetVolume(), 0);
    }
    // Only the wave channel gives the line back its volume at start.
    EXPECT_EQ(audio.LineVolume(plat::MixerLine::WaveOut), buffers ? 0u : 40000u);
  }
}

TEST_F(SoundTest, ReadingPastTheSamplesPadsWithSilence) {
  // For both bit depths, four data bytes are read as 3, then 1 with padding. Silence is 128 for
  // 8-bit samples and 0 for 16-bit samples, so the padded tail differs. Rewind returns to the
  // first byte, and Unmap drops the size to 0 so later reads return nothing.
  for (uint16_t bits : {8, 16}) {
    // Built without a host; only the file mapping and reading are exercised.
    OSoundData data(nullptr);
    ASSERT_TRUE(data.MapFile(Write("p.wav", Wav({10, 20, 30, 40}, bits))));
    EXPECT_EQ(data.DataSize(), 4u);
    uint8_t out[6] = {};
    EXPECT_EQ(data.Read(out, 3), 3u);
    EXPECT_EQ(data.Read(out, 6), 1u);
    const uint8_t pad = bits == 8 ? 128 : 0;
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{40, pad, pad, pad, pad, pad})) << bits;
    EXPECT_EQ(data.Read(out, 6), 0u);  // all read
    data.Rewind();
    EXPECT_EQ(data.Read(out, 2), 2u);
    EXPECT_EQ(out[0], 10);
    data.Unmap();
    EXPECT_EQ(data.DataSize(), 0u);
    EXPECT_EQ(data.Read(out, 2), 0u);
  }
}

}  // namespace
