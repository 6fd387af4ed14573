/*
 * Turns the grid notation into level-file keys, checks level files against a set's rules, and
 * backs the level-build and level-check commands. LevelBuild parses the source, builds the keys,
 * saves them as text, checks that text as a standard level and writes it encrypted. LevelCheck
 * loads a file as the game does, takes its set from editor.set, checks its name and folder, then
 * calls CheckLevelFile. CheckLevelFile sends custom levels to the game's own reader. It runs every
 * other set through ordered design checks, some of which stop the chain, and finishes with the
 * game's check.
 */
#include "tools/levels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>

#include "engine/crypt.h"
#include "game/battlerules.h"
#include "game/levelfile.h"
#include "game/levelrules.h"
#include "game/levelsets.h"
#include "tools/commands.h"
#include "tools/configcheck.h"

namespace {

// "CC-GG-MM" with a chassis, a gun and a machine-gun code.
bool ValidParams(std::string_view p) { return ReadRobotParams(p).has_value(); }

// "chassis 09-13, gun 14-18, machine gun 19-23", from the element table.
std::string PartCodes() {
  return "chassis " + CodeRanges(IsChassis, 2) + ", gun " + CodeRanges(IsGun, 2) + ", machine gun " +
         CodeRanges(IsMachineGun, 2);
}

// True only for a non-empty run of ASCII digits, so signs, spaces and quotes fail.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string At(int col, int row) {
  return "column " + std::to_string(col) + ", row " + std::to_string(row);
}

// A declared map symbol: its element code, plus robot parameters when it stands for a Tower or
// turret; items leave params empty.
struct Symbol {
  int code;
  std::string params;  // towers and turrets only
};

// Size, pages, Towers and turrets of a map of the level rules' shape.
void CountMap(int w, const std::vector<int>& codes, tools::LevelReport& rep) {
  rep.width = w;
  rep.height = static_cast<int>(codes.size()) / w;
  // Pages per axis are the steps between the outer edges: width 1 + 2·kPageStepCols and height 1 +
  // 3·kPageStepRows give 2 × 3 = 6 pages.
  rep.pages = (w - 1) / kPageStepCols * ((rep.height - 1) / kPageStepRows);
  rep.towers = static_cast<int>(std::count(codes.begin(), codes.end(), Tower));
  rep.turrets = static_cast<int>(std::count(codes.begin(), codes.end(), GunManCell));
}

// A custom level may be anything the editor writes and the game plays: the
// one level reader's rules are the custom set's.
tools::LevelReport CheckCustomLevel(std::string_view text) {
  tools::LevelReport rep;
  OConfig cfg;
  // Only the first fault is kept: parsing, then the level number, then the game's check under the
  // custom set's name; each step runs only if the earlier ones passed.
  std::string fault = levelfile::Parse(text, cfg);
  rep.number = cfg.GetInt("editor.num", 0);
  if (fault.empty() && rep.number < 1) fault = "editor.num must be a level number of 1 or more";
  if (fault.empty()) fault = levelfile::Check(cfg, kCustomSet.name, rep.number);
  if (!fault.empty()) {
    rep.errors.push_back(fault);
    return rep;
  }
  CountMap(cfg.GetInt("level.width", 0), *cfg.GetInts("level.map", ','), rep);
  return rep;
}

}  // namespace

bool tools::ParseLevelSource(std::string_view text, LevelSource& out, std::string& error) {
  // Resets out so nothing from an earlier call survives; after a failure out may still hold part
  // of this parse.
  out = LevelSource();
  std::map<char, Symbol> symbols;
  std::vector<std::string_view> rows;
  int mapLine = 0;
  bool inMap = false;
  int lineNo = 0;
  // Writes "line N: why" into error and returns false, so each rejection is a single return.
  auto fail = [&](int line, const std::string& why) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // Consumes the line and its newline; the last line may lack one.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    ++lineNo;
    // Strips a trailing CR so CRLF files read the same as LF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After the map line, every non-blank line is a grid row taken as is, with no comment
    // stripping or word splitting.
    if (inMap) {
      if (line.empty()) {
        // Only blank lines may follow the grid.
        if (text.find_first_not_of("\r\n") != std::string_view::npos)
          return fail(lineNo, "blank line inside the map");
        break;
      }
      rows.push_back(line);
      continue;
    }
    // Outside the grid, "//" starts a comment that runs to the end of the line.
    if (std::size_t c = line.find("//"); c != std::string_view::npos) line = line.substr(0, c);
    std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "level") {
      // Up to three digits and not zero: "007" is level 7, while "000" and "1000" fail.
      if (w.size() != 2 || !AllDigits(w[1]) || w[1].size() > 3 || std::stoi(std::string(w[1])) < 1)
        return fail(lineNo, "expected \"level N\" with N from 1 to 999");
      // Accepted numbers are at least 1, so 0 means no level line has been seen yet.
      if (out.number != 0) return fail(lineNo, "level given twice");
      out.number = std::stoi(std::string(w[1]));
    } else if (w[0] == "symbol") {
      if (w.size() != 4 || w[1].size() != 1)
        return fail(lineNo, "expected \"symbol X tower|turret CC-GG-MM\" or \"symbol X item CODE\"");
      char s = w[1][0];
      // Refuses legend symbols, '/', and anything outside printable ASCII 33 to 126, so a space is
      // refused too.
      if (ElementOfSymbol(s) >= 0 || s == '/' || s < 33 || s > 126)
        return fail(lineNo, std::string("symbol '") + s + "' is taken by the legend or not printable");
      if (symbols.count(s)) return fail(lineNo, std::string("symbol '") + s + "' declared twice");
      if (w[2] == "tower" || w[2] == "turret") {
        if (!ValidParams(w[3]))
          return fail(lineNo, "robot parameters must be CC-GG-MM with " + PartCodes());
        // Tower and turret symbols keep their parameters, which are attached to every cell that
        // uses the symbol.
        symbols[s] = {w[2] == "tower" ? Tower : GunManCell, std::string(w[3])};
      } else if (w[2] == "item") {
        // At most two digits; anything else becomes -1 and goes through the same part-or-bonus
        // test.
        int code = AllDigits(w[3]) && w[3].size() <= 2 ? std::stoi(std::string(w[3])) : -1;
        if (!IsTankPart(code) && !IsBonus(code))
          return fail(lineNo,
                      "an item is a part (" + CodeRanges(IsTankPart) + ") or a bonus (" + CodeRanges(IsBonus) + ")");
        symbols[s] = {code, ""};
      } else {
        return fail(lineNo, "a symbol is a tower, a turret or an item");
      }
    } else if (w[0] == "map" && w.size() == 1) {
      inMap = true;
      mapLine = lineNo;
    } else {
      return fail(lineNo, "unknown line (expected level, symbol or map)");
    }
  }
  // At end of text lineNo is the last line's number, so these errors point there.
  if (out.number == 0) return fail(lineNo, "no \"level N\" line");
  if (!inMap || rows.empty()) return fail(lineNo, "no map");
  // The first row sets the width, and every later row must match it.
  out.width = static_cast<int>(rows[0].size());
  out.height = static_cast<int>(rows.size());
  for (int r = 0; r < out.height; ++r) {
    // Rows are consecutive lines after the map line, because a blank line ends the grid.
    const int line = mapLine + 1 + r;
    if (static_cast<int>(rows[r].size()) != out.width)
      return fail(line, "row has " + std::to_string(rows[r].size()) + " cells, the first has " +
                            std::to_string(out.width));
    for (int c = 0; c < out.width; ++c) {
      char s = rows[r][c];
      // Legend symbols are looked up first; declared symbols cannot clash with them, since
      // declarations rejected legend characters.
      if (const int code = ElementOfSymbol(s); code >= 0) {
        out.codes.push_back(code);
        continue;
      }
      auto it = symbols.find(s);
      if (it == symbols.end()) return fail(line, std::string("unknown cell '") + s + "'");
      out.codes.push_back(it->second.code);
      // Only tower and turret symbols carry params, stored under (column, row) for the rparams
      // keys.
      if (!it->second.params.empty()) out.rparams[{c, r}] = it->second.params;
    }
  }
  return true;
}

// Always writes theme "main" and set "standard", so a built level is checked and saved as a
// standard level.
OConfig tools::MakeLevelConfig(const LevelSource& level) {
  OConfig cfg;
  cfg.SetInts("level.map", level.codes, ',');
  cfg.SetInt("level.width", level.width);
  cfg.SetString("level.theme", "main");
  for (const auto& [cell, params] : level.rparams)
    cfg.SetString("rparams." + CellKey(cell.first, cell.second), params);
  cfg.SetString("editor.set", "standard");
  cfg.SetInt("editor.num", level.number);
  return cfg;
}

namespace {

using Errors = std::vector<std::string>;

// A key's text as the file holds it (quotes and all); null when it lacks it.
const std::string* Raw(const OConfig& cfg, const std::string& key) {
  auto it = cfg.values.find(key);
  return it == cfg.values.end() ? nullptr : &it->second;
}

// Quoted needs at least two characters with a double quote at each end, so a lone quote fails.
bool Quoted(const std::string* v) { return v && v->size() >= 2 && v->front() == '"' && v->back() == '"'; }

// The keys that say whose level it is: its set, theme and number.
void CheckOwnKeys(OConfig& cfg, std::string_view set, tools::LevelReport& rep) {
  // Both the raw form and the read value are tested, so an unquoted value that reads as the right
  // text still fails.
  if (!Quoted(Raw(cfg, "editor.set")) || cfg.GetString("editor.set", "") != set)
    rep.errors.push_back("editor.set must be the quoted text \"" + std::string(set) + "\"");
  if (!Quoted(Raw(cfg, "level.theme")) || cfg.GetString("level.theme", "") != "main")
    rep.errors.push_back("level.theme must be the quoted text \"main\"");
  const std::string* num = Raw(cfg, "editor.num");
  // editor.num must be bare digits in the file; rep.number stays 0 when it is not.
  if (!num || !AllDigits(*num) || cfg.GetInt("editor.num", 0) < 1)
    rep.errors.push_back("editor.num must be a level number of 1 or more");
  else
    rep.number = cfg.GetInt("editor.num", 0);
}

// The map read by column and row: a shape the level rules accept.
struct Grid {
  int w = 0, h = 0;
  std::vector<int> codes;
  // Row-major index with no bounds check; callers keep 0 <= c < w and 0 <= r < h.
  int Code(int c, int r) const { return codes[static_cast<std::size_t>(r) * w + c]; }
  int PagesAcross() const { return (w - 1) / kPageStepCols; }
  int PagesDown() const { return (h - 1) / kPageStepRows; }
};

// The width and the map, with the game's shape rules (the messages here say
// more); false when the map cannot be checked further.
bool ReadGrid(OConfig& cfg, Grid& grid, Errors& errors) {
  const std::string* width = Raw(cfg, "level.width");
  const std::string* map = Raw(cfg, "level.map");
  // The width must be bare digits and the map a bracketed list before either value is read.
  if (!width || !AllDigits(*width)) {
    errors.push_back("level.width must be a number");
    return false;
  }
  if (!map || map->size() < 2 || map->front() != '[' || map->back() != ']') {
    errors.push_back("level.map must be a bracket list");
    return false;
  }
  grid.w = cfg.GetInt("level.width", 0);
  grid.codes = *cfg.GetInts("level.map", ',');
  // CheckLevel's shape fault becomes a message; any fault other than the four handled here leaves
  // the grid accepted.
  const LevelFault shape = CheckLevel(grid.w, grid.codes).fault;
  // Width faults are handled before grid.h divides the cell count by grid.w.
  if (shape == LevelFault::BadWidth) {
    errors.push_back("width " + std::to_string(grid.w) + " is not 1 + 15k (k at least 1)");
    return false;
  }
  const int count = static_cast<int>(grid.codes.size());
  grid.h = count / grid.w;
  if (shape == LevelFault::BadCount || shape == LevelFault::BadHeight) {
    errors.push_back(std::to_string(count) + " cells do not make a height of 1 + 11m rows (m at least 1)");
    return false;
  }
  if (shape == LevelFault::TooLarge) {
    errors.push_back(std::to_string(grid.w) + " x " + std::to_string(grid.h) + " cells: " + LevelFaultText(shape));
    return false;
  }
  return true;
}

// Reports every bad code with its position, not just the first.
void CheckCodes(const Grid& g, Errors& errors) {
  for (int r = 0; r < g.h; ++r)
    for (int c = 0; c < g.w; ++c)
      if (!IsLevelFileCode(g.Code(c, r)))
        errors.push_back("code " + std::to_string(g.Code(c, r)) + " at " + At(c, r) + " is no level element");
}

// The first open cell of the border, if any.
void CheckBorder(const Grid& g, Errors& errors) {
  // Stops at the first open border cell, giving one report however much of the border is open.
  for (int r = 0; r < g.h; ++r)
    for (int c = 0; c < g.w; ++c)
      if (IsBorderCell(c, r, g.w, g.h) && g.Code(c, r) != kEdgeCode) {
        errors.push_back("the border is open at " + At(c, r));
        return;
      }
}

struct RobotCells {
  // baseCol and baseRow hold the last Base found in row-major order; they name the Base only when
  // bases is 1.
  int bases = 0, baseCol = -1, baseRow = -1;
  std::vector<std::pair<int, int>> towers;
};

// One Base, a Tower at least, robot parameters for every cell that needs
// them, and none for a cell that takes none.
RobotCells CheckRobotCells(const Grid& g, OConfig& cfg, Errors& errors) {
  RobotCells cells;
  for (int r = 0; r < g.h; ++r)
    for (int c = 0; c < g.w; ++c) {
      const int k = g.Code(c, r);
      if (k == Base) {
        ++cells.bases;
        cells.baseCol = c;
        cells.baseRow = r;
      }
      if (k == Tower) cells.towers.push_back({c, r});
      // A cell whose element needs parameters must have a quoted rparams value that reads as
      // CC-GG-MM.
      if (ElementOf(k).needsParams) {
        const std::string key = "rparams." + CellKey(c, r);
        const std::string* p = Raw(cfg, key);
        if (!p)
          errors.push_back("no rparams entry for the " + std::string(ElementOf(k).name) + " at " + At(c, r));
        else if (!Quoted(p) || !ValidParams(cfg.GetString(key, "")))
          errors.push_back(key + " must be a quoted \"CC-GG-MM\" with " + PartCodes());
      }
    }
  if (cells.bases != 1) errors.push_back("the level has " + std::to_string(cells.bases) + " Bases instead of one");
  if (cells.towers.empty()) errors.push_back("the level has no Tower");
  // The reverse check: every rparams entry must name an on-map cell whose element takes
  // parameters; keys that cannot be read count as off the map.
  for (const std::string& name : cfg.ListSubKeys("rparams")) {
    int c = -1, r = -1;
    const bool onMap = ReadCellKey(name, c, r) && c >= 0 && c < g.w && r >= 0 && r < g.h;
    if (!onMap || !ElementOf(g.Code(c, r)).takesParams)
      errors.push_back("rparams." + name + " names no Base, Tower or turret cell");
  }
  return cells;
}

// Page edges: walls with openings; the lines cross on walls.
void CheckPageEdges(const Grid& g, Errors& errors) {
  auto segment = [&](bool vertical, int line, int from, int to) {
    int walls = 0, open = 0;
    // Counts each cell of the segment as wall or open, where anything other than Wall is open.
    for (int i = from; i <= to; ++i) (g.Code(vertical ? line : i, vertical ? i : line) == Wall ? walls : open)++;
    std::string where = std::string(vertical ? "page edge column " : "page edge row ") + std::to_string(line) +
                        (vertical ? ", rows " : ", columns ") + std::to_string(from) + "-" + std::to_string(to);
    if (open == 0) errors.push_back(where + " has no opening");
    // True when walls are fewer than openings: of 10 cells, 4 walls and 6 open fail, while 5 and 5
    // pass.
    if (walls * 2 < walls + open) errors.push_back(where + " is less than half wall");
  };
  const int across = g.PagesAcross(), down = g.PagesDown();
  // Only internal edges are checked. Each line is split into one segment per page, leaving out the
  // end cells, which are the crossings checked below.
  for (int k = 1; k < across; ++k)
    for (int m = 0; m < down; ++m)
      segment(true, k * kPageStepCols, m * kPageStepRows + 1, m * kPageStepRows + kPageStepRows - 1);
  for (int m = 1; m < down; ++m)
    for (int k = 0; k < across; ++k)
      segment(false, m * kPageStepRows, k * kPageStepCols + 1, k * kPageStepCols + kPageStepCols - 1);
  // Every lattice point of the page grid must be a Wall, including the outer corners and points on
  // the border.
  for (int k = 0; k <= across; ++k)
    for (int m = 0; m <= down; ++m)
      if (g.Code(k * kPageStepCols, m * kPageStepRows) != Wall)
        errors.push_back("page edges do not cross on a wall at " + At(k * kPageStepCols, m * kPageStepRows));
}

// The four orthogonal neighbour steps: right, left, down and up.
constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Where the player can drive from the Base without destroying anything: one
// flag a cell, row by row.
std::vector<char> Reach(const Grid& g, int baseCol, int baseRow) {
  // Breadth-first flood from the Base through cells whose element does not stop the tank; the Base
  // itself is marked whatever its element.
  std::vector<char> reach(static_cast<std::size_t>(g.w) * g.h, 0);
  std::deque<std::pair<int, int>> todo{{baseCol, baseRow}};
  reach[static_cast<std::size_t>(baseRow) * g.w + baseCol] = 1;
  while (!todo.empty()) {
    auto [c, r] = todo.front();
    todo.pop_front();
    for (const auto& s : kSteps) {
      int nc = c + s[0], nr = r + s[1];
      if (nc < 0 || nr < 0 || nc >= g.w || nr >= g.h) continue;
      char& seen = reach[static_cast<std::size_t>(nr) * g.w + nc];
      if (seen || ElementOf(g.Code(nc, nr)).stopsTank) continue;
      seen = 1;
      todo.push_back({nc, nr});
    }
  }
  return reach;
}

// Every Tower can be hit by a straight shot from a reachable cell, and every
// page holds a cell the player reaches.
void CheckReach(const Grid& g, const std::vector<char>& reach, const RobotCells& cells, Errors& errors) {
  auto reached = [&](int c, int r) { return reach[static_cast<std::size_t>(r) * g.w + c] != 0; };
  for (auto [tc, tr] : cells.towers) {
    bool hit = false;
    for (const auto& s : kSteps) {
      // Walks out from the Tower in each direction until it meets a reached cell, which counts as
      // a hit, or a Wall. Other cells are passed over, and once hit is set the remaining
      // directions are skipped.
      for (int c = tc + s[0], r = tr + s[1]; !hit && c >= 0 && r >= 0 && c < g.w && r < g.h; c += s[0], r += s[1]) {
        if (reached(c, r)) hit = true;
        else if (g.Code(c, r) == Wall) break;  // all else can be shot away
      }
    }
    if (!hit) errors.push_back("the Tower at " + At(tc, tr) + " cannot be shot from a cell the player reaches");
  }
  const int across = g.PagesAcross(), down = g.PagesDown();
  for (int m = 0; m < down; ++m)
    for (int k = 0; k < across; ++k) {
      bool any = false;
      // Only the page's interior counts: its edge rows and columns are left out.
      for (int r = m * kPageStepRows + 1; r < (m + 1) * kPageStepRows && !any; ++r)
        for (int c = k * kPageStepCols + 1; c < (k + 1) * kPageStepCols && !any; ++c) any = reached(c, r);
      // Pages are numbered from 0, row by row, with across pages in each row.
      if (!any) errors.push_back("page " + std::to_string(m * across + k) + " has no cell the player reaches");
    }
}

}  // namespace

tools::LevelReport tools::CheckLevelFile(std::string_view text, std::string_view set) {
  // Custom levels get only the game's rules; every other set also gets the design checks below.
  if (set == kCustomSet.name) return CheckCustomLevel(text);
  LevelReport rep;
  OConfig cfg;
  // A parse failure is recorded, but checking continues with whatever keys did load.
  if (cfg.LoadString(text) != 0) rep.errors.push_back("the configuration text does not parse");
  CheckOwnKeys(cfg, set, rep);
  Grid grid;
  // Without a usable grid, none of the later checks can run.
  if (!ReadGrid(cfg, grid, rep.errors)) return rep;
  CountMap(grid.w, grid.codes, rep);
  CheckCodes(grid, rep.errors);
  // Later checks look codes up as elements, so they run only when every code is a level element
  // and no earlier check failed.
  if (!rep.errors.empty()) return rep;
  CheckBorder(grid, rep.errors);
  const RobotCells cells = CheckRobotCells(grid, cfg, rep.errors);
  CheckPageEdges(grid, rep.errors);
  // Reach needs exactly one Base to start from; a wrong count has already been reported.
  if (cells.bases != 1) return rep;
  CheckReach(grid, Reach(grid, cells.baseCol, cells.baseRow), cells, rep.errors);
  // Stricter than the game in all the above; what passes must also open.
  if (rep.errors.empty())
    if (std::string fault = levelfile::Check(cfg, set, rep.number); !fault.empty()) rep.errors.push_back(fault);
  return rep;
}

std::string tools::DescribeLevel(const LevelReport& r) {
  return "level " + std::to_string(r.number) + ": " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + " cells, " + std::to_string(r.pages) + " pages, " +
         std::to_string(r.towers) + " towers, " + std::to_string(r.turrets) + " turrets";
}

int tools::LevelBuild(int argc, char** argv) {
  // Takes the grid-notation input path and the output file path.
  if (argc != 3) return Usage("level-build IN.txt OUT.cfg");
  std::string source, error;
  LevelSource level;
  if (!ReadConfigText(argv[1], std::nullopt, source, error) || !ParseLevelSource(source, level, error)) {
    std::fprintf(stderr, "datatool: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::string text = MakeLevelConfig(level).SaveText();
  // Checked under the default standard set, which is the set MakeLevelConfig writes, before
  // anything is saved.
  LevelReport rep = CheckLevelFile(text);
  for (const std::string& e : rep.errors) std::fprintf(stderr, "datatool: %s: %s\n", argv[1], e.c_str());
  if (!rep.errors.empty()) return 1;
  // Saved encrypted with the level key only after every check has passed.
  if (!SaveCryptFile(argv[2], text, CryptKey(CryptKind::Level))) {
    std::fprintf(stderr, "datatool: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

int tools::LevelCheck(int argc, char** argv) {
  if (argc != 2) return Usage("level-check FILE");
  const std::string path = argv[1];
  auto fail = [&path](const std::string& why) {
    std::fprintf(stderr, "datatool: %s: %s\n", path.c_str(), why.c_str());
    return 1;
  };
  // Read as the game reads it; then its own "editor.set" says whose rules
  // apply, and its name and folder must be ones the game reads it under.
  OConfig cfg;
  if (std::string fault = levelfile::Load(path, cfg); !fault.empty()) return fail(fault);
  const std::string setName = cfg.GetString("editor.set", "");
  const LevelSet* set = LevelSetNamed(setName);
  if (!set) return fail("editor.set \"" + setName + "\" names no level set (standard, custom or demo)");
  const std::filesystem::path file(path);
  const std::string asInSet = std::string(set->folder) + "/" + file.filename().string();
  // The file name must give a level number within the set's folder and map back to exactly that
  // path. Names the number reader accepts but the game would build differently are therefore
  // refused.
  const int n = LevelNumberOf(*set, asInSet);
  if (!n || LevelPath(*set, n) != asInSet)
    return fail("the game reads no level file of this name (only map001.cfg to map999.cfg and map1000.cfg to "
                "map9999.cfg)");
  std::error_code error;
  // The error_code overload keeps absolute() from throwing; folder is the name of the file's
  // parent directory.
  const std::string folder = std::filesystem::absolute(file, error).parent_path().filename().string();
  // A file sitting in another set's folder is refused, even though its editor.set names a real
  // set.
  for (const LevelSet* other : {&kStandardSet, &kCustomSet, &kDemoSet})
    if (other != set && folder == other->folder)
      return fail(std::string("a level of the ") + set->name + " set in the folder of the " + other->name + " set");
  // Checks the text as loaded, under the set the file itself names.
  LevelReport rep = CheckLevelFile(cfg.text, set->name);
  // Only on an otherwise clean report, editor.num must equal the number the file name gives.
  if (rep.errors.empty() && rep.number != n)
    rep.errors.push_back("editor.num " + std::to_string(rep.number) + " differs from the file name");
  // fail only prints here; its return value is dropped and the exit code is decided on the next
  // line.
  for (const std::string& e : rep.errors) fail(e);
  if (!rep.errors.empty()) return 1;
  std::printf("%s\n", DescribeLevel(rep).c_str());
  return 0;
}
