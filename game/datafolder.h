// The data folder: the names and counts of the files the data tool builds
// and the game reads, written once for both. Paths are relative to the data
// folder, which is the game's current folder. The level sets' folders are in
// game/levelsets.h, the sound files in audio/sounds.h.
#pragma once

#include <cstdio>
#include <string>

#include "audio/sounds.h"
#include "game/clipids.h"
#include "game/elementcode.h"
#include "game/levelsets.h"

namespace datafolder {

// Enciphered texts, each under its own key (engine/cryptkeys.h).
inline constexpr const char* kConfigFile = "velmoquin.cfg";  // the game configuration
inline constexpr const char* kHelpFile = "help.dat";
// Options, scores and the saved game: written by the game, never built.
inline constexpr const char* kOptionsFile = "velmoquin.dat";

// The sprite files' folder; with the configuration it marks a data folder.
inline constexpr const char* kClipFolder = "clp";

// General MIDI files: every "*.mid" in it plays, in name order.
inline constexpr const char* kMusicFolder = "music";

// Files numbered from 0: a printf pattern of one int and how many there are.
struct NumberedFiles {
  const char* pattern;
  int count;
  std::string Path(int n) const {
    char path[64];
    std::snprintf(path, sizeof path, pattern, n);
    return path;
  }
};

// A file of a sprite set: "FOLDER/clpNNN.clp".
inline std::string SpriteSetFile(const std::string& folder, int n) {
  char name[24];
  std::snprintf(name, sizeof name, "/clp%03d.clp", n);
  return folder + name;
}

// The sprite sets: the battle's and the editor's one sprite per element
// code, and the icons (digits, frame, effects, side buttons).
struct SpriteSetFiles {
  const char* folder;
  int count;
  std::string Path(int n) const { return SpriteSetFile(folder, n); }
};
inline constexpr SpriteSetFiles kPlaySprites{"clp/set01", kElementCount};
inline constexpr SpriteSetFiles kEditSprites{"clp/set02", kElementCount};
inline constexpr SpriteSetFiles kIconSprites{"clp/set03", icon::Count};

// The clips many screens share: buttons and backgrounds.
inline constexpr NumberedFiles kSharedButtons{"clp/but%d.clp", sharedbutton::Count};
inline constexpr NumberedFiles kSharedBackgrounds{"clp/bg%d.clp", sharedbg::Count};

// Single sprite files: the intro picture, the digits, and the promotion
// window's background and buttons (pictures, captions, close, web page).
inline constexpr const char* kIntroPicture = "clp/i1.clp";
inline constexpr const char* kDigits = "clp/num.clp";
inline constexpr const char* kPromoBackground = "clp/bck.clp";
inline constexpr const char* kPromoPictureButton = "clp/bd.clp";
inline constexpr const char* kPromoCaptionButton = "clp/ba.clp";
inline constexpr const char* kPromoCloseButton = "clp/bc.clp";
inline constexpr const char* kPromoQuitButton = "clp/be.clp";

}  // namespace datafolder
