#pragma once
// Storage for many small objects of few sizes, such as the items of a
// score: a large score holds hundreds of thousands of them, and the general
// heap spends most of the time of freeing such a score merging neighbouring
// free blocks it will only split again. Here every size class keeps a list
// of free blocks carved from large chunks, so making and freeing an object
// costs a few instructions, and freeing a whole score grows only with the
// number of its objects. Chunks are kept for later objects, never returned.
//
// Safe to call from any thread. Under AddressSanitizer the general heap is
// used instead, so that use after free stays detectable.
#include <cstddef>
#include <new>

namespace qs {

// Sizes up to this many bytes come from the pool; larger ones from the heap.
constexpr std::size_t kSmallPoolMaxSize = 512;

// A block of at least size bytes, aligned for any fundamental type.
// Raises std::bad_alloc when memory is exhausted.
void* SmallPoolAllocate(std::size_t size);
// Gives back a block that SmallPoolAllocate handed out for the same size.
void SmallPoolFree(void* block, std::size_t size) noexcept;

// Mix-in for classes whose objects should live in the pool. The size that
// reaches operator delete is the most derived class's when the destructor
// is virtual, so every subclass is served from its own size class.
struct TSmallPooled {
  static void* operator new(std::size_t size) { return SmallPoolAllocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { SmallPoolFree(block, size); }
};

// An allocator for node-based containers (maps, sets) whose nodes are many
// and small: they come from the pool as the items do, so that a large
// import's hundreds of thousands of nodes touch a few huge pages instead of
// thousands of small ones, and cost a few instructions each to make and
// free. Larger blocks (a hash table's bucket list) come from the heap.
template <class T>
struct TSmallPoolAllocator {
  using value_type = T;
  TSmallPoolAllocator() = default;
  template <class U>
  TSmallPoolAllocator(const TSmallPoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(SmallPoolAllocate(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept { SmallPoolFree(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const TSmallPoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace qs
