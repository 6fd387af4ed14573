/*
 * Checks a built data folder against what the game reads from it and gathers every finding in one
 * DataFindings: "PATH: why" lines in problems, absent files in missing, and a count of the files
 * looked at. CheckData runs the sprite, config, level, demo, help and audio checks in that order.
 * Sprites go before the help, so the shared FolderBudget already holds the sprites when the help's
 * pictures are counted against it. ReadCrypt serves every enciphered file, and CheckLevelSet
 * serves both numbered level folders. DataCheckCommand prints the findings and turns them into an
 * exit code.
 */
#include "tools/datacheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/databudget.h"
#include "engine/jpeg.h"
#include "engine/oclip.h"
#include "game/battlefield.h"
#include "game/battlerules.h"
#include "game/datafolder.h"
#include "game/elementcode.h"
#include "platform/files.h"
#include "store/oconfig.h"
#include "text/markuppicture.h"
#include "tools/commands.h"
#include "tools/helpmarkup.h"
#include "tools/levels.h"
#include "tools/sounddata.h"

namespace fs = std::filesystem;

namespace {

// The standard set must reach at least map010.
constexpr int kMinLevels = 10;
constexpr int kMinDemos = 1;  // the menu's demo plays one of them

// Reads an enciphered text; false (with a problem noted, or the file listed
// as missing) when it cannot.
bool ReadCrypt(const std::string& dir, const std::string& rel, CryptKind kind, std::string& text,
               tools::DataFindings& out) {
  // An absent file goes to missing rather than problems, so --allow-missing can turn it into a
  // warning; only files that exist add to the count.
  const fs::path path = fs::path(dir) / rel;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    out.missing.push_back(rel);
    return false;
  }
  ++out.files;
  // The key follows the kind of file, and any decipher error becomes a problem tagged with the
  // file's path.
  const CryptError e = LoadCryptFileStatus(path.string(), text, CryptKey(kind));
  if (e != CryptOk) {
    out.problems.push_back(rel + ": " + CryptErrorText(e));
    return false;
  }
  return true;
}

// A JPEG picture of the help counted against the folder's budget as the
// game counts it when it shows the picture: its section, by its real path.
// The game's reason when it would pass the budget, else "".
std::string CountJpeg(const fs::path& path) {
  std::string bytes;
  int w = 0, h = 0;
  if (plat::ReadRegularFile(path.string(), kMaxMarkupPictureFile, bytes) != plat::FileRead::Ok ||
      !jpeg::ReadSize(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), w, h))
    return "";  // the game refuses it before the budget
  DataBudget& budget = FolderBudget();
  const std::string name = BudgetName(path.string());
  // The charge comes from the picture's pixel size through SectionBytes, not from its file size,
  // and it is kept under the budget name of the real path.
  const std::int64_t held = SectionBytes(w, h);
  // A refusal is returned without recording anything; a picture that fits is recorded, so later
  // pictures are checked against a budget that already includes it.
  if (!budget.Fits(name, held)) return budget.Refusal(name, held);
  budget.Record(name, held);
  return "";
}

}  // namespace

void tools::CheckConfig(const std::string& dir, DataFindings& out) {
  const std::string rel = datafolder::kConfigFile;
  std::string text;
  if (!ReadCrypt(dir, rel, CryptKind::Config, text, out)) return;
  auto bad = [&](const std::string& why) { out.problems.push_back(rel + ": " + why); };
  OConfig cfg;
  // A text that does not parse stops every key check that follows.
  if (cfg.LoadString(text) != 0) return bad("does not parse");
  // Reads a space-separated list of ints. A missing or empty key is reported here and yields an
  // empty vector, so the checks after it find nothing more to report.
  auto list = [&](const char* key) {
    std::optional<std::vector<int>> v = cfg.GetInts(key, ' ');
    if (!v || v->empty()) bad(std::string("\"") + key + "\" is missing or empty");
    return v.value_or(std::vector<int>());
  };
  std::vector<int> themes = list("themes.main");
  // The list must be exactly 0 to kElementCount-1 in order: with 4 elements "0 1 2 3" passes,
  // while "0 2 1 3" and "0 1 2" fail. An empty list was already reported by list and is not
  // reported again.
  bool identity = themes.size() == static_cast<std::size_t>(kElementCount);
  for (std::size_t i = 0; identity && i < themes.size(); ++i) identity = themes[i] == static_cast<int>(i);
  if (!themes.empty() && !identity)
    bad("\"themes.main\" is not [0 1 ... " + std::to_string(kElementCount - 1) + "]");
  struct Parts {
    const char* key;
    bool (*holds)(int code);
  };
  // Each list may hold only codes its predicate accepts, each code once; the first offending code
  // is reported and the loop breaks, so each list gives at most one message.
  for (const Parts& p : {Parts{"chassis", IsChassis}, Parts{"guns", IsGun}, Parts{"mguns", IsMachineGun}}) {
    std::vector<int> v = list(p.key);
    std::set<int> seen;
    for (int c : v)
      if (!p.holds(c) || !seen.insert(c).second) {
        bad(std::string("\"") + p.key + "\" holds " + std::to_string(c) + ": codes " + CodeRanges(p.holds) +
            ", each once");
        break;
      }
  }
  std::vector<int> elements = list("elements");
  if (elements.size() > kPaletteSlots)
    bad("\"elements\" has " + std::to_string(elements.size()) + " codes; the palette shows " +
        std::to_string(kPaletteSlots));
  // Every code must name a paintable element; only the first one that does not is reported.
  for (int c : elements)
    if (!ElementOf(c).paint) {
      bad("\"elements\" holds " + std::to_string(c) + ", which is no paintable level element");
      break;
    }
}

namespace {

// The level files FOLDER/mapNNN.cfg of a set, from 001 to the highest
// number, each read and handed to `check`; the set must run without gaps
// and hold at least `minimum` levels.
void CheckLevelSet(const std::string& dir, const std::string& folder, int minimum, const char* what,
                   tools::DataFindings& out,
                   const std::function<void(const std::string& text, int n, std::vector<std::string>& errors)>& check) {
  // Only names of exactly 10 characters matching "mapNNN.cfg" count, so "map1.cfg" and
  // "map0001.cfg" are ignored. A folder that cannot be listed ends the loop at once and is treated
  // like an empty one.
  std::set<int> numbers;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(dir) / folder, ec)) {
    const std::string name = e.path().filename().string();
    int n = 0;
    char tail = 0;
    if (name.size() != 10 || std::sscanf(name.c_str(), "map%3d.cf%c", &n, &tail) != 2 || tail != 'g') continue;
    numbers.insert(n);
  }
  // With no level file at all, the whole set is reported as one missing first file.
  if (numbers.empty()) {
    out.missing.push_back(folder + "/map001.cfg");
    return;
  }
  // The highest number sets how far the set runs. Each number missing below it is a problem, not a
  // missing file, because the set then has a gap.
  const int last = *numbers.rbegin();
  for (int n = 1; n <= last; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/map%03d.cfg", n);
    const std::string rel = folder + name;
    if (!numbers.count(n)) {
      out.problems.push_back(rel + ": missing; the set must run from 001 without gaps");
      continue;
    }
    std::string text;
    if (!ReadCrypt(dir, rel, CryptKind::Level, text, out)) continue;
    std::vector<std::string> errors;
    check(text, n, errors);
    for (const std::string& e : errors) out.problems.push_back(rel + ": " + e);
  }
  // map000 is collected but the loop starts at 1, so it is never read, only flagged.
  if (numbers.count(0)) out.problems.push_back(folder + "/map000.cfg: levels are numbered from 001");
  // With files 001 to 008 and a minimum of 10, this reports "8 standard levels, the set needs at
  // least 10".
  if (last < minimum)
    out.problems.push_back(folder + ": " + std::to_string(last) + " " + what + ", the set needs at least " +
                           std::to_string(minimum));
}

// The map rules and the number of a level of a set.
bool CheckSetLevel(const std::string& text, int n, const char* set, tools::LevelReport& rep,
                   std::vector<std::string>& errors) {
  rep = tools::CheckLevelFile(text, set);
  // The number is compared only when the file has no other errors.
  if (rep.errors.empty() && rep.number != n)
    rep.errors.push_back("editor.num " + std::to_string(rep.number) + " differs from the file name");
  errors.insert(errors.end(), rep.errors.begin(), rep.errors.end());
  // True when the level passed; CheckDemos relies on this to skip the recording of a bad level.
  return rep.errors.empty();
}

// A demo's recording against its level: arrays of whole records, as many
// start values as the level has Towers, Traps and turrets, records in tick
// order within the recording. Playback copes with less, but a shipped demo
// would then not play as it was recorded.
void CheckRecording(OConfig& demo, const tools::LevelReport& rep, std::vector<std::string>& errors) {
  // demo.last is the upper bound for every record's tick below.
  const int last = demo.GetInt("demo.last", 0);
  if (last < 1) errors.push_back("demo.last must be the recording's last tick, 1 or more");
  int traps = 0;
  // Traps are counted from the comma-separated map codes, and that count is the number of records
  // demo.traptimers needs.
  for (int code : demo.GetInts("level.map", ',').value_or(std::vector<int>())) traps += code == Trap;
  struct Array {
    const char* key;
    size_t record;     // ints per record
    int count;         // records the level needs; -1: any, each led by its tick
  } arrays[] = {{"demo.keys", 2, -1},         {"demo.turns", DemoTape::kTurnRecord, -1},
                {"demo.goodies", DemoTape::kGoodieRecord, -1}, {"demo.guidetimers", 1, rep.towers},
                {"demo.traptimers", 2, traps}, {"demo.gunmans", 2, rep.turrets}};
  for (const Array& a : arrays) {
    const std::optional<std::vector<int>> v = demo.GetInts(a.key, ' ');
    const std::string name = std::string("\"") + a.key + "\"";
    if (!v) {
      errors.push_back(name + " is missing");
      continue;
    }
    // For example, demo.keys holding 5 ints fails, because its records are 2 ints each.
    if (v->size() % a.record != 0) {
      errors.push_back(name + " does not hold whole records of " + std::to_string(a.record));
      continue;
    }
    // Fixed-count arrays must match the level exactly: 3 Towers need 3 ints in demo.guidetimers,
    // and 2 Traps need 4 ints in demo.traptimers.
    if (a.count >= 0 && v->size() != a.record * static_cast<size_t>(a.count)) {
      errors.push_back(name + " holds " + std::to_string(v->size() / a.record) + " records for " +
                       std::to_string(a.count) + " in the level");
      continue;
    }
    // Only the arrays with any count are led by ticks and checked for order.
    if (a.count >= 0) continue;
    // prev starts at 1, so tick 0 fails, and equal ticks are allowed. With last 10, ticks 3, 3, 5
    // pass, while 3, 2 fails at record 2.
    int prev = 1;
    for (size_t i = 0; i < v->size(); i += a.record) {
      const int tick = (*v)[i];
      if (tick < prev || tick > last) {
        errors.push_back(name + ": record " + std::to_string(i / a.record + 1) + " at tick " + std::to_string(tick) +
                         " is out of order or outside the recording");
        break;
      }
      prev = tick;
    }
  }
}

}  // namespace

void tools::CheckLevels(const std::string& dir, DataFindings& out) {
  // Standard levels are checked against the map rules and their file number only.
  CheckLevelSet(dir, kStandardSet.folder, kMinLevels, "standard levels", out,
                [](const std::string& text, int n, std::vector<std::string>& errors) {
                  LevelReport rep;
                  CheckSetLevel(text, n, kStandardSet.name, rep, errors);
                });
}

void tools::CheckDemos(const std::string& dir, DataFindings& out) {
  CheckLevelSet(dir, kDemoSet.folder, kMinDemos, "demos", out, [](const std::string& text, int n, std::vector<std::string>& errors) {
    LevelReport rep;
    // The recording is checked only against a level that passed, because the array counts come
    // from its report.
    if (!CheckSetLevel(text, n, kDemoSet.name, rep, errors)) return;
    OConfig demo;
    demo.LoadString(text);
    CheckRecording(demo, rep, errors);
  });
}

void tools::CheckHelp(const std::string& dir, DataFindings& out) {
  const std::string rel = datafolder::kHelpFile;
  std::string text;
  if (!ReadCrypt(dir, rel, CryptKind::Help, text, out)) return;
  const HelpScan scan = ScanHelpText(text);
  for (const std::string& p : scan.problems) out.problems.push_back(rel + ": " + p);
  // A text without a single "<br>" is a problem even when every tag in it is valid.
  if (scan.breaks == 0) out.problems.push_back(rel + ": no \"<br>\": the whole text would be one paragraph");
  for (const HelpPicture& p : scan.pictures) {
    const fs::path path = fs::path(dir) / p.path;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      // A sprite file still to come is listed with the missing ones.
      const std::vector<std::string> game = GameSpritePaths();
      // A path the game loads as a sprite is listed as missing once, since CheckSprites may
      // already have listed it; any other absent path is a problem.
      if (std::find(game.begin(), game.end(), p.path) == game.end())
        out.problems.push_back(rel + ": picture " + p.name + " loads " + p.path + ", which is not there");
      else if (std::find(out.missing.begin(), out.missing.end(), p.path) == out.missing.end())
        out.missing.push_back(p.path);
      continue;
    }
    const std::string picture = rel + ": picture " + p.name + " loads " + p.path;
    std::string overBudget;
    if (p.jpeg) {
      std::ifstream f(path, std::ios::binary);
      unsigned char soi[2] = {0, 0};
      f.read(reinterpret_cast<char*>(soi), 2);
      // The file is taken as JPEG only if it starts with the bytes FF D8; a file too short to read
      // leaves the zeros in place and fails the same way.
      if (soi[0] != 0xFF || soi[1] != 0xD8) out.problems.push_back(picture + ", which is no JPEG file");
      else overBudget = CountJpeg(path);
    } else {
      OClip clip;
      const bool ok = ReadSprite(path.string(), clip, true, overBudget);
      // The picture needs frames in its first state, or in the clip itself when it has no states.
      const bool framed = ok && (clip.states.empty() ? !clip.frames.empty() : !clip.states[0]->frames.empty());
      if (!framed) out.problems.push_back(picture + ", which gives no picture");
    }
    // A budget refusal is reported even for a picture that otherwise loads.
    if (!overBudget.empty()) out.problems.push_back(picture + ": the game would not load it: " + overBudget);
  }
}

void tools::CheckAudio(const std::string& dir, DataFindings& out) {
  std::string error;
  // All kSoundCount sounds and the one music file are counted whether or not they pass, and the
  // same error string is used for both checks.
  out.files += kSoundCount;
  if (!CheckSounds(dir, error)) out.problems.push_back(error);
  ++out.files;
  if (!CheckMusic(dir, error)) out.problems.push_back(error);
}

tools::DataFindings tools::CheckData(const std::string& dir) {
  DataFindings out;
  // The sprites go first so that CheckHelp counts its pictures on top of them in the shared
  // budget.
  CheckSprites(dir, out);
  CheckConfig(dir, out);
  CheckLevels(dir, out);
  CheckDemos(dir, out);
  CheckHelp(dir, out);
  CheckAudio(dir, out);
  return out;
}

int tools::DataCheckCommand(int argc, char** argv) {
  constexpr const char* kUsage = "data-check DIR [--allow-missing]";
  const char* dir = nullptr;
  bool allowMissing = false;
  // The flag may stand anywhere. The first other argument is the folder, and a second one is a
  // usage error.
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
  // The exit code is 0 only with no problems and either nothing missing or --allow-missing given.
  return f.problems.empty() && (allowMissing || f.missing.empty()) ? 0 : 1;
}
