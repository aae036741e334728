// An allocator for the few large arrays that a reader fills once, front to back, and throws
// away at the end of the call (the nodes of a TOML document).
//
// A large array is mapped on its own and the kernel is asked to back it with huge pages. Such
// an array is written once and never freed piecemeal, so the only cost that huge pages save
// is the page faults of its first writes: one per 2 MiB instead of one per 4 KiB. On virtual
// machines, where a fault can cost tens of microseconds, those faults were most of the time
// of a read. Small arrays, and systems without the advice, take the ordinary heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qarn {

template <class T>
class BulkAllocator {
 public:
  using value_type = T;

  BulkAllocator() noexcept = default;
  template <class U>
  BulkAllocator(const BulkAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > kMaxSize) throw std::bad_array_new_length();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (n * sizeof(T) >= kMappedFrom) {
      void* mapped = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) throw std::bad_alloc();
      // Advice only: where the kernel declines, the mapping still works with small pages.
      static_cast<void>(madvise(mapped, n * sizeof(T), MADV_HUGEPAGE));
      return static_cast<T*>(mapped);
    }
#endif
    return std::allocator<T>().allocate(n);
  }

  void deallocate(T* p, std::size_t n) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (n * sizeof(T) >= kMappedFrom) {
      munmap(p, n * sizeof(T));
      return;
    }
#endif
    std::allocator<T>().deallocate(p, n);
  }

  friend bool operator==(const BulkAllocator&, const BulkAllocator&) noexcept { return true; }

 private:
  static constexpr std::size_t kMappedFrom = std::size_t{4} << 20;
  static constexpr std::size_t kMaxSize = static_cast<std::size_t>(-1) / sizeof(T);
};

}  // namespace qarn
