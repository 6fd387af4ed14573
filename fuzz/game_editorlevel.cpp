// Fuzzes the level editor's reading of a custom level: the input is the
// level file's text, enciphered as custom level 1 in a scratch folder that
// the editor opens; then the input's bytes drive it (paint, grow, shrink,
// scroll, save, reopen). It must open the input exactly when the one level
// reader takes it; whatever it opened or skipped, every level it writes must
// be one the reader takes, and it must close cleanly.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/oengine.h"
#include "game/customset.h"
#include "game/datafolder.h"
#include "game/editfield.h"
#include "game/imagelist.h"
#include "platform/keys.h"
#include "store/oconfig.h"

namespace fs = std::filesystem;

namespace {

struct Sprites {
  std::vector<std::unique_ptr<OClip>> owned;
  std::vector<OClip*> clips;
  Sprites(int count, int frames) {
    for (int i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<OClip>());
      for (int f = 0; f < frames; ++f) owned.back()->AddFrame(new OBitmap(16, 16, nullptr));
      clips.push_back(owned.back().get());
    }
  }
};

// Every level the editor wrote is one the one reader takes (so the game
// plays it); the input itself, left where it was, need not be.
void ExpectWrittenLevelsGood(const std::string& input) {
  for (int n : customset::Numbers()) {
    std::string text;
    if (!LoadCryptFile(customset::PathOf(n), text, CryptKey(CryptKind::Level)) || text == input) continue;
    OConfig level;
    if (!customset::Read(customset::PathOf(n), level).empty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path start = fs::current_path();  // the fuzzer's corpus paths are relative to it
  static const fs::path home = fs::temp_directory_path() / ("fuzz_editorlevel." + std::to_string(getpid()));
  std::error_code error;
  fs::remove_all(home, error);
  fs::create_directories(home / "custom");
  fs::current_path(home);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!SaveCryptFile("custom/map001.cfg", text, CryptKey(CryptKind::Level))) {
    fs::current_path(start);
    return 0;
  }

  static OConfig game;
  if (game.values.empty()) {
    std::vector<int> identity;
    for (int code = 0; code < kElementCount; ++code) identity.push_back(code);
    game.SetInts("themes.main", identity, ' ');
    game.SetInts("elements", std::vector<int>{1, 4, 37, 38, 0, 3, 5, 6, 33, 7, 8, 39}, ' ');
    game.SetInts("chassis", std::vector<int>{9, 10}, ' ');
    game.SetInts("guns", std::vector<int>{14, 15}, ' ');
    game.SetInts("mguns", std::vector<int>{19, 20}, ' ');
  }
  static const Sprites edit(datafolder::kEditSprites.count, 2), icons(datafolder::kIconSprites.count, 1);
  OEngine screen(nullptr, 0, 0, 800, 600);
  {
    // The editor opens the input exactly when the one reader takes it.
    OConfig read;
    const bool readable = customset::Read("custom/map001.cfg", read).empty();
    EditField editor(&screen, &game, edit.clips, icons.clips);
    if (readable != (editor.levelPath == "custom/map001.cfg")) std::abort();
    for (size_t i = 0; i < size && i < 16; ++i) {
      const uint8_t b = data[i];
      switch (b % 8) {
        case 0: editor.PaintAt(5 + (b * 7) % 640, 19 + (b * 13) % 600); break;
        case 1: editor.OnKeyDown(key::Left + (b >> 3) % 4, (b >> 5) % 3); break;
        case 2:  // growing is tested elsewhere up to its cap; here it stays small and fast
          if (editor.width * editor.height < 2000) editor.OnKeyDown(key::Left + (b >> 3) % 4, mod::Shift);
          break;
        case 3: editor.OnKeyDown(key::Left + (b >> 3) % 4, mod::Ctrl); break;
        case 4: editor.Tick(30); break;
        case 5: editor.Save(); break;
        case 6: editor.LoadMap("custom/map001.cfg"); break;
        default: editor.elementPalette->selected = b % 12; break;
      }
    }
    editor.Save();
  }
  ExpectWrittenLevelsGood(text);
  fs::current_path(start);
  fs::remove_all(home, error);
  return 0;
}
