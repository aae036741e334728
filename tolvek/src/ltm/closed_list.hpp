// Brace lists whose failures a walk remembers: the list pieces of the grammar (grammar.cpp) and
// the flat blocks that a stanza skips (unread_text.cpp) read their items through these.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "ltm/grammar.hpp"
#include "ltm/walk_memo.hpp"

namespace tolvek {
// Internal to each unit that reads lists, as they were when the lists lived in one unit: the
// compiler then inlines each list into its one caller, and a result that crosses a call costs a
// pass through memory for every item.
namespace {

// The items of a brace list and what closes it (`close`, after white space), each item's value
// going to `take`; `list` is `separated_list` or `spaced_list`.
//
// In a walk, the places where the items of a failed list started are remembered, and a list
// that reaches one of them fails at once: a long unclosed list is then read once, not again
// from each later header that opens a list inside it. Those places are learned by reading the
// failed list a second time, which costs no more than the first reading and keeps nothing
// while the first one runs. Items depend only on where they start, so the second reading
// meets the same items.
//
// `Twin`, when given, is a kind of item that reads exactly as `item` wherever the run holds no
// double quote (the grammar's word items, for the items of the flat blocks that a stanza
// skips): a failed list that holds no quote up to where it failed fails from each of its items
// as a list of the twin kind too, and those places are remembered for both kinds. The walk,
// which tries its word blocks on every line of a stanza that failed, then meets a long unclosed
// block read once already by the stanza.
template <DeadStarts WalkMemo::*Twin = nullptr, class List, class Item, class Close, class Take>
SkipResult closed_list(std::string_view text, List list, Item item, Close close,
                       WalkMemo* memo, DeadStarts WalkMemo::*kind, Take&& take) {
  if (memo == nullptr) {
    auto rest = list(text, item, take);
    if (!rest) return rest;
    return close(skip_white_space(*rest));
  }
  DeadStarts& dead = memo->*kind;
  // The common case in hostile text, answered before anything is built.
  if (dead.contains(text.data())) return parse_error(text, ParseErrorKind::Tag);
  using ItemResult = decltype(item(text));
  const auto known = [&](std::string_view t) -> ItemResult {
    return std::unexpected(ParseError::failure(t, ParseErrorKind::Tag));
  };
  bool known_dead = false;
  auto rest = list(
      text,
      [&](std::string_view t) -> ItemResult {
        if (!dead.contains(t.data())) return item(t);
        known_dead = true;
        return known(t);
      },
      take);
  SkipResult after = known_dead ? parse_error(text, ParseErrorKind::Tag)
                     : !rest    ? rest
                                : close(skip_white_space(*rest));
  if (!after) {
    // What the list read, up to where it failed: without a quote in it, the twin reads the same
    // items and fails at the same place.
    [[maybe_unused]] DeadStarts* twin = nullptr;
    if constexpr (Twin != nullptr) {
      if (!known_dead) {
        const char* const end = rest ? rest->data() : rest.error().record.input.data();
        if (end >= text.data() && end <= text.data() + text.size() &&
            text.substr(0, static_cast<std::size_t>(end - text.data())).find('"') ==
                std::string_view::npos)
          twin = &(memo->*Twin);
      }
    }
    list(
        text,
        [&](std::string_view t) -> ItemResult {
          if (dead.contains(t.data())) return known(t);
          auto r = item(t);
          if (r) {
            dead.add(t.data());
            if constexpr (Twin != nullptr) {
              if (twin != nullptr) twin->add(t.data());
            }
          }
          return r;
        },
        [](auto&&) {});
  }
  return after;
}

// `closed_list` into a vector. Up to kHeld items are kept as they are read; a longer list is
// only counted, and read again once it is known to close: an unclosed list of hostile length
// would otherwise hold a view per item, several times the size of the text, only to drop them.
template <class T, class List, class Item, class Close>
ParseResult<std::vector<T>> closed_list_items(std::string_view text, List list, Item item,
                                              Close close, WalkMemo* memo,
                                              DeadStarts WalkMemo::*kind) {
  constexpr std::size_t kHeld = 64;
  std::vector<T> items;
  std::size_t count = 0;
  auto rest = closed_list(text, list, item, close, memo, kind, [&](T&& value) {
    if (count++ >= kHeld) return;
    if (items.empty()) items.reserve(kFewEntries);
    items.push_back(std::move(value));
  });
  if (!rest) return pass_on(rest);
  if (count > kHeld) {
    items.clear();
    items.reserve(count);
    list(text, item, [&](T&& value) { items.push_back(std::move(value)); });
  }
  return Parsed<std::vector<T>>{*rest, std::move(items)};
}

inline constexpr auto kSeparated = [](std::string_view text, auto&& item, auto&& take) {
  return separated_list(text, item, take);
};
inline constexpr auto kDrop = [](auto&&) {};
// What closes a brace list of words or pairs: "}", nothing after it.
inline SkipResult close_brace(std::string_view text) { return parse_literal(text, "}"); }

}  // namespace
}  // namespace tolvek
