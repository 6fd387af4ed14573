// AGameWnd: the screen the game is played on, and the part of it that knows
// nothing of fields and levels: the player's options and the top-ten table
// in the options file "velmoquin.dat", pause and resume with their blinking
// overlays, the window drag by the top edge, and what the screen does when
// a dialog it opened closes. ControlCenter builds on it.
#pragma once

#include <string>

#include "engine/oengine.h"
#include "game/datafolder.h"
#include "store/oconfig.h"
#include "store/scores.h"

// Set by the dialogs (and by every options load) when the next tick of the
// game screen is to start a new game.
extern bool g_NewGameNeeded;

class AGameWnd : public OEngine {
 public:
  // Reads the options file and writes the options back at once, so the file
  // exists from the first start on.
  AGameWnd(OWindow* owner, int x, int y, int width, int height);
  ~AGameWnd() override;

  void OnTick(int elapsedMs) override;
  OClipControl* OnMouseMove(int x, int y) override;
  OClipControl* OnRButtonDown(int x, int y) override;
  OClipControl* OnLButtonDown(int x, int y) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  int OnKeyDown(int virtualKey, int modifiers) override;
  void OnControlClick(OClipControl* control) override;
  void OnChildClosed(OEngine* child, int result) override;
  // Applies the window mode, starts a new game and asks for the main menu.
  void Activate(OEngine** currentSlot) override;

  // Slots added, in this order.
  virtual bool Layout();  // LoadResources, then Start
  virtual bool Start();
  virtual int CountCustomMaps() { return 10; }
  virtual int CountStandardMaps() { return 5; }
  virtual void NewGame();
  // Writes the options file: the options, the name and the table, with the
  // rest of the image (a saved game in it stays as it was). It never saves
  // the game in progress; ControlCenter::SaveGame does. False when the file
  // was not written (said on stderr): the older file stays as it was.
  bool WriteOptions();
  virtual void LoadState();  // the options file, with the defaults as fallback
  virtual void SnapshotOptions();
  virtual void RestoreOptions();
  // The demo look and state: its overlays, the options copy (with
  // snapshot, taken only when no demo runs yet) and the music. ControlCenter
  // adds the demo level.
  virtual void BeginDemo(bool snapshot);
  virtual void EndDemo(bool restore);
  virtual void GameOver();
  virtual void OnMenuClosed() {}
  virtual void Pause();
  virtual void Unpause();
  virtual void LoadResources() {}
  virtual int FieldState() { return 0; }

  // Every key of `options` into the members, in its order and with its
  // default; false when the score table is missing (the fallback is due).
  bool ReadOptions();

  std::string PlayerName;
  TScoresTable scores;
  OConfig options;  // the options file's image; other keys in it survive
  std::string optionsFile = datafolder::kOptionsFile;
  // A damaged options file that could not be kept aside: it is not written over.
  bool optionsFileHeld = false;
  int dragX = 0, dragY = 0;
  bool dragging = false;
  OClip* pauseClip = nullptr;  // the overlays, owned by the screen's list
  OClip* lowerClip = nullptr;
  OClip* demoClip = nullptr;
  bool stopped = false;  // the game is over: nothing runs until a new game
  bool Sound = true;
  bool demoMode = false;
  bool Paused = false;
  bool EditMode = false;
  bool CustomMode = false;
  int CustomLevelNum = 1;
  int StandardLevelNum = 1;
  int Score = 0;
  bool WindowMode = true;  // exclusive full screen
  bool snapshotValid = false;
  OConfig snapshot;

 protected:
  bool InFront() const;
  // Keys pressed while another screen had the input were meant for it.
  void ForgetKeyPresses();
  // The two pause overlays on the right edge, made again.
  void AddPauseOverlays();
  // Two overlays (shared backgrounds) centred on the right edge, the lower
  // under the upper, in the place of the ones there were.
  void AddOverlays(int upper, int lower, double depth, OClip*& upperClip);
  void RemoveOverlay(OClip*& clip);
};
