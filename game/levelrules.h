// What makes a level a level: the rules a level file must meet before the map
// loads it. Header-only and free of the engine, so the data tool can check
// the levels it builds with the very rules the game applies:
//
//   LevelCheck check = CheckLevel(width, codes);   // codes: "level.map", row by row
//   if (!check) puts(LevelFaultText(check.fault)); // check.cell: first bad code
//
// A level is width x height cells with width = 1 + 15k (at least 16) and
// height = 1 + 11m (at least 12), so it divides into whole battle pages; it
// holds exactly width x height codes, each one a level file may hold
// (0-23 and 33-39; the others name objects that only the battle makes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class LevelFault { None, BadWidth, BadHeight, BadCount, BadCode };

struct LevelCheck {
  LevelFault fault = LevelFault::None;
  int cell = -1;  // index of the first bad code, for BadCode
  explicit operator bool() const { return fault == LevelFault::None; }
};

inline constexpr int kPageStepCols = 15;  // a battle page is 16 columns, sharing its edge
inline constexpr int kPageStepRows = 11;  // and 12 rows

inline bool IsLevelFileCode(int code) {
  return (code >= 0 && code <= 23) || (code >= 33 && code <= 39);
}

inline LevelCheck CheckLevel(int width, std::span<const int> codes) {
  if (width < 1 + kPageStepCols || (width - 1) % kPageStepCols != 0) return {LevelFault::BadWidth};
  const int64_t count = static_cast<int64_t>(codes.size());
  if (count % width != 0) return {LevelFault::BadCount};
  const int64_t height = count / width;
  if (height < 1 + kPageStepRows || (height - 1) % kPageStepRows != 0)
    return {LevelFault::BadHeight};
  for (size_t i = 0; i < codes.size(); ++i)
    if (!IsLevelFileCode(codes[i])) return {LevelFault::BadCode, static_cast<int>(i)};
  return {};
}

inline const char* LevelFaultText(LevelFault fault) {
  switch (fault) {
    case LevelFault::None: return "level is good";
    case LevelFault::BadWidth: return "width is not 1 + 15k (at least 16)";
    case LevelFault::BadHeight: return "height is not 1 + 11m (at least 12)";
    case LevelFault::BadCount: return "code count is not a whole number of rows";
    case LevelFault::BadCode: return "code is not one a level file may hold (0-23, 33-39)";
  }
  return "unknown fault";
}
