// What the stanza grammars share beyond the grammar pieces: the shape of an attribute as read,
// the outcome rule of alternatives, and the dispatch of attributes by their key.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

#include "entities/f5/ltm/grammar.hpp"

namespace tolvek {

// One attribute of a stanza as its grammar reads it, before it is folded into the record: what
// kind of attribute it is, and its value (nothing for an attribute that is passed over).
template <class Kind, class... Values>
struct AttributeAsRead {
  Kind kind = Kind::Ignored;
  std::variant<std::monostate, Values...> value;
};

// Only an error lets the next alternative run; a success or any other outcome is final.
template <class T>
bool settled(const ParseResult<T>& r) {
  return r || !r.error().is_error();
}

// A piece's outcome as an attribute of `kind` carrying the piece's value.
template <class Attribute, class T>
ParseResult<Attribute> as_attribute(ParseResult<T>&& r, decltype(Attribute::kind) kind) {
  if (!r) return pass_on(r);
  return Parsed<Attribute>{r->rest, Attribute{kind, std::move(r->value)}};
}

// A skipper's outcome as an attribute that is passed over.
template <class Attribute>
ParseResult<Attribute> as_ignored(SkipResult&& r) {
  if (!r) return pass_on(r);
  return Parsed<Attribute>{*r, Attribute{}};
}

// An alternative that begins with its key (after white space, which the caller has skipped),
// run with the memo of the walk, if any.
template <class Attribute>
struct Keyed {
  std::string_view key;
  ParseResult<Attribute> (*parse)(std::string_view, WalkMemo*);
};

// A stanza's keyed alternatives, tried in table order.
//
// An alternative whose key does not begin the line fails with an Error, and an Error only
// hands the line to the next alternative and then to the stanza's skippers, which never look at
// it. Running only the alternatives whose key begins the line, still in table order, is
// therefore the same as trying them all; most lines begin with no key of the table at all, so
// the first byte of the line chooses the candidates from a table made once at compile time.
template <class Attribute, std::size_t N>
class KeyedAlternatives {
  static_assert(N <= 32, "the candidates of a byte are a 32-bit mask");

 public:
  constexpr explicit KeyedAlternatives(const std::array<Keyed<Attribute>, N>& table)
      : table_(table) {
    for (std::size_t i = 0; i < N; ++i)
      by_first_byte_[static_cast<unsigned char>(table[i].key[0])] |= std::uint32_t{1} << i;
  }

  // The outcome of the first alternative that begins `t` (white space already skipped) and
  // settles; an Error at `t` when none does. The outcome is returned as it is, not wrapped:
  // results are copied on their way out, and each copy of a value just written stalls.
  ParseResult<Attribute> run(std::string_view t, WalkMemo* memo) const {
    const auto candidates = t.empty() ? 0 : by_first_byte_[static_cast<unsigned char>(t[0])];
    for (auto left = candidates; left != 0; left &= left - 1) {
      const auto& alternative = table_[static_cast<std::size_t>(std::countr_zero(left))];
      if (!has_prefix(t, alternative.key)) continue;
      auto r = alternative.parse(t, memo);
      if (settled(r)) return r;
    }
    return parse_error(t, ParseErrorKind::Tag);
  }

 private:
  std::array<Keyed<Attribute>, N> table_;
  std::array<std::uint32_t, 256> by_first_byte_{};
};

}  // namespace tolvek
