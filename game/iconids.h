// The icon set "clp/set03/clp%03d.clp" by what each picture is for: the
// battle's frame, counters and effects, the game screen's side buttons and
// the editor's panel and tools.
#pragma once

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
