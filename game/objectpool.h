// Storage for the many small objects of one map (its objects and their
// sprites): blocks of one size carved from large slabs, and a block let go
// kept on its size's free list for the next object of that size. A crowded
// level is made without a heap call for each object, the shots and blasts
// of a battle reuse the memory of those gone before, and the slabs go back
// to the heap in one piece each.
//
// Under AddressSanitizer a block on a free list is poisoned, so a pointer
// kept to an object after it went still trips the sanitizer until the
// block is taken again.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class ObjectPool {
 public:
  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  ~ObjectPool() = default;  // the slabs go; whatever stood in them must be destroyed first

  // A new T in a block of the pool.
  template <class T, class... Args>
  T* Make(Args&&... args) {
    static_assert(alignof(T) <= kAlign);
    void* block = Take(sizeof(T));
    return ::new (block) T(std::forward<Args>(args)...);
  }
  // Destroys an object Make made (through its virtual destructor, for a
  // base pointer) and frees its block; false, untouched, for any other.
  template <class T>
  bool Unmake(T* object) {
    const Slab* slab = SlabOf(object);
    if (!slab) return false;
    object->~T();
    Free(object, *slab);
    return true;
  }

  void* Take(size_t size);  // a block of at least size bytes, aligned to kAlign
  void Give(void* block);   // one Take gave
  bool Owns(const void* p) const;
  // Under AddressSanitizer, a block of an object kept for reuse is closed to
  // every access until it is opened again; elsewhere these do nothing.
  static void Close(void* p, size_t size);
  static void Open(void* p, size_t size);

  static constexpr size_t kAlign = alignof(std::max_align_t);

 private:
  struct Slab {
    std::byte* begin;
    std::byte* end;
    size_t sizeClass;  // index in classes_
  };
  struct SizeClass {
    size_t size = 0;
    void* free = nullptr;  // a chain through the blocks' first word
    std::byte* next = nullptr;  // the rest of the newest slab
    std::byte* end = nullptr;
    size_t slabs = 0;
  };
  const Slab* SlabOf(const void* p) const;  // null for a pointer into none
  void Free(void* block, const Slab& slab);

  std::vector<SizeClass> classes_;
  std::vector<Slab> slabs_;  // by address
  // The slabs the last two lookups found, by index: an object and its
  // sprite let go one after the other are found without a search.
  mutable size_t recent_[2] = {0, 0};
  std::vector<std::unique_ptr<std::byte[]>> memory_;
};
