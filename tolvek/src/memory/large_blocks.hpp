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

// Whether the block at `begin` is a mapping that the allocator made for it alone, which goes back
// to the system when the block is let go. glibc's such blocks begin two words into their first
// page, after their header; a block anywhere else lies in memory that the allocator keeps for
// other uses (or another allocator serves the process), and is never advised.
bool is_own_mapping(const void* begin) noexcept;

// Asks the system to back the whole huge pages inside [begin, begin + bytes) with huge pages
// when they are first touched, where the block is its own mapping: the advice then ends with
// the block, and nothing that outlives the call is changed. Only advice: where it is refused,
// or the system has none, the block is served a page at a time as before.
void advise_large_block(const void* begin, std::size_t bytes) noexcept;

// A block that is filled while another is given back (records built from entities that are
// let go as they are converted) leaves this much at its end to single pages. Its huge pages
// are taken whole ahead of what is written, while the entities of what is still to be written
// stay; at the end of the block that would add up to a huge page to the peak of the whole
// reading, anywhere else it is covered by what has been given back.
inline constexpr std::size_t kFilledWhileGivenBack = std::size_t{4} << 20;

// A room that a reading fills and lets go again (the entities of a long list, before they are
// converted) is taken from fresh memory of the system: memory that the allocator has used
// before keeps its single pages and cannot take huge ones. glibc serves a request from fresh
// memory once it is larger than its threshold, which on its own never rises above 32 MiB; a
// room that grows large is asked at least that size. What lies beyond its entries is never
// touched, and costs no memory.
inline constexpr std::size_t kFreshBlockBytes = (std::size_t{32} << 20) + (std::size_t{64} << 10);

// `list` with room for `count` entries. A large block is advised before anything is written
// to it, the entries already in `list` included, so that all of it is backed alike, except
// `small_tail` bytes at its end.
template <class T>
void reserve_block(std::vector<T>& list, std::size_t count, std::size_t small_tail = 0) {
  if (count <= list.capacity()) return;
  if (count * sizeof(T) < kLargeBlockBytes) {
    list.reserve(count);
    return;
  }
  std::vector<T> grown;
  // Served where the allocator likes: memory that the process has freed (often what reading the
  // text left behind) costs no fault and adds nothing to the peak; only a block that comes as a
  // mapping of its own is advised (advise_large_block).
  grown.reserve(count);
  const std::size_t bytes = count * sizeof(T);
  if (bytes > small_tail) advise_large_block(grown.data(), bytes - small_tail);
  grown.insert(grown.end(), std::make_move_iterator(list.begin()),
               std::make_move_iterator(list.end()));
  list.swap(grown);
}

// `reserve_block` for such a room, which is expected to hold `expected` entries: from
// kLargeBlockBytes / 2 on, the room is asked at kFreshBlockBytes at least. Only the expected
// entries but the last huge page's worth are advised: the rest of the room, kept in case the
// expectation falls short, is touched a page at a time if at all, so the room holds no more
// memory than its entries do.
template <class T>
void reserve_room_block(std::vector<T>& room, std::size_t count, std::size_t expected) {
  if (count * sizeof(T) >= kLargeBlockBytes / 2 && count * sizeof(T) < kFreshBlockBytes)
    count = kFreshBlockBytes / sizeof(T) + 1;
  constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
  const std::size_t bytes = count * sizeof(T);
  const std::size_t advised = expected * sizeof(T) > kHugePageBytes ? expected * sizeof(T) - kHugePageBytes : 0;
  reserve_block(room, count, bytes > advised ? bytes - advised : 0);
}

}  // namespace tolvek
