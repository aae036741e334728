#include "memory/large_blocks.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tolvek {

bool is_own_mapping(const void* begin) noexcept {
#if defined(__linux__)
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return page > 0 && (reinterpret_cast<std::uintptr_t>(begin) & (page - 1)) == 2 * sizeof(std::size_t);
#else
  static_cast<void>(begin);
  return false;
#endif
}

void advise_large_block(const void* begin, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (!is_own_mapping(begin)) return;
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
