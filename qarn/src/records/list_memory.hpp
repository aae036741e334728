// How the lists of a configuration read from text are built without holding their memory
// twice.
//
// A list converted from the core's entities exists twice while it is converted: as entities and
// as records. For a list that is most of a configuration (a pool of a million members) that is
// most of the peak, so a list of entities handed over to be consumed gives back its memory as
// its entities are converted. Whatever a converted entity held is never read again, so its
// pages are returned to the system at once, and the peak stays near what the records keep.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace qarn {

// Below this much memory a list is converted without giving any back; above it, its memory
// goes back in steps of this size.
inline constexpr std::size_t kGiveBackBytes = std::size_t{256} << 10;

// What is given back while a list is converted goes back in whole aligned blocks of this size,
// the huge page: the room of a long list is backed by huge pages, and giving back part of one
// splits it, which costs the process far more than the memory returned (and the system may
// keep the split page whole until it runs short).
inline constexpr std::size_t kGiveBackUnit = std::size_t{2} << 20;

// Returns the whole memory pages that lie inside [begin, end) to the system. They stay mapped,
// and read as zero bytes when next touched, so the caller must not need what they hold; the
// owner may still free the block they belong to. Gives the end of what was given back (the
// start of the page that holds `end`) to continue from, or `begin` when no whole page lay
// inside. A `unit` above the page size ends what is given back at a multiple of `unit`
// instead.
const void* give_back_pages(const void* begin, const void* end, std::size_t unit = 0) noexcept;

// Calls `convert` on each entity of a list that is kept, in order.
template <class Entity, class Convert>
void for_each_entity(const std::vector<Entity>& entities, Convert&& convert) {
  for (const Entity& entity : entities) convert(entity);
}

// The same for a list handed over to be consumed: a long one gives back its memory as it is
// converted, and the list is left empty.
template <class Entity, class Convert>
void for_each_entity(std::vector<Entity>&& entities, Convert&& convert) {
  // Entities that own nothing may be forgotten where they lie.
  static_assert(std::is_trivially_destructible_v<Entity>);
  const Entity* const first = entities.data();
  const std::size_t count = entities.size();
  if (entities.capacity() * sizeof(Entity) < kGiveBackBytes) {
    for_each_entity(std::as_const(entities), convert);
  } else {
    // Beyond the last entity lies only room that no entity of this list will take.
    give_back_pages(first + count, first + entities.capacity());
    constexpr std::size_t kStep = kGiveBackBytes / sizeof(Entity) + 1;
    // The records grow faster than the entities shrink, so the conversion's peak lies at its
    // end: there the entities go back page by page, so that none of them is held beside
    // nearly all the records; before it, a huge page at a time.
    constexpr std::size_t kPageByPage = 2 * kGiveBackUnit / sizeof(Entity);
    const std::size_t page_by_page_from = count > kPageByPage ? count - kPageByPage : 0;
    const void* kept_from = first;
    for (std::size_t done = 0; done < count;) {
      for (const std::size_t stop = std::min(count, done + kStep); done < stop; ++done)
        convert(first[done]);
      kept_from = give_back_pages(kept_from, first + done,
                                  done < page_by_page_from ? kGiveBackUnit : 0);
    }
  }
  std::vector<Entity>().swap(entities);
}

}  // namespace qarn
