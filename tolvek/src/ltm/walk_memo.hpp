// What a configuration walk learns about its text while it tries the stanza grammars, so that
// no stretch of text is scanned again from every line of it.
//
// The walker moves on one line at a time past a stanza that fails, and the next stanza it
// tries often begins inside the text that the failed one already scanned: a long run of
// headers each followed by an unclosed block would otherwise be read to the end of the text
// once per header. The facts kept here depend only on the place in the text, so using them
// changes no outcome of a walk; only the error records of failures, which the walker never
// looks at, may point elsewhere. (Every piece of a walk reads the text only up to the first
// stanza line after the place where its stanza or skipped stretch began, stanza_lines.hpp; that
// line is the same for every place from there up to it, so what a piece meets still depends
// only on where it starts.) A walk makes one memo for its text and hands it to every piece it
// runs; a piece given none (outside a walk) behaves exactly as written.
//
// The memo also carries the room (WalkRoom) that the stanza readers of the walk reuse from
// stanza to stanza while they gather a list; it changes nothing that they read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ltm/pool.hpp"
#include "memory/large_blocks.hpp"

namespace tolvek {

// Places in the walk's text, each known to make the thing that starts there fail: one bit per
// byte of the text, so that even hostile text of many megabytes costs an eighth of its size
// and no node per place. The bits are kept in pages, each taken when its first place is
// learned: an ordinary configuration fails here and there, and then costs a few pages instead
// of an eighth of its size for each kind of place.
class DeadStarts {
 public:
  explicit DeadStarts(std::string_view text) : text_(text) {}
  bool contains(const char* at) const {
    const auto offset = offset_of(at);
    const auto page = offset / kPageBytes;
    if (page >= pages_.size() || !pages_[page]) return false;
    const auto bit = offset % kPageBytes;
    return (*pages_[page])[bit / 64] >> (bit % 64) & 1;
  }
  void add(const char* at) {
    const auto offset = offset_of(at);
    if (offset > text_.size()) return;
    if (pages_.empty()) pages_.resize(text_.size() / kPageBytes + 1);
    auto& page = pages_[offset / kPageBytes];
    if (!page) page = std::make_unique<Page>();
    const auto bit = offset % kPageBytes;
    (*page)[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }

 private:
  static constexpr std::size_t kPageBytes = 4096;
  using Page = std::array<std::uint64_t, kPageBytes / 64>;

  // Past the end of the text (as a huge offset) for a place outside it.
  std::size_t offset_of(const char* at) const {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(at) -
                                    reinterpret_cast<std::uintptr_t>(text_.data()));
  }

  std::string_view text_;
  std::vector<std::unique_ptr<Page>> pages_;
};

// Room that the walk's stanzas reuse, not knowledge: a data group gathers its records and their
// index here, a pool its members, while reading them, and keeps a copy of its exact size (a
// long list keeps the room itself, keep_gathered below). A group or pool then costs one
// allocation instead of one for each growth of its list (and one per record of its index), and
// a small one, which the allocator serves from its cache of freed blocks.
struct WalkRoom {
  std::vector<std::pair<std::string_view, std::string_view>> records;
  std::vector<std::size_t> record_slots;
  std::vector<PoolMemberEntity> members;
};

// The first stanza line (stanza_lines.hpp) after `asked_from`, which is also the first after
// every place from there up to it.
struct StanzaLineMemo {
  const char* asked_from = nullptr;
  const char* line = nullptr;
};

struct WalkMemo {
  explicit WalkMemo(std::string_view text)
      : text(text), list_items(text), word_items(text), key_value_pairs(text),
        skipped_items(text), body_list_items(text), body_word_items(text), unclosed_braces(text), unclosed_quotes(text) {}

  // The whole text of the walk.
  std::string_view text;

  // Starts of items of brace lists that fail (their items, white space and "}"), for each
  // item kind: a list's outcome depends only on where its items start, and each item's place
  // follows from the one before, so every item of a failed list is such a start too.
  DeadStarts list_items;       // parse_list_item: words and quoted texts
  DeadStarts word_items;       // parse_word_item: runs up to a TAB, a line end or "}"
  DeadStarts key_value_pairs;  // parse_key_value_pair: a key, blanks and a value
  DeadStarts skipped_items;    // the same runs, quoted stretches inside them whole
  // The items of a stanza body's lists and policies entries, after the comment lines and
  // blocks that stand before them (unread_text.hpp).
  DeadStarts body_list_items;
  DeadStarts body_word_items;
  // Opening braces of blocks that are never closed.
  DeadStarts unclosed_braces;
  // Double quotes that open no quoted stretch (no closing quote before the end of the text or
  // the next stanza header).
  DeadStarts unclosed_quotes;
  // Where the stanza or the skipped stretch that begins at a place must end at the latest.
  StanzaLineMemo next_stanza_line;
  // Every stanza line of the text, in text order, when the walk was given them.
  const std::vector<const char*>* noted_stanza_lines = nullptr;
  std::size_t next_noted_stanza_line = 0;  // where the last answer stood among them

  // Not knowledge: room that the stanza readers reuse, held here only because the memo is what
  // every reader of the walk is handed.
  WalkRoom room;
};

// From this size a list gathered in a room is long: the room is handed on or let go instead of
// kept (below), and the next stanza grows a room of its own, which costs little beside reading
// a list this long.
inline constexpr std::size_t kLongRoomBytes = std::size_t{64} << 10;

// The list gathered in `room`, as the stanza keeps it: a copy of its exact size while it is
// short, so that the room serves the next stanza; the room itself once it is long, so that a
// walk never holds a long list twice, in its room and in the stanza handed on.
template <class T>
std::vector<T> keep_gathered(std::vector<T>& room) {
  if (room.size() * sizeof(T) < kLongRoomBytes) return std::vector<T>(room.begin(), room.end());
  return std::move(room);
}

// Room for one more entry in `room`, which gathers the entries of one block: `block` is the
// text from the block's first entry on, and `rest` its suffix from the next entry on, up to
// where the block ends at the latest. A short list grows as vectors grow. A long one takes room
// at once for the entries that the rest holds at the rate read so far, and an eighth more: a
// block of a million entries is then moved once or twice instead of at every doubling, and
// never holds the old and the doubled room at once when it is nearly read. Where the rate
// proves wrong the room still grows by half, so filling it stays linear.
//
// `fresh` asks for the room in fresh memory (reserve_room_block): worth it where the entities
// take more memory than their text, which then costs more to fault in than to read. A room of
// small entities is better served from memory that the process has freed, often what the
// reading of the text left behind, which costs no fault and adds nothing to the peak.
template <class T>
void make_room_for_entry(std::vector<T>& room, std::string_view block, std::string_view rest,
                         bool fresh) {
  if (room.size() < room.capacity() || room.size() * sizeof(T) < kLongRoomBytes) return;
  const auto read = static_cast<double>(rest.data() - block.data());
  if (read <= 0) return;
  const auto at_rate = static_cast<double>(room.size()) * static_cast<double>(rest.size()) / read;
  const std::size_t half = room.size() / 2;
  const std::size_t more =
      at_rate * 1.125 < static_cast<double>(half) ? half : static_cast<std::size_t>(at_rate * 1.125);
  if (fresh) {
    reserve_room_block(room, room.size() + more + 1,
                       room.size() + static_cast<std::size_t>(at_rate));
  } else {
    reserve_block(room, room.size() + more + 1);
  }
}

// A room that grew long, let go once its list is read, for the same reason.
template <class T>
void let_go_if_long(std::vector<T>& room) {
  if (room.capacity() * sizeof(T) >= kLongRoomBytes) std::vector<T>().swap(room);
}

}  // namespace tolvek
