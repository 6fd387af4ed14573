/*
 * Runs two data-tool commands on HeadlessBattle. battle-run plays a level or a demo for a number
 * of ticks, optionally with a key script and PNG snapshots, and prints the battle's result lines.
 * record-demo plays a level under a key script while recording and saves the recording as an
 * enciphered level file. It then replays that file to confirm it reaches the same lines. Both
 * share options through CommonOption and read key scripts with ReadKeyScript and ParseKeyScript,
 * which turn tick-stamped key lists into KeyChange records.
 */
#include "tools/battlerun.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "tools/commands.h"
#include "tools/headlessbattle.h"
#include "tools/pngwrite.h"

namespace {

constexpr const char* kUsage =
    "battle-run (LEVEL.cfg | --demo DEMO.cfg) [--seed N] [--ticks N] [--keys FILE] [--data DIR] "
    "[--frames DIR [--every N]]";
constexpr const char* kRecordUsage =
    "record-demo LEVEL.cfg OUT.cfg --keys FILE [--seed N] [--ticks N] [--number N] [--data DIR]";
constexpr int kDefaultTicks = 3000;
constexpr int kDefaultFrameEvery = 25;

struct KeyName {
  const char* name;
  int vk;
};
constexpr KeyName kKeyNames[] = {{"left", key::Left}, {"right", key::Right}, {"up", key::Up},
                                 {"down", key::Down}, {"ctrl", key::Ctrl},   {"alt", key::Alt},
                                 {"space", key::Space}};

// A decimal number from lo to hi, nothing else.
std::optional<long long> Number(std::string_view s, long long lo, long long hi) {
  // At most 12 digits keeps v below 10^12, far from overflowing long long; signs, spaces and ""
  // are refused.
  if (s.empty() || s.size() > 12) return std::nullopt;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// "mapNNN.cfg": NNN.
int NumberInName(const std::string& path) {
  int n = 0;
  char tail = 0;
  const std::string name = std::filesystem::path(path).filename().string();
  // Both the number and the final g must be read: map012.cfg gives 12, map12.cfx gives 0, and
  // characters after the g are not checked.
  return std::sscanf(name.c_str(), "map%d.cf%c", &n, &tail) == 2 && tail == 'g' ? n : 0;
}

}  // namespace

bool tools::ParseKeyScript(std::string_view text, std::vector<KeyChange>& out, std::string& error) {
  out.clear();
  if (text.size() > kMaxKeyScript) {
    error = "larger than " + std::to_string(kMaxKeyScript) + " bytes";
    return false;
  }
  int lineNo = 0;
  for (std::string_view line; NextLine(text, line);) {
    ++lineNo;
    const std::vector<std::string_view> w = Words(line);
    // Blank and # lines are skipped but still counted, so errors name the right line.
    if (w.empty() || w[0][0] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    const auto tick = Number(w[0], 0, kMaxTicks);
    if (!tick) return fail("a line starts with a tick from 0 to " + std::to_string(kMaxTicks));
    // Ticks must strictly rise: 10 then 10 fails, and only the first line can be tick 0.
    if (!out.empty() && *tick <= out.back().tick) return fail("ticks must rise from line to line");
    KeyChange change{static_cast<int>(*tick), {}};
    for (size_t i = 1; i < w.size(); ++i) {
      const KeyName* k = nullptr;
      for (const KeyName& n : kKeyNames)
        if (w[i] == n.name) k = &n;
      if (!k) return fail("unknown key \"" + std::string(w[i]) + "\" (left right up down ctrl alt space)");
      change.keys.push_back(k->vk);
    }
    out.push_back(std::move(change));
  }
  return true;
}

bool tools::ReadKeyScript(const std::string& path, std::vector<KeyChange>& out, std::string& error) {
  std::string text;
  if (plat::ReadRegularFile(path, kMaxKeyScript, text) != plat::FileRead::Ok) {
    error = path + ": cannot read a keys file of at most " + std::to_string(kMaxKeyScript) + " bytes";
    return false;
  }
  if (ParseKeyScript(text, out, error)) return true;
  error = path + ": " + error;
  return false;
}

bool tools::RecordDemo(const DemoRecording& demo, std::string& lines, std::string& error) {
  // Without --ticks the last script line sets the length: a script ending at tick 400 records 400
  // ticks.
  const int ticks = demo.ticks > 0 ? demo.ticks : demo.script.empty() ? 0 : demo.script.back().tick;
  if (ticks < 1) {
    error = "a demo needs a length: --ticks, or a keys script whose last line is its last tick";
    return false;
  }
  HeadlessBattle recording;
  if (!recording.LoadData(demo.data, error)) return false;
  if (!recording.Open(demo.level, DemoMode::Recording, demo.seed, error)) {
    error = demo.level + ": " + error;
    return false;
  }
  BattleField& battle = recording.Battle();
  // The recording's length is set here; Play only gets kMaxTicks as its own limit.
  battle.EndRecordingAt(ticks);
  recording.Play(demo.script, kMaxTicks);
  lines = recording.Lines();

  OConfig level = battle.LevelConfig();
  battle.SaveDemo(level);
  // The number comes from --number, else from an out name like map007.cfg, else from the level's
  // own editor.num.
  int number = demo.number > 0 ? demo.number : NumberInName(demo.out);
  if (number < 1) number = level.GetInt("editor.num", 0);
  level.SetString("editor.set", "demo");
  level.SetInt("editor.num", number);
  if (!SaveCryptFile(demo.out, level.SaveText(), CryptKey(CryptKind::Level))) {
    error = "cannot write " + demo.out;
    return false;
  }

  // The demo must play back to the very state the recording ended in,
  // whatever the seed (only looks may differ); a demo that does not is removed.
  HeadlessBattle playback;
  std::string played;
  // A different seed makes any result that depends on the seed show up as a mismatch.
  if (playback.LoadData(demo.data, error) && playback.Open(demo.out, DemoMode::Playback, demo.seed + 1, error)) {
    playback.Play({}, kMaxTicks);
    played = playback.Lines();
    if (played != lines) error = "the playback ends otherwise than the recording:\n" + played + "recorded:\n" + lines;
  }
  // An empty result also covers a playback that could not load or open, with error holding why; on
  // every failure the written file is removed.
  if (played.empty() || played != lines) {
    std::error_code ec;
    std::filesystem::remove(demo.out, ec);
    error = demo.out + ": " + error;
    return false;
  }
  return true;
}

namespace {

enum class Option { Other, Taken, Bad };

// The options both commands take: --seed, --ticks, --keys and --data.
Option CommonOption(int argc, char** argv, int& i, uint32_t& seed, int& ticks, std::string& keys,
                    std::string& data) {
  const std::string_view a = argv[i];
  // Anything else is returned as Other with i unchanged, for the caller to handle.
  if (a != "--seed" && a != "--ticks" && a != "--keys" && a != "--data") return Option::Other;
  if (i + 1 >= argc) return Option::Bad;
  // i moves past the value, so the caller's loop continues after it.
  const char* value = argv[++i];
  if (a == "--keys") {
    keys = value;
  } else if (a == "--data") {
    data = value;
  } else if (a == "--seed") {
    const auto v = Number(value, 0, UINT32_MAX);
    if (!v) return Option::Bad;
    seed = static_cast<uint32_t>(*v);
  } else {
    // Ticks start at 1, so 0 stays free to mean "not given" for both commands.
    const auto v = Number(value, 1, tools::kMaxTicks);
    if (!v) return Option::Bad;
    ticks = static_cast<int>(*v);
  }
  return Option::Taken;
}

}  // namespace

int tools::BattleRun(int argc, char** argv) {
  std::string level, demo, keysPath, data = ".", frames;
  uint32_t seed = 1;
  int ticks = 0, every = kDefaultFrameEvery;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const Option o = CommonOption(argc, argv, i, seed, ticks, keysPath, data);
    if (o == Option::Bad) return Usage(kUsage);
    if (o == Option::Other) {
      // A second --demo falls through to usage.
      if (a == "--demo" && i + 1 < argc && demo.empty()) {
        demo = argv[++i];
      } else if (a == "--frames" && i + 1 < argc) {
        frames = argv[++i];
      } else if (a == "--every" && i + 1 < argc) {
        const auto v = Number(argv[++i], 1, kMaxTicks);
        if (!v) return Usage(kUsage);
        every = static_cast<int>(*v);
      } else if (!a.empty() && a[0] != '-' && level.empty()) {
        level = a;
      } else {
        return Usage(kUsage);
      }
    }
  }
  // One level, or one demo, which brings its own keys.
  if (level.empty() == demo.empty() || (!demo.empty() && !keysPath.empty())) return Usage(kUsage);
  if (ticks == 0) ticks = demo.empty() ? kDefaultTicks : kMaxTicks;  // a demo ends by itself

  std::vector<KeyChange> script;
  std::string error;
  if (!keysPath.empty() && !ReadKeyScript(keysPath, script, error)) {
    std::fprintf(stderr, "datatool: %s\n", error.c_str());
    // Exit code 2 marks an unreadable keys file or level, 1 a failure to load the game data.
    return 2;
  }
  HeadlessBattle run;
  if (!run.LoadData(data, error)) {
    std::fprintf(stderr, "datatool: %s\n", error.c_str());
    return 1;
  }
  // Unreadable data files are only warned about; the run goes on.
  for (const std::string& path : run.Missing()) std::fprintf(stderr, "datatool: warning: cannot read %s\n", path.c_str());
  const std::string& path = demo.empty() ? level : demo;
  if (!run.Open(path, demo.empty() ? DemoMode::Off : DemoMode::Playback, seed, error)) {
    std::fprintf(stderr, "datatool: %s: %s\n", path.c_str(), error.c_str());
    return 2;
  }
  // What the player sees, every few ticks, for looking at a run.
  std::function<void(int)> shoot;
  if (!frames.empty()) {
    std::error_code ec;
    // A folder that cannot be made is not reported here; each failed PNG write is.
    std::filesystem::create_directories(frames, ec);
    shoot = [&](int tick) {
      // Only multiples of --every with a back buffer are saved. Tick 250 becomes tick0000250.png,
      // so names sort in tick order.
      if (tick % every != 0 || !run.Screen().backBuffer) return;
      char name[32];
      std::snprintf(name, sizeof name, "tick%07d.png", tick);
      if (!WritePng(*run.Screen().backBuffer, (std::filesystem::path(frames) / name).string()))
        std::fprintf(stderr, "datatool: cannot write %s in %s\n", name, frames.c_str());
    };
  }
  run.Play(script, ticks, shoot);
  std::fputs(run.Lines().c_str(), stdout);
  return 0;
}

int tools::RecordDemoCommand(int argc, char** argv) {
  DemoRecording demo;
  std::string keysPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const Option o = CommonOption(argc, argv, i, demo.seed, demo.ticks, keysPath, demo.data);
    if (o == Option::Bad) return Usage(kRecordUsage);
    // Shared options are consumed here; only --number and the two positional paths remain.
    if (o == Option::Taken) continue;
    if (a == "--number" && i + 1 < argc) {
      const auto v = Number(argv[++i], 1, 999);
      if (!v) return Usage(kRecordUsage);
      demo.number = static_cast<int>(*v);
    } else if (!a.empty() && a[0] != '-' && demo.level.empty()) {
      // The first bare word is the level, the second the output file; a third is a usage error.
      demo.level = a;
    } else if (!a.empty() && a[0] != '-' && demo.out.empty()) {
      demo.out = a;
    } else {
      return Usage(kRecordUsage);
    }
  }
  // Unlike battle-run, a key script is required here.
  if (demo.level.empty() || demo.out.empty() || keysPath.empty()) return Usage(kRecordUsage);
  std::string error, lines;
  if (!ReadKeyScript(keysPath, demo.script, error)) {
    std::fprintf(stderr, "datatool: %s\n", error.c_str());
    return 2;
  }
  if (!RecordDemo(demo, lines, error)) {
    std::fprintf(stderr, "datatool: record-demo: %s\n", error.c_str());
    return 1;
  }
  std::fputs(lines.c_str(), stdout);
  return 0;
}
