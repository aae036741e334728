// Scanning primitives and the grammar pieces that every stanza grammar of the configuration
// text shares.
//
// A piece is a function from the text still to be read to an outcome: success carries the
// rest of the text and the piece's value, a failure is a `ParseError`. Values are views into
// the text; nothing is copied. White space for the grammar is exactly space, TAB, CR and LF;
// "blanks" are space and TAB. Every character set is ASCII, so scanning bytes never splits a
// UTF-8 sequence and a non-ASCII character is always an "other" character.
//
// Pieces that may scan far ahead (lists, blocks, quoted stretches) take the memo of the walk
// they run in (walk_memo.hpp), or nullptr outside a walk: then they behave exactly as written.
//
// Error records say where the innermost failing step stood (a suffix of the text given to the
// outermost piece) and what kind of step failed. When alternatives are tried in turn and all
// report an error, the last alternative's record is the outcome; a sequence returns the
// outcome of its first failing member unchanged.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tolvek {

struct WalkMemo;

// The kind of a failed step, printed under the enumerator's own name.
enum class ParseErrorKind : std::uint8_t {
  Tag,            // a keyword, key or literal is not at the start of the text
  IsA,            // a required run of blanks is empty
  IsNot,          // a required run of characters outside a set is empty
  MultiSpace,     // at least one white-space character was required
  SeparatedList,  // a list item is not followed by white space
  Many0,          // a repeated element succeeded without consuming text
  Many1,          // the same, in a repetition that needs at least one element
  Digit,          // a required run of ASCII digits is empty
  Char,           // a single required character is not there
  MapRes,         // a value was read but does not convert (a number out of range)
};

// "Tag", "IsA", ...: the printed name of a kind.
std::string_view parse_error_kind_name(ParseErrorKind kind);

struct ErrorRecord {
  std::string_view input;  // the text that remained where the failing step stood
  ParseErrorKind code;

  friend bool operator==(const ErrorRecord&, const ErrorRecord&) = default;
};

enum class ParseOutcome : std::uint8_t {
  Incomplete,  // the text ended inside a literal matched in streaming mode
  Error,       // no match here; the caller may try an alternative
  Failure,     // no match, and no alternative may be tried
};

struct ParseError {
  ParseOutcome outcome;
  std::optional<std::size_t> needed;  // Incomplete only: bytes still missing, when known
  ErrorRecord record;                 // Error and Failure only

  static ParseError error(std::string_view input, ParseErrorKind code) {
    return {ParseOutcome::Error, std::nullopt, {input, code}};
  }
  static ParseError failure(std::string_view input, ParseErrorKind code) {
    return {ParseOutcome::Failure, std::nullopt, {input, code}};
  }
  static ParseError incomplete(std::optional<std::size_t> needed) {
    return {ParseOutcome::Incomplete, needed, {{}, ParseErrorKind::Tag}};
  }

  // Only an error lets the caller go on with its next alternative.
  bool is_error() const { return outcome == ParseOutcome::Error; }

  friend bool operator==(const ParseError&, const ParseError&) = default;
};

template <class T>
struct Parsed {
  std::string_view rest;
  T value;
};

template <class T>
using ParseResult = std::expected<Parsed<T>, ParseError>;

// The outcome of a piece that has no value: the rest of the text.
using SkipResult = std::expected<std::string_view, ParseError>;

// An Error outcome at `input`, for a result of any type. Grammar pieces fail far more often
// than they succeed (every alternative that is tried and does not match), so the error is built
// directly in the caller's result: going through std::unexpected would copy it twice, and those
// copies of a freshly written value cost more than the failed match itself.
struct ErrorAt {
  std::string_view input;
  ParseErrorKind code;

  template <class T>
  operator std::expected<T, ParseError>() const {
    return std::expected<T, ParseError>(std::unexpect, ParseOutcome::Error, std::nullopt,
                                        ErrorRecord{input, code});
  }
};

// The error of a failed outcome, passed on as the outcome of a piece of another type; like
// `ErrorAt`, it is copied once, straight into the caller's result.
struct PassOn {
  const ParseError& error;

  template <class T>
  operator std::expected<T, ParseError>() const {
    return std::expected<T, ParseError>(std::unexpect, error);
  }
};

template <class Result>
PassOn pass_on(const Result& failed) {
  return {failed.error()};
}

inline ErrorAt parse_error(std::string_view input, ParseErrorKind code) { return {input, code}; }

// A set of ASCII characters, tested by byte.
class CharSet {
 public:
  constexpr explicit CharSet(std::string_view members) {
    for (const char c : members) bits_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool contains(char c) const { return bits_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> bits_{};
};

inline constexpr CharSet kWhiteSpace{" \t\r\n"};
inline constexpr CharSet kBlanks{" \t"};
inline constexpr CharSet kLineEnds{"\r\n"};

// ---------------------------------------------------------------------------------------
// Scanning primitives

// The primitives below are defined here, not in grammar.cpp: every grammar piece calls them
// several times per line, and most calls fail at the first byte. Inlined, a failure is built
// straight in the caller's result instead of being returned through a call and copied.

// Zero or more white-space characters, taken greedily. Never fails.
inline std::string_view skip_white_space(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && kWhiteSpace.contains(text[i])) ++i;
  return text.substr(i);
}
// Zero or more blanks (spaces and TABs): the rest of the line after them. Never fails.
inline std::string_view skip_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && kBlanks.contains(text[i])) ++i;
  return text.substr(i);
}
// `text` without the blanks at its end.
inline std::string_view trim_blanks_back(std::string_view text) {
  while (!text.empty() && kBlanks.contains(text.back())) text.remove_suffix(1);
  return text;
}
// At least one white-space character ("MultiSpace" when there is none); the value is the run.
inline ParseResult<std::string_view> parse_white_space1(std::string_view text) {
  const auto rest = skip_white_space(text);
  if (rest.size() == text.size()) return parse_error(text, ParseErrorKind::MultiSpace);
  return Parsed<std::string_view>{rest, text.substr(0, text.size() - rest.size())};
}

// Whether `text` begins with `prefix`. Keys and keywords are a few bytes long and most tests
// fail at the first byte, where a call into the library's memcmp would cost more than the test.
inline bool has_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

// The literal as an exact, case-sensitive prefix ("Tag" otherwise, also when the text is
// shorter than the literal).
inline SkipResult parse_literal(std::string_view text, std::string_view literal) {
  if (!has_prefix(text, literal)) return parse_error(text, ParseErrorKind::Tag);
  return text.substr(literal.size());
}
// The same in streaming mode: a text that is a proper beginning of the literal (the empty text
// included) gives Incomplete with the number of missing bytes; any other mismatch is "Tag".
SkipResult parse_literal_streaming(std::string_view text, std::string_view literal);
// One given character ("Char" otherwise).
inline SkipResult parse_char(std::string_view text, char c) {
  if (text.empty() || text.front() != c) return parse_error(text, ParseErrorKind::Char);
  return text.substr(1);
}

// The offset of the first CR or LF in `text`, or its size when there is none: the same as a
// byte-by-byte scan for `kLineEnds`. Most bytes that a walk reads are the rest of some line
// (values and the lines of stanzas that it skips), so eight bytes are tested at a time. In
// each word a byte is flagged when it equals LF or CR by the zero-byte test on the word XOR
// the repeated character; that test flags no byte below the first true match (a borrow only
// starts at a zero byte), so the lowest flag of the two tests is the first line end.
inline std::size_t line_end_offset(std::string_view text) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHigh = 0x8080808080808080;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      const std::uint64_t lf = word ^ (kOnes * '\n');
      const std::uint64_t cr = word ^ (kOnes * '\r');
      const std::uint64_t found = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh;
      if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
  return i;
}

// The rest of the line: the run up to the first CR or LF (possibly empty). Never fails.
inline Parsed<std::string_view> take_line(std::string_view text) {
  const auto end = line_end_offset(text);
  return {text.substr(end), text.substr(0, end)};
}

// The longest run of characters outside `stop` (possibly empty). Never fails.
inline Parsed<std::string_view> take_till(std::string_view text, const CharSet& stop) {
  std::size_t i = 0;
  while (i < text.size() && !stop.contains(text[i])) ++i;
  return {text.substr(i), text.substr(0, i)};
}
// The same, but at least one character ("IsNot" otherwise).
inline ParseResult<std::string_view> take_till1(std::string_view text, const CharSet& stop) {
  auto run = take_till(text, stop);
  if (run.value.empty()) return parse_error(text, ParseErrorKind::IsNot);
  return run;
}
// The longest run of characters inside `set`, at least one (`kind` otherwise, "IsA" for the
// blanks after a key).
inline ParseResult<std::string_view> take_while1(std::string_view text, const CharSet& set,
                                                 ParseErrorKind kind = ParseErrorKind::IsA) {
  std::size_t i = 0;
  while (i < text.size() && set.contains(text[i])) ++i;
  if (i == 0) return parse_error(text, kind);
  return Parsed<std::string_view>{text.substr(i), text.substr(0, i)};
}
// One or more ASCII digits ("Digit" otherwise).
ParseResult<std::string_view> parse_digits(std::string_view text);

// A 16-bit unsigned number written as an optional "+" and one or more ASCII digits (leading
// zeros allowed) with nothing else; nullopt when the text is not such a number.
std::optional<std::uint16_t> parse_u16_value(std::string_view text);
// `parse_u16_value` of the value without the blanks that end it; nullopt when no blank ends it.
std::optional<std::uint16_t> parse_u16_value_before_blanks(std::string_view value);
// The value of a number line read as `parse_u16_value`, once the blanks that end it are
// dropped: the value runs to the line end, and blanks after the number are no part of it. A
// number without blanks after it is read as before, with nothing else to pay.
inline std::optional<std::uint16_t> parse_number_value(std::string_view value) {
  if (auto number = parse_u16_value(value)) return number;
  return parse_u16_value_before_blanks(value);
}

// ---------------------------------------------------------------------------------------
// Repetition

// Applies `step` again and again, handing each value to `take`. The first error ends the
// repetition successfully before the text that failed; Incomplete and Failure are passed up;
// a step that succeeds without consuming text fails with "Many0".
template <class Step, class Take>
SkipResult repeat0(std::string_view text, Step&& step, Take&& take) {
  for (;;) {
    auto r = step(text);
    if (!r) {
      if (r.error().is_error()) return text;
      return pass_on(r);
    }
    if (r->rest.size() == text.size()) return parse_error(text, ParseErrorKind::Many0);
    take(std::move(r->value));
    text = r->rest;
  }
}

// As `repeat0`, but the first step must succeed: its error is the outcome. A step that
// succeeds without consuming text fails with "Many1".
template <class Step, class Take>
SkipResult repeat1(std::string_view text, Step&& step, Take&& take) {
  auto first = step(text);
  if (!first) return pass_on(first);
  if (first->rest.size() == text.size()) return parse_error(text, ParseErrorKind::Many1);
  take(std::move(first->value));
  text = first->rest;
  for (;;) {
    auto r = step(text);
    if (!r) {
      if (r.error().is_error()) return text;
      return pass_on(r);
    }
    if (r->rest.size() == text.size()) return parse_error(text, ParseErrorKind::Many1);
    take(std::move(r->value));
    text = r->rest;
  }
}

// As `repeat0`, for a step that keeps what it reads itself (into the record being built):
// the outcome of a step is only its rest.
template <class Step>
SkipResult skip_many0(std::string_view text, Step&& step) {
  for (;;) {
    auto r = step(text);
    if (!r) {
      if (r.error().is_error()) return text;
      return r;
    }
    if (r->size() == text.size()) return parse_error(text, ParseErrorKind::Many0);
    text = *r;
  }
}

// Items separated by white space, where every item, the last one included, must be followed
// by at least one white-space character:
// - the first item failing with an error gives the empty list and the unchanged text;
// - after an item, white space is skipped; when there is none the whole list fails with
//   "SeparatedList" right after that item;
// - an item failing with an error ends the list right after the previous item, giving back
//   the white space just skipped.
// Incomplete and Failure of an item are passed up. Each item's value goes to `take`.
template <class Item, class Take>
SkipResult separated_list(std::string_view text, Item&& item, Take&& take) {
  auto first = item(text);
  if (!first) {
    if (first.error().is_error()) return text;
    return pass_on(first);
  }
  take(std::move(first->value));
  text = first->rest;
  for (;;) {
    const auto after_space = skip_white_space(text);
    if (after_space.size() == text.size()) return parse_error(after_space, ParseErrorKind::SeparatedList);
    auto next = item(after_space);
    if (!next) {
      if (next.error().is_error()) return text;
      return pass_on(next);
    }
    take(std::move(next->value));
    text = next->rest;
  }
}

// Items separated by at least one white-space character: the list ends successfully after
// the last item that is followed by white space and another item; an error of the first item
// gives the empty list. Incomplete and Failure of an item are passed up. Each item's value goes
// to `take`.
template <class Item, class Take>
SkipResult spaced_list(std::string_view text, Item&& item, Take&& take) {
  auto first = item(text);
  if (!first) {
    if (first.error().is_error()) return text;
    return pass_on(first);
  }
  take(std::move(first->value));
  text = first->rest;
  for (;;) {
    const auto after_space = skip_white_space(text);
    if (after_space.size() == text.size()) break;
    auto next = item(after_space);
    if (!next) {
      if (next.error().is_error()) break;
      return pass_on(next);
    }
    take(std::move(next->value));
    text = next->rest;
  }
  return text;
}

// The room taken at once for the entries of a block (members, profiles, list items): most
// blocks hold a few, and growing a vector one entry at a time costs an allocation and a move
// of every entry for each doubling.
inline constexpr std::size_t kFewEntries = 8;

// `spaced_list` into a vector.
template <class T, class Item>
ParseResult<std::vector<T>> parse_spaced_list(std::string_view text, Item&& item) {
  std::vector<T> items;
  auto rest = spaced_list(text, item, [&](T&& value) { items.push_back(std::move(value)); });
  if (!rest) return pass_on(rest);
  return Parsed<std::vector<T>>{*rest, std::move(items)};
}

// ---------------------------------------------------------------------------------------
// Shared pieces

// A name that its block follows (a pool member, a profile, persist or policies entry): the run
// up to white space ("IsNot" when empty). A bare name of two or more characters whose last is
// "{" ends before that brace, which then opens the block, as if a blank stood before it: files
// do not always write the blank, and a name that kept the brace would fail its whole list. A
// name that begins with a quote is no bare name: `"{` is the start of a quoted text.
// `end_before_glued_brace` applies that rule to a bare name read from the start of `text`: true
// when it ended the name there.
inline bool end_before_glued_brace(Parsed<std::string_view>& name, std::string_view text) {
  if (name.value.size() < 2 || name.value.back() != '{' || name.value.front() == '"') return false;
  name.value.remove_suffix(1);
  name.rest = text.substr(name.value.size());
  return true;
}
inline ParseResult<std::string_view> take_name_before_block(std::string_view text) {
  auto name = take_till1(text, kWhiteSpace);
  if (name) end_before_glued_brace(*name, text);
  return name;
}

using KeyValuePair = std::pair<std::string_view, std::string_view>;
// A word and the items of the brace list that follows it.
using WordBlock = std::pair<std::string_view, std::vector<std::string_view>>;

// The key; one or more blanks ("IsA"); the value, one or more characters up to the next CR or
// LF or the end of the text ("IsNot"). The caller skips white space before the key; the line
// end stays in the text. The value is raw: quotes, braces and trailing blanks stay in it.
ParseResult<std::string_view> parse_key_value_line(std::string_view text, std::string_view key);
// White space, then `parse_key_value_line`.
ParseResult<std::string_view> parse_entry_value_line(std::string_view text, std::string_view key);
// White space, the key, white space, "{", white space.
SkipResult parse_block_opener(std::string_view text, std::string_view key);
// White space, "}", white space. Every body ends with one, many with several: here, so that
// the outcome is built in the caller's place instead of copied out of a call.
inline SkipResult parse_block_close(std::string_view text) {
  auto after = parse_literal(skip_white_space(text), "}");
  if (!after) return after;
  return skip_white_space(*after);
}
// White space, "{", white space, the items, white space, "}", white space.
ParseResult<std::vector<std::string_view>> parse_list_block(std::string_view text,
                                                            WalkMemo* memo = nullptr);
// The same, for a caller that drops the items (a bare brace list): the rest after the block.
SkipResult skip_list_block(std::string_view text, WalkMemo* memo = nullptr);
// A double-quoted item (the text between the quotes, at least one character, no CR or LF),
// else a bare item of characters other than space, TAB, CR, LF and "}" ("IsNot").
ParseResult<std::string_view> parse_list_item(std::string_view text);
// "}" then white space.
SkipResult parse_list_close(std::string_view text);
// A word item of a brace word list: one or more characters other than TAB, CR, LF and "}"
// ("IsNot" otherwise); spaces belong to it.
inline ParseResult<std::string_view> parse_word_item(std::string_view text) {
  static constexpr CharSet kWordStop{"\t\r\n}"};
  return take_till1(text, kWordStop);
}
// A key of characters other than space, TAB, CR, LF and "}"; blanks; a value of the same.
ParseResult<KeyValuePair> parse_key_value_pair(std::string_view text);
// White space, a name as `take_name_before_block` reads it (a policies entry), then
// `parse_brace_word_list`.
ParseResult<WordBlock> parse_word_block(std::string_view text, WalkMemo* memo = nullptr);
// The walk's word block, whose words are dropped: white space, a word of characters other than
// white space (braces included: `foo{` between stanzas is a line, not a header), then
// `skip_brace_word_list`; the rest after the block.
SkipResult skip_word_block(std::string_view text, WalkMemo* memo = nullptr);
// White space, "{", white space, the words, white space, "}"; nothing after the "}".
ParseResult<std::vector<std::string_view>> parse_brace_word_list(std::string_view text,
                                                                 WalkMemo* memo = nullptr);
// The same, for a caller that drops the items: the rest after the block.
SkipResult skip_brace_word_list(std::string_view text, WalkMemo* memo = nullptr);

}  // namespace tolvek
