#pragma once
// Storage for many small objects of few sizes, such as the items of a
// score: a large score holds hundreds of thousands of them, and the general
// heap spends most of the time of freeing such a score merging neighbouring
// free blocks it will only split again. Here every size class keeps a list
// of free blocks carved from large chunks, so making and freeing an object
// costs a few instructions, and freeing a whole score grows only with the
// number of its objects. Chunks are kept for later objects, never returned.
//
// Large blocks that a job holds only until it makes its many small objects
// (a document read before its score is built) can be whole chunks of the
// pool: given back, their pages, touched once already, serve the objects
// that follow, where fresh pages would each cost a fault and a clearing.
//
// Safe to call from any thread. Under AddressSanitizer the general heap is
// used instead, so that use after free stays detectable.
#include <cstddef>
#include <new>

// Under AddressSanitizer every block comes from the general heap.
#if defined(__SANITIZE_ADDRESS__)
#define QS_SMALLPOOL_PASSTHROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QS_SMALLPOOL_PASSTHROUGH 1
#endif
#endif

namespace qs {

// Sizes up to this many bytes come from the pool; larger ones from the heap.
constexpr std::size_t kSmallPoolMaxSize = 512;

// A block of at least size bytes, aligned for any fundamental type.
// Raises std::bad_alloc when memory is exhausted.
void* SmallPoolAllocate(std::size_t size);
// Gives back a block that SmallPoolAllocate handed out for the same size.
void SmallPoolFree(void* block, std::size_t size) noexcept;

// A block of at least bytes bytes, aligned for any fundamental type: whole
// chunks of the pool when it is a chunk or larger, else from the heap.
void* SmallPoolTakeBlock(std::size_t bytes);
// Gives back a block SmallPoolTakeBlock handed out for the same size: its
// chunks are kept for the pool's next objects.
void SmallPoolGiveBlock(void* block, std::size_t bytes) noexcept;
// Returns to the system the chunks given back that no object has taken
// since, when the job that held the blocks is done.
void SmallPoolReleaseSpareChunks() noexcept;

// Owner of a block SmallPoolTakeBlock handed out.
struct TSmallPoolBlockDeleter {
  std::size_t Bytes = 0;
  void operator()(char* block) const noexcept { SmallPoolGiveBlock(block, Bytes); }
};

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

// An allocator for a large array the same job frees before it makes its
// small objects (a document's list of tags).
template <class T>
struct TSmallPoolBlockAllocator {
  using value_type = T;
  TSmallPoolBlockAllocator() = default;
  template <class U>
  TSmallPoolBlockAllocator(const TSmallPoolBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(SmallPoolTakeBlock(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept { SmallPoolGiveBlock(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const TSmallPoolBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace qs
