// Room for long lists: large blocks keep what they hold, rooms of long blocks grow once at the
// rate read so far, and still grow geometrically where that rate proves wrong.
#include "memory/large_blocks.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ltm/walk_memo.hpp"

namespace tolvek {
namespace {

struct Entry {
  std::string_view name;
  std::string_view value;
  char padding[96];
};

std::vector<std::string> numbered(std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back("entry number " + std::to_string(i) + " of a long list");
  return out;
}

TEST(LargeBlocks, ReservingKeepsTheEntries) {
  const std::size_t large = kLargeBlockBytes / sizeof(std::string) + 1;
  const std::size_t fresh = kFreshBlockBytes / sizeof(std::string) + 1;
  struct Case {
    std::size_t count;
    std::size_t small_tail;
  };
  for (const Case& c : {Case{0, 0}, Case{100, 0}, Case{large, 0}, Case{large, kFilledWhileGivenBack},
                        Case{large, kLargeBlockBytes * 2}, Case{fresh, 0}}) {
    SCOPED_TRACE(c.count);
    auto list = numbered(1000);
    const auto expected = list;
    reserve_block(list, c.count, c.small_tail);
    EXPECT_EQ(list, expected);
    EXPECT_GE(list.capacity(), c.count);
    // A list with room enough is left where it is.
    const auto* data = list.data();
    reserve_block(list, list.size());
    EXPECT_EQ(list.data(), data);
  }
}

// Advice is given only to a block that is a mapping of its own, which ends with the block: one
// asked at the fresh size is one whatever the allocator served before, a small one never.
TEST(LargeBlocks, OnlyBlocksOfTheirOwnMappingAreAdvised) {
  std::vector<Entry> small;
  small.reserve(16);
  EXPECT_FALSE(is_own_mapping(small.data()));
  // Memory that a large block used before is back with the allocator.
  { std::vector<char> before(kLargeBlockBytes); }
  std::vector<Entry> large;
  reserve_block(large, kFreshBlockBytes / sizeof(Entry) + 1);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator places no block where glibc's own mappings begin: nothing of it
  // is ever advised, and the reading is the same without the advice.
  EXPECT_FALSE(is_own_mapping(large.data()));
#else
  EXPECT_TRUE(is_own_mapping(large.data()));
#endif
}

TEST(LargeBlocks, RoomsFromHalfTheLargeSizeAreAskedFresh) {
  const std::size_t half = kLargeBlockBytes / 2 / sizeof(Entry);
  std::vector<Entry> small;
  reserve_room_block(small, half - 1, half - 1);
  EXPECT_LT(small.capacity() * sizeof(Entry), kFreshBlockBytes);
  std::vector<Entry> large;
  reserve_room_block(large, half, half);
  EXPECT_GE(large.capacity() * sizeof(Entry), kFreshBlockBytes);
  std::vector<Entry> beyond;
  reserve_room_block(beyond, kFreshBlockBytes / sizeof(Entry) * 2, 10);
  EXPECT_EQ(beyond.capacity(), kFreshBlockBytes / sizeof(Entry) * 2);
}

// Gathers one entry per `widths` item, each that many bytes of the block, as a reader does,
// and gives the number of times the room moved.
std::size_t gather(const std::vector<std::size_t>& widths, bool fresh, std::vector<Entry>& room) {
  std::size_t total = 0;
  for (std::size_t w : widths) total += w;
  const std::string text(total, 'x');
  const std::string_view block = text;
  std::size_t at = 0;
  std::size_t moves = 0;
  for (std::size_t w : widths) {
    make_room_for_entry(room, block, block.substr(at), fresh);
    const auto* before = room.data();
    const auto capacity = room.capacity();
    room.push_back(Entry{block.substr(at, w), {}, {}});
    if (room.data() != before && capacity != 0) ++moves;
    at += w;
  }
  return moves;
}

TEST(RoomGrowth, LongUniformBlockMovesOnceItIsLong) {
  for (bool fresh : {false, true}) {
    SCOPED_TRACE(fresh);
    std::vector<Entry> room;
    const std::size_t count = 200'000;
    const std::size_t moves = gather(std::vector<std::size_t>(count, 70), fresh, room);
    ASSERT_EQ(room.size(), count);
    // The doublings up to a long room, then the one growth at the rate read.
    std::size_t doublings = 0;
    for (std::size_t c = 1; c * sizeof(Entry) < kLongRoomBytes; c *= 2) ++doublings;
    EXPECT_LE(moves, doublings + 2);
    if (!fresh) {
      EXPECT_LE(room.capacity(), count + count / 8 + 16);
    }
  }
}

// Long entries first, then entries of one byte: the rate read promises too little room, and
// the room grows by half at least each time, so it moves a logarithmic number of times.
TEST(RoomGrowth, WrongRateStillGrowsByHalf) {
  std::vector<std::size_t> widths(2'000, 400);
  widths.resize(widths.size() + 300'000, 1);
  std::vector<Entry> room;
  const std::size_t moves = gather(widths, false, room);
  ASSERT_EQ(room.size(), widths.size());
  EXPECT_LE(moves, 40u);
}

}  // namespace
}  // namespace tolvek
