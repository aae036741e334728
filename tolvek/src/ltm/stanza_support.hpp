// What the stanza grammars share beyond the grammar pieces: the shape of an attribute as read,
// the outcome rule of alternatives, and the dispatch of attributes by their key.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "ltm/grammar.hpp"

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

inline bool settled(const SkipResult& r) { return r || !r.error().is_error(); }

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

// The same alternative as the stanza's own body reads it: what it reads goes straight into the
// record being built, and the outcome is only the rest of the text.
//
// Reading an attribute as a value and folding it afterwards writes the value into a result,
// copies it out through every layer and reads it back at once, and each of those copies of a
// value just written stalls. Storing in place gives the same record: an alternative stores only
// when it succeeds, a success is the outcome of its line (no later alternative runs), and the
// fold of that line's value would make the same assignment at the same point of the text. A
// stanza that fails drops its record whole, whatever was stored before the failure.
//
// Most attributes are one line, a key and a raw value or a number; those are read here, inline,
// with the outcomes of `parse_entry_value_line` and `parse_number_line`. Blocks have a reader of
// their own.
template <class Record>
struct KeyedField {
  enum class Form : std::uint8_t { Line, Number, Block };

  std::string_view key;
  Form form = Form::Block;
  void (*store_text)(Record&, std::string_view) = nullptr;
  void (*store_number)(Record&, std::uint16_t) = nullptr;
  SkipResult (*read)(std::string_view, Record&, WalkMemo*) = nullptr;

  // The key, blanks and the raw rest of the line.
  static constexpr KeyedField line(std::string_view key, void (*store)(Record&, std::string_view)) {
    return {key, Form::Line, store, nullptr, nullptr};
  }
  // The same, whose value reads as a 16-bit number (blanks after it dropped); any other value
  // leaves the line unread.
  static constexpr KeyedField number(std::string_view key, void (*store)(Record&, std::uint16_t)) {
    return {key, Form::Number, nullptr, store, nullptr};
  }
  static constexpr KeyedField block(std::string_view key,
                                    SkipResult (*read)(std::string_view, Record&, WalkMemo*)) {
    return {key, Form::Block, nullptr, nullptr, read};
  }

  // For the one-line forms: when the line at `t` (which begins with the key) reads, stores the
  // value and gives the rest after the line; otherwise stores nothing and gives nullopt.
  std::optional<std::string_view> read_line(std::string_view t, Record& record) const {
    const auto after_key = t.substr(key.size());
    const auto value_start = skip_blanks(after_key);
    if (value_start.size() == after_key.size()) return std::nullopt;
    const auto line = take_line(value_start);
    if (line.value.empty()) return std::nullopt;
    if (form == Form::Line) {
      store_text(record, line.value);
      return line.rest;
    }
    const auto number = parse_number_value(line.value);
    if (!number) return std::nullopt;
    store_number(record, *number);
    return line.rest;
  }

  // The outcome at `t`, which begins with the key (white space before it already skipped). A
  // one-line form that does not read fails with an Error, which only hands the line on to the
  // next alternative (`KeyDispatch::run` looks no further into it).
  SkipResult parse(std::string_view t, Record& record, WalkMemo* memo) const {
    if (form == Form::Block) return read(t, record, memo);
    if (auto rest = read_line(t, record)) return *rest;
    return parse_error(t, ParseErrorKind::Tag);
  }
};

// Stores a value into the record's `Field`, for the one-line forms of `KeyedField`.
template <auto Field>
constexpr auto set = [](auto& record, auto value) { record.*Field = value; };

// A piece's value stored into `field` when the piece succeeds; the outcome is the rest.
template <class T, class Field>
SkipResult store(ParseResult<T>&& r, Field& field) {
  if (!r) return pass_on(r);
  field = std::move(r->value);
  return r->rest;
}

// A stanza's keyed alternatives (`Keyed` or `KeyedField` entries), tried in table order.
//
// An alternative whose key does not begin the line fails with an Error, and an Error only
// hands the line to the next alternative and then to the stanza's skippers, which never look at
// it. Running only the alternatives whose key begins the line, still in table order, is
// therefore the same as trying them all; most lines begin with no key of the table at all, so
// the first byte of the line chooses the candidates from a table made once at compile time.
template <class Entry, std::size_t N>
class KeyDispatch {
  static_assert(N <= 32, "the candidates of a byte are a 32-bit mask");

 public:
  constexpr explicit KeyDispatch(const std::array<Entry, N>& table) : table_(table) {
    for (std::size_t i = 0; i < N; ++i)
      by_first_byte_[static_cast<unsigned char>(table[i].key[0])] |= std::uint32_t{1} << i;
  }

  // The first alternative in table order whose key begins `t`, or nullptr when none does.
  const Entry* first_beginning(std::string_view t) const {
    for (auto left = candidates(t); left != 0; left &= left - 1) {
      const auto& alternative = table_[static_cast<std::size_t>(std::countr_zero(left))];
      if (has_prefix(t, alternative.key)) return &alternative;
    }
    return nullptr;
  }

  // The outcome of the first alternative that begins `t` (white space already skipped) and
  // settles; an Error at `t` when none does. `args` follow the text in each call. The outcome
  // is returned as it is, not wrapped: results are copied on their way out, and each copy of a
  // value just written stalls.
  template <class... Args>
  auto run(std::string_view t, Args&&... args) const
      -> decltype(std::declval<const Entry&>().parse(t, args...)) {
    for (auto left = candidates(t); left != 0; left &= left - 1) {
      const auto& alternative = table_[static_cast<std::size_t>(std::countr_zero(left))];
      if (!has_prefix(t, alternative.key)) continue;
      auto r = alternative.parse(t, args...);
      if (r || !r.error().is_error()) return r;
    }
    return parse_error(t, ParseErrorKind::Tag);
  }

 private:
  // The alternatives whose key begins with the first byte of `t`, as bits in table order.
  std::uint32_t candidates(std::string_view t) const {
    return t.empty() ? 0 : by_first_byte_[static_cast<unsigned char>(t[0])];
  }

  std::array<Entry, N> table_;
  std::array<std::uint32_t, 256> by_first_byte_{};
};

// The rest after a plain line at `t` (white space before it skipped) that no key of the stanza
// begins: one or more characters other than "{", "}", a double quote, CR and LF, whose first
// word is followed by blanks and more of the line; nullopt for any other line. Every skipper of
// an attribute but the line skipper needs a "{" on the line or right after its first word, and
// the line skipper takes such a line whole (a quoted stretch needs its double quote) with the
// white space after it, so for such a line the skippers' outcome is this one.
inline std::optional<std::string_view> plain_line_rest(std::string_view t) {
  static constexpr CharSet kWordEnd{" \t\r\n{}\""};
  static constexpr CharSet kLineStop{"\r\n{}\""};
  std::size_t i = 0;
  while (i < t.size() && !kWordEnd.contains(t[i])) ++i;
  if (i == 0 || i == t.size() || !kBlanks.contains(t[i])) return std::nullopt;
  while (i < t.size() && kBlanks.contains(t[i])) ++i;
  if (i == t.size() || kLineStop.contains(t[i])) return std::nullopt;
  while (i < t.size() && !kLineStop.contains(t[i])) ++i;
  if (i < t.size() && !kLineEnds.contains(t[i])) return std::nullopt;
  return skip_white_space(t.substr(i));
}

// The attributes of a stanza body read in place one after another, with the outcome of
// `skip_many0` of `attribute` (or, when `one_or_more`, of the same repetition that needs a first
// attribute, as `repeat1`); `attribute` reads one attribute (white space before it skipped): the
// keyed alternatives of `fields`, then the stanza's skippers.
//
// Most lines of a body are one-line attributes and plain lines that nothing reads, and those
// are taken here without `attribute`, with its outcome: a line whose first key in `fields` is a
// one-line alternative that reads (a one-line alternative that reads settles, so no later
// alternative would run), and a plain line that no key begins (`plain_line_rest`, for stanzas
// whose skippers end with the line skipper). They go without building an outcome for each
// line, whose copies of values just written stall.
template <class Record, std::size_t N, class Attribute>
SkipResult read_attributes_in_place(std::string_view text,
                                    const KeyDispatch<KeyedField<Record>, N>& fields,
                                    Record& record, bool one_or_more, Attribute&& attribute) {
  for (bool first = true;; first = false) {
    const auto t = skip_white_space(text);
    const KeyedField<Record>* keyed = fields.first_beginning(t);
    const auto rest = keyed == nullptr ? plain_line_rest(t)
                      : keyed->form != KeyedField<Record>::Form::Block ? keyed->read_line(t, record)
                                                                        : std::nullopt;
    if (rest) {
      text = *rest;
      continue;
    }
    auto r = attribute(t);
    if (!r) {
      if (r.error().is_error() && !(first && one_or_more)) return text;
      return r;
    }
    if (r->size() == text.size())
      return parse_error(text, one_or_more ? ParseErrorKind::Many1 : ParseErrorKind::Many0);
    text = *r;
  }
}

template <class Attribute, std::size_t N>
using KeyedAlternatives = KeyDispatch<Keyed<Attribute>, N>;
template <class Record, std::size_t N>
using KeyedFields = KeyDispatch<KeyedField<Record>, N>;

}  // namespace tolvek
