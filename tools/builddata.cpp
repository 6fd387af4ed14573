/*
 * Turns the data sources into the ready data folder: configuration, levels, help, art, sounds,
 * music and finally demos, each checked before it is written, and the configuration, level and
 * help files enciphered with their own keys. BuildData runs the pieces in a fixed order and stops
 * at the first failure, putting the piece's name in front of the error. Each step sets its reason
 * in the one error string, and each outer layer prefixes its own context. Demos come last because
 * recording plays the levels and sprites already written to outDir. The level and demo folders are
 * then pruned of mapNNN.cfg files that no source produced.
 */
#include "tools/builddata.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "game/datafolder.h"
#include "store/oconfig.h"
#include "tools/artbuild.h"
#include "tools/battlerun.h"
#include "tools/commands.h"
#include "tools/configcheck.h"
#include "tools/helpmarkup.h"
#include "tools/levels.h"
#include "tools/sounddata.h"

namespace fs = std::filesystem;

namespace {

// Sets the reason and returns false, so a failure is reported and returned in one statement.
bool Fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

bool MakeDir(const fs::path& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories reports no error when the folder already exists, so rebuilding into an
  // existing output passes.
  return !ec || Fail(error, "cannot create " + dir.string());
}

// "mapNNN" with three digits and the number.
bool LevelStem(const std::string& stem, int& number) {
  if (stem.size() != 6 || stem.compare(0, 3, "map") != 0) return false;
  number = 0;
  for (char c : stem.substr(3)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  // A stem must be exactly six characters, so map1 and map0001 are refused; "map042" gives 42, and
  // map000 gives 0, which this check refuses, leaving 1 to 999.
  return number > 0;
}

// Removes the level files of a folder that were not just built.
void RemoveUnbuilt(const fs::path& dir, const std::set<std::string>& built) {
  std::error_code ec;
  // A folder that cannot be listed leaves ec set and the loop runs zero times; removal errors are
  // ignored too, so pruning never fails the build.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    int number = 0;
    // Only files named like levels (mapNNN.cfg) are candidates; any other file in the folder is
    // left alone.
    if (e.path().extension() == ".cfg" && LevelStem(e.path().stem().string(), number) &&
        !built.count(e.path().filename().string()))
      fs::remove(e.path(), ec);
  }
}

std::string LevelName(int number, const char* extension) {
  char name[32];
  // %03d pads to three digits, so 7 with ".cfg" gives "map007.cfg", the form LevelStem accepts.
  std::snprintf(name, sizeof name, "map%03d%s", number, extension);
  return name;
}

// A whole number from lo to hi, nothing else.
bool WholeNumber(std::string_view s, long long lo, long long hi, long long& v) {
  // Ten digits at most keeps v inside long long before the range check; the largest bound used,
  // UINT32_MAX, has ten digits. Signs and spaces fail, while leading zeros pass, so "007" reads 7.
  if (s.empty() || s.size() > 10) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v >= lo && v <= hi;
}

}  // namespace

bool tools::BuildConfig(const std::string& srcDir, const std::string& outDir, std::string& error) {
  const std::string in = (fs::path(srcDir) / "velmoquin.cfg.txt").string();
  const std::string out = (fs::path(outDir) / datafolder::kConfigFile).string();
  std::string text;
  // ReadConfigText fills error itself, so its failures return unprefixed; BuildData adds the piece
  // name.
  if (!ReadConfigText(in.c_str(), std::nullopt, text, error) || !MakeDir(outDir, error)) return false;
  OConfig cfg;
  // A nonzero result from LoadString means the source did not parse.
  if (cfg.LoadString(text) != 0) return Fail(error, in + ": does not parse (see datatool config-check)");
  const std::string written = cfg.SaveText();
  // The written text is loaded again and compared value for value; a key or value the writer
  // cannot reproduce would otherwise change silently in the built file.
  OConfig back;
  if (back.LoadString(written) != 0 || back.values != cfg.values)
    return Fail(error, in + ": holds keys or values the writer cannot keep");
  // What gets enciphered is the writer's round-tripped text, not the source as typed.
  if (!SaveCryptFile(out, written, CryptKey(CryptKind::Config))) return Fail(error, "cannot write " + out);
  return true;
}

bool tools::BuildLevels(const std::string& srcDir, const std::string& outDir, std::string& error) {
  const fs::path src = fs::path(srcDir) / "levels";
  const fs::path maps = fs::path(outDir) / kStandardSet.folder;
  if (!MakeDir(maps, error)) return false;
  std::error_code ec;
  std::set<std::string> built;
  // Errors from a missing or unreadable levels folder land in ec and are reported after the loop.
  for (const fs::directory_entry& e : fs::directory_iterator(src, ec)) {
    int number = 0;
    // Only .txt files are sources; anything else in the folder is skipped without error.
    if (e.path().extension() != ".txt") continue;
    const std::string in = e.path().string();
    // A source the set would never reach is a mistake, not a note.
    if (!LevelStem(e.path().stem().string(), number))
      return Fail(error, in + ": a level source is named map001.txt to map999.txt");
    std::string source;
    LevelSource level;
    if (!ReadConfigText(in.c_str(), std::nullopt, source, error) || !ParseLevelSource(source, level, error))
      return Fail(error, in + ": " + error);
    // The number declared inside the source must match the file name; map012.txt declaring level
    // 13 is refused.
    if (level.number != number)
      return Fail(error, in + ": it says level " + std::to_string(level.number) + ", its name " +
                             std::to_string(number));
    // The level is rendered to config text first, and that exact text is checked and written, so
    // the file on disk is the one that passed CheckLevelFile.
    const std::string text = MakeLevelConfig(level).SaveText();
    const LevelReport rep = CheckLevelFile(text);
    if (!rep.errors.empty()) {
      error = in + ": " + rep.errors[0];
      // Only the first error is quoted; three errors read "first (and 2 more, see level-check)".
      if (rep.errors.size() > 1) error += " (and " + std::to_string(rep.errors.size() - 1) + " more, see level-check)";
      return false;
    }
    const fs::path out = maps / (e.path().stem().string() + ".cfg");
    if (!SaveCryptFile(out.string(), text, CryptKey(CryptKind::Level))) return Fail(error, "cannot write " + out.string());
    // Collected names tell RemoveUnbuilt which level files to keep.
    built.insert(out.filename().string());
  }
  // A failure returns before pruning, so old level files stay in place when the build stops early.
  if (ec) return Fail(error, "cannot read " + src.string());
  RemoveUnbuilt(maps, built);  // a level whose source went must not linger in the set
  return true;
}

bool tools::ParseDemoManifest(std::string_view text, std::vector<DemoSource>& out, std::string& error) {
  out.clear();
  int lineNo = 0;
  for (std::string_view line; NextLine(text, line);) {
    ++lineNo;
    // Everything from "//" on is dropped, so a comment-only line yields no words and is skipped.
    if (const size_t c = line.find("//"); c != std::string_view::npos) line = line.substr(0, c);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    long long number = 0, level = 0, seed = 0;
    // Exactly six words in fixed order: "demo 2 level 14 seed 7" gives number 2, level 14, seed 7.
    if (w.size() != 6 || w[0] != "demo" || w[2] != "level" || w[4] != "seed" || !WholeNumber(w[1], 1, 999, number) ||
        !WholeNumber(w[3], 1, 999, level) || !WholeNumber(w[5], 0, UINT32_MAX, seed))
      return Fail(error, "line " + std::to_string(lineNo) +
                             ": expected \"demo N level L seed S\" (N and L 1-999, S 0-4294967295)");
    // The game lists the demo set from 001 up to the first gap.
    if (number != static_cast<long long>(out.size()) + 1)
      return Fail(error, "line " + std::to_string(lineNo) + ": demo " + std::to_string(number) + " where demo " +
                             std::to_string(out.size() + 1) + " is due");
    // The due-number check above means a duplicate or a gap fails, so entries sit at index
    // number-1.
    out.push_back({static_cast<int>(number), static_cast<int>(level), static_cast<uint32_t>(seed)});
  }
  // An empty or comment-only manifest is an error, not an empty demo set.
  if (out.empty()) return Fail(error, "no demo");
  return true;
}

bool tools::BuildDemos(const std::string& srcDir, const std::string& outDir, std::string& error) {
  const fs::path src = fs::path(srcDir) / "demos";
  const fs::path demoDir = fs::path(outDir) / kDemoSet.folder;
  const std::string manifest = (src / "demos.txt").string();
  std::string text;
  std::vector<DemoSource> demos;
  if (!ReadConfigText(manifest.c_str(), std::nullopt, text, error)) return false;
  if (!ParseDemoManifest(text, demos, error)) return Fail(error, manifest + ": " + error);
  if (!MakeDir(demoDir, error)) return false;
  std::set<std::string> built;
  for (const DemoSource& d : demos) {
    DemoRecording rec;
    // The demo plays the built level in outDir, not its source, and data points at outDir for the
    // sprites just built.
    rec.level = (fs::path(outDir) / LevelPath(kStandardSet, d.level)).string();
    // Demo N is written as mapNNN.cfg in the demo folder; number is also passed so RecordDemo does
    // not derive it from the name.
    rec.out = (demoDir / LevelName(d.number, ".cfg")).string();
    rec.data = outDir;
    rec.seed = d.seed;
    rec.number = d.number;
    std::string lines;
    // The keys file is named after the demo number, not the level: demo 3 playing level 20 reads
    // map003.keys.
    if (!ReadKeyScript((src / LevelName(d.number, ".keys")).string(), rec.script, error) ||
        !RecordDemo(rec, lines, error))
      return Fail(error, "demo " + std::to_string(d.number) + ": " + error);
    built.insert(LevelName(d.number, ".cfg"));
  }
  RemoveUnbuilt(demoDir, built);
  return true;
}

bool tools::BuildHelp(const std::string& srcDir, const std::string& outDir, std::string& error) {
  const std::string in = (fs::path(srcDir) / "help" / "help.txt").string();
  const std::string out = (fs::path(outDir) / datafolder::kHelpFile).string();
  std::string text;
  if (!ReadConfigText(in.c_str(), std::nullopt, text, error) || !MakeDir(outDir, error)) return false;
  const HelpScan scan = ScanHelpText(text);
  if (!scan.problems.empty()) return Fail(error, in + ": " + scan.problems[0]);
  if (!SaveCryptFile(out, text, CryptKey(CryptKind::Help))) return Fail(error, "cannot write " + out);
  return true;
}

bool tools::BuildData(const std::string& srcDir, const std::string& outDir, std::string& error) {
  if (!MakeDir(outDir, error)) return false;
  struct Piece {
    const char* name;
    bool (*build)(const std::string&, const std::string&, std::string&);
  };
  // Order matters: demos play built levels with built sprites, so they must follow levels and art.
  static const Piece kPieces[] = {
      {"configuration", BuildConfig},
      {"levels", BuildLevels},
      {"help", BuildHelp},
      {"art", [](const std::string& s, const std::string& o, std::string& e) { return BuildArt(s + "/art", o, e); }},
      {"sounds", BuildSounds},
      {"music", BuildMusic},
      {"demos", BuildDemos},  // plays the levels with the sprites built above
  };
  for (const Piece& p : kPieces) {
    if (!p.build(srcDir, outDir, error)) {
      // The piece's own message already holds its context; the piece name goes in front, e.g.
      // "levels: PATH: reason".
      error = std::string(p.name) + ": " + error;
      return false;
    }
  }
  return true;
}

int tools::BuildDataCommand(int argc, char** argv) {
  // Exactly two arguments after argv[0], taken as SRC_DIR and OUT_DIR.
  if (argc != 3) return Usage("build-data SRC_DIR OUT_DIR");
  std::string error;
  if (!BuildData(argv[1], argv[2], error)) {
    std::fprintf(stderr, "datatool: build-data: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
