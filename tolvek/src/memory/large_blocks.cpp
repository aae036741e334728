#include "memory/large_blocks.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tolvek {

void advise_large_block(const void* begin, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const auto from = (start + kHugePage - 1) & ~(kHugePage - 1);
  const auto to = (start + bytes) & ~(kHugePage - 1);
  if (from >= to) return;
  // Refused advice (a kernel without huge pages, or one that keeps them for other uses) leaves
  // the block as it was; there is nothing to undo.
  static_cast<void>(madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE));
#else
  static_cast<void>(begin);
  static_cast<void>(bytes);
#endif
}

}  // namespace tolvek
