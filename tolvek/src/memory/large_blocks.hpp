// Blocks of memory that a reading fills at once: the list of a large pool or data group, as
// entities and then as records, is one block of tens of megabytes. Such a block comes fresh
// from the system on every call, and touching it a page at a time costs as much as reading the
// text that fills it; backed by huge pages it costs a five-hundredth of the faults. The advice
// covers only the whole huge pages inside a block of our own, and it changes nothing that the
// allocator or any other part of the process does.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace tolvek {

// From this size a block is large: it then holds at least one whole huge page, and the up to
// one huge page that the system may fill ahead of the last entry written is little beside it.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{8} << 20;

// Asks the system to back the whole huge pages inside [begin, begin + bytes) with huge pages
// when they are first touched. Only advice: where it is refused, or the system has none, the
// block is served a page at a time as before.
void advise_large_block(const void* begin, std::size_t bytes) noexcept;

// `list` with room for `count` entries. A large block is advised before anything is written
// to it, the entries already in `list` included, so that all of it is backed alike.
template <class T>
void reserve_block(std::vector<T>& list, std::size_t count) {
  if (count <= list.capacity()) return;
  if (count * sizeof(T) < kLargeBlockBytes) {
    list.reserve(count);
    return;
  }
  std::vector<T> grown;
  grown.reserve(count);
  advise_large_block(grown.data(), grown.capacity() * sizeof(T));
  grown.insert(grown.end(), std::make_move_iterator(list.begin()),
               std::make_move_iterator(list.end()));
  list.swap(grown);
}

}  // namespace tolvek
