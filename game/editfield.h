// EditField: the level editor. A cell map shown in a view of 26 x 24 cells
// of 24 pixels on the left of the game screen, with the tools on the right:
// the element palette, the three robot-part selectors a Base, Tower or gun
// turret cell takes its robot parameters from, draw and erase, the level
// number, and the buttons for the level files, test play, growing,
// shrinking and scrolling. The game screen drives it through ActionField
// like the battle; it edits the custom set (game/customset.h).
//
//   EditField editor(screen, &config, editClips, iconClips);
//   each tick: editor.Tick(30); editor.WantsTestPlay() ...
//
// Every custom level is 1 + 15k columns by 1 + 11m rows (16 x 12 at least,
// 16 pages each way at most) with walls on its border; growing adds whole
// blocks with walls on the page lines, so the map keeps the battle's pages.
//
// The work is spread over one file per job: construction, painting, input
// and the tick (editfield.cpp), the level files (editfield_files.cpp),
// scrolling and resizing (editfield_resize.cpp).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/actionfield.h"
#include "game/omap.h"

class AClipNum;
class ImageList;
class OClip;
class OClipButton;
class OClipCheckBox;
class OConfig;
class OEngine;

// What OnConfirm does with a yes.
enum PendingAction : signed char {
  PendingShrinkLeft = 0,
  PendingShrinkBottom = 1,
  PendingShrinkTop = 2,
  PendingShrinkRight = 3,
  PendingDeleteLevel = 4,
  PendingNothing = -1,
};

// Counts every editor's ticks; the held scroll buttons act on even counts.
extern int g_EditorTickCount;

class EditField : public OMap, public ActionField {
 public:
  // Opens the first level of the custom set, or a new level when there is
  // none that opens.
  EditField(OEngine* screen, OConfig* gameConfig, const std::vector<OClip*>& editClips,
            const std::vector<OClip*>& iconClips);
  ~EditField() override;  // saves the level first

  // ActionField.
  int State() override { return Running; }
  void Tick(int ms) override;
  void OnKeyDown(int virtualKey, int modifiers) override;
  void OnLButtonDown(int x, int y, OClipControl* control) override;
  void OnLButtonUp(int x, int y, OClipControl* control) override;
  void OnMouseMove(int x, int y, OClipControl* control) override;
  bool WantsTestPlay() override { return testPlay; }
  std::string MapPath() override { return levelPath; }
  void LoadMap(const std::string& path) override;
  void OnConfirm() override;

  // OMap hooks: every code is a grid code, nothing moves.
  OMapObject* CreateObject(int code) override;
  bool CanEnter(OMapObject*, OMapObject*) override { return false; }
  bool CanTurn(OMapObject*, OMapObject*) override { return false; }
  bool IsStaticElement(int) override { return true; }
  bool IsMover(int) override { return false; }
  int EmptyCode() override { return 0; }
  void OnContactBegin(OMapObject*, OMapObject*) override {}
  void OnCellCentre(OMapObject*, OMapObject*) override {}
  void OnContactEnd(OMapObject*, OMapObject*) override {}
  void OnOverlap(OMapObject*, OMapObject*) override {}
  void OnDirectionChanged(OMapObject*) override {}
  void OnBlocked(OMapObject*) override {}
  void TickObject(OMapObject*, int) override {}

  // Painting (editfield.cpp). Points count inside the drawn area, its right
  // and bottom edges excluded; border cells are never painted.
  void LoadThemeTable();
  void BuildScaledSprites();
  void PaintAt(int x, int y);
  void SetCell(int column, int row, int code);
  // A dialog covers the editor: the left button comes up somewhere the
  // editor does not hear of, or after it, and paints nothing then.
  void StopPainting() { painting = false; }

  // Scrolling and resizing (editfield_resize.cpp). A scroll at the edge, a
  // grow beyond 16 pages and a shrink of a one-page side do nothing.
  void ScrollUp();
  void ScrollDown();
  void ScrollLeft();
  void ScrollRight();
  void GrowUp();
  void GrowDown();
  void GrowLeft();
  void GrowRight();
  void ShrinkTop();
  void ShrinkBottom();
  void ShrinkLeft();
  void ShrinkRight();
  // The shrink the action names (any other action: nothing).
  void Shrink(PendingAction side);
  // The lines that shrink would take (its block and the page line that
  // becomes the border) hold something other than what growing puts there:
  // walls on the page lines, nothing elsewhere.
  bool BlockHoldsWork(PendingAction side) const;

  // The level files (editfield_files.cpp).
  // Writes the open level, giving a new one the number after the set's
  // highest first; false, with a message, when it could not.
  bool Save();
  void NewLevel();
  // Opens a level of the set; false, with a message and the open level kept,
  // for a path that is no level of the set or a level that is damaged.
  bool LoadLevel(const std::string& path);
  void OpenFirst();
  void OpenPrev();
  void OpenNext();
  void OpenLast();
  void DeleteLevel();
  void ShowLevelNumber();
  int CurrentLevelNumber() const;
  // Re-keys robotParams by a cell offset, dropping the keys that leave the
  // map's inner cells (the right and bottom border lines count as inside).
  void ShiftRobotParams(int dc, int dr);

  // Told the number of levels after the set changed under a delete or a
  // renumbering, so the game screen can keep its references in range.
  std::function<void(int count)> onSetChanged;
  // The screen above shows the menu (after the menu button saved) and asks
  // the shrink and delete buttons' question; unset, neither does anything.
  std::function<void()> onMenu;
  std::function<void()> onAsk;

  PendingAction pendingAction = PendingNothing;
  std::vector<int> themeTable;
  std::unique_ptr<ImageList> elementPalette;
  std::vector<int> elementCodes;
  std::unique_ptr<ImageList> chassisSelector;
  std::vector<int> chassisCodes;
  std::unique_ptr<ImageList> gunSelector;
  std::vector<int> gunCodes;
  std::unique_ptr<ImageList> machineGunSelector;
  std::vector<int> machineGunCodes;
  std::map<std::string, std::string> robotParams;  // "%04dx%04d" -> "%02d-%02d-%02d"
  bool painting = false;
  OConfig* gameConfig = nullptr;  // not owned
  std::vector<OClip*> editClips;  // not owned
  std::vector<OClip*> iconClips;  // not owned
  OClip* panel = nullptr;         // owned, on the screen
  OClipCheckBox* drawBox = nullptr;  // owned controls of the screen
  OClipCheckBox* eraseBox = nullptr;
  std::vector<std::unique_ptr<OClip>> halfSprites;  // by sprite number; null where a sprite has none
  OClipButton* menuButton = nullptr;
  OClipButton* saveButton = nullptr;
  OClipButton* newButton = nullptr;
  OClipButton* deleteButton = nullptr;
  OClipButton* firstButton = nullptr;
  OClipButton* prevButton = nullptr;
  OClipButton* nextButton = nullptr;
  OClipButton* lastButton = nullptr;
  OClipButton* growUpButton = nullptr;
  OClipButton* shrinkBottomButton = nullptr;
  OClipButton* growLeftButton = nullptr;
  OClipButton* shrinkRightButton = nullptr;
  OClipButton* growRightButton = nullptr;
  OClipButton* shrinkLeftButton = nullptr;
  OClipButton* growDownButton = nullptr;
  OClipButton* shrinkTopButton = nullptr;
  OClipButton* scrollLeftButton = nullptr;
  OClipButton* scrollRightButton = nullptr;
  OClipButton* scrollUpButton = nullptr;
  OClipButton* scrollDownButton = nullptr;
  OClipButton* playButton = nullptr;
  bool testPlay = false;
  std::string levelPath;  // "" while the level has no file
  std::unique_ptr<AClipNum> levelDisplay;

 private:
  const OClip* Icon(int number) const;
  const OClip* HalfSpriteOf(int code) const;
  std::unique_ptr<ImageList> MakeSelector(const char* key, std::vector<int>& codes, const OClip* marker, int x,
                                          int y, int prevX, int prevY, int nextX, int nextY);
  // The controls, each once: the member, its icon, its place and its action
  // (editfield.cpp). Made, run and taken off the screen from this table.
  struct Control;
  static std::span<const Control> Controls();
  OClipControl* ControlOf(const Control& c) const;
  // A control copied from its icon and placed on the screen; none (null)
  // when the icon did not load.
  template <class T>
  void MakeControl(T*& control, int icon, int x, int y);
  void SwitchBoxes(OClipCheckBox* on, OClipCheckBox* off);  // draw or erase
  void Confirm(PendingAction action);
  void ShrinkByKey(PendingAction side);
  void RunControl(OClipControl* control);
  // A fresh wall object for a cell.
  void PutWall(std::vector<OMapObject*>& cells, int mapWidth, int column, int row);
  // The map made again at a new size: the old cells moved by (dc, dr), the
  // cells `fresh` names made walls, the rest of the old objects deleted.
  void Rebuild(int newWidth, int newHeight, int dc, int dr, const std::function<bool(int, int)>& fresh);
  // Save and LoadLevel without telling what went wrong: the walks tell it
  // all at their end.
  bool SaveLevel();
  bool Open(const std::string& path);
  // Opens the first level that opens walking from `from` with `step`
  // (Next or Prev), skipping damaged ones; false when none did.
  bool OpenWalking(std::string from, std::string (*step)(std::string_view));
  void OpenFirstOrNew();
  // One message for the levels skipped and the renumbering that stopped
  // since the last one.
  void TellProblems();
  void SetChanged();

  std::vector<std::string> skipped_;  // "path: why"
  std::string renumberFault_;
};
