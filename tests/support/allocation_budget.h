// A memory bound for a test: operator new counts the bytes in use, and
// inside an AllocationBudget scope an allocation that would pass the budget
// throws std::bad_alloc at once, so a reader that grows without bound fails
// the test quickly instead of filling the machine.
//
// The replacement operators are definitions: include this header in exactly
// one source file of a test program.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocation_budget {

inline std::atomic<long long> inUse{0};
inline std::atomic<long long> peak{0};
inline std::atomic<long long> limit{-1};  // -1: no budget

inline void* Take(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  const long long size = static_cast<long long>(malloc_usable_size(p));
  const long long now = inUse += size;
  const long long cap = limit.load();
  if (cap >= 0 && now > cap) {
    inUse -= size;
    std::free(p);
    throw std::bad_alloc();
  }
  for (long long high = peak.load(); now > high && !peak.compare_exchange_weak(high, now);) {
  }
  return p;
}

inline void Give(void* p) noexcept {
  if (p == nullptr) return;
  inUse -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace allocation_budget

// While it lives, the memory in use may grow by at most `bytes`; Peak() is
// the most it grew by so far.
class AllocationBudget {
 public:
  explicit AllocationBudget(long long bytes) : start_(allocation_budget::inUse.load()) {
    allocation_budget::peak = start_;
    allocation_budget::limit = start_ + bytes;
  }
  ~AllocationBudget() { allocation_budget::limit = -1; }
  AllocationBudget(const AllocationBudget&) = delete;
  AllocationBudget& operator=(const AllocationBudget&) = delete;
  long long Peak() const { return allocation_budget::peak.load() - start_; }

 private:
  long long start_;
};

void* operator new(std::size_t n) { return allocation_budget::Take(n); }
void* operator new[](std::size_t n) { return allocation_budget::Take(n); }
void operator delete(void* p) noexcept { allocation_budget::Give(p); }
void operator delete[](void* p) noexcept { allocation_budget::Give(p); }
void operator delete(void* p, std::size_t) noexcept { allocation_budget::Give(p); }
void operator delete[](void* p, std::size_t) noexcept { allocation_budget::Give(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocation_budget::Take(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { allocation_budget::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { allocation_budget::Give(p); }
