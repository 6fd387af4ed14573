#include "tools/levels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>

#include "engine/crypt.h"
#include "game/levelfile.h"
#include "game/levelrules.h"
#include "game/levelsets.h"
#include "tools/commands.h"
#include "tools/configcheck.h"

namespace {

// Element codes the level rules look at.
enum : int {
  kFloor = 0, kWall = 1, kNoTurnFloor = 3, kBWall1 = 4, kExplosive = 5, kTrap = 6, kBase = 7,
  kTower = 8, kHazard = 33, kBWall2 = 37, kBWall3 = 38, kGunMan = 39,
};

struct Legend {
  char symbol;
  int code;
};
constexpr Legend kLegend[] = {
    {'.', kFloor},  {'#', kWall},   {'=', kNoTurnFloor}, {'1', kBWall1}, {'2', kBWall2},
    {'3', kBWall3}, {'*', kExplosive}, {'^', kTrap},     {'~', kHazard}, {'@', kBase},
};

std::optional<int> LegendCode(char c) {
  for (const Legend& l : kLegend)
    if (l.symbol == c) return l.code;
  return std::nullopt;
}

// "CC-GG-MM" with a chassis, a gun and a machine-gun code.
bool ValidParams(std::string_view p) {
  if (p.size() != 8 || p[2] != '-' || p[5] != '-') return false;
  auto two = [&](std::size_t i, int lo, int hi) {
    if (p[i] < '0' || p[i] > '9' || p[i + 1] < '0' || p[i + 1] > '9') return false;
    int v = (p[i] - '0') * 10 + (p[i + 1] - '0');
    return v >= lo && v <= hi;
  };
  return two(0, 9, 13) && two(3, 14, 18) && two(6, 19, 23);
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string CellKey(int col, int row) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04dx%04d", col, row);
  return buf;
}

std::string At(int col, int row) {
  return "column " + std::to_string(col) + ", row " + std::to_string(row);
}

struct Symbol {
  int code;
  std::string params;  // towers and turrets only
};

// Tank moves: cells a tank enters without destroying anything first.
bool TankEnters(int code) {
  switch (code) {
    case kWall: case kBWall1: case kBWall2: case kBWall3: case kExplosive:
    case kTower: case kGunMan: case kBase:
      return false;
    default:
      return true;
  }
}

// Size, pages, Towers and turrets of a map of the level rules' shape.
void CountMap(int w, const std::vector<int>& codes, tools::LevelReport& rep) {
  rep.width = w;
  rep.height = static_cast<int>(codes.size()) / w;
  rep.pages = (w - 1) / kPageStepCols * ((rep.height - 1) / kPageStepRows);
  rep.towers = static_cast<int>(std::count(codes.begin(), codes.end(), kTower));
  rep.turrets = static_cast<int>(std::count(codes.begin(), codes.end(), kGunMan));
}

// A custom level may be anything the editor writes and the game plays: the
// one level reader's rules are the custom set's.
tools::LevelReport CheckCustomLevel(std::string_view text) {
  tools::LevelReport rep;
  OConfig cfg;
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
  out = LevelSource();
  std::map<char, Symbol> symbols;
  std::vector<std::string_view> rows;
  int mapLine = 0;
  bool inMap = false;
  int lineNo = 0;
  auto fail = [&](int line, const std::string& why) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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
    if (std::size_t c = line.find("//"); c != std::string_view::npos) line = line.substr(0, c);
    std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "level") {
      if (w.size() != 2 || !AllDigits(w[1]) || w[1].size() > 3 || std::stoi(std::string(w[1])) < 1)
        return fail(lineNo, "expected \"level N\" with N from 1 to 999");
      if (out.number != 0) return fail(lineNo, "level given twice");
      out.number = std::stoi(std::string(w[1]));
    } else if (w[0] == "symbol") {
      if (w.size() != 4 || w[1].size() != 1)
        return fail(lineNo, "expected \"symbol X tower|turret CC-GG-MM\" or \"symbol X item CODE\"");
      char s = w[1][0];
      if (LegendCode(s) || s == '/' || s < 33 || s > 126)
        return fail(lineNo, std::string("symbol '") + s + "' is taken by the legend or not printable");
      if (symbols.count(s)) return fail(lineNo, std::string("symbol '") + s + "' declared twice");
      if (w[2] == "tower" || w[2] == "turret") {
        if (!ValidParams(w[3]))
          return fail(lineNo, "robot parameters must be CC-GG-MM with chassis 09-13, gun 14-18, machine gun 19-23");
        symbols[s] = {w[2] == "tower" ? kTower : kGunMan, std::string(w[3])};
      } else if (w[2] == "item") {
        int code = AllDigits(w[3]) && w[3].size() <= 2 ? std::stoi(std::string(w[3])) : -1;
        if (!((code >= 9 && code <= 23) || (code >= 34 && code <= 36)))
          return fail(lineNo, "an item is a part (9-23) or a bonus (34-36)");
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
  if (out.number == 0) return fail(lineNo, "no \"level N\" line");
  if (!inMap || rows.empty()) return fail(lineNo, "no map");
  out.width = static_cast<int>(rows[0].size());
  out.height = static_cast<int>(rows.size());
  for (int r = 0; r < out.height; ++r) {
    const int line = mapLine + 1 + r;
    if (static_cast<int>(rows[r].size()) != out.width)
      return fail(line, "row has " + std::to_string(rows[r].size()) + " cells, the first has " +
                            std::to_string(out.width));
    for (int c = 0; c < out.width; ++c) {
      char s = rows[r][c];
      if (std::optional<int> code = LegendCode(s)) {
        out.codes.push_back(*code);
        continue;
      }
      auto it = symbols.find(s);
      if (it == symbols.end()) return fail(line, std::string("unknown cell '") + s + "'");
      out.codes.push_back(it->second.code);
      if (!it->second.params.empty()) out.rparams[{c, r}] = it->second.params;
    }
  }
  return true;
}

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

tools::LevelReport tools::CheckLevel(std::string_view text, std::string_view set) {
  if (set == kCustomSet.name) return CheckCustomLevel(text);
  LevelReport rep;
  auto err = [&rep](std::string s) { rep.errors.push_back(std::move(s)); };
  OConfig cfg;
  if (cfg.LoadString(text) != 0) err("the configuration text does not parse");

  auto raw = [&cfg](const char* key) -> const std::string* {
    auto it = cfg.values.find(key);
    return it == cfg.values.end() ? nullptr : &it->second;
  };
  auto quoted = [](const std::string* v) {
    return v && v->size() >= 2 && v->front() == '"' && v->back() == '"';
  };
  if (!quoted(raw("editor.set")) || cfg.GetString("editor.set", "") != set)
    err("editor.set must be the quoted text \"" + std::string(set) + "\"");
  if (!quoted(raw("level.theme")) || cfg.GetString("level.theme", "") != "main")
    err("level.theme must be the quoted text \"main\"");
  const std::string* num = raw("editor.num");
  if (!num || !AllDigits(*num) || cfg.GetInt("editor.num", 0) < 1)
    err("editor.num must be a level number of 1 or more");
  else
    rep.number = cfg.GetInt("editor.num", 0);

  const std::string* width = raw("level.width");
  const std::string* map = raw("level.map");
  if (!width || !AllDigits(*width)) {
    err("level.width must be a number");
    return rep;
  }
  if (!map || map->size() < 2 || map->front() != '[' || map->back() != ']') {
    err("level.map must be a bracket list");
    return rep;
  }
  const int w = cfg.GetInt("level.width", 0);
  const std::vector<int> codes = *cfg.GetInts("level.map", ',');
  // The shape rules are the game's own; the messages here say more.
  const LevelFault shape = ::CheckLevel(w, codes).fault;
  if (shape == LevelFault::BadWidth) {
    err("width " + std::to_string(w) + " is not 1 + 15k (k at least 1)");
    return rep;
  }
  const int count = static_cast<int>(codes.size());
  const int h = count / w;
  if (shape == LevelFault::BadCount || shape == LevelFault::BadHeight) {
    err(std::to_string(count) + " cells do not make a height of 1 + 11m rows (m at least 1)");
    return rep;
  }
  if (shape == LevelFault::TooLarge) {
    err(std::to_string(w) + " x " + std::to_string(h) + " cells: " + LevelFaultText(shape));
    return rep;
  }
  CountMap(w, codes, rep);
  const int pagesAcross = (w - 1) / kPageStepCols;
  const int pagesDown = (h - 1) / kPageStepRows;
  auto code = [&](int c, int r) { return codes[static_cast<std::size_t>(r) * w + c]; };

  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (!IsLevelFileCode(code(c, r))) err("code " + std::to_string(code(c, r)) + " at " + At(c, r) + " is no level element");
  if (!rep.errors.empty()) return rep;

  // Closed border.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      if (IsBorderCell(c, r, w, h) && code(c, r) != kEdgeCode) {
        err("the border is open at " + At(c, r));
        r = h;
        break;
      }
    }

  // Base, Towers, turrets and their robot parameters.
  int baseCol = -1, baseRow = -1, bases = 0;
  std::vector<std::pair<int, int>> towers;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      int k = code(c, r);
      if (k == kBase) {
        ++bases;
        baseCol = c;
        baseRow = r;
      }
      if (k == kTower) towers.push_back({c, r});
      if (k == kTower || k == kGunMan) {
        std::string key = "rparams." + CellKey(c, r);
        const std::string* p = raw(key.c_str());
        if (!p)
          err("no rparams entry for the " + std::string(k == kTower ? "Tower" : "turret") + " at " + At(c, r));
        else if (!quoted(p) || !ValidParams(cfg.GetString(key, "")))
          err(key + " must be a quoted \"CC-GG-MM\" with chassis 09-13, gun 14-18, machine gun 19-23");
      }
    }
  if (bases != 1) err("the level has " + std::to_string(bases) + " Bases instead of one");
  if (towers.empty()) err("the level has no Tower");
  for (const std::string& name : cfg.ListSubKeys("rparams")) {
    int c = -1, r = -1;
    char tail;
    bool ok = name.size() == 9 && std::sscanf(name.c_str(), "%4dx%4d%c", &c, &r, &tail) == 2 &&
              name == CellKey(c, r) && c >= 0 && c < w && r >= 0 && r < h;
    if (!ok || (code(c, r) != kTower && code(c, r) != kGunMan && code(c, r) != kBase))
      err("rparams." + name + " names no Base, Tower or turret cell");
  }

  // Page edges: walls with openings; the lines cross on walls.
  auto checkSegment = [&](bool vertical, int line, int from, int to) {
    int walls = 0, open = 0;
    for (int i = from; i <= to; ++i) (code(vertical ? line : i, vertical ? i : line) == kWall ? walls : open)++;
    std::string where = std::string(vertical ? "page edge column " : "page edge row ") + std::to_string(line) +
                        (vertical ? ", rows " : ", columns ") + std::to_string(from) + "-" + std::to_string(to);
    if (open == 0) err(where + " has no opening");
    if (walls * 2 < walls + open) err(where + " is less than half wall");
  };
  for (int k = 1; k < pagesAcross; ++k)
    for (int m = 0; m < pagesDown; ++m) checkSegment(true, k * kPageStepCols, m * kPageStepRows + 1, m * kPageStepRows + kPageStepRows - 1);
  for (int m = 1; m < pagesDown; ++m)
    for (int k = 0; k < pagesAcross; ++k) checkSegment(false, m * kPageStepRows, k * kPageStepCols + 1, k * kPageStepCols + kPageStepCols - 1);
  for (int k = 0; k <= pagesAcross; ++k)
    for (int m = 0; m <= pagesDown; ++m)
      if (code(k * kPageStepCols, m * kPageStepRows) != kWall)
        err("page edges do not cross on a wall at " + At(k * kPageStepCols, m * kPageStepRows));
  if (bases != 1) return rep;

  // Where the player can drive from the Base without destroying anything.
  std::vector<char> reach(static_cast<std::size_t>(w) * h, 0);
  std::deque<std::pair<int, int>> todo{{baseCol, baseRow}};
  reach[static_cast<std::size_t>(baseRow) * w + baseCol] = 1;
  while (!todo.empty()) {
    auto [c, r] = todo.front();
    todo.pop_front();
    const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : step) {
      int nc = c + s[0], nr = r + s[1];
      if (nc < 0 || nr < 0 || nc >= w || nr >= h) continue;
      char& seen = reach[static_cast<std::size_t>(nr) * w + nc];
      if (seen || !TankEnters(code(nc, nr))) continue;
      seen = 1;
      todo.push_back({nc, nr});
    }
  }
  auto reached = [&](int c, int r) { return reach[static_cast<std::size_t>(r) * w + c] != 0; };

  // Every Tower can be hit by a straight shot from a reachable cell.
  for (auto [tc, tr] : towers) {
    bool hit = false;
    const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : step) {
      for (int c = tc + s[0], r = tr + s[1]; !hit && c >= 0 && r >= 0 && c < w && r < h; c += s[0], r += s[1]) {
        if (reached(c, r)) hit = true;
        else if (code(c, r) == kWall) break;  // all else can be shot away
      }
    }
    if (!hit) err("the Tower at " + At(tc, tr) + " cannot be shot from a cell the player reaches");
  }

  // Every page holds a cell the player reaches.
  for (int m = 0; m < pagesDown; ++m)
    for (int k = 0; k < pagesAcross; ++k) {
      bool any = false;
      for (int r = m * kPageStepRows + 1; r < (m + 1) * kPageStepRows && !any; ++r)
        for (int c = k * kPageStepCols + 1; c < (k + 1) * kPageStepCols && !any; ++c) any = reached(c, r);
      if (!any) err("page " + std::to_string(m * pagesAcross + k) + " has no cell the player reaches");
    }
  // Stricter than the game in all the above; what passes must also open.
  if (rep.errors.empty())
    if (std::string fault = levelfile::Check(cfg, set, rep.number); !fault.empty()) err(fault);
  return rep;
}

std::string tools::DescribeLevel(const LevelReport& r) {
  return "level " + std::to_string(r.number) + ": " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + " cells, " + std::to_string(r.pages) + " pages, " +
         std::to_string(r.towers) + " towers, " + std::to_string(r.turrets) + " turrets";
}

int tools::LevelBuild(int argc, char** argv) {
  if (argc != 3) return Usage("level-build IN.txt OUT.cfg");
  std::string source, error;
  LevelSource level;
  if (!ReadConfigText(argv[1], std::nullopt, source, error) || !ParseLevelSource(source, level, error)) {
    std::fprintf(stderr, "datatool: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::string text = MakeLevelConfig(level).SaveText();
  LevelReport rep = CheckLevel(text);
  for (const std::string& e : rep.errors) std::fprintf(stderr, "datatool: %s: %s\n", argv[1], e.c_str());
  if (!rep.errors.empty()) return 1;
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
  const int n = LevelNumberOf(*set, asInSet);
  if (!n || LevelPath(*set, n) != asInSet)
    return fail("the game reads no level file of this name (only map001.cfg to map999.cfg and map1000.cfg to "
                "map9999.cfg)");
  std::error_code error;
  const std::string folder = std::filesystem::absolute(file, error).parent_path().filename().string();
  for (const LevelSet* other : {&kStandardSet, &kCustomSet, &kDemoSet})
    if (other != set && folder == other->folder)
      return fail(std::string("a level of the ") + set->name + " set in the folder of the " + other->name + " set");
  LevelReport rep = CheckLevel(cfg.text, set->name);
  if (rep.errors.empty() && rep.number != n)
    rep.errors.push_back("editor.num " + std::to_string(rep.number) + " differs from the file name");
  for (const std::string& e : rep.errors) fail(e);
  if (!rep.errors.empty()) return 1;
  std::printf("%s\n", DescribeLevel(rep).c_str());
  return 0;
}
