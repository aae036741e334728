/*
 * Provides the small parsing pieces the stanza grammars are built from. These cover white-space
 * skipping, literals, single characters, runs of characters up to or within a set, key/value
 * lines, and brace-delimited lists of items, words or key/value pairs. Each piece takes the
 * remaining text and returns either the rest, possibly with a value viewing the input, or an error
 * carrying a ParseErrorKind. The brace lists go through closed_list. While a walk memo is active
 * on the thread, it records the item starts of lists that failed and refuses to read them again.
 */
#include "entities/f5/ltm/grammar.hpp"

#include <algorithm>

#include "entities/f5/ltm/ltm_path.hpp"
#include "entities/f5/ltm/walk_memo.hpp"

namespace tolvek {
namespace {

// Bare items and the parts of a key/value pair end at white space or at the closing brace.
constexpr CharSet kItemStop{" \t\r\n}"};
// Word items may contain spaces; only tabs, line ends and "}" end them.
constexpr CharSet kWordStop{"\t\r\n}"};
// A quoted item cannot span lines.
constexpr CharSet kQuotedStop{"\"\r\n"};
// Attribute lines end at either brace or at a line end.
constexpr CharSet kAttributeLineStop{"{}\r\n"};
constexpr CharSet kDigits{"0123456789"};

// Empty quotes fail, since the inside must hold at least one character; a quote left open at a
// line end fails with a Char error at the line end.
ParseResult<std::string_view> parse_quoted_item(std::string_view text) {
  auto open = parse_char(text, '"');
  if (!open) return std::unexpected(open.error());
  auto inner = take_till1(*open, kQuotedStop);
  if (!inner) return std::unexpected(inner.error());
  auto close = parse_char(inner->rest, '"');
  if (!close) return std::unexpected(close.error());
  return Parsed<std::string_view>{*close, inner->value};
}

// Example: "pool a" followed by a tab gives pool a, with the rest at the tab.
ParseResult<std::string_view> parse_word_item(std::string_view text) {
  return take_till1(text, kWordStop);
}

// The items of a brace list and what closes it (`close`, after white space). In a walk, the
// places where the items of a failed list started are remembered, and a list that reaches one
// of them fails at once: a long unclosed list is then read once, not again from each later
// header that opens a list inside it.
// `List` is the list piece (separated or spaced) over items of type T.
template <class T, class List, class Item, class Close>
ParseResult<std::vector<T>> closed_list(std::string_view text, List list, Item item, Close close,
                                        DeadStarts WalkMemo::*kind) {
  // With no memo active, the list is read plainly and nothing is remembered.
  WalkMemo* memo = active_walk_memo();
  if (memo == nullptr) {
    auto items = list(text, item);
    if (!items) return items;
    auto after = close(skip_white_space(items->rest));
    if (!after) return std::unexpected(after.error());
    return Parsed<std::vector<T>>{*after, std::move(items->value)};
  }
  // `kind` picks which set of the memo is used, so list items, word items and key/value pairs each
  // keep their own dead starts.
  DeadStarts& dead = memo->*kind;
  std::vector<const char*> starts;
  bool known_dead = false;
  // Each item start is checked against the dead set before the item is read; only the starts of
  // items that parsed are collected.
  auto items = list(text, [&](std::string_view t) -> ParseResult<T> {
    if (dead.contains(t.data())) {
      known_dead = true;
      return std::unexpected(ParseError::failure(t, ParseErrorKind::Tag));
    }
    auto r = item(t);
    if (r) starts.push_back(t.data());
    return r;
  });
  // A dead start turns the outcome into an Error at the list's start, whatever the list returned,
  // so the caller's other alternatives still run.
  SkipResult after = known_dead ? parse_error(text, ParseErrorKind::Tag)
                     : !items   ? SkipResult(std::unexpected(items.error()))
                                : close(skip_white_space(items->rest));
  if (!after) {
    // On any failure, the known-dead case included, the starts of the items read so far are
    // remembered, so a later list beginning at one of them stops there.
    dead.add(starts);
    return std::unexpected(after.error());
  }
  return Parsed<std::vector<T>>{*after, std::move(items->value)};
}

template <class T>
constexpr auto kSeparated = [](std::string_view text, auto&& item) {
  return parse_separated_list<T>(text, item);
};
template <class T>
constexpr auto kSpaced = [](std::string_view text, auto&& item) {
  return parse_spaced_list<T>(text, item);
};

}  // namespace

std::string_view parse_error_kind_name(ParseErrorKind kind) {
  switch (kind) {
    case ParseErrorKind::Tag: return "Tag";
    case ParseErrorKind::IsA: return "IsA";
    case ParseErrorKind::IsNot: return "IsNot";
    case ParseErrorKind::MultiSpace: return "MultiSpace";
    case ParseErrorKind::SeparatedList: return "SeparatedList";
    case ParseErrorKind::Many0: return "Many0";
    case ParseErrorKind::Many1: return "Many1";
    case ParseErrorKind::Digit: return "Digit";
    case ParseErrorKind::Char: return "Char";
    case ParseErrorKind::MapRes: return "MapRes";
  }
  // Reached only for a value that no case names.
  return "Tag";
}

// Never fails; an empty or all-white-space text gives an empty rest.
std::string_view skip_white_space(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && kWhiteSpace.contains(text[i])) ++i;
  return text.substr(i);
}

ParseResult<std::string_view> parse_white_space1(std::string_view text) {
  const auto rest = skip_white_space(text);
  // Gives a MultiSpace error when nothing was skipped; otherwise the value is the skipped run, so
  // "  x" gives two spaces as the value and "x" as the rest.
  if (rest.size() == text.size()) return parse_error(text, ParseErrorKind::MultiSpace);
  return Parsed<std::string_view>{rest, text.substr(0, text.size() - rest.size())};
}

// Does not skip white space; an empty literal always matches.
SkipResult parse_literal(std::string_view text, std::string_view literal) {
  if (!text.starts_with(literal)) return parse_error(text, ParseErrorKind::Tag);
  return text.substr(literal.size());
}

SkipResult parse_literal_streaming(std::string_view text, std::string_view literal) {
  // Only the bytes that are there are compared, so the test costs at most the literal's length
  // however long the rest of the text is.
  const std::size_t shared = std::min(text.size(), literal.size());
  // Example: "rec" against "records" shares three matching bytes and reports Incomplete needing 4
  // more; "rex" fails with Tag.
  if (text.substr(0, shared) != literal.substr(0, shared)) return parse_error(text, ParseErrorKind::Tag);
  if (text.size() < literal.size()) {
    return std::unexpected(ParseError::incomplete(literal.size() - text.size()));
  }
  return text.substr(literal.size());
}

SkipResult parse_char(std::string_view text, char c) {
  // Gives a Char error on an empty text as well as on a different character.
  if (text.empty() || text.front() != c) return parse_error(text, ParseErrorKind::Char);
  return text.substr(1);
}

// Never fails: the value may be empty, and the stop character is left at the front of the rest.
Parsed<std::string_view> take_till(std::string_view text, const CharSet& stop) {
  std::size_t i = 0;
  while (i < text.size() && !stop.contains(text[i])) ++i;
  return {text.substr(i), text.substr(0, i)};
}

ParseResult<std::string_view> take_till1(std::string_view text, const CharSet& stop) {
  auto run = take_till(text, stop);
  // Gives an IsNot error when the text is empty or begins with a stop character.
  if (run.value.empty()) return parse_error(text, ParseErrorKind::IsNot);
  return run;
}

ParseResult<std::string_view> take_while1(std::string_view text, const CharSet& set,
                                          ParseErrorKind kind) {
  std::size_t i = 0;
  while (i < text.size() && set.contains(text[i])) ++i;
  // The caller chooses the error kind: IsA for blanks, Digit for digits.
  if (i == 0) return parse_error(text, kind);
  return Parsed<std::string_view>{text.substr(i), text.substr(0, i)};
}

ParseResult<std::string_view> parse_digits(std::string_view text) {
  return take_while1(text, kDigits, ParseErrorKind::Digit);
}

std::optional<std::uint16_t> parse_u16_value(std::string_view text) {
  // One leading "+" is dropped, so "+80" is read as "80"; a second "+" is left for
  // parse_u16_ascii.
  if (text.starts_with('+')) text.remove_prefix(1);
  return parse_u16_ascii(text);
}

// The key must start the text exactly; the value runs to the line end, keeps any trailing blanks,
// and leaves the line end in the rest.
ParseResult<std::string_view> parse_key_value_line(std::string_view text, std::string_view key) {
  auto after_key = parse_literal(text, key);
  if (!after_key) return std::unexpected(after_key.error());
  auto blanks = take_while1(*after_key, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return std::unexpected(blanks.error());
  return take_till1(blanks->rest, kLineEnds);
}

SkipResult parse_block_opener(std::string_view text, std::string_view key) {
  auto after_key = parse_literal(skip_white_space(text), key);
  if (!after_key) return after_key;
  auto after_brace = parse_literal(skip_white_space(*after_key), "{");
  if (!after_brace) return after_brace;
  return skip_white_space(*after_brace);
}

SkipResult parse_closing_brace(std::string_view text, std::string_view literal) {
  auto after = parse_literal(skip_white_space(text), literal);
  if (!after) return after;
  return skip_white_space(*after);
}

SkipResult parse_block_close(std::string_view text) { return parse_closing_brace(text, "}"); }

// Unlike the other brace lists, this close also consumes the white space after "}".
ParseResult<std::vector<std::string_view>> parse_list_block(std::string_view text) {
  auto after_brace = parse_literal(skip_white_space(text), "{");
  if (!after_brace) return std::unexpected(after_brace.error());
  return closed_list<std::string_view>(skip_white_space(*after_brace), kSeparated<std::string_view>,
                                       parse_list_item, parse_list_close, &WalkMemo::list_items);
}

ParseResult<std::vector<std::string_view>> parse_list_items(std::string_view text) {
  // Reads the same items as parse_list_block, but with no braces and no memo.
  return parse_separated_list<std::string_view>(text, parse_list_item);
}

ParseResult<std::string_view> parse_list_item(std::string_view text) {
  auto quoted = parse_quoted_item(text);
  // A quoted item that parses, or that fails with anything but an Error, is final; otherwise the
  // text is read again as a bare item, leading quote included.
  if (quoted || !quoted.error().is_error()) return quoted;
  return take_till1(text, kItemStop);
}

SkipResult parse_list_close(std::string_view text) {
  // No white space is skipped before "}"; closed_list has already done that.
  auto after = parse_literal(text, "}");
  if (!after) return after;
  return skip_white_space(*after);
}

ParseResult<std::vector<KeyValuePair>> parse_key_value_block(std::string_view text,
                                                             std::string_view key) {
  // The key must start the text; only the white space between it and "{" is skipped.
  auto after_key = parse_literal(text, key);
  if (!after_key) return std::unexpected(after_key.error());
  auto after_brace = parse_literal(skip_white_space(*after_key), "{");
  if (!after_brace) return std::unexpected(after_brace.error());
  // This close leaves the white space after "}" to the caller.
  const auto close = [](std::string_view t) { return parse_literal(t, "}"); };
  return closed_list<KeyValuePair>(skip_white_space(*after_brace), kSpaced<KeyValuePair>,
                                   parse_key_value_pair, close, &WalkMemo::key_value_pairs);
}

ParseResult<std::vector<KeyValuePair>> parse_key_value_pairs(std::string_view text) {
  return parse_spaced_list<KeyValuePair>(text, parse_key_value_pair);
}

// Example: "mode 5" followed by a newline gives (mode, 5) with the rest at the newline; a key
// followed directly by a line end fails with IsA.
ParseResult<KeyValuePair> parse_key_value_pair(std::string_view text) {
  auto key = take_till1(text, kItemStop);
  if (!key) return std::unexpected(key.error());
  auto blanks = take_while1(key->rest, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return std::unexpected(blanks.error());
  auto value = take_till1(blanks->rest, kItemStop);
  if (!value) return std::unexpected(value.error());
  return Parsed<KeyValuePair>{value->rest, {key->value, value->value}};
}

ParseResult<WordBlock> parse_word_block(std::string_view text) {
  return parse_word_block_body(skip_white_space(text));
}

ParseResult<WordBlock> parse_word_block_body(std::string_view text) {
  // The word runs to white space, so it may contain braces.
  auto word = take_till1(text, kWhiteSpace);
  if (!word) return std::unexpected(word.error());
  auto items = parse_brace_word_list(word->rest);
  if (!items) return std::unexpected(items.error());
  return Parsed<WordBlock>{items->rest, {word->value, std::move(items->value)}};
}

ParseResult<std::vector<std::string_view>> parse_brace_word_list(std::string_view text) {
  auto after_brace = parse_literal(skip_white_space(text), "{");
  if (!after_brace) return std::unexpected(after_brace.error());
  // As in parse_key_value_block, the white space after "}" is left to the caller.
  const auto close = [](std::string_view t) { return parse_literal(t, "}"); };
  return closed_list<std::string_view>(skip_white_space(*after_brace), kSeparated<std::string_view>,
                                       parse_word_item, close, &WalkMemo::word_items);
}

ParseResult<std::vector<std::string_view>> parse_words(std::string_view text) {
  return parse_separated_list<std::string_view>(text, parse_word_item);
}

SkipResult skip_attribute_line(std::string_view text) {
  // Fails when the line, after white space, is empty or begins with a brace; a brace that stops
  // the run stays in the rest, while a line end and the white space after it are skipped.
  auto line = take_till1(skip_white_space(text), kAttributeLineStop);
  if (!line) return std::unexpected(line.error());
  return skip_white_space(line->rest);
}

}  // namespace tolvek
