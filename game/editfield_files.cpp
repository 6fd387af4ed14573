// The editor's level files: saving, opening, starting a new level, walking
// and deleting levels of the custom set, and the robot parameters' keys.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/services.h"
#include "game/customset.h"
#include "game/battlerules.h"
#include "game/editfield.h"
#include "game/levelsets.h"
#include "store/oconfig.h"
#include "text/aclipnum.h"

namespace {

// TellProblems names at most this many skipped levels and counts the rest, so 13 skipped levels
// give 10 named lines and then "and 3 more".
constexpr size_t kSkippedListed = 10;  // entries named in the message
constexpr const char* kFolderRefused = "The custom levels are not read or written through it.\nThe level was not saved.";

}  // namespace

// Builds one message: the renumbering fault first, then the skipped levels. It clears both lists
// even when there is nothing to show, so each problem is told only once.
void EditField::TellProblems() {
  std::string text;
  if (!renumberFault_.empty())
    text = "The custom levels could not all be renumbered:\n" + renumberFault_ + "\nThey stay where they are.";
  // A single skipped entry, "path: why", is worked into one sentence instead of a list.
  if (skipped_.size() == 1) {
    if (!text.empty()) text += "\n\n";
    text += "Custom level " + skipped_[0] + ".\nIt was skipped.";
  } else if (!skipped_.empty()) {
    if (!text.empty()) text += "\n\n";
    text += "These custom levels cannot be opened and were skipped:\n";
    for (size_t i = 0; i < skipped_.size() && i < kSkippedListed; ++i) text += skipped_[i] + "\n";
    if (skipped_.size() > kSkippedListed) text += "and " + std::to_string(skipped_.size() - kSkippedListed) + " more\n";
  }
  renumberFault_.clear();
  skipped_.clear();
  if (!text.empty()) ShowMessage("%s", text.c_str());
}

bool EditField::Save() {
  const bool saved = SaveLevel();
  TellProblems();
  return saved;
}

bool EditField::SaveLevel() {
  // A grid that does not match width × height is not written. The function returns false here with
  // no message of its own.
  if (grid.size() != static_cast<size_t>(width) * static_cast<size_t>(height) || width <= 0) return false;
  // Cells without an object are written as EmptyCode().
  std::vector<int> codes(grid.size(), EmptyCode());
  for (size_t i = 0; i < grid.size(); ++i)
    if (grid[i]) codes[i] = grid[i]->code;
  OConfig level;
  level.SetInts("level.map", codes, ',');
  level.SetInt("level.width", width);
  level.SetString("level.theme", "main");
  for (const auto& [key, value] : robotParams) level.SetString("rparams." + key, value);

  // The folder is checked before any renumbering or path choice, so a refused folder leaves
  // levelPath and the set as they were.
  if (const std::string fault = SetFolderFault(kCustomSet); !fault.empty()) {
    ShowMessage("%s.\n%s", fault.c_str(), kFolderRefused);
    return false;
  }
  const bool isNew = levelPath.empty();
  // A new level renumbers the set first, so that NewNumber sees the numbers after renumbering;
  // listeners hear of it only when some level moved.
  if (isNew) {
    const customset::Renumbered moved = customset::RenumberSet();
    renumberFault_ = moved.fault;
    if (!moved.last.empty()) SetChanged();
    const int number = customset::NewNumber();
    // A zero from NewNumber means no number is left; the level stays without a file.
    if (!number) {
      TellProblems();  // why the set is full comes first
      ShowMessage("The custom set holds level %d, the last there can be.\nThis level was not saved.",
                  kMaxLevelNumber);
      return false;
    }
    levelPath = customset::PathOf(number);
  }
  level.SetString("editor.set", "custom");
  // Written after levelPath is chosen, so a new level records the number it was just given.
  level.SetInt("editor.num", CurrentLevelNumber());
  if (!customset::Write(levelPath, level)) {
    TellProblems();
    ShowMessage("%s cannot be written.\nThe level was not saved.", levelPath.c_str());
    // The new path is dropped again, so the next save picks a number anew.
    if (isNew) levelPath.clear();
    return false;
  }
  if (isNew) ShowLevelNumber();
  return true;
}

void EditField::NewLevel() {
  width = 1 + kPageStepCols;
  height = 1 + kPageStepRows;
  robotParams.clear();
  levelPath.clear();
  ShowLevelNumber();
  // Starts at one page, 1 + kPageStepCols by 1 + kPageStepRows, with walls on the border cells
  // only.
  BuildTiles();
  grid.assign(static_cast<size_t>(width) * static_cast<size_t>(height), nullptr);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      if (IsBorderCell(c, r, width, height)) PutWall(grid, width, c, r);
  viewCol = viewRow = 0;
  ShowAt(viewCol, viewRow);
}

bool EditField::LoadLevel(const std::string& path) {
  const bool opened = Open(path);
  TellProblems();
  return opened;
}

bool EditField::Open(const std::string& path) {
  OConfig level;
  if (const std::string fault = customset::Read(path, level); !fault.empty()) {
    skipped_.push_back(path + ": " + fault);
    return false;
  }
  // The open map is cleared only after the read succeeded, so a damaged level leaves the open one
  // as it was.
  Clear();
  robotParams.clear();
  levelPath = path;
  OMap::Load(level, "level");
  for (const std::string& name : level.ListSubKeys("rparams"))
    robotParams[name] = level.GetString("rparams." + name, "01-01-01");
  ShowAt(viewCol, viewRow);
  return true;
}

void EditField::LoadMap(const std::string& path) {
  LoadLevel(path);
  ShowLevelNumber();
}

bool EditField::OpenWalking(std::string from, std::string (*step)(std::string_view)) {
  // The walk stops at an empty path or on reaching the open level's path, so it never reopens the
  // level already open. For example, OpenNext from the last level ends at once and returns false.
  for (std::string p = step(from); !p.empty() && p != levelPath; p = step(p)) {
    if (Open(p)) {
      ShowLevelNumber();
      return true;
    }
  }
  return false;
}

// Each walk saves first and stays on the open level when the save fails or
// nothing opens; what it skipped is told once, at its end.
void EditField::OpenFirst() {
  // OpenFirst and OpenLast both start the step from an empty path, OpenFirst stepping forward and
  // OpenLast backward.
  if (SaveLevel()) OpenWalking("", customset::NextLevelFile);
  TellProblems();
}

void EditField::OpenPrev() {
  if (SaveLevel()) OpenWalking(levelPath, customset::PrevLevelFile);
  TellProblems();
}

void EditField::OpenNext() {
  if (SaveLevel()) OpenWalking(levelPath, customset::NextLevelFile);
  TellProblems();
}

void EditField::OpenLast() {
  if (SaveLevel()) OpenWalking("", customset::PrevLevelFile);
  TellProblems();
}

void EditField::OpenFirstOrNew() {
  if (const std::string fault = SetFolderFault(kCustomSet); !fault.empty())
    ShowMessage("%s.\nThe custom levels are not read or written through it.", fault.c_str());
  // A folder fault is told, but the walk is still tried; when nothing opens, a fresh unsaved level
  // takes its place.
  if (!OpenWalking("", customset::NextLevelFile)) NewLevel();
  TellProblems();
}

void EditField::DeleteLevel() {
  // A level that was never saved has no file, so there is nothing to delete.
  if (levelPath.empty()) return;
  const std::string gone = levelPath;
  std::error_code error;
  // Either a false result or an error code counts as failure; the level stays open with its path.
  if (!std::filesystem::remove(gone, error) || error) {
    ShowMessage("%s cannot be deleted.", gone.c_str());
    return;
  }
  // What is open now has no file until it is saved again.
  levelPath.clear();
  // The deleted file's number may be filled by a later level, and the count changes in any case,
  // so listeners are always told.
  renumberFault_ = customset::RenumberSet().fault;
  SetChanged();
  // The level that moved into its number, else the one before it, else a
  // new level; the levels that would not move stay on disk all the same.
  const bool movedIn = std::filesystem::exists(gone, error);
  // The order is: the level that now has the deleted number, then the nearest earlier level, then
  // a new level.
  if (!(movedIn && Open(gone)) && !OpenWalking(gone, customset::PrevLevelFile)) {
    // The open map is cleared first, because NewLevel only assigns a fresh grid over it.
    Clear();
    NewLevel();
  }
  ShowLevelNumber();
  TellProblems();
}

void EditField::ShowLevelNumber() {
  if (levelDisplay) levelDisplay->SetValue(CurrentLevelNumber(), true);
}

int EditField::CurrentLevelNumber() const { return customset::NumberOf(levelPath); }

// Keys that cannot be read are dropped. For example, growing left by 15 moves a key at column 3 to
// 18, and shrinking left moves column 10 to -5, which drops it.
void EditField::ShiftRobotParams(int dc, int dr) {
  std::map<std::string, std::string> shifted;
  for (const auto& [key, value] : robotParams) {
    int c = 0, r = 0;
    if (!ReadCellKey(key, c, r)) continue;
    c += dc;
    r += dr;
    // Columns from 1 to width-1 and rows from 1 to height-1 are kept, so the right and bottom
    // border lines count as inside.
    if (c > 0 && c < width && r > 0 && r < height) shifted[CellKey(c, r)] = value;
  }
  robotParams = std::move(shifted);
}

void EditField::SetChanged() {
  // Passes the number of levels in the set after the change.
  if (onSetChanged) onSetChanged(static_cast<int>(customset::Numbers().size()));
}
