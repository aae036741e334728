#include "records/list_memory.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qarn {

const void* give_back_pages(const void* begin, const void* end, std::size_t unit) noexcept {
#if defined(__linux__)
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  const std::uintptr_t end_unit = unit > page ? unit : page;
  const auto to = reinterpret_cast<std::uintptr_t>(end) & ~(end_unit - 1);
  if (from >= to) return begin;
  // Advice that cannot fail on memory the caller owns; were it refused, the pages would only
  // stay until their block is freed.
  static_cast<void>(madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED));
  return reinterpret_cast<const void*>(to);
#else
  static_cast<void>(end);
  static_cast<void>(unit);
  return begin;
#endif
}

}  // namespace qarn
