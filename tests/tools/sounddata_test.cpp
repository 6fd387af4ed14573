/*
 * Tests the data build steps. BuildSounds turns numbered .sfx recipes into wav/i<id>.wav and
 * CheckSounds reads those back; BuildMusic turns .song files into music/<name>.mid and CheckMusic
 * checks their form and length. One test runs the real data set under VMQ_SOURCE_DIR. The others
 * write small source folders into a fresh folder per test or replace built output there. Each
 * check reads what the matching build wrote, so builds run first.
 */
#include "tools/sounddata.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audio/sounds.h"
#include "tools/midicheck.h"
#include "tools/midiwriter.h"
#include "tools/wavfile.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class SoundData : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests out of each other's
    // folders, and removing the folder first clears anything left by a crashed run.
    dir_ = fs::temp_directory_path() /
           ("vmq_sounddata_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Parent folders are created, so tests can name nested paths directly.
  void Write(const fs::path& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  void WriteBytes(const fs::path& rel, const std::vector<uint8_t>& b) {
    Write(rel, std::string(b.begin(), b.end()));
  }
  std::string Dir(const char* sub = "") const { return (dir_ / sub).string(); }

  fs::path dir_;
};

const std::string kData = std::string(VMQ_SOURCE_DIR) + "/data";

TEST_F(SoundData, TheDataSetBuildsAndPassesItsChecks) {
  std::string error;
  ASSERT_TRUE(tools::BuildSounds(kData, Dir(), error)) << error;
  EXPECT_TRUE(tools::CheckSounds(Dir(), error)) << error;
  ASSERT_TRUE(tools::BuildMusic(kData, Dir(), error)) << error;
  EXPECT_TRUE(tools::CheckMusic(Dir(), error)) << error;

  int songs = 0;
  // Only .mid files count; the comparison adds 0 or 1.
  for (const auto& e : fs::directory_iterator(dir_ / "music")) songs += e.path().extension() == ".mid";
  EXPECT_GE(songs, 3);
  EXPECT_LE(songs, 5);
  // Only the never-played sound is silent.
  for (int id = 0; id < kSoundCount; ++id) {
    std::ifstream in(dir_ / "wav" / ("i" + std::to_string(id) + ".wav"), std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tools::WavInfo info;
    ASSERT_TRUE(tools::ReadWav(b, info, error)) << id << ": " << error;
    EXPECT_EQ(info.peak == 0, id == 5) << id;
  }
}

TEST_F(SoundData, BuildSoundsWantsEveryIdOnce) {
  // A recipe is named by a leading id; one recipe for each id from 0 to kSoundCount - 1 makes a
  // full set.
  for (int id = 0; id < kSoundCount; ++id)
    Write("src/sounds/" + std::to_string(id) + "-s.sfx", "voice\n dur 0.02\n");
  std::string error;
  EXPECT_TRUE(tools::BuildSounds(Dir("src"), Dir("out"), error)) << error;

  Write("src/sounds/3-again.sfx", "voice\n dur 0.02\n");
  // A second recipe for an id is refused even though each one builds alone.
  EXPECT_FALSE(tools::BuildSounds(Dir("src"), Dir("out"), error));
  EXPECT_EQ(error, "two recipes for sound 3");
  fs::remove(dir_ / "src/sounds/3-again.sfx");

  fs::remove(dir_ / "src/sounds/13-s.sfx");
  EXPECT_FALSE(tools::BuildSounds(Dir("src"), Dir("out"), error));
  EXPECT_EQ(error, "no recipe for sound 13");

  // A recipe error names its file and line.
  Write("src/sounds/13-s.sfx", "voice\n wave pink\n");
  EXPECT_FALSE(tools::BuildSounds(Dir("src"), Dir("out"), error));
  EXPECT_NE(error.find("13-s.sfx: line 2"), std::string::npos) << error;

  Write("src/sounds/click.sfx", "voice\n");
  EXPECT_FALSE(tools::BuildSounds(Dir("src"), Dir("out"), error));
  EXPECT_NE(error.find("does not start with an id"), std::string::npos) << error;
}

TEST_F(SoundData, CheckSoundsKeepsShortSoundsShort) {
  std::string error;
  ASSERT_TRUE(tools::BuildSounds(kData, Dir(), error)) << error;
  struct Case {
    int id;
    double seconds;
    bool ok;
  };
  const Case cases[] = {{8, 0.060, true}, {8, 0.065, false}, {10, 0.1, false}, {3, 0.1, false}, {4, 2.5, true}};
  for (const Case& c : cases) {
    // One sample of 23198 (-3 dBFS, as in the wav tests) in the middle of silence passes the level
    // and fade checks, so only the length decides. For id 8, 0.060 s passes and 0.065 s does not.
    std::vector<int16_t> pcm(static_cast<size_t>(c.seconds * tools::kWavRate), 0);
    pcm[pcm.size() / 2] = 23198;
    const fs::path rel = fs::path("wav") / ("i" + std::to_string(c.id) + ".wav");
    const fs::path saved = dir_ / "saved.wav";
    // The built file is saved and restored around each case, so no replacement carries into the
    // next case.
    fs::copy_file(dir_ / rel, saved, fs::copy_options::overwrite_existing);
    WriteBytes(rel, tools::WriteWav(pcm));
    EXPECT_EQ(tools::CheckSounds(Dir(), error), c.ok) << c.id << " " << c.seconds << ": " << error;
    fs::copy_file(saved, dir_ / rel, fs::copy_options::overwrite_existing);
  }
  // A missing file fails the check, and the error names it.
  fs::remove(dir_ / "wav/i7.wav");
  EXPECT_FALSE(tools::CheckSounds(Dir(), error));
  EXPECT_NE(error.find("i7.wav"), std::string::npos) << error;
}

TEST_F(SoundData, CheckMusicWantsWholeSongsThatEndWithTheirLastNote) {
  // One long note at 120 a minute (a quarter is half a second).
  auto song = [](uint32_t quarters, uint32_t silentQuarters) {
    tools::MidiTrack t;
    t.Note(0, quarters * 480, 0, 60, 90);
    t.EndAt((quarters + silentQuarters) * 480);
    return tools::WriteMidi({t}, 480);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;  // empty when it passes
  };
  const Case cases[] = {
      {"two minutes", song(240, 0), ""},
      {"too short", song(170, 0), "not 90-180"},
      {"too long", song(370, 0), "not 90-180"},
      {"silence at the end", song(240, 2), "silence at the end"},
      {"broken", {'M', 'T', 'h', 'd'}, "MThd"},
  };
  std::string error;
  // Nothing has been written yet, so there are no .mid files to find.
  EXPECT_FALSE(tools::CheckMusic(Dir(), error));
  EXPECT_NE(error.find("no .mid files"), std::string::npos) << error;
  for (const Case& c : cases) {
    // The folder is emptied per case, so only this case's a.mid is checked.
    fs::remove_all(dir_ / "music");
    WriteBytes("music/a.mid", c.file);
    Write("music/notes.txt", "not a song");  // only .mid files count
    const bool ok = tools::CheckMusic(Dir(), error);
    EXPECT_EQ(ok, *c.reason == 0) << c.name << ": " << error;
    if (!ok) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
  }
}

TEST_F(SoundData, BuildMusicNamesFilesAfterTheirSongs) {
  // Fifty bars of a whole note at 120 come to about 100 s, inside the range CheckMusic wants.
  Write("src/music/theme.song",
        "tempo 120\ntrack t\n  channel 1\npattern p\n  C4:w |\nsection s\n  t p\nsong s*50\n");
  std::string error;
  ASSERT_TRUE(tools::BuildMusic(Dir("src"), Dir("out"), error)) << error;
  EXPECT_TRUE(fs::exists(dir_ / "out/music/theme.mid"));
  EXPECT_TRUE(tools::CheckMusic(Dir("out"), error)) << error;

  // A file left from a song that is gone is removed; others stay.
  Write("out/music/old.mid", "x");
  Write("out/music/readme.txt", "x");
  ASSERT_TRUE(tools::BuildMusic(Dir("src"), Dir("out"), error)) << error;
  EXPECT_FALSE(fs::exists(dir_ / "out/music/old.mid"));
  EXPECT_TRUE(fs::exists(dir_ / "out/music/theme.mid"));
  EXPECT_TRUE(fs::exists(dir_ / "out/music/readme.txt"));

  // One song without a song line fails the whole build, and the error names the file.
  Write("src/music/bad.song", "track t\n  channel 1\n");
  EXPECT_FALSE(tools::BuildMusic(Dir("src"), Dir("out"), error));
  EXPECT_NE(error.find("bad.song: no song order"), std::string::npos) << error;
}

}  // namespace
