#include "tools/battlerun.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/oengine.h"
#include "engine/owindow.h"
#include "game/battledata.h"
#include "game/battlefield.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "tools/commands.h"

namespace {

constexpr const char* kUsage = "battle-run LEVEL.cfg [--seed N] [--ticks N] [--keys FILE] [--data DIR]";
constexpr int kTickMs = 30;
constexpr int kDefaultTicks = 3000;

struct KeyName {
  const char* name;
  int vk;
};
constexpr KeyName kKeyNames[] = {{"left", key::Left}, {"right", key::Right}, {"up", key::Up},
                                 {"down", key::Down}, {"ctrl", key::Ctrl},   {"alt", key::Alt},
                                 {"space", key::Space}};

// A decimal number from lo to hi, nothing else.
std::optional<long long> Number(std::string_view s, long long lo, long long hi) {
  if (s.empty() || s.size() > 12) return std::nullopt;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ReadSmallFile(const std::string& path, size_t cap, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in.rdbuf()), {});  // the caller checks the size
  return !in.bad() && text.size() <= cap;
}

// The set and number a level file is opened as: its folder and name in the
// game's layout ("maps/map004.cfg": standard 4), else the file's own.
void ExpectedSetAndNumber(const std::string& path, std::string& set, int& number) {
  std::string text;
  OConfig own;
  if (LoadCryptFile(path, text, CryptKey(CryptKind::Level))) own.LoadString(text);
  set = own.GetString("editor.set", "");
  number = own.GetInt("editor.num", 0);
  const std::filesystem::path p(path);
  const std::string folder = p.parent_path().filename().string();
  if (folder == "maps") set = "standard";
  if (folder == "custom" || folder == "demo") set = folder;
  int n = 0;
  char tail = 0;
  if (std::sscanf(p.filename().string().c_str(), "map%d.cf%c", &n, &tail) == 2 && tail == 'g') number = n;
}

}  // namespace

bool tools::ParseKeyScript(std::string_view text, std::vector<KeyChange>& out, std::string& error) {
  out.clear();
  if (text.size() > kMaxKeyScript) {
    error = "larger than " + std::to_string(kMaxKeyScript) + " bytes";
    return false;
  }
  int lineNo = 0;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    const auto tick = Number(w[0], 0, kMaxTicks);
    if (!tick) return fail("a line starts with a tick from 0 to " + std::to_string(kMaxTicks));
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

int tools::BattleRun(int argc, char** argv) {
  std::string level, keysPath, data = ".";
  uint32_t seed = 1;
  int ticks = kDefaultTicks;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--seed" && hasValue) {
      const auto v = Number(argv[++i], 0, UINT32_MAX);
      if (!v) return Usage(kUsage);
      seed = static_cast<uint32_t>(*v);
    } else if (a == "--ticks" && hasValue) {
      const auto v = Number(argv[++i], 1, kMaxTicks);
      if (!v) return Usage(kUsage);
      ticks = static_cast<int>(*v);
    } else if (a == "--keys" && hasValue) {
      keysPath = argv[++i];
    } else if (a == "--data" && hasValue) {
      data = argv[++i];
    } else if (!a.empty() && a[0] != '-' && level.empty()) {
      level = a;
    } else {
      return Usage(kUsage);
    }
  }
  if (level.empty()) return Usage(kUsage);

  std::vector<KeyChange> script;
  if (!keysPath.empty()) {
    std::string text, error;
    if (!ReadSmallFile(keysPath, kMaxKeyScript, text)) {
      std::fprintf(stderr, "datatool: %s: cannot read a keys file of at most %zu bytes\n", keysPath.c_str(),
                   kMaxKeyScript);
      return 2;
    }
    if (!ParseKeyScript(text, script, error)) {
      std::fprintf(stderr, "datatool: %s: %s\n", keysPath.c_str(), error.c_str());
      return 2;
    }
  }

  BattleData set;
  if (!set.Load(data)) {
    std::fprintf(stderr, "datatool: %s\n", set.configFault.c_str());
    return 1;
  }
  for (const std::string& path : set.missing) std::fprintf(stderr, "datatool: warning: cannot read %s\n", path.c_str());

  headless::Headless host;
  OWindow window;
  window.SetPlatform(&host);
  window.SetTickInterval(kTickMs);
  window.hasWindow = host.CreateWindow("battle-run", 800, 600, 0);
  OEngine screen(&window, 0, 0, 800, 600);
  screen.redrawMode = 3;
  OEngine* current = nullptr;
  screen.Activate(&current);

  BattleSetup setup;
  setup.screen = &screen;
  setup.gameConfig = &set.config;
  setup.levelPath = level;
  setup.playClips = set.play.clips;
  setup.iconClips = set.icons.clips;
  ExpectedSetAndNumber(level, setup.setName, setup.levelNumber);
  setup.keys = &host;
  setup.seed = seed;
  BattleField battle(setup);
  if (!battle.Loaded()) {
    std::fprintf(stderr, "datatool: %s: %s\n", level.c_str(), battle.LoadFault().c_str());
    return 2;
  }

  size_t next = 0;
  int done = 0;
  while (done < ticks && battle.State() == Running) {
    ++done;
    for (; next < script.size() && script[next].tick <= done; ++next) {
      for (const KeyName& k : kKeyNames) {
        bool held = false;
        for (int vk : script[next].keys) held = held || vk == k.vk;
        host.SetKeyHeld(k.vk, held);
      }
    }
    screen.SortByDepth();
    screen.OnTick(kTickMs);
    battle.Tick(kTickMs);
  }

  const int state = battle.State();
  std::printf("ticks %d\n", done);
  std::printf("state %s\n", state == Won ? "won" : state == Lost ? "lost" : "running");
  std::printf("score %d\n", battle.score);
  std::printf("lives %d\n", battle.lives);
  std::printf("robots %d\n", battle.robotsDestroyed);
  std::printf("towers %d\n", battle.towersDestroyed);
  std::printf("towers-left %zu\n", battle.towers.size());
  if (battle.player)
    std::printf("player %d %d\n", battle.player->col, battle.player->row);
  else
    std::printf("player - -\n");
  std::printf("checksum %016" PRIx64 "\n", battle.Checksum());
  std::printf("robots-alive %zu\n", battle.robots.size());
  std::printf("bonuses %zu\n", battle.bonuses.size());
  return 0;
}
