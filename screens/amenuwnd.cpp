#include "screens/amenuwnd.h"

#include <type_traits>
#include <variant>

#include "engine/oclipbutton.h"
#include "engine/services.h"
#include "game/datafolder.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "screens/shared.h"
#include "screens/show.h"
#include "screens/weblinks.h"
#include "text/aclipnum.h"

namespace {

constexpr int kTitleDrop = 10;
constexpr int kColumnTop = 35;  // below the title
constexpr int kDigitCount = 4;
constexpr int kDigitsGap = 50;  // from the box to the level display
constexpr double kDigitsDepth = -10;

bool InEditMode() { return g_ControlCenter && g_ControlCenter->EditMode; }

}  // namespace

// One control of the menu: the field that names it (or a null button field
// for one nothing refers to), its shared button, where it stands, when it
// shows and what a click on it does.
struct AMenuWnd::Item {
  // Across: from the left edge, centred and moved by x, in from the right
  // edge, or x beyond the level display's right or left side.
  enum class Across { Left, Centred, FromRight, AfterDigits, BeforeDigits };
  // Down: at the columns' top, y below the control `above`, y up from the
  // bottom edge, or on the level display's line.
  enum class Down { Top, Below, FromBottom, OnDigits };
  using Member = std::variant<OClipButton* AMenuWnd::*, OClipCheckBox* AMenuWnd::*>;

  Member member;
  int picture;
  Across across;
  int x;
  Down down;
  int y;
  Member above;
  double depth;
  bool (*shown)(const AMenuWnd&);  // null: whenever the contents show
  void (*onClick)(AMenuWnd&, ControlCenter&);
};

std::span<const AMenuWnd::Item> AMenuWnd::Items() {
  using M = AMenuWnd;
  using A = Item::Across;
  using D = Item::Down;
  using G = ControlCenter;
  constexpr int left = 120, right = 530, gap = 20;
  static const Item kItems[] = {
      {&M::playButton, sharedbutton::Play, A::Left, left, D::Top, 0, {}, 0, nullptr,
       [](M& m, G& g) {
         g.CustomMode = m.customBox->checked;
         g_NewGameNeeded = true;
         g.EditMode = false;
         m.Close(DialogOk);
       }},
      {&M::demoButton, sharedbutton::Demo, A::Left, left, D::Below, gap, &M::playButton, 0, nullptr,
       [](M& m, G& g) { m.OnDemo(g); }},
      {&M::loadButton, sharedbutton::Load, A::Left, left, D::Below, gap, &M::demoButton, 0, nullptr,
       [](M& m, G& g) {
         g.LoadState();
         m.Close(DialogOk);
       }},
      // No game to save in the editor.
      {&M::saveButton, sharedbutton::Save, A::Left, left, D::Below, gap, &M::loadButton, 0,
       [](const M&) { return !InEditMode(); },
       [](M& m, G& g) {
         // A game the player has not played (the one a start or a game over
         // opens) or no game at all never replaces the saved one.
         if (!g.CanSaveGame()) {
           ShowMessage("There is no game to save.");
           return;
         }
         g.SaveGame();
         m.Close(DialogOk);
       }},
      {&M::helpButton, sharedbutton::Help, A::Left, right, D::Top, 0, {}, 0, nullptr,
       [](M&, G&) { ShowHelpWnd(); }},
      {&M::editorButton, sharedbutton::Editor, A::Left, right, D::Below, gap, &M::helpButton, 0, nullptr,
       [](M& m, G& g) { m.OnEditor(g); }},
      // A check box raises no click: its release is the menu's own.
      {&M::customBox, sharedbutton::CustomBox, A::Centred, -100, D::Below, 40, &M::saveButton, -1, nullptr,
       nullptr},
      {&M::levelUpButton, sharedbutton::ArrowUp, A::AfterDigits, 10, D::OnDigits, 0, {}, -10, nullptr,
       [](M& m, G&) { m.StepLevel(1); }},
      {&M::levelDownButton, sharedbutton::ArrowDown, A::BeforeDigits, 10, D::OnDigits, 0, {}, -10, nullptr,
       [](M& m, G&) { m.StepLevel(-1); }},
      {&M::optionsButton, sharedbutton::Options, A::Left, right, D::Below, gap, &M::editorButton, 0, nullptr,
       [](M&, G&) { ShowOptionsWnd(); }},
      // The score table is the standard set's.
      {&M::top10Button, sharedbutton::TopTen, A::Left, right, D::Below, gap, &M::optionsButton, 0,
       [](const M& m) { return !m.customBox->checked; }, [](M&, G&) { ShowTop10Wnd(); }},
      {&M::reklamaButton, sharedbutton::Reklama, A::Centred, -40, D::Below, gap, &M::customBox, 0, nullptr,
       [](M&, G&) { ShowReklamaWnd(); }},
      {&M::resumeButton, sharedbutton::Back, A::Centred, -40, D::Below, gap, &M::reklamaButton, -10, nullptr,
       [](M& m, G& g) { m.OnResume(g); }},
      {&M::exitButton, sharedbutton::Exit, A::Centred, -40, D::Below, gap, &M::resumeButton, 0, nullptr,
       [](M&, G&) { ShowExitWnd(); }},
      {&M::webButton, sharedbutton::Web, A::FromRight, 70, D::FromBottom, 80, {}, -10, nullptr,
       [](M&, G&) { weblinks::Open(weblinks::MakerPage()); }},
  };
  return kItems;
}

AMenuWnd::AMenuWnd(OWindow* ownerWindow, int px, int py, int w, int h) : AFramedWnd(ownerWindow, px, py, w, h) {
  for (const Item& item : Items()) {
    std::visit(
        [&](auto member) {
          auto* control = Own(new std::remove_reference_t<decltype(*(this->*member))>);
          if (member) this->*member = control;
          itemControls.push_back(control);
        },
        item.member);
  }
  levelDigits = new AClipNum(this, datafolder::kDigits, 0, kDigitCount, 100, 100, 2, 0);
}

AMenuWnd::~AMenuWnd() {
  delete levelDigits;
  levelDigits = nullptr;
}

OClipControl* AMenuWnd::ControlOf(const Item& item) const {
  return itemControls[static_cast<std::size_t>(&item - Items().data())];
}

double AMenuWnd::DigitsX() const { return customBox->x + customBox->width + kDigitsGap; }

void AMenuWnd::Place(const Item& item, OClipControl* c, double top) {
  using A = Item::Across;
  using D = Item::Down;
  switch (item.across) {
    case A::Left: c->x = item.x; break;
    case A::Centred: c->x = (width - c->width) / 2 + item.x; break;
    case A::FromRight: c->x = width - c->width - item.x; break;
    case A::AfterDigits: c->x = DigitsX() + levelDigits->width + item.x; break;
    case A::BeforeDigits: c->x = DigitsX() - c->width - item.x; break;
  }
  switch (item.down) {
    case D::Top: c->y = top; break;
    case D::Below: {
      const OClip* above = std::visit([this](auto member) -> const OClip* { return this->*member; }, item.above);
      c->y = above->y + above->height + item.y;
      break;
    }
    case D::FromBottom: c->y = height - c->height - item.y; break;
    case D::OnDigits: c->y = customBox->y; break;
  }
  c->depth = item.depth;
}

bool AMenuWnd::Layout() {
  titleClip = CopyOfSharedBackground(sharedbg::MenuTitle);
  frameStyle = 2;
  AFramedWnd::Layout();
  if (titleClip) titleClip->y += kTitleDrop;
  const double top = (titleClip ? titleClip->y + titleClip->height : 0) + kColumnTop;
  // Each row stands by rows above it, so the rows are placed in order.
  for (const Item& item : Items()) {
    OClipControl* c = ControlOf(item);
    c->CopyFrom(SharedButton(item.picture));
    Place(item, c, top);
    AddControl(c);
  }
  levelDigits->SetPosition(DigitsX(), customBox->y, kDigitsDepth);
  SortByDepth();
  return true;
}

// The first frame the window gets shows the set and level of this showing.
void AMenuWnd::Prepare() { blitOnRedraw = false; }

void AMenuWnd::OnActivated() {
  editorAsked = false;
  if (AGameWnd* game = g_ControlCenter) {
    customLevelCount = game->CountCustomMaps();
    standardLevelCount = game->CountStandardMaps();
    if (customLevelCount == 0) {
      customBox->Uncheck();
      game->CustomMode = false;
    }
    savedEditMode = game->EditMode;
    savedCustomLevelNum = game->CustomLevelNum;
    savedStandardLevelNum = game->StandardLevelNum;
    if (game->CustomMode) customBox->Check();
    else customBox->Uncheck();
    // Only the display: the buttons stay hidden until the frame comes to
    // rest, and OnOpened decides which of them show.
    ShowChosenLevel();
  }
  BlitAgain();
}

void AMenuWnd::BlitAgain() {
  blitOnRedraw = true;
  RedrawAll();
}

void AMenuWnd::ShowChosenLevel() {
  if (const AGameWnd* game = g_ControlCenter)
    levelDigits->SetValue(customBox->checked ? game->CustomLevelNum : game->StandardLevelNum, false);
}

void AMenuWnd::ShowOptionalControls() {
  for (const Item& item : Items())
    if (item.shown) SetClipVisible(ControlOf(item), item.shown(*this));
}

void AMenuWnd::OnOpened() {
  ShowChosenLevel();
  ShowOptionalControls();
}

void AMenuWnd::OnTick(int ms) {
  AFramedWnd::OnTick(ms);
  if (g_ControlCenter) g_ControlCenter->blitOnRedraw = true;
}

OClipControl* AMenuWnd::OnLButtonUp(int px, int py) {
  OClipControl* taken = AFramedWnd::OnLButtonUp(px, py);
  if (taken && taken == customBox) {
    // Without custom levels the box does not stay checked.
    if (g_ControlCenter && g_ControlCenter->CountCustomMaps() == 0) customBox->Uncheck();
    ShowChosenLevel();
    ShowOptionalControls();
  }
  return taken;
}

void AMenuWnd::OnOk() {
  const AGameWnd* game = g_ControlCenter;
  if (!game) return;
  const bool changed = game->CustomMode != customBox->checked ||
                       (game->CustomMode ? game->CustomLevelNum != savedCustomLevelNum
                                         : game->StandardLevelNum != savedStandardLevelNum);
  if (changed) ShowRestartWnd();
  else Close(DialogOk);
}

void AMenuWnd::OnCancel() {}

// The level buttons change the game screen's start level at once; a level
// beyond the set (level files gone) drops to the last one. The display
// always shows the level kept.
void AMenuWnd::StepLevel(int step) {
  AGameWnd* game = g_ControlCenter;
  const bool custom = customBox->checked;
  int& level = custom ? game->CustomLevelNum : game->StandardLevelNum;
  const int count = custom ? customLevelCount : standardLevelCount;
  if (step > 0) level = level < count ? level + 1 : count;
  else level = level <= 1 ? 1 : level - 1;
  levelDigits->SetValue(level, false);
}

void AMenuWnd::OnControlClick(OClipControl* control) {
  ControlCenter* game = g_ControlCenter;
  if (!control || !game) return;
  for (const Item& item : Items())
    if (ControlOf(item) == control && item.onClick) return item.onClick(*this, *game);
}

void AMenuWnd::OnEditor(ControlCenter& game) {
  if (game.EditMode || game.demoMode) {
    if (game.demoMode) game.EndDemo(true);
    g_NewGameNeeded = true;
    game.EditMode = true;
    game.demoMode = false;
    Close(DialogOk);
  } else {
    // Edit mode comes once the question is answered: the game is saved
    // only while it is off.
    editorAsked = true;
    if (game.CanSaveGame()) ShowSaveGameWnd();
    else GoOnAfterSaveQuestion(game);  // nothing to ask about
  }
}

void AMenuWnd::GoOnAfterSaveQuestion(AGameWnd& game) {
  if (editorAsked) game.EditMode = true;
  editorAsked = false;
  if (g_NewGameNeeded || game.EditMode) g_NewGameNeeded = true;
  else game.BeginDemo(true);
  Close(DialogOk);
}

void AMenuWnd::OnDemo(ControlCenter& game) {
  if (game.EditMode || game.demoMode) {
    // A demo that plays turns edit mode off itself; with none the editor
    // goes on as it was.
    game.BeginDemo(true);
    Close(DialogOk);
  } else {
    editorAsked = false;
    if (game.CanSaveGame()) ShowSaveGameWnd();
    else GoOnAfterSaveQuestion(game);
  }
}

void AMenuWnd::OnResume(ControlCenter& game) {
  if (game.demoMode) {
    game.CustomMode = customBox->checked;
    g_NewGameNeeded = true;
    game.EditMode = false;
    Close(DialogOk);
  } else if (game.EditMode) {
    // Back to the level that was open, as the player left it (view, element,
    // tools); a test play ends in the editor on the tested level.
    game.CustomMode = customBox->checked;
    game.ResumeEditor();
    Close(DialogOk);
  } else {
    OnOk();
  }
}

void AMenuWnd::OnChildClosed(OEngine* child, int result) {
  blitOnRedraw = false;
  AFramedWnd::OnChildClosed(child, result);
  AGameWnd* game = g_ControlCenter;
  if (!game || !child) {
    BlitAgain();
    return;
  }
  if (child == g_RestartWnd) {
    if (result == DialogOk) {
      game->CustomMode = customBox->checked;
      // Drawn again, or the window would stand still until the menu is gone.
      blitOnRedraw = true;
      Close(DialogOk);
      return;
    }
    // The set being played keeps its start level; the other keeps a change.
    if (game->CustomMode) {
      game->CustomLevelNum = savedCustomLevelNum;
      customBox->Check();
    } else {
      game->StandardLevelNum = savedStandardLevelNum;
      customBox->Uncheck();
    }
  } else if (child == g_SaveGameWnd) {
    if (result == DialogOk) GoOnAfterSaveQuestion(*game);
    else game->EditMode = savedEditMode;
    editorAsked = false;
  } else if (child == g_ExitWnd && result == DialogOk) {
    game->CustomMode = customBox->checked;
    Close(DialogOk);
    g_QuitRequested = true;
    return;
  }
  BlitAgain();
}
