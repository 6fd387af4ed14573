// ControlCenter: the game screen the program builds. It owns the game
// configuration, the three sprite sets, the side buttons and the active
// field, steps the field by one game tick (game/tick.h) at each tick and
// runs the level flow: a lost level ends the game, a won one adds its score
// and time bonus and opens the next level of the set with the lives carried
// over. It also plays the demo levels, one random level after another, and
// saves the game in progress into the options file and reopens it.
#pragma once

#include <string>
#include <vector>

#include "game/actionfield.h"
#include "game/battlefield.h"
#include "game/levelsets.h"
#include "game/spriteset.h"
#include "screens/agamewnd.h"

class OClipButton;

class ControlCenter : public AGameWnd {
 public:
  ControlCenter(OWindow* owner, int x, int y, int width, int height);
  ~ControlCenter() override;

  void OnTick(int elapsedMs) override;
  OClipControl* OnMouseMove(int x, int y) override;
  OClipControl* OnLButtonDown(int x, int y) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  int OnKeyDown(int virtualKey, int modifiers) override;
  void OnControlClick(OClipControl* control) override;
  void OnChar(int character, int modifiers) override;
  void OnChildClosed(OEngine* child, int result) override;

  int CountCustomMaps() override;
  int CountStandardMaps() override;
  // Opens the start level of the current set; a start level that is gone
  // gives way to the first level there is, an empty custom set to the
  // standard set, each with a message.
  void NewGame() override;
  // There is a game to save: a level of a set in play (the field says so)
  // that the player has had in front of them since it began. The game a
  // start or a game over opens behind the menu is not one.
  virtual bool CanSaveGame() const;
  // The save button and the save-game question: when there is a game to
  // save, the level with the lives it began with and the total score
  // before it; then the options (WriteOptions). A file that could not be
  // written is told to the player; false then.
  virtual bool SaveGame();
  // The options, then the saved level from its beginning with its total
  // (a file saved without one keeps "Game.Options.Score"); without a saved
  // game, or when its level is gone, a new game starts at the next tick.
  void LoadState() override;
  // A random demo level with the demo look; with no demo level that can
  // play, nothing happens and the game in progress goes on.
  void BeginDemo(bool snapshot) override;
  // The field becomes a random playable demo level, or none when there is
  // no such level any more.
  void StartDemo();
  // The demo levels that can play, rising; the others are named on stderr.
  std::vector<std::string> PlayableDemos() const;
  // The game configuration and the sprite sets; the program ends when the
  // configuration does not read. Sprite files that do not load are named in
  // one message and stay empty.
  void LoadResources() override;
  int FieldState() override;

  // The first level file of the pattern's set after the path's number, or "".
  std::string NextMapPath(const std::string& path, const std::string& pattern) const;
  int CurrentMapNumber() const { return MapNumberOf(mapFormat); }
  int MapNumberOf(const std::string& pattern) const;
  void BackToEditor();
  // The menu's Back in edit mode: the editor goes on as it was; a test play
  // goes back to the editor on its level.
  virtual void ResumeEditor();
  // After the editor deleted or renumbered custom levels: the custom start
  // level and a saved custom game point at a level there is.
  void ClampCustomLevels(int count);

  // One point for every full 60 ms under two minutes, never below 0.
  static int TimeBonus(int levelTimeMs);

  std::string currentMap;
  std::string mapFormat;  // the set's pattern, kept with a saved game
  std::string setName;
  SpriteSet playClips;  // "clp/set01": battle sprites
  SpriteSet editClips;  // "clp/set02": editor sprites
  SpriteSet iconClips;  // "clp/set03": digits, frame, effects, side buttons
  OConfig config;
  ActionField* field = nullptr;  // owned
  bool testPlay = false;
  // The game was opened by NewGame and no step of it has run with the
  // screen in front and no dialog on its way.
  bool freshGame = false;
  OClipButton* exitButton = nullptr;  // controls of this screen; null when their icon is missing
  OClipButton* minimiseButton = nullptr;
  OClipButton* windowButton = nullptr;
  OClipButton* helpButton = nullptr;
  OClipButton* editorButton = nullptr;

 private:
  // A new battle for currentMap; a level that does not open ends the program.
  void OpenBattle(const std::string& set, int number, DemoMode mode = DemoMode::Off);
  void PlayDemo(const std::vector<std::string>& demos);
  void DeleteField();
  void OpenEditor();
  void EndTestPlay();
  void LevelWon();
  // The start level of a new game, falling back as NewGame says.
  void ChooseStartLevel(const LevelSet*& set, int& number);
  OClipButton* MakeButton(int icon, int x, int y);
};
