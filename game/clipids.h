// The numbered pictures of the data folder by what each is for, for the
// game that shows them and the data tool that checks them: the shared
// buttons "clp/but%d.clp" and backgrounds "clp/bg%d.clp" of the dialogs, and
// the icon set "clp/set03/clp%03d.clp" (the battle's frame, counters and
// effects, the game screen's side buttons, the editor's panel and tools).
#pragma once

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

namespace icon {

enum Id : int {
  PalettePrev = 0,  // the element palette's page buttons, kept hidden
  PaletteNext = 1,
  PaletteFrame = 2,  // the palette's selection frame
  DrawBox = 3,
  EraseBox = 4,
  SelectorPrev = 5,  // the chassis, gun and machine-gun selectors
  SelectorNext = 6,
  Digits = 7,  // states 0-9: the battle's counters and the editor's level number
  SaveLevel = 8,
  NewLevel = 9,
  DeleteLevel = 10,
  FirstLevel = 11,
  PrevLevel = 12,
  NextLevel = 13,
  LastLevel = 14,
  Tracer = 15,  // a machine-gun burst's dot
  GrowUp = 16,
  GrowRight = 17,
  GrowDown = 18,
  GrowLeft = 19,
  ShrinkTop = 20,
  ShrinkRight = 21,
  ShrinkBottom = 22,
  ShrinkLeft = 23,
  ScrollDown = 24,
  ScrollLeft = 25,
  ScrollRight = 26,
  ScrollUp = 27,
  TestPlay = 28,
  BackToEditor = 29,  // on the battle's top bar during a test play
  SideExit = 30,
  SideMinimise = 31,
  SideWindow = 32,
  SideHelp = 33,
  FrameTop = 34,  // the battle frame's four sides
  FrameBottom = 35,
  FrameLeft = 36,
  FrameRight = 37,
  EditorPanel = 38,
  ShieldSparkle = 39,
  FreezeSparkle = 40,
  EditorMenu = 41,
  Count = 42
};

}  // namespace icon
