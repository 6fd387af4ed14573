/*
 * Blocks come by rounded size class: first from the class's free chain, then from the untouched
 * tail of its newest slab, and only when that tail is used up from a new slab. Slabs are kept
 * sorted by start address, so SlabOf can map any pointer back to its slab and so to its size
 * class. That lets Give and Unmake free a block without being told its size.
 */
#include "game/objectpool.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VMQ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VMQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VMQ_POISON(p, n) ((void)(p), (void)(n))
#define VMQ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
// A size's first slab holds a few blocks, each next one twice as many, up
// to this many: a small map takes little, a crowded one few slabs.
constexpr size_t kFirstBlocks = 32;
constexpr size_t kMaxBlocks = 4096;
}  // namespace

void* ObjectPool::Take(size_t size) {
  // Rounded up to kAlign and to at least a pointer, so a freed block can hold its chain link; with
  // kAlign 16, for example, a 20-byte request takes 32.
  size = std::max((size + kAlign - 1) / kAlign * kAlign, sizeof(void*));
  auto c = std::find_if(classes_.begin(), classes_.end(), [size](const SizeClass& k) { return k.size == size; });
  if (c == classes_.end()) {
    classes_.push_back(SizeClass{size});
    c = classes_.end() - 1;
  }
  // The head block is unpoisoned before its first word, the next link, is read.
  if (void* block = c->free) {
    VMQ_UNPOISON(block, size);
    c->free = *static_cast<void**>(block);
    return block;
  }
  if (c->next == c->end) {
    // Block counts run 32, 64, 128 and so on, reaching 4096 at the eighth slab; the shift is
    // clamped at 16 so it cannot overflow.
    const size_t blocks = std::min(kFirstBlocks << std::min<size_t>(c->slabs, 16), kMaxBlocks);
    const size_t bytes = blocks * size;
    // Not zeroed: each block is written as it is taken, its page touched then.
    memory_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    std::byte* begin = memory_.back().get();
    const Slab slab{begin, begin + bytes, static_cast<size_t>(c - classes_.begin())};
    // std::less gives a total order over pointers into separate arrays, which keeps slabs_ sorted
    // by address.
    slabs_.insert(std::upper_bound(slabs_.begin(), slabs_.end(), slab,
                                   [](const Slab& a, const Slab& b) { return std::less<std::byte*>()(a.begin, b.begin); }),
                  slab);
    VMQ_POISON(begin, bytes);
    c->next = begin;
    c->end = begin + bytes;
    ++c->slabs;
  }
  void* block = c->next;
  c->next += size;
  VMQ_UNPOISON(block, size);
  return block;
}

const ObjectPool::Slab* ObjectPool::SlabOf(const void* p) const {
  if (!p || slabs_.empty()) return nullptr;
  const auto* b = static_cast<const std::byte*>(p);
  const auto in = [b](const Slab& s) {
    return !std::less<const std::byte*>()(b, s.begin) && std::less<const std::byte*>()(b, s.end);
  };
  // The two last hits are tried first; a hit found by the search shifts the older one out.
  for (const size_t k : recent_)
    if (k < slabs_.size() && in(slabs_[k])) return &slabs_[k];
  // The last slab that begins at or before p.
  auto it = std::upper_bound(slabs_.begin(), slabs_.end(), b, [](const std::byte* x, const Slab& s) {
    return std::less<const std::byte*>()(x, s.begin);
  });
  if (it == slabs_.begin()) return nullptr;
  --it;
  if (!std::less<const std::byte*>()(b, it->end)) return nullptr;
  recent_[1] = recent_[0];
  recent_[0] = static_cast<size_t>(it - slabs_.begin());
  return &*it;
}

bool ObjectPool::Owns(const void* p) const { return SlabOf(p) != nullptr; }

void ObjectPool::Close(void* p, size_t size) { VMQ_POISON(p, size); }
void ObjectPool::Open(void* p, size_t size) { VMQ_UNPOISON(p, size); }

void ObjectPool::Give(void* block) {
  if (const Slab* slab = SlabOf(block)) Free(block, *slab);
}

void ObjectPool::Free(void* block, const Slab& slab) {
  SizeClass& c = classes_[slab.sizeClass];
  *static_cast<void**>(block) = c.free;
  c.free = block;
  // Poisoned whole, link included, until Take unpoisons it.
  VMQ_POISON(block, c.size);
}
