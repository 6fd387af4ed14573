// A set of the map's objects by pointer, for sets made anew at every step or
// commit: an open table whose slots count only while they carry the current
// stamp, so emptying it writes nothing while its table is large enough.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

class OMapObject;

class PointerSet {
 public:
  // Empty, with room for `most` (the table kept when it has the room).
  void Reset(size_t most) {
    count_ = 0;
    if (Holds(most) && ++stamp_ != 0) return;
    size_t n = std::max<size_t>(16, slots_.size());
    while (n < 2 * most) n *= 2;
    slots_.assign(n, Slot{});
    stamp_ = 1;
  }
  bool Holds(size_t most) const { return !slots_.empty() && 2 * most <= slots_.size(); }
  bool Insert(const OMapObject* o) {  // false when it was in already
    for (size_t i = SlotOf(o);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& s = slots_[i];
      if (s.stamp != stamp_) {
        s = {o, stamp_};
        ++count_;
        return true;
      }
      if (s.object == o) return false;
    }
  }
  bool Has(const OMapObject* o) const {
    if (count_ == 0) return false;
    for (size_t i = SlotOf(o);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (s.stamp != stamp_) return false;
      if (s.object == o) return true;
    }
  }
  bool Empty() const { return count_ == 0; }
  size_t Size() const { return count_; }

 private:
  struct Slot {
    const OMapObject* object = nullptr;
    uint32_t stamp = 0;
  };
  size_t SlotOf(const OMapObject* o) const {
    const uint64_t h = (reinterpret_cast<uintptr_t>(o) >> 4) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(h ^ (h >> 32)) & (slots_.size() - 1);
  }
  std::vector<Slot> slots_;  // a power of two, at least twice what it holds
  size_t count_ = 0;
  uint32_t stamp_ = 0;
};
