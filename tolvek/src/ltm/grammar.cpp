/*
 * Out-of-line grammar pieces shared by the stanza grammars: literals, digit runs, 16-bit number
 * values, key-value lines and pairs, and brace lists of items or words. Each list piece puts
 * after_open_brace in front of closed_list_items, which keeps the items, or closed_list, which
 * drops them. It passes on the walk memo and the WalkMemo member used for that kind of list. Parse
 * and skip variants of a list share the same item and closer code, so they accept the same text.
 */
#include "ltm/grammar.hpp"

#include <algorithm>

#include "ltm/closed_list.hpp"
#include "ltm/ltm_path.hpp"
#include "ltm/walk_memo.hpp"

namespace tolvek {
namespace {

// "}" stops a bare item, so in "a}" the item is "a" and the brace is left for the closer.
constexpr CharSet kItemStop{" \t\r\n}"};
// A quoted item cannot span a line; the empty quotes "" fail with IsNot at the closing quote.
constexpr CharSet kQuotedStop{"\"\r\n"};
constexpr CharSet kDigits{"0123456789"};

// For "\"a b\" c" the value is "a b" and the rest is " c".
ParseResult<std::string_view> parse_quoted_item(std::string_view text) {
  auto open = parse_char(text, '"');
  if (!open) return pass_on(open);
  auto inner = take_till1(*open, kQuotedStop);
  if (!inner) return pass_on(inner);
  auto close = parse_char(inner->rest, '"');
  if (!close) return pass_on(close);
  return Parsed<std::string_view>{*close, inner->value};
}

// The items as objects rather than function pointers, so that each list's loop gets its own
// copy of the item code instead of a call per item.
constexpr auto kListItem = [](std::string_view t) { return parse_list_item(t); };
constexpr auto kWordItem = [](std::string_view t) { return parse_word_item(t); };


// "{", white space, then what `body` makes of the rest.
template <class Body>
auto after_open_brace(std::string_view text, Body body) -> decltype(body(text)) {
  // The brace must come first; callers skip white space before calling.
  auto after_brace = parse_literal(text, "{");
  if (!after_brace) return pass_on(after_brace);
  return body(skip_white_space(*after_brace));
}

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
  // Reached only for a value outside the enumerators.
  return "Tag";
}

SkipResult parse_literal_streaming(std::string_view text, std::string_view literal) {
  // Only the bytes that are there are compared, so the test costs at most the literal's length
  // however long the rest of the text is.
  const std::size_t shared = std::min(text.size(), literal.size());
  // For text "ltm p" and literal "ltm pool", the five shared bytes match and 3 bytes are missing,
  // so the result is Incomplete(3). For "ltx" the result is Tag.
  if (text.substr(0, shared) != literal.substr(0, shared)) return parse_error(text, ParseErrorKind::Tag);
  if (text.size() < literal.size()) {
    return std::unexpected(ParseError::incomplete(literal.size() - text.size()));
  }
  return text.substr(literal.size());
}

ParseResult<std::string_view> parse_digits(std::string_view text) {
  return take_while1(text, kDigits, ParseErrorKind::Digit);
}

std::optional<std::uint16_t> parse_u16_value(std::string_view text) {
  // A single leading "+" is dropped, so "+80" reads as 80.
  if (text.starts_with('+')) text.remove_prefix(1);
  return parse_u16_ascii(text);
}

ParseResult<std::string_view> parse_key_value_line(std::string_view text, std::string_view key) {
  auto after_key = parse_literal(text, key);
  if (!after_key) return pass_on(after_key);
  // The required blank keeps a key from matching a longer one: key "pool" on "pools x" fails IsA
  // at "s x".
  auto blanks = take_while1(*after_key, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return pass_on(blanks);
  auto value = take_line(blanks->rest);
  // Blanks that run to the line end leave the value empty: for "key  \n" this is IsNot at "\n".
  if (value.value.empty()) return parse_error(blanks->rest, ParseErrorKind::IsNot);
  return value;
}

ParseResult<std::string_view> parse_entry_value_line(std::string_view text, std::string_view key) {
  return parse_key_value_line(skip_white_space(text), key);
}

std::optional<std::uint16_t> parse_u16_value_before_blanks(std::string_view value) {
  const auto size = value.size();
  value = trim_blanks_back(value);
  // When nothing was trimmed, the text is the one parse_number_value already tried, so it is not
  // read again. "80  " reads as 80.
  if (value.size() == size) return std::nullopt;
  return parse_u16_value(value);
}

SkipResult parse_block_opener(std::string_view text, std::string_view key) {
  auto after_key = parse_literal(skip_white_space(text), key);
  // Both pieces return SkipResult, so the error goes back as it is.
  if (!after_key) return after_key;
  auto after_brace = parse_literal(skip_white_space(*after_key), "{");
  if (!after_brace) return after_brace;
  return skip_white_space(*after_brace);
}

ParseResult<std::vector<std::string_view>> parse_list_block(std::string_view text,
                                                            WalkMemo* memo) {
  return after_open_brace(skip_white_space(text), [memo](std::string_view items) {
    return closed_list_items<std::string_view>(items, kSeparated, kListItem, parse_list_close,
                                               memo, &WalkMemo::list_items);
  });
}

SkipResult skip_list_block(std::string_view text, WalkMemo* memo) {
  return after_open_brace(skip_white_space(text), [memo](std::string_view items) {
    // The same grammar as parse_list_block, but through closed_list with kDrop, so no vector is
    // built.
    return closed_list(items, kSeparated, kListItem, parse_list_close, memo,
                       &WalkMemo::list_items, kDrop);
  });
}

ParseResult<std::string_view> parse_list_item(std::string_view text) {
  // The quoted form begins with its quote and fails with an Error anywhere else, which would
  // only hand the item to the bare form.
  if (text.starts_with('"')) {
    auto quoted = parse_quoted_item(text);
    // A quoted item that fails with an error is read bare instead: "\"abc" with no closing quote
    // becomes the item "\"abc", quote included.
    if (quoted || !quoted.error().is_error()) return quoted;
  }
  return take_till1(text, kItemStop);
}

SkipResult parse_list_close(std::string_view text) {
  auto after = parse_literal(text, "}");
  if (!after) return after;
  return skip_white_space(*after);
}

ParseResult<KeyValuePair> parse_key_value_pair(std::string_view text) {
  // For "k v w" the key is "k", the value is "v", and the rest is " w".
  auto key = take_till1(text, kItemStop);
  if (!key) return pass_on(key);
  auto blanks = take_while1(key->rest, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return pass_on(blanks);
  auto value = take_till1(blanks->rest, kItemStop);
  if (!value) return pass_on(value);
  return Parsed<KeyValuePair>{value->rest, {key->value, value->value}};
}


SkipResult skip_word_block(std::string_view text, WalkMemo* memo) {
  // This word stops only at white space, so, unlike in parse_word_block, "foo{" stays whole, and
  // the brace list must then follow after white space.
  auto word = take_till1(skip_white_space(text), kWhiteSpace);
  if (!word) return pass_on(word);
  return skip_brace_word_list(word->rest, memo);
}

ParseResult<WordBlock> parse_word_block(std::string_view text, WalkMemo* memo) {
  // A glued brace ends the name: "rule1{ a }" gives the name "rule1" with rest "{ a }".
  auto word = take_name_before_block(skip_white_space(text));
  if (!word) return pass_on(word);
  auto items = parse_brace_word_list(word->rest, memo);
  if (!items) return pass_on(items);
  return Parsed<WordBlock>{items->rest, {word->value, std::move(items->value)}};
}

ParseResult<std::vector<std::string_view>> parse_brace_word_list(std::string_view text,
                                                                 WalkMemo* memo) {
  return after_open_brace(skip_white_space(text), [memo](std::string_view items) {
    // Word items keep their spaces, and close_brace ends the list; per the header nothing after
    // the "}" is read.
    return closed_list_items<std::string_view>(items, kSeparated, kWordItem, close_brace, memo,
                                               &WalkMemo::word_items);
  });
}

SkipResult skip_brace_word_list(std::string_view text, WalkMemo* memo) {
  return after_open_brace(skip_white_space(text), [memo](std::string_view items) {
    return closed_list(items, kSeparated, kWordItem, close_brace, memo, &WalkMemo::word_items,
                       kDrop);
  });
}

}  // namespace tolvek
