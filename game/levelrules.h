// What makes a level a level: the rules a level file must meet before the map
// loads it. Header-only and free of the engine, so the data tool and the
// editor check and build levels with the very rules the game applies:
//
//   LevelCheck check = CheckLevel(width, codes);   // codes: "level.map", row by row
//   if (!check) puts(LevelFaultText(check.fault)); // check.cell: the first bad cell
//
// A level is width x height cells with width = 1 + 15k and height = 1 + 11m
// (1 to 16 pages each way), so it divides into whole battle pages; it holds
// exactly width x height codes, each one a level file may hold (0-23 and
// 33-39; the others name objects that only the battle makes), and its border
// is Wall. The map's edge belongs here: a border cell is always a wall and
// off the map reads as one (OMap::GridAt), so no mover, shot or path search
// ever leaves the map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "game/elementcode.h"

enum class LevelFault { None, BadWidth, BadHeight, BadCount, TooLarge, BadCode, OpenBorder };

struct LevelCheck {
  LevelFault fault = LevelFault::None;
  int cell = -1;  // index of the first bad code, for BadCode and OpenBorder
  explicit operator bool() const { return fault == LevelFault::None; }
};

inline constexpr int kPageStepCols = 15;  // a battle page is 16 columns, sharing its edge
inline constexpr int kPageStepRows = 11;  // and 12 rows
inline constexpr int kMaxPagesEachWay = 16;
inline constexpr int kMaxLevelWidth = 1 + kPageStepCols * kMaxPagesEachWay;   // 241
inline constexpr int kMaxLevelHeight = 1 + kPageStepRows * kMaxPagesEachWay;  // 177
inline constexpr int kEdgeCode = Wall;  // every border cell, and everything off the map

inline bool IsLevelFileCode(int code) { return ElementOf(code).level; }

inline bool IsBorderCell(int c, int r, int width, int height) {
  return c == 0 || r == 0 || c == width - 1 || r == height - 1;
}

inline LevelCheck CheckLevel(int width, std::span<const int> codes) {
  if (width < 1 + kPageStepCols || (width - 1) % kPageStepCols != 0) return {LevelFault::BadWidth};
  const int64_t count = static_cast<int64_t>(codes.size());
  if (count % width != 0) return {LevelFault::BadCount};
  const int64_t height = count / width;
  if (height < 1 + kPageStepRows || (height - 1) % kPageStepRows != 0)
    return {LevelFault::BadHeight};
  if (width > kMaxLevelWidth || height > kMaxLevelHeight) return {LevelFault::TooLarge};
  for (size_t i = 0; i < codes.size(); ++i)
    if (!IsLevelFileCode(codes[i])) return {LevelFault::BadCode, static_cast<int>(i)};
  const int h = static_cast<int>(height);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < width; ++c) {
      const size_t i = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c);
      if (IsBorderCell(c, r, width, h) && codes[i] != kEdgeCode)
        return {LevelFault::OpenBorder, static_cast<int>(i)};
    }
  return {};
}

inline const char* LevelFaultText(LevelFault fault) {
  switch (fault) {
    case LevelFault::None: return "level is good";
    case LevelFault::BadWidth: return "width is not 1 + 15k (at least 16)";
    case LevelFault::BadHeight: return "height is not 1 + 11m (at least 12)";
    case LevelFault::BadCount: return "code count is not a whole number of rows";
    case LevelFault::TooLarge: return "map is larger than 16 pages each way (241 x 177 cells)";
    case LevelFault::BadCode: return "code is not one a level file may hold (0-23, 33-39)";
    case LevelFault::OpenBorder: return "the border is not all Wall";
  }
  return "unknown fault";
}
