// The editor's construction, its controls, painting, keys and tick.
#include "game/editfield.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/oclipbutton.h"
#include "engine/oengine.h"
#include "engine/resample.h"
#include "game/battlerules.h"
#include "game/clipids.h"
#include "game/imagelist.h"
#include "game/mapelements.h"
#include "game/mapsprite.h"
#include "platform/keys.h"
#include "store/oconfig.h"
#include "text/aclipnum.h"

// Counts editor ticks and wraps to 0 past kTickWrap; Tick acts on the held scroll buttons only
// when the count is even.
int g_EditorTickCount = 0;

namespace {

constexpr double kPanelDepth = 100, kDisplayDepth = -100000;
constexpr int kTickWrap = 30000;
constexpr int kMarkerSide = 10;
// The palette's area is kPaletteColumns by kPaletteRows of these cells.
constexpr int kPaletteCell = 30;  // pixels, square

// A missing config or key gives an empty list, so the palette or selector built from it holds no
// pictures.
std::vector<int> IntsOf(OConfig* config, const char* key) {
  if (!config) return {};
  auto values = config->GetInts(key, ' ');
  return values ? std::move(*values) : std::vector<int>{};
}

}  // namespace

// The editor's controls in the order they are made: the member that holds
// each, its icon, its place and what a release on it does (the shrink and
// delete buttons only ask; OnConfirm acts on a yes).
struct EditField::Control {
  // Points to the member that holds the control. The variant lets check boxes and buttons share
  // one table, and std::visit reads back whichever pointer it holds.
  std::variant<OClipButton* EditField::*, OClipCheckBox* EditField::*> member;
  int icon, x, y;
  // A plain function pointer; the table's lambdas capture nothing, so they convert to one.
  void (*onRelease)(EditField&);
};

std::span<const EditField::Control> EditField::Controls() {
  using E = EditField;
  // Built on the first call and shared by every EditField. The constructor makes the controls in
  // this order, and RunControl and the destructor walk the same table.
  static const Control kControls[] = {
      {&E::drawBox, icon::DrawBox, 667, 332, [](E& e) { e.SwitchBoxes(e.drawBox, e.eraseBox); }},
      {&E::eraseBox, icon::EraseBox, 717, 332, [](E& e) { e.SwitchBoxes(e.eraseBox, e.drawBox); }},
      {&E::menuButton, icon::EditorMenu, 675, 580,
       [](E& e) {
         // The menu callback runs even when the save fails.
         e.Save();
         if (e.onMenu) e.onMenu();
       }},
      {&E::saveButton, icon::SaveLevel, 634, 386, [](E& e) { e.Save(); }},
      {&E::newButton, icon::NewLevel, 673, 386,
       [](E& e) {
         // A failed save keeps the current level instead of clearing it.
         if (!e.Save()) return;
         e.Clear();
         e.NewLevel();
       }},
      {&E::deleteButton, icon::DeleteLevel, 712, 386,
       [](E& e) {
         // A level never saved has no path, so there is nothing to delete and no question is
         // asked.
         if (!e.levelPath.empty()) e.Confirm(PendingDeleteLevel);
       }},
      // Only a level that is on disk as it stands can be played.
      {&E::playButton, icon::TestPlay, 751, 386, [](E& e) { e.testPlay = e.Save() && !e.levelPath.empty(); }},
      {&E::firstButton, icon::FirstLevel, 650, 414, [](E& e) { e.OpenFirst(); }},
      {&E::prevButton, icon::PrevLevel, 682, 414, [](E& e) { e.OpenPrev(); }},
      {&E::nextButton, icon::NextLevel, 714, 414, [](E& e) { e.OpenNext(); }},
      {&E::lastButton, icon::LastLevel, 746, 414, [](E& e) { e.OpenLast(); }},
      {&E::growUpButton, icon::GrowUp, 660, 440, [](E& e) { e.GrowUp(); }},
      {&E::growLeftButton, icon::GrowLeft, 640, 460, [](E& e) { e.GrowLeft(); }},
      {&E::growRightButton, icon::GrowRight, 680, 460, [](E& e) { e.GrowRight(); }},
      {&E::growDownButton, icon::GrowDown, 660, 480, [](E& e) { e.GrowDown(); }},
      {&E::shrinkTopButton, icon::ShrinkTop, 735, 440,
       [](E& e) {
         // The map must have more than 1 + kPageStepRows rows to shrink; ShrinkByKey uses the same
         // bound, and the button's bound for columns is the same with kPageStepCols.
         if (e.height > 1 + kPageStepRows) e.Confirm(PendingShrinkTop);
       }},
      {&E::shrinkLeftButton, icon::ShrinkLeft, 715, 460,
       [](E& e) {
         if (e.width > 1 + kPageStepCols) e.Confirm(PendingShrinkLeft);
       }},
      {&E::shrinkRightButton, icon::ShrinkRight, 755, 460,
       [](E& e) {
         if (e.width > 1 + kPageStepCols) e.Confirm(PendingShrinkRight);
       }},
      {&E::shrinkBottomButton, icon::ShrinkBottom, 735, 480,
       [](E& e) {
         if (e.height > 1 + kPageStepRows) e.Confirm(PendingShrinkBottom);
       }},
      {&E::scrollUpButton, icon::ScrollUp, 698, 515, [](E& e) { e.ScrollUp(); }},
      {&E::scrollLeftButton, icon::ScrollLeft, 678, 535, [](E& e) { e.ScrollLeft(); }},
      {&E::scrollRightButton, icon::ScrollRight, 718, 535, [](E& e) { e.ScrollRight(); }},
      {&E::scrollDownButton, icon::ScrollDown, 698, 555, [](E& e) { e.ScrollDown(); }},
  };
  return kControls;
}

EditField::EditField(OEngine* onScreen, OConfig* config, const std::vector<OClip*>& edit,
                     const std::vector<OClip*>& icons)
    : gameConfig(config), editClips(edit), iconClips(icons) {
  screen = onScreen;
  // The theme table and the half sprites have to exist before the palette and selectors, because
  // HalfSpriteOf looks up both.
  LoadThemeTable();
  SetView(screen, kEditorViewX, kEditorViewY, kEditorView);
  BuildScaledSprites();

  elementCodes = IntsOf(gameConfig, "elements");
  std::vector<const OClip*> pictures;
  // Each palette picture is the half-size sprite of the code's theme entry; a code without one
  // gives a null picture.
  for (int code : elementCodes) pictures.push_back(HalfSpriteOf(code));
  elementPalette = std::make_unique<ImageList>(screen, pictures, Icon(icon::PalettePrev), Icon(icon::PaletteNext),
                                               Icon(icon::PaletteFrame), 652, 18, kPaletteColumns * kPaletteCell,
                                               kPaletteRows * kPaletteCell, kPaletteCell, kPaletteCell);
  elementPalette->SetButtonPositions(756, 42, 756, 104);
  // The page buttons stay hidden while the selection frame shows.
  elementPalette->HideButtons();
  elementPalette->ShowSelection();

  // The selectors' frame: a picture keyed by its own colour, so it never shows.
  OClip marker;
  auto* blank = new OBitmap;
  blank->Create(kMarkerSide, kMarkerSide);
  blank->SetColourKey(-1);
  marker.AddFrame(blank);
  // Each selector fills its own code list from the config key and sits at the given place, with
  // its arrow buttons at the two given points.
  chassisSelector = MakeSelector("chassis", chassisCodes, &marker, 696, 207, 669, 209, 727, 209);
  gunSelector = MakeSelector("guns", gunCodes, &marker, 696, 244, 669, 246, 727, 246);
  machineGunSelector = MakeSelector("mguns", machineGunCodes, &marker, 696, 281, 669, 283, 727, 283);

  panel = new OClip;
  panel->CopyFrom(Icon(icon::EditorPanel));
  panel->x = panel->y = 0;
  panel->depth = kPanelDepth;
  // A failed AddClip is taken to mean the icon did not load, and panel stays null.
  if (!screen->AddClip(panel)) {
    delete panel;  // its icon did not load
    panel = nullptr;
  }

  // Controls are made in table order; one whose icon failed stays null, and ControlOf then gives
  // null for it.
  for (const Control& c : Controls())
    std::visit([&](auto member) { MakeControl(this->*member, c.icon, c.x, c.y); }, c.member);
  // Drawing is the mode the editor starts in.
  if (drawBox) drawBox->Check();

  levelDisplay = std::make_unique<AClipNum>(screen, Icon(icon::Digits), 0, 3, 67, 3, 3, kDisplayDepth);

  OpenFirstOrNew();
}

EditField::~EditField() {
  // The level is saved first, while the palette, selectors and controls still exist.
  Save();
  elementPalette.reset();
  chassisSelector.reset();
  gunSelector.reset();
  machineGunSelector.reset();
  levelDisplay.reset();
  // Without a screen nothing is removed; a control left null by a failed icon is skipped.
  if (screen) {
    screen->RemoveClip(panel, true);
    for (const Control& c : Controls())
      if (OClipControl* control = ControlOf(c)) screen->RemoveControl(control, true);
  }
  // The map's own destructor deletes the objects, whose sprites are copies
  // of halfSprites.
}

const OClip* EditField::Icon(int number) const {
  // An out-of-range number gives null instead of reading past the list.
  return number >= 0 && static_cast<size_t>(number) < iconClips.size() ? iconClips[static_cast<size_t>(number)]
                                                                        : nullptr;
}

const OClip* EditField::HalfSpriteOf(int code) const {
  // Two lookups: the element code picks a sprite number from "themes.main", and that number picks
  // a half sprite. For example, code 5 with themeTable[5] = 12 gives halfSprites[12]. An index out
  // of range at either step gives null.
  if (code < 0 || static_cast<size_t>(code) >= themeTable.size()) return nullptr;
  const int sprite = themeTable[static_cast<size_t>(code)];
  if (sprite < 0 || static_cast<size_t>(sprite) >= halfSprites.size()) return nullptr;
  return halfSprites[static_cast<size_t>(sprite)].get();
}

void EditField::LoadThemeTable() { themeTable = IntsOf(gameConfig, "themes.main"); }

void EditField::BuildScaledSprites() {
  halfSprites.clear();
  // One entry per edit clip, in the same order, so theme sprite numbers index both lists; a null
  // clip stays null. The halving is integer division, so a clip 41 pixels wide becomes 20.
  for (const OClip* clip : editClips)
    halfSprites.push_back(clip ? MakeZoomClip(*clip, clip->width / 2, clip->height / 2, 1) : nullptr);
}

std::unique_ptr<ImageList> EditField::MakeSelector(const char* key, std::vector<int>& codes, const OClip* marker,
                                                   int px, int py, int prevX, int prevY, int nextX, int nextY) {
  // `codes` is the member passed by reference, so SetCell's pick reads the same list this selector
  // shows.
  codes = IntsOf(gameConfig, key);
  std::vector<const OClip*> pictures;
  for (int code : codes) pictures.push_back(HalfSpriteOf(code));
  auto selector = std::make_unique<ImageList>(screen, pictures, Icon(icon::SelectorPrev), Icon(icon::SelectorNext),
                                              marker, px, py, 30, 30, 30, 30);
  selector->SetButtonPositions(prevX, prevY, nextX, nextY);
  return selector;
}

OClipControl* EditField::ControlOf(const Control& c) const {
  return std::visit([this](auto member) -> OClipControl* { return this->*member; }, c.member);
}

template <class T>
void EditField::MakeControl(T*& control, int icon, int px, int py) {
  control = new T;
  control->CopyFrom(Icon(icon));
  control->x = px;
  control->y = py;
  // A failed AddControl is taken to mean the icon did not load; the member ends null, so every
  // later use checks it.
  if (screen && screen->AddControl(control)) return;
  delete control;  // its icon did not load: no control
  control = nullptr;
}

void EditField::SwitchBoxes(OClipCheckBox* on, OClipCheckBox* off) {
  // A box left null by a failed icon is skipped.
  if (on) on->Check();
  if (off) off->Uncheck();
}

OMapObject* EditField::CreateObject(int code) {
  auto* object = new OMapObject;
  // Each object gets its own copy of the half sprite at editor depth, and its size is 40 by 40
  // whatever the sprite's size.
  object->sprite = new OClip;
  object->sprite->CopyFrom(HalfSpriteOf(code));
  object->sprite->depth = depth::Editor;
  object->code = code;
  object->width = object->height = 40;
  return object;
}

void EditField::PaintAt(int px, int py) {
  // The drawn area's right and bottom edges belong to what lies beyond.
  if (px < viewX || px >= viewX + (viewCols + 2) * cellWidth || py < viewY ||
      py >= viewY + (viewRows + 2) * cellHeight)
    return;
  // Screen pixels to a map cell: viewX 10, cellWidth 20, viewCol 3 and px 55 give (45 / 20) + 3 =
  // column 5.
  const int column = (px - viewX) / cellWidth + viewCol;
  const int row = (py - viewY) / cellHeight + viewRow;
  // The outer ring of cells (column 0, column width - 1, row 0, row height - 1) is never painted.
  if (column <= 0 || column >= width - 1 || row <= 0 || row >= height - 1) return;
  // Without a palette, index 0 is used; an index outside elementCodes paints nothing.
  const int index = elementPalette ? elementPalette->selected : 0;
  if (index < 0 || static_cast<size_t>(index) >= elementCodes.size()) return;
  SetCell(column, row, elementCodes[static_cast<size_t>(index)]);
}

void EditField::SetCell(int column, int row, int code) {
  // A grid that is not width times height is refused, so slot's index stays inside it.
  if (!IsOnMap(column, row) || grid.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  auto slot = [&](int c, int r) -> OMapObject*& {
    return grid[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
  };
  // One Base to a level; the robot parameters of the old one stay.
  if (code == Base) {
    // Every Base object already on the map is deleted before the new one is placed.
    for (OMapObject*& o : grid)
      if (o && o->code == Base) {
        DeleteObject(o);
        o = nullptr;
      }
  }
  const std::string key = CellKey(column, row);
  // In both modes the cell's old object and its robot parameters go; with the erase box checked,
  // nothing takes their place.
  if (OMapObject*& o = slot(column, row)) {
    DeleteObject(o);
    o = nullptr;
  }
  robotParams.erase(key);
  if (eraseBox && eraseBox->checked) return;

  OMapObject* object = CreateObject(code);
  object->col = column;
  object->row = row;
  // The new object waits in pendingAdditions, and Commit runs only after its robot parameters are
  // set.
  pendingAdditions.push_back(object);
  // An element that takes parameters stores the selectors' current codes under the cell's key, so
  // codes 3, 12 and 7 give "03-12-07". A missing selector, or one pointing past its list, gives 0
  // for its part.
  if (ElementOf(code).takesParams) {
    auto pick = [](const std::vector<int>& codes, const std::unique_ptr<ImageList>& selector) {
      const int i = selector ? selector->first : 0;
      return i >= 0 && static_cast<size_t>(i) < codes.size() ? codes[static_cast<size_t>(i)] : 0;
    };
    char value[32];
    std::snprintf(value, sizeof value, "%02d-%02d-%02d", pick(chassisCodes, chassisSelector),
                  pick(gunCodes, gunSelector), pick(machineGunCodes, machineGunSelector));
    robotParams[key] = value;
  }
  Commit();
}

void EditField::Tick(int ms) {
  // The map ticks on every call; odd counts return at once, so a held scroll button scrolls on
  // every other tick.
  OMap::Tick(ms);
  if (++g_EditorTickCount > kTickWrap) g_EditorTickCount = 0;
  if (g_EditorTickCount % 2 == 1) return;
  const std::pair<OClipButton*, void (EditField::*)()> held[] = {{scrollLeftButton, &EditField::ScrollLeft},
                                                                 {scrollRightButton, &EditField::ScrollRight},
                                                                 {scrollUpButton, &EditField::ScrollUp},
                                                                 {scrollDownButton, &EditField::ScrollDown}};
  // Only the first button whose currentState is 1, checked in the order left, right, up, down,
  // scrolls on a tick.
  for (auto [button, scroll] : held) {
    if (button && button->currentState == 1) {
      (this->*scroll)();
      return;
    }
  }
}

void EditField::OnKeyDown(int vk, int mods) {
  // F2 and Esc only save.
  if (vk == key::F2 || vk == key::Esc) {
    Save();
    return;
  }
  struct Row {
    int key;
    void (EditField::*plain)();
    void (EditField::*shift)();
    PendingAction ctrl;
  };
  // With Ctrl the edge opposite the arrow moves the arrow's way.
  static constexpr Row kKeys[] = {
      {key::Left, &EditField::ScrollLeft, &EditField::GrowLeft, PendingShrinkRight},
      {key::Right, &EditField::ScrollRight, &EditField::GrowRight, PendingShrinkLeft},
      {key::Up, &EditField::ScrollUp, &EditField::GrowUp, PendingShrinkBottom},
      {key::Down, &EditField::ScrollDown, &EditField::GrowDown, PendingShrinkTop},
  };
  // Only a bare arrow, Shift alone or Ctrl alone acts; any other mix of modifiers does nothing.
  for (const Row& row : kKeys) {
    if (row.key != vk) continue;
    if (mods == 0) (this->*row.plain)();
    else if (mods == mod::Shift) (this->*row.shift)();
    else if (mods == mod::Ctrl) ShrinkByKey(row.ctrl);
    return;
  }
}

// A block with nothing painted in it goes at once; one that holds work
// asks the shrink buttons' question first.
void EditField::ShrinkByKey(PendingAction side) {
  const bool across = side == PendingShrinkLeft || side == PendingShrinkRight;
  // The same minimum size as the shrink buttons.
  if (across ? width <= 1 + kPageStepCols : height <= 1 + kPageStepRows) return;
  if (BlockHoldsWork(side)) Confirm(side);
  else Shrink(side);
}

void EditField::OnLButtonDown(int px, int py, OClipControl*) {
  // A press starts painting but paints nothing by itself; the first cell is painted on the first
  // move or on the release. The palette also gets to take a selection at the point pressed.
  painting = true;
  if (elementPalette) elementPalette->SelectAt(px, py);
}

void EditField::OnMouseMove(int px, int py, OClipControl*) {
  if (painting) PaintAt(px, py);
}

void EditField::OnLButtonUp(int px, int py, OClipControl* control) {
  // Every list sees the released control, so its own arrow or page buttons can act on it.
  for (const std::unique_ptr<ImageList>* list : {&elementPalette, &chassisSelector, &gunSelector, &machineGunSelector})
    if (*list) (*list)->OnButton(control);
  if (control) RunControl(control);
  if (painting) PaintAt(px, py);  // not after a press the editor never heard of
  painting = false;
}

void EditField::Confirm(PendingAction action) {
  // onAsk runs before pendingAction is set; OnConfirm later acts on the stored action.
  if (onAsk) onAsk();
  pendingAction = action;
}

void EditField::RunControl(OClipControl* control) {
  // Finds the table row whose member holds this control and runs its release action; a control not
  // in the table is ignored.
  for (const Control& c : Controls())
    if (ControlOf(c) == control) {
      c.onRelease(*this);
      return;
    }
}

void EditField::OnConfirm() {
  // Any action other than a delete goes to Shrink, whose default case ignores actions that are not
  // shrinks.
  if (pendingAction == PendingDeleteLevel) DeleteLevel();
  else Shrink(pendingAction);
}

void EditField::Shrink(PendingAction side) {
  switch (side) {
    case PendingShrinkLeft: ShrinkLeft(); break;
    case PendingShrinkBottom: ShrinkBottom(); break;
    case PendingShrinkTop: ShrinkTop(); break;
    case PendingShrinkRight: ShrinkRight(); break;
    default: break;
  }
}
