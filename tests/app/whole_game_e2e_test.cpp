// One whole game as a player plays it, from the intro to the exit, by keys,
// typed characters and clicks only: a won level, its statistics, a lost
// level, the game over with a name, the top ten, and the exit question.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio/osound.h"
#include "game/levelsets.h"
#include "platform/headless/fake_audio.h"
#include "screens/agameoverwnd.h"
#include "screens/amenuwnd.h"
#include "screens/astatisticswnd.h"
#include "screens/atop10wnd.h"
#include "screens/controlcenter.h"
#include "screens/globals.h"
#include "tests/app/e2e_fixture.h"
#include "tests/game/battle_fixture.h"
#include "tests/screens/gamescreen_fixture.h"
#include "tests/support/playfolder.h"
#include "text/ascrolltext.h"

namespace {

using e2e::GameRun;
using e2e::LevelOneBot;
using gamescreen::ReadOptions;

// The first word a text shows (past the blanks of a padded number), or ""
// when it shows none.
std::string Shown(const AScrollText* text) {
  if (!text->lines.empty())
    for (const AScrollWord& w : text->lines[0].words)
      if (!w.text.empty() && w.text != " ") return w.text;
  return "";
}

// How often a sound effect has been played.
size_t Plays(int sound) {
  auto* buffer = dynamic_cast<headless::FakeBuffer*>(g_Sound->waves.at(sound).soundData->buffer.get());
  return buffer ? buffer->plays.size() : 0;
}

void AddLevel(int number, std::vector<std::string> rows, std::map<std::pair<int, int>, std::string> rparams = {}) {
  battletest::Level level;
  level.number = number;
  level.rows = std::move(rows);
  level.rparams = std::move(rparams);
  std::filesystem::create_directories(kStandardSet.folder);
  battletest::WriteLevel(LevelPath(kStandardSet, number), level.Config());
}

TEST_F(GameRun, AWholeGameFromTheIntroToTheExit) {
  testsupport::EnterPlayCopy("e2e-whole-game", {"maps"});
  // Level 1: the Base and the Tower where the level-one bot wins.
  AddLevel(1, {"", ".@", "", "", "", "..........T"});
  // Level 2: a turret beside the Base (Gun5: one hit kills the first tank)
  // shoots the Base down, then the tank standing on it once its shield is
  // gone; the Tower keeps the level going.
  AddLevel(2, {"@G", "", "", "", "..........T"}, {{{2, 1}, "09-18-19"}});
  skipIntro = false;
  skipStartMenu = false;

  // Each step waits for what it names, then acts on it.
  enum Step { Intro, Menu, LevelOne, Statistics, LevelTwo, TopTen, MenuAgain, ExitQuestion, Quitting };
  Step step = Intro;
  LevelOneBot bot;
  int score = -1, towers = -1, robots = -1, time = -1, levelTwoScore = -1, lostState = -1;
  std::string stats[6], topName, topScore;
  bool nameAsked = false;
  uint32_t last = 0, introLeft = 0;
  size_t lostSounds = 0, wonSounds = 0;
  auto releaseKeys = [&] {
    for (int k : battletest::kBattleKeys) hp.SetKeyHeld(k, false);
  };
  const int rc = Run(180000, [&](uint32_t now) {
    last = now;
    switch (step) {
      case Intro:
        // The intro waits for a key (it would go by itself after 7 s).
        if (now < 300) return;
        Press(now + 10, 'A');
        step = Menu;
        return;
      case Menu:
        if (!introLeft && g_CurrentScreen != g_IntroWnd) introLeft = now;
        if (!Idle(g_MenuWnd)) return;
        Click(now, g_MenuWnd, static_cast<AMenuWnd*>(g_MenuWnd)->playButton);
        step = LevelOne;
        return;
      case LevelOne:
        if (g_CurrentScreen == g_ControlCenter && Battle() && Battle()->LevelPath() == "maps/map001.cfg") {
          bot.Keys(hp, *Battle());
          score = Battle()->Score();
          towers = Battle()->TowersDestroyed();
          robots = Battle()->RobotsDestroyed();
          time = Battle()->Elapsed() + 30;  // the tick that ends it counts too
        }
        if (g_CurrentScreen != g_StatisticsWnd) return;
        releaseKeys();
        step = Statistics;
        return;
      case Statistics: {
        if (!Idle(g_StatisticsWnd)) return;
        auto* s = static_cast<AStatisticsWnd*>(g_StatisticsWnd);
        const AScrollText* values[] = {s->timeValue,       s->towersValue,    s->robotsValue,
                                       s->levelScoreValue, s->timeBonusValue, s->totalScoreValue};
        for (int i = 0; i < 6; ++i) stats[i] = Shown(values[i]);
        Press(now + 10, key::Space);
        step = LevelTwo;
        return;
      }
      case LevelTwo:
        // The player does nothing and is shot; the game over asks a name.
        if (Battle() && Battle()->LevelPath() == "maps/map002.cfg") levelTwoScore = Battle()->Score();
        if (!Idle(g_GameOverWnd)) return;
        lostState = g_ControlCenter->FieldState();
        nameAsked = static_cast<AGameOverWnd*>(g_GameOverWnd)->nameEdit != nullptr;
        lostSounds = Plays(SoundLost);
        wonSounds = Plays(SoundWon);
        if (!nameAsked) return;
        Press(now + 10, key::End);
        for (int i = 0; i < 9; ++i) hp.CharAt(now + 30 + i, 8);  // Backspace over "Anonymous"
        for (char c : std::string("Ann")) hp.CharAt(now + 60, c);
        Press(now + 100, key::Enter);
        step = TopTen;
        return;
      case TopTen: {
        if (!Idle(g_Top10Wnd)) return;
        auto* top = static_cast<ATop10Wnd*>(g_Top10Wnd);
        topName = Shown(top->nameTexts[0]);
        topScore = Shown(top->scoreTexts[0]);
        Press(now + 10, key::Enter);  // its close button
        step = MenuAgain;
        return;
      }
      case MenuAgain:
        // Back from the game over, which makes the menu pending.
        if (!Idle(g_MenuWnd)) return;
        Press(now + 10, key::Up);  // round the list to the exit button
        Press(now + 30, key::Up);
        Press(now + 50, key::Enter);
        step = ExitQuestion;
        return;
      case ExitQuestion:
        if (!Idle(g_ExitWnd)) return;
        Press(now + 10, key::Enter);  // yes has the first focus
        step = Quitting;
        return;
      case Quitting:
        return;
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(step, Quitting);
  EXPECT_TRUE(g_QuitRequested);
  EXPECT_LT(last, 180000u);  // the exit ended the program, not the guard
  EXPECT_TRUE(hp.Messages().empty());
  EXPECT_GT(introLeft, 300u);
  EXPECT_LT(introLeft, 400u);  // at the key, long before its 7 s

  EXPECT_EQ(bot.phase, LevelOneBot::Fire);
  EXPECT_EQ(towers, 1);
  EXPECT_EQ(score, 30 + 10 * robots);
  const int bonus = ControlCenter::TimeBonus(time);
  const int total = score + bonus + levelTwoScore;
  EXPECT_EQ(stats[0], AStatisticsWnd::FormatTime(time));
  EXPECT_EQ(stats[1], "1");
  EXPECT_EQ(stats[2], std::to_string(robots));
  EXPECT_EQ(stats[3], std::to_string(score));
  EXPECT_EQ(stats[4], std::to_string(bonus));
  EXPECT_EQ(stats[5], std::to_string(score + bonus));

  EXPECT_EQ(lostState, Lost);
  EXPECT_TRUE(nameAsked);
  EXPECT_EQ(lostSounds, 1u);
  EXPECT_EQ(wonSounds, 0u);
  EXPECT_EQ(topName, "Ann");
  EXPECT_EQ(topScore, std::to_string(total));

  OConfig saved = ReadOptions();
  EXPECT_EQ(saved.GetString("Game.Options.PlayerName", ""), "Ann");
  const std::string table = saved.GetString("Game.Scores.Table", "");
  EXPECT_NE(table.find("\tAnn\t0\t" + std::to_string(total) + "\n"), std::string::npos) << table;
}

}  // namespace
