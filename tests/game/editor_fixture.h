// The level editor for the tests: sprite sets made in memory (every editor
// sprite 48 x 48 over black and over white, so its half is 24 x 24; icons
// with the looks of buttons and check boxes), the palettes of the game's
// configuration, a plain screen, and a scratch folder as the current folder
// whose "custom" folder the tests fill with levels of their own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/oclip.h"
#include "engine/oclipbutton.h"
#include "engine/oengine.h"
#include "engine/services.h"
#include "game/customset.h"
#include "game/editfield.h"
#include "game/imagelist.h"
#include "store/oconfig.h"
#include "tests/game/battle_fixture.h"
#include "tests/support/clipfixture.h"
#include "tests/support/datatool.h"

namespace editortest {

namespace fs = std::filesystem;

inline constexpr std::array<int, kPaletteSlots> kElements = DefaultPalette();
// Palette indexes of some elements.
inline constexpr int kWallIndex = ElementOf(Wall).palette, kFloorIndex = ElementOf(Floor).palette,
                     kBaseIndex = ElementOf(Base).palette, kTowerIndex = ElementOf(Tower).palette,
                     kTurretIndex = ElementOf(GunManCell).palette;

// A custom level file of the battle fixture's notation.
inline void AddCustom(int number, std::vector<std::string> rows = {}, const std::string& set = "custom") {
  battletest::Level level;
  level.set = set;
  level.number = number;
  level.rows = std::move(rows);
  fs::create_directories("custom");
  battletest::WriteLevel(customset::PathOf(number), level.Config());
}

inline OConfig ReadCustom(int number) {
  std::string text;
  OConfig level;
  EXPECT_TRUE(LoadCryptFile(customset::PathOf(number), text, CryptKey(CryptKind::Level))) << number;
  level.LoadString(text);
  return level;
}

// The first inner row of a level file, as its codes: a fingerprint of which
// level it is.
inline int MarkOf(int number) {
  OConfig level = ReadCustom(number);
  const auto codes = level.GetInts("level.map", ',');
  const int width = level.GetInt("level.width", 0);
  return codes && static_cast<int>(codes->size()) > width + 1 ? (*codes)[static_cast<size_t>(width + 1)] : -1;
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::ScratchDir("editor");
    fs::current_path(dir);
    SetHostPlatform(&hp);
    for (int n = 0; n < kElementCount; ++n) {
      auto clip = std::make_unique<OClip>();
      clip->AddFrame(fixture::Solid(48, 48, 0x010101 * (n + 1)));
      clip->AddFrame(fixture::Solid(48, 48, 0x010101 * (n + 1)));
      edit.push_back(std::move(clip));
    }
    for (int n = 0; n <= 41; ++n) {
      auto clip = std::make_unique<OClip>();
      if (n == 3 || n == 4) {
        fixture::AddStates(*clip, 40, 20, {{n}, {n + 1}, {n + 2}, {n + 3}, {n + 4}, {n + 5}});
      } else if (n == battletest::kDigits) {
        std::vector<std::vector<int>> digits(10);
        for (int d = 0; d < 10; ++d) digits[static_cast<size_t>(d)] = {d};
        fixture::AddStates(*clip, 11, 15, digits);
      } else if (n == 2) {
        clip->AddFrame(fixture::Solid(30, 30, 0x00FF00));
      } else if (n == 38) {
        clip->AddFrame(fixture::Solid(800, 600, 0x202020));
      } else {
        fixture::AddStates(*clip, 20, 16, {{n * 3}, {n * 3 + 1}, {n * 3 + 2}});
      }
      icons.push_back(std::move(clip));
    }
    std::vector<int> identity;
    for (int code = 0; code < kElementCount; ++code) identity.push_back(code);
    config.SetInts("themes.main", identity, ' ');
    config.SetInts("elements", kElements, ' ');
    config.SetInts("chassis", std::vector<int>{9, 10, 11, 12, 13}, ' ');
    config.SetInts("guns", std::vector<int>{14, 15, 16, 17, 18}, ' ');
    config.SetInts("mguns", std::vector<int>{19, 20, 21, 22, 23}, ' ');
  }
  void TearDown() override {
    editor.reset();
    SetHostPlatform(nullptr);
  }

  EditField& Open() {
    editor.reset();
    editor = std::make_unique<EditField>(&screen, &config, battletest::Sets::Pointers(edit),
                                         battletest::Sets::Pointers(icons));
    return *editor;
  }
  // The left button pressed and released on a control, as the game screen
  // passes it.
  void Click(OClipControl* control) {
    ASSERT_NE(control, nullptr);
    const int px = static_cast<int>(control->x) + 2, py = static_cast<int>(control->y) + 2;
    editor->OnLButtonDown(px, py, control);
    editor->OnLButtonUp(px, py, control);
  }
  // A click in the view on a cell of the map (the view at its origin).
  void PaintCell(int c, int r) {
    const int px = kEditorViewX + (c - editor->viewCol) * 24 + 12, py = kEditorViewY + (r - editor->viewRow) * 24 + 12;
    editor->OnLButtonDown(px, py, nullptr);
    editor->OnLButtonUp(px, py, nullptr);
  }
  void ViewAtOrigin() {
    editor->HideView();
    int c = 0, r = 0;
    editor->ShowAt(c, r);
  }
  void Choose(int paletteIndex) { editor->elementPalette->selected = paletteIndex; }
  int CodeAt(int c, int r) const {
    const OMapObject* o = editor->grid[static_cast<size_t>(r * editor->width + c)];
    return o ? o->code : -1;
  }
  bool OnScreen(const OClip* clip) const {
    return std::find(screen.clips.begin(), screen.clips.end(), clip) != screen.clips.end();
  }

  fs::path dir;
  headless::Headless hp;  // the messages
  OEngine screen{nullptr, 0, 0, 800, 600};
  OConfig config;
  std::vector<std::unique_ptr<OClip>> edit, icons;
  std::unique_ptr<EditField> editor;
};

}  // namespace editortest
