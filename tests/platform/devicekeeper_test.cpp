// The rule for a sound device that goes: each case plays a machine's
// devices through it, waking only when it says something is due, and
// compares when devices were tried and what the player was told.
#include "platform/devicekeeper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Say = plat::DeviceKeeper::Say;

struct Machine {
  bool openAtStart = true;
  // Whether a device can be opened at a time.
  std::function<bool(int64_t)> available = [](int64_t) { return true; };
  int64_t failsAfter = -1;          // each device opened goes this long after (-1: never)
  std::vector<int64_t> removedAt;   // the open device goes
  std::vector<int64_t> addedAt;     // a device is added
};

// "T+" a device opened, "T-" a try that found none, "T gone", "T back".
std::vector<std::string> Play(const Machine& m, int64_t end) {
  const plat::DeviceKeeper::Times times{1000, 500, 8000};
  plat::DeviceKeeper rule(times, m.openAtStart, 0);
  std::vector<std::string> seen;
  auto tell = [&](Say say, int64_t t) {
    if (say != Say::Nothing) seen.push_back(std::to_string(t) + (say == Say::Gone ? " gone" : " back"));
  };
  int64_t openedAt = 0;
  auto fails = [&](int64_t t) {
    return m.failsAfter >= 0 && t == openedAt + m.failsAfter;
  };
  auto has = [](const std::vector<int64_t>& v, int64_t t) { return std::find(v.begin(), v.end(), t) != v.end(); };
  for (int64_t t = 0; t <= end;) {
    if (has(m.addedAt, t)) rule.Added(t);
    if (rule.IsOpen() && (fails(t) || has(m.removedAt, t))) tell(rule.Lost(t), t);
    while (rule.TryDue(t)) {
      const bool opened = m.available(t);
      seen.push_back(std::to_string(t) + (opened ? "+" : "-"));
      if (opened) openedAt = t;
      tell(rule.Tried(opened, t), t);
    }
    tell(rule.Check(t), t);
    // The next moment anything happens: what the rule asks for, or the machine.
    int64_t next = rule.NextDue();
    for (const auto* v : {&m.removedAt, &m.addedAt})
      for (int64_t e : *v)
        if (e > t) next = std::min(next, e);
    if (rule.IsOpen() && m.failsAfter >= 0 && openedAt + m.failsAfter > t) next = std::min(next, openedAt + m.failsAfter);
    if (next <= t) {
      ADD_FAILURE() << "the rule asks to wake at " << next << " at " << t;
      break;
    }
    t = next;
  }
  return seen;
}

TEST(DeviceKeeper, DevicesThatGoAreReplacedAndTheSoundIsSaidGoneAndBackOnce) {
  struct Case {
    const char* what;
    Machine machine;
    int64_t end;
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases = {
      {"every device fails at its first buffer (a full disk): said once, tried ever more rarely",
       {.failsAfter = 5, .removedAt = {}, .addedAt = {}},
       40000,
       {"5 gone", "505+", "1510+", "3515+", "7520+", "15525+", "23530+", "31535+", "39540+"}},
      {"a headset pulled out with the speakers left: nothing is said",
       {.removedAt = {5000}, .addedAt = {}},
       20000,
       {"5000+"}},
      {"the only device pulled out and put back 15 s later, without a word from the system",
       {.available = [](int64_t t) { return t < 5000 || t >= 20000; }, .removedAt = {5000}, .addedAt = {}},
       30000,
       {"5000-", "5000 gone", "5500-", "6500-", "8500-", "12500-", "20500+", "21500 back"}},
      {"a second loss: the device that comes back is taken again",
       {.available = [](int64_t t) { return t < 10000 || t >= 14000; }, .removedAt = {5000, 10000}, .addedAt = {}},
       30000,
       {"5000+", "10000-", "10000 gone", "10500-", "11500-", "13500-", "17500+", "18500 back"}},
      {"a device added while none is open is tried at once",
       {.available = [](int64_t t) { return t < 5000 || t >= 9000; }, .removedAt = {5000}, .addedAt = {9000}},
       20000,
       {"5000-", "5000 gone", "5500-", "6500-", "8500-", "9000+", "10000 back"}},
      {"no device at start (the start said so): the first that can be had is back",
       {.openAtStart = false, .available = [](int64_t t) { return t >= 3000; }, .removedAt = {}, .addedAt = {}},
       10000,
       {"500-", "1500-", "3500+", "4500 back"}},
      {"back, and gone again before it lasted",
       {.openAtStart = false,
        .available = [](int64_t t) { return t >= 3000; },
        .removedAt = {5000, 5200},
        .addedAt = {}},
       8000,
       {"500-", "1500-", "3500+", "4500 back", "5000+", "5200 gone", "5700+", "6700 back"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.machine, c.end), c.seen) << c.what;
}

// Additions of devices while one is open change nothing; a loss said of a
// device that is not open is no loss.
TEST(DeviceKeeper, WordOfOtherDevicesChangesNothing) {
  plat::DeviceKeeper rule({1000, 500, 8000}, true, 0);
  rule.Added(100);
  EXPECT_FALSE(rule.TryDue(100));
  EXPECT_EQ(rule.Check(1000), Say::Nothing);  // lasted, never said gone
  EXPECT_EQ(rule.NextDue(), plat::DeviceKeeper::kNever);
  EXPECT_EQ(rule.Lost(2000), Say::Nothing);
  EXPECT_EQ(rule.Lost(2001), Say::Nothing);
  EXPECT_TRUE(rule.TryDue(2001));
  EXPECT_EQ(rule.Tried(false, 2001), Say::Gone);
  EXPECT_EQ(rule.Tried(false, 2501), Say::Nothing);  // said once
}

}  // namespace
