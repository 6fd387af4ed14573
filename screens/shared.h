// Clips that many screens share, loaded once and copied by their ids: the
// buttons "clp/but%d.clp" and the backgrounds "clp/bg%d.clp".
#pragma once

#include <vector>

#include "engine/oclip.h"
#include "engine/oclipbutton.h"

// The shared buttons by what they show; 14, 15 and 21 are loaded but shown
// nowhere.
namespace sharedbutton {
enum Id : int {
  Play = 0,
  Load = 1,
  TopTen = 2,
  Reklama = 3,  // the advertisement screen
  Save = 4,
  Help = 5,
  Exit = 6,
  ScorePanel = 7,  // the game-over dialog's panel and its name field
  Demo = 8,
  FullScreenBox = 9,
  Lamp = 10,  // the options' sound and music boxes and the sliders' segments
  CustomBox = 11,
  ArrowUp = 12,
  ArrowDown = 13,
  Ok = 16,      // OK or Yes
  Cancel = 17,  // Cancel or No
  ClearTopTen = 18,
  ScrollThumb = 19,
  Editor = 20,
  Web = 22,
  Back = 23,  // back to the game, or closes a dialog
  Submit = 24,
  ScrollTrack = 25,
  Options = 26,
  Skip = 27,       // goes on without saving
  SaveFirst = 28,  // yes in the save-game question
  Count = 29
};
}  // namespace sharedbutton

// The shared backgrounds by what they show; 1, 10, 16, 17 and 18 are loaded
// but shown nowhere.
namespace sharedbg {
enum Id : int {
  TopTenTitle = 0,
  NamePrompt = 2,
  GameOverCaption = 3,  // frame 0 the score, frame 1 a new high score
  PauseLower = 4,
  DemoUpper = 5,
  HelpTitle = 6,
  PauseUpper = 7,
  OptionsTitle = 8,
  MenuTitle = 9,
  GameOverTitle = 11,
  Question = 12,  // clear the top ten, shrink the map, delete a level
  ExitQuestion = 13,
  RestartQuestion = 14,
  GameOverAnchor = 15,  // never shown: only its size counts
  DemoLower = 19,
  StatisticsTitle = 20,
  Backdrop = 21,    // behind every dialog
  LargeFrame = 22,  // frame style 2: menu, help, top ten
  PlainFrame = 23,  // frame style 1: options, game over, statistics
  TopFrame = 24,    // frame style 0: the confirmations, from the top edge
  SoundCaption = 25,
  MusicCaption = 26,
  SaveQuestion = 27,
  Count = 28
};
}  // namespace sharedbg

constexpr int kSharedButtonCount = sharedbutton::Count;
constexpr int kSharedBackgroundCount = sharedbg::Count;

extern std::vector<OClipButton*> g_SharedButtons;
extern std::vector<OClip*> g_SharedBackgrounds;

// A missing or unreadable file ends the program: "Error: file %s not found!"
// and exit code 255. Loading twice changes nothing.
void LoadSharedButtons();
void LoadSharedBackgrounds();
void FreeSharedButtons();
void FreeSharedBackgrounds();

// Shared button or background n (an id above), or null when there is no
// such number.
const OClipButton* SharedButton(int n);
const OClip* SharedBackground(int n);
// A new clip copied from shared background n, or null when it is missing.
OClip* CopyOfSharedBackground(int n);
// Makes a control look like shared button n, hit only where it is drawn.
void CopySharedButton(OClipControl* control, int n);
