#include "tools/datacheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/oclip.h"
#include "store/oconfig.h"
#include "tools/commands.h"
#include "tools/helpmarkup.h"
#include "tools/levels.h"
#include "tools/sounddata.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMinLevels = 10;

// Reads an enciphered text; false (with a problem noted, or the file listed
// as missing) when it cannot.
bool ReadCrypt(const std::string& dir, const std::string& rel, CryptKind kind, std::string& text,
               tools::DataFindings& out) {
  const fs::path path = fs::path(dir) / rel;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    out.missing.push_back(rel);
    return false;
  }
  ++out.files;
  const CryptError e = LoadCryptFileStatus(path.string(), text, CryptKey(kind));
  if (e != CryptOk) {
    out.problems.push_back(rel + ": " + CryptErrorText(e));
    return false;
  }
  return true;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Codes a player may paint: level elements without the bonuses.
bool PaletteCode(int c) { return InRange(c, 0, 23) || c == 33 || InRange(c, 37, 39); }

}  // namespace

void tools::CheckConfig(const std::string& dir, DataFindings& out) {
  const std::string rel = "velmoquin.cfg";
  std::string text;
  if (!ReadCrypt(dir, rel, CryptKind::Config, text, out)) return;
  auto bad = [&](const std::string& why) { out.problems.push_back(rel + ": " + why); };
  OConfig cfg;
  if (cfg.LoadString(text) != 0) return bad("does not parse");
  auto list = [&](const char* key) {
    std::optional<std::vector<int>> v = cfg.GetInts(key, ' ');
    if (!v || v->empty()) bad(std::string("\"") + key + "\" is missing or empty");
    return v.value_or(std::vector<int>());
  };
  std::vector<int> themes = list("themes.main");
  bool identity = themes.size() == 41;
  for (std::size_t i = 0; identity && i < themes.size(); ++i) identity = themes[i] == static_cast<int>(i);
  if (!themes.empty() && !identity) bad("\"themes.main\" is not [0 1 ... 40]");
  struct Parts {
    const char* key;
    int lo, hi;
  };
  for (const Parts& p : {Parts{"chassis", 9, 13}, Parts{"guns", 14, 18}, Parts{"mguns", 19, 23}}) {
    std::vector<int> v = list(p.key);
    std::set<int> seen;
    for (int c : v)
      if (!InRange(c, p.lo, p.hi) || !seen.insert(c).second) {
        bad(std::string("\"") + p.key + "\" holds " + std::to_string(c) + ": codes " + std::to_string(p.lo) + "-" +
            std::to_string(p.hi) + ", each once");
        break;
      }
  }
  std::vector<int> elements = list("elements");
  if (elements.size() > 24)
    bad("\"elements\" has " + std::to_string(elements.size()) + " codes; the palette shows 24");
  for (int c : elements)
    if (!PaletteCode(c)) {
      bad("\"elements\" holds " + std::to_string(c) + ", which is no paintable level element");
      break;
    }
}

void tools::CheckLevels(const std::string& dir, DataFindings& out) {
  const fs::path maps = fs::path(dir) / "maps";
  std::set<int> numbers;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(maps, ec)) {
    const std::string name = e.path().filename().string();
    int n = 0;
    char tail = 0;
    if (name.size() != 10 || std::sscanf(name.c_str(), "map%3d.cf%c", &n, &tail) != 2 || tail != 'g') continue;
    numbers.insert(n);
  }
  if (numbers.empty()) {
    out.missing.push_back("maps/map001.cfg");
    return;
  }
  const int last = *numbers.rbegin();
  for (int n = 1; n <= last; ++n) {
    char rel[32];
    std::snprintf(rel, sizeof rel, "maps/map%03d.cfg", n);
    if (!numbers.count(n)) {
      out.problems.push_back(std::string(rel) + ": missing; the set must run from 001 without gaps");
      continue;
    }
    std::string text;
    if (!ReadCrypt(dir, rel, CryptKind::Level, text, out)) continue;
    LevelReport rep = CheckLevel(text);
    if (rep.errors.empty() && rep.number != n)
      rep.errors.push_back("editor.num " + std::to_string(rep.number) + " differs from the file name");
    for (const std::string& e : rep.errors) out.problems.push_back(std::string(rel) + ": " + e);
  }
  if (numbers.count(0)) out.problems.push_back("maps/map000.cfg: levels are numbered from 001");
  if (last < kMinLevels)
    out.problems.push_back("maps: " + std::to_string(last) + " standard levels, the set needs at least " +
                           std::to_string(kMinLevels));
}

void tools::CheckHelp(const std::string& dir, DataFindings& out) {
  const std::string rel = "help.dat";
  std::string text;
  if (!ReadCrypt(dir, rel, CryptKind::Help, text, out)) return;
  const HelpScan scan = ScanHelpText(text);
  for (const std::string& p : scan.problems) out.problems.push_back(rel + ": " + p);
  if (scan.breaks == 0) out.problems.push_back(rel + ": no \"<br>\": the whole text would be one paragraph");
  for (const HelpPicture& p : scan.pictures) {
    const fs::path path = fs::path(dir) / p.path;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      // A sprite file still to come is listed with the missing ones.
      const std::vector<std::string> game = GameSpritePaths();
      if (std::find(game.begin(), game.end(), p.path) == game.end())
        out.problems.push_back(rel + ": picture " + p.name + " loads " + p.path + ", which is not there");
      else if (std::find(out.missing.begin(), out.missing.end(), p.path) == out.missing.end())
        out.missing.push_back(p.path);
      continue;
    }
    if (p.jpeg) {
      std::ifstream f(path, std::ios::binary);
      unsigned char soi[2] = {0, 0};
      f.read(reinterpret_cast<char*>(soi), 2);
      if (soi[0] != 0xFF || soi[1] != 0xD8)
        out.problems.push_back(rel + ": picture " + p.name + " loads " + p.path + ", which is no JPEG file");
      continue;
    }
    OClip clip;
    const bool ok = clip.LoadFile(path.string().c_str());
    const bool framed = ok && (clip.states.empty() ? !clip.frames.empty() : !clip.states[0]->frames.empty());
    if (!framed)
      out.problems.push_back(rel + ": picture " + p.name + " loads " + p.path + ", which gives no picture");
  }
}

void tools::CheckAudio(const std::string& dir, DataFindings& out) {
  std::string error;
  out.files += kSoundCount;
  if (!CheckSounds(dir, error)) out.problems.push_back(error);
  ++out.files;
  if (!CheckMusic(dir, error)) out.problems.push_back(error);
}

tools::DataFindings tools::CheckData(const std::string& dir) {
  DataFindings out;
  CheckSprites(dir, out);
  CheckConfig(dir, out);
  CheckLevels(dir, out);
  CheckHelp(dir, out);
  CheckAudio(dir, out);
  return out;
}

int tools::DataCheckCommand(int argc, char** argv) {
  constexpr const char* kUsage = "data-check DIR [--allow-missing]";
  const char* dir = nullptr;
  bool allowMissing = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--allow-missing") == 0) allowMissing = true;
    else if (!dir) dir = argv[i];
    else return Usage(kUsage);
  }
  if (!dir) return Usage(kUsage);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "datatool: %s is no folder\n", dir);
    return 1;
  }
  const DataFindings f = CheckData(dir);
  for (const std::string& p : f.problems) std::printf("%s\n", p.c_str());
  // Missing files one folder to a line, so a whole set still to come reads as one.
  std::map<std::string, std::vector<std::string>> byFolder;
  for (const std::string& m : f.missing) {
    const fs::path p(m);
    byFolder[p.parent_path().generic_string()].push_back(p.filename().string());
  }
  const char* tag = allowMissing ? "warning: missing" : "missing";
  for (const auto& [folder, names] : byFolder) {
    std::string line = std::string(tag) + " in " + (folder.empty() ? "." : folder) + ":";
    for (const std::string& n : names) line += " " + n;
    std::printf("%s\n", line.c_str());
  }
  std::printf("data-check: %d files, %zu problems, %zu missing\n", f.files, f.problems.size(), f.missing.size());
  return f.problems.empty() && (allowMissing || f.missing.empty()) ? 0 : 1;
}
