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

// The rules once read a part's meaning from the order of the codes: its
// slot (a code up to Chassis5 a chassis, up to Gun5 a gun, else a machine
// gun), its strength (a higher code beats a lower one), whether it turns on
// a NoTurnFloor (Chassis4 and up) and whether a Hazard hurts it (below
// Chassis3). Every row of the table still gives those answers.
TEST(PartRows, EachPartMeansWhatTheOldCodeOrderMeant) {
  struct Slot {
    ElementKind kind;
    int first, last;
  };
  for (const Slot& s : {Slot{ElementKind::Chassis, Chassis1, Chassis5}, Slot{ElementKind::Gun, Gun1, Gun5},
                        Slot{ElementKind::MachineGun, MachineGun1, MachineGun5}})
    for (int code = 0; code < kElementCount; ++code)
      EXPECT_EQ(KindOf(code) == s.kind, code >= s.first && code <= s.last) << code;

  for (int pickup = 0; pickup < kElementCount; ++pickup) {
    for (int own = 0; own < kElementCount; ++own) {
      if (!IsTankPart(pickup) || KindOf(own) != KindOf(pickup)) continue;
      const bool chassis = KindOf(pickup) == ElementKind::Chassis;
      const PickupEffect old = chassis ? (pickup < own    ? PickupEffect::None
                                          : pickup == own ? PickupEffect::Repair
                                                          : PickupEffect::Replace)
                                       : (pickup <= own ? PickupEffect::None : PickupEffect::Replace);
      EXPECT_EQ(Pickup(ElementOf(pickup), ElementOf(own)), old) << pickup << " over " << own;
    }
  }
  for (int code = -1; code <= kElementCount; ++code) {
    EXPECT_EQ(TurnsOnNoTurnFloor(code), code >= Chassis4 && code <= Chassis5) << code;
    EXPECT_EQ(CrossesHazard(code), code >= Chassis3 && code <= Chassis5) << code;
  }
}

// Rows planted out of the old order: a chassis coded after DamageLook, a gun
// coded among the cells. What a pickup does comes from kind and strength.
TEST(PartRows, APickupGoesByStrengthNotByCode) {
  using namespace element_rows;
  static constexpr auto row = [](int code, ElementKind kind, PartValues part) {
    ElementInfo e = ElementOf(Floor);
    e.code = code;
    e.kind = kind;
    e.part = part;
    return e;
  };
  const ElementInfo strongChassis = row(kElementCount, K::Chassis, chassis(6, 5.0, 1500, Y, Y));
  const ElementInfo weakChassis = row(kElementCount + 1, K::Chassis, chassis(0, 3.0, 100, N, N));
  const ElementInfo strongGun = row(Trap, K::Gun, gun(6, 100, Missile5));
  struct Case {
    const char* name;
    ElementInfo pickup, own;
    PickupEffect effect;
  } cases[] = {
      {"a chassis coded last beats Chassis5", strongChassis, ElementOf(Chassis5), PickupEffect::Replace},
      {"Chassis5 does not beat it", ElementOf(Chassis5), strongChassis, PickupEffect::None},
      {"a weak chassis coded last loses to Chassis1", weakChassis, ElementOf(Chassis1), PickupEffect::None},
      {"the same new chassis repairs", strongChassis, strongChassis, PickupEffect::Repair},
      {"a gun coded low beats Gun5", strongGun, ElementOf(Gun5), PickupEffect::Replace},
      {"the same new gun is no better", strongGun, strongGun, PickupEffect::None},
  };
  for (const Case& t : cases) EXPECT_EQ(Pickup(t.pickup, t.own), t.effect) << t.name;

  // The build's check of the part column takes the planted rows, and
  // refuses a strength twice in a kind or a column of another kind.
  static constexpr ElementInfo planted[] = {
      row(0, K::Chassis, chassis(1, 4.0, 250, N, N)), row(1, K::Missile, shot(500, 7.0)),
      row(2, K::Gun, gun(1, 1250, 1)), row(3, K::Chassis, chassis(2, 6.0, 900, Y, Y))};
  static_assert(PartsHold(planted));
  static constexpr ElementInfo twice[] = {row(0, K::Chassis, chassis(1, 4.0, 250, N, N)),
                                          row(1, K::Chassis, chassis(1, 6.0, 900, Y, Y))};
  static_assert(!PartsHold(twice));
  static constexpr ElementInfo gunAsChassis[] = {row(0, K::Chassis, gun(1, 1250, 0))};
  static_assert(!PartsHold(gunAsChassis));
  static constexpr ElementInfo gunWithoutMissile[] = {row(0, K::Gun, gun(1, 1250, 0))};
  static_assert(!PartsHold(gunWithoutMissile));
  static constexpr ElementInfo valuedCell[] = {row(0, K::Cell, wall(1))};
  static_assert(!PartsHold(valuedCell));
}

// Each value is its kind's: a missile's speed is not a chassis's, and a
// code of another kind, or outside the table, is worth nothing.
TEST(PartRows, AValueIsReadOnlyForItsKind) {
  struct Case {
    const char* value;
    std::function<bool(int)> given;
    bool (*kind)(int);
  } cases[] = {
      {"missile damage", [](int c) { return MissileDamage(c) != 0; }, IsMissile},
      {"missile speed", [](int c) { return MissileSpeed(c) != 0; }, IsMissile},
      {"gun reload", [](int c) { return GunReload(c) != 0; }, IsGun},
      {"gun missile", [](int c) { return IsMissile(GunMissile(c)); }, IsGun},
      {"machine-gun reload", [](int c) { return MachineGunReload(c) != 0; }, IsMachineGun},
      {"chassis speed", [](int c) { return ChassisSpeed(c) != 0; }, IsChassis},
      {"chassis hit points", [](int c) { return ChassisHitPoints(c) != 0; }, IsChassis},
  };
  for (const Case& t : cases)
    for (int code = -1; code <= kElementCount; ++code) EXPECT_EQ(t.given(code), t.kind(code)) << t.value << " " << code;
}

TEST(PartRows, CodeRangesNameRunsOfCodes) {
  struct Case {
    bool (*holds)(int);
    int digits;
    const char* text;
  } cases[] = {
      {IsChassis, 2, "09-13"},
      {IsTankPart, 1, "9-23"},
      {IsMissile, 1, "24-25,30-32"},
      {[](int c) { return c == Floor || c == DamageLook; }, 1, "0,40"},
      {[](int c) { return c == Tower || (c >= BWall2 && c <= DamageLook); }, 2, "08,37-40"},
      {[](int) { return false; }, 1, ""},
  };
  for (const Case& t : cases) EXPECT_EQ(CodeRanges(t.holds, t.digits), t.text);
}

}  // namespace
