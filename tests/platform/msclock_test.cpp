// The game's millisecond clock: the count, and the moment a wait for a count
// ends. The loop waits for the moment its tick's count is reached; a wait
// for the milliseconds left, begun some way into a millisecond, ended that
// far past the count and often past the next one, so ticks came at 31 ms.
#include "platform/msclock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using plat::MillisecondClock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(MillisecondClock, TheMomentOfACountIsWhenTheCountTurns) {
  const MillisecondClock::Clock::time_point start{};  // any start
  const MillisecondClock clock(start);
  constexpr int64_t kWrap = int64_t{1} << 32;  // 49 days of milliseconds
  struct Case {
    const char* what;
    microseconds now;
    uint32_t count;
    milliseconds moment;
  };
  for (const Case& c : {
           Case{"due later in the run", microseconds(12700), 42, milliseconds(42)},
           Case{"due at the next millisecond", microseconds(41999), 42, milliseconds(42)},
           Case{"reached just now", microseconds(42000), 42, milliseconds(42)},
           Case{"reached a while ago", microseconds(45300), 42, milliseconds(42)},
           Case{"due after the count wraps", microseconds((kWrap - 5) * 1000 + 300), 3, milliseconds(kWrap + 3)},
           Case{"reached before the count wrapped", microseconds((kWrap + 2) * 1000), 0xFFFFFFF0u,
                milliseconds(kWrap - 16)},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clock.MomentOf(c.count, start + c.now), start + c.moment);
    EXPECT_EQ(clock.Count(start + c.moment), c.count);
    EXPECT_EQ(clock.Count(start + c.moment - microseconds(1)), c.count - 1);
  }
}

}  // namespace
