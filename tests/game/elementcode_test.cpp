// The element table against the rules the codes have always had, and
// against the battle's own rules that do not read it.
#include "game/elementcode.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/oclip.h"
#include "game/battlefield.h"
#include "game/battlerules.h"
#include "game/levelrules.h"
#include "game/mapelements.h"

namespace {

std::set<int> Range(int from, int to) {
  std::set<int> codes;
  for (int c = from; c <= to; ++c) codes.insert(c);
  return codes;
}

std::set<int> operator+(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Each rule as the codes the level files, the editor and the battle were
// written for; a code outside the table (-1, 41) has none of them.
TEST(ElementTable, EachRuleHoldsForItsCodesOnly) {
  struct Case {
    const char* rule;
    std::function<bool(int)> holds;
    std::set<int> codes;
  } cases[] = {
      {"lives in the grid", [](int c) { return ElementOf(c).grid; }, std::set{0, 1} + Range(3, 23) + Range(33, 39)},
      {"a level file may hold it", IsLevelFileCode, Range(0, 23) + Range(33, 39)},
      {"the editor may paint it", [](int c) { return ElementOf(c).paint; }, Range(0, 23) + std::set{33, 37, 38, 39}},
      {"stops a tank", [](int c) { return ElementOf(c).stopsTank; }, {Wall, BWall1, BWall2, BWall3, Explosive, Base,
                                                                       Tower, GunManCell}},
      {"takes robot parameters", [](int c) { return ElementOf(c).takesParams; }, {Base, Tower, GunManCell}},
      {"needs robot parameters", [](int c) { return ElementOf(c).needsParams; }, {Tower, GunManCell}},
      {"tank", IsTank, {28, 29}},
      {"tank part", IsTankPart, Range(9, 23)},
      {"missile", IsMissile, {24, 25, 30, 31, 32}},
      {"bonus", IsBonus, {34, 35, 36}},
      {"breakable wall", IsBreakableWall, {4, 37, 38}},
      {"moves at chassis speed", [](int c) { return ChassisSpeed(c) == 4.0; }, Range(9, 13)},
      {"a pickup drawn lower", [](int c) { return PickupDy(c) == 20; }, Range(14, 18)},
      {"a pickup drawn higher", [](int c) { return PickupDy(c) == -20; }, Range(19, 23)},
      {"floor depth", [](int c) { return BattleDepth(c) == depth::Floor; }, {Floor}},
      {"trap depth", [](int c) { return BattleDepth(c) == depth::Trap; }, {Trap}},
      {"tank depth", [](int c) { return BattleDepth(c) == depth::TankBody; }, {28, 29}},
      {"shot depth", [](int c) { return BattleDepth(c) == depth::Shot; }, {24, 25, 26, 27, 30, 31, 32, 40}},
      {"overlay depth", [](int c) { return BattleDepth(c) == depth::Overlay; }, {Overlay}},
      {"a box other than 40", [](int c) { return BoxSize(c) != 40; }, {Spark, GunManCell}},
  };
  for (const Case& c : cases)
    for (int code = -1; code <= kElementCount; ++code)
      EXPECT_EQ(c.holds(code), c.codes.count(code) == 1) << c.rule << ", code " << code;
  EXPECT_EQ(BoxSize(Spark), 10);
  EXPECT_EQ(BoxSize(GunManCell), 48);
}

TEST(ElementTable, TheLevelNotationHasItsLegend) {
  const std::string legend = ".#=123*^~@";
  const int codes[] = {Floor, Wall, NoTurnFloor, BWall1, BWall2, BWall3, Explosive, Trap, Hazard, Base};
  for (size_t i = 0; i < legend.size(); ++i) EXPECT_EQ(ElementOfSymbol(legend[i]), codes[i]) << legend[i];
  for (int ch = 0; ch < 128; ++ch) {
    if (ch == 0 || legend.find(static_cast<char>(ch)) == std::string::npos) {
      EXPECT_EQ(ElementOfSymbol(static_cast<char>(ch)), -1) << ch;
    }
  }
}

// The battle asks its own rules where a tank or a Spark may go; the data
// tool's reach check asks the table. They must agree on every cell.
TEST(ElementTable, TheBattleStopsATankWhereTheLevelRulesDo) {
  for (int code = 0; code < kElementCount; ++code) {
    OMapObject cell;
    cell.code = code;
    cell.sprite = new OClip;  // a Base that stands
    cell.sprite->visible = true;
    const bool stops = ElementOf(code).stopsTank;
    EXPECT_EQ(BattleField::CanEnterCode(PlayerTank, &cell), !stops && !IsTank(code)) << code;
    EXPECT_EQ(BattleField::CanEnterCode(Spark, &cell), !stops) << code;
  }
}

}  // namespace
