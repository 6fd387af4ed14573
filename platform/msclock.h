// The game's millisecond count on the steady clock, and the exact moment a
// count is reached. A wait for that moment wakes as the count turns, where a
// wait for a span from a count read some way into its millisecond wakes up
// to a millisecond after it (and the game runs at the tick rate).
#pragma once

#include <chrono>
#include <cstdint>

namespace plat {

class MillisecondClock {
 public:
  using Clock = std::chrono::steady_clock;
  explicit MillisecondClock(Clock::time_point start = Clock::now()) : start_(start) {}

  // Whole milliseconds since the start; wraps after 49 days.
  uint32_t Count(Clock::time_point t) const { return static_cast<uint32_t>(Whole(t)); }
  // The moment the count, seen from `now`, next reads `count`, or last read
  // it when that was less than 2^31 ms ago.
  Clock::time_point MomentOf(uint32_t count, Clock::time_point now) const {
    const int64_t whole = Whole(now);
    const int32_t ahead = static_cast<int32_t>(count - static_cast<uint32_t>(whole));
    return start_ + std::chrono::milliseconds(whole + ahead);
  }

 private:
  int64_t Whole(Clock::time_point t) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - start_).count();
  }
  Clock::time_point start_;
};

}  // namespace plat
