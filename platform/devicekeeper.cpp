#include "platform/devicekeeper.h"

#include <algorithm>

namespace plat {

DeviceKeeper::DeviceKeeper(Times times, bool open, int64_t now)
    : times_(times),
      open_(open),
      saidGone_(!open),
      openedAt_(now),
      // A start without a device was the first try.
      retryAt_(now + times.firstRetry),
      delay_(open ? times.firstRetry : std::min(times.firstRetry * 2, times.lastRetry)) {}

DeviceKeeper::Say DeviceKeeper::Missing(int64_t now) {
  retryAt_ = now + delay_;
  delay_ = std::min(delay_ * 2, times_.lastRetry);
  if (saidGone_) return Say::Nothing;
  saidGone_ = true;
  return Say::Gone;
}

DeviceKeeper::Say DeviceKeeper::Lost(int64_t now) {
  if (!open_) return Say::Nothing;
  open_ = false;
  if (!lasted_) return Missing(now);
  // Another device may stand in for it (a headset pulled out): tried now,
  // and nothing is said while that one lasts.
  retryAt_ = now;
  delay_ = times_.firstRetry;
  return Say::Nothing;
}

void DeviceKeeper::Added(int64_t now) {
  if (open_) return;
  retryAt_ = now;
  delay_ = times_.firstRetry;
}

DeviceKeeper::Say DeviceKeeper::Tried(bool opened, int64_t now) {
  if (open_) return Say::Nothing;
  if (!opened) return Missing(now);
  open_ = true;
  lasted_ = false;
  openedAt_ = now;
  return Say::Nothing;
}

DeviceKeeper::Say DeviceKeeper::Check(int64_t now) {
  if (!open_ || lasted_ || now - openedAt_ < times_.settle) return Say::Nothing;
  lasted_ = true;
  delay_ = times_.firstRetry;
  if (!saidGone_) return Say::Nothing;
  saidGone_ = false;
  return Say::Back;
}

int64_t DeviceKeeper::NextDue() const {
  if (!open_) return retryAt_;
  return lasted_ ? kNever : openedAt_ + times_.settle;
}

}  // namespace plat
