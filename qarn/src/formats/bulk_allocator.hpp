// An allocator for the few large arrays that a reader fills and throws away within one call
// (the nodes of a TOML document and its key index).
//
// A large array is mapped on its own, in whole huge pages, and the kernel is asked to back it
// with them. Such an array lives for one call, so the only cost that huge pages save is the
// page faults of its first writes: one per 2 MiB instead of one per 4 KiB. On virtual
// machines, where a fault can cost tens of microseconds, those faults were most of the time
// of a read. Small arrays, and systems without the advice, take the ordinary heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Under AddressSanitizer every array stays on the heap, where overruns are caught.
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define QARN_BULK_MAPPED 1
#endif
#else
#define QARN_BULK_MAPPED 1
#endif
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
#if defined(QARN_BULK_MAPPED)
    if (n * sizeof(T) >= kMappedFrom) {
      const std::size_t bytes = mapped_size(n);
      void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) throw std::bad_alloc();
      // Advice only: where the kernel declines, the mapping still works with small pages.
      static_cast<void>(madvise(mapped, bytes, MADV_HUGEPAGE));
      return static_cast<T*>(mapped);
    }
#endif
    return std::allocator<T>().allocate(n);
  }

  void deallocate(T* p, std::size_t n) noexcept {
#if defined(QARN_BULK_MAPPED)
    if (n * sizeof(T) >= kMappedFrom) {
      munmap(p, mapped_size(n));
      return;
    }
#endif
    std::allocator<T>().deallocate(p, n);
  }

  friend bool operator==(const BulkAllocator&, const BulkAllocator&) noexcept { return true; }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kMappedFrom = kHugePage / 2;
  static constexpr std::size_t kMaxSize = (static_cast<std::size_t>(-1) - kHugePage) / sizeof(T);

  static std::size_t mapped_size(std::size_t n) {
    return (n * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
  }
};

}  // namespace qarn
