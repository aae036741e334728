#include "ltm/nested_block.hpp"

#include <optional>
#include <vector>

#include "ltm/closed_list.hpp"
#include "ltm/stanza_lines.hpp"
#include "ltm/walk_memo.hpp"

namespace tolvek {
namespace {

constexpr CharSet kUnknownLineStop{"{}\r\n"};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the line that starts at `at` is a stanza header: a letter in its first column and
// "{" as its last character before trailing blanks and CR.
bool is_stanza_header_line(std::string_view text, std::size_t at) {
  if (at >= text.size() || !is_ascii_letter(text[at])) return false;
  std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return end > at && text[end - 1] == '{';
}

// Where the block of the header word at the start of `start` opens (its "{" is not checked), or
// nullopt when no word there can be a header. A word that ends in "{" (not inside a quoted
// stretch) opens its block at that brace; any other word opens it after the white space that
// follows it. A word that begins with a brace is no header: that brace closes or opens a block
// of its own.
std::optional<std::string_view> block_after_header(std::string_view start, WalkMemo* memo) {
  if (start.empty() || start.front() == '{' || start.front() == '}') return std::nullopt;
  const std::size_t word = skipped_word_size(start, memo);
  if (word > 1 && start[word - 1] == '{') return start.substr(word - 1);
  return skip_white_space(start.substr(word));
}

// An item of a flat block that a stanza skips: the run up to a TAB, a line end or "}" of the
// grammar's word items, in which a quoted stretch that begins a word is one unit.
[[gnu::always_inline]] inline ParseResult<std::string_view> parse_skipped_item(std::string_view text,
                                                                        WalkMemo* memo) {
  static constexpr CharSet kStopOrQuote{"\t\r\n}\""};
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && !kStopOrQuote.contains(text[i])) ++i;
    if (i == text.size() || text[i] != '"') break;
    const auto end = quoted_word_end(text, i, memo);
    i = end == std::string_view::npos ? i + 1 : end;
  }
  if (i == 0) return parse_error(text, ParseErrorKind::IsNot);
  return Parsed<std::string_view>{text.substr(i), text.substr(0, i)};
}

// The brace scan of a block body: the offset just past its closing "}", or npos when the body
// never closes it. `inner` tells whether a "{" or a quoted stretch stood inside.
struct BodyScan {
  std::size_t end = std::string_view::npos;
  bool inner = false;
  bool quoted = false;
};

// `body` starts just after the block's "{", so its first character begins a word.
// `counted`, when given, learns which braces were counted.
BodyScan scan_body(std::string_view body, std::vector<bool>* counted, WalkMemo* memo) {
  BodyScan scan;
  // A counter, not recursion: hostile nesting depth costs nothing but the scan.
  std::size_t depth = 1;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '{') {
      ++depth;
      scan.inner = true;
      if (counted != nullptr) (*counted)[i] = true;
    } else if (c == '}') {
      if (counted != nullptr) (*counted)[i] = true;
      if (--depth == 0) {
        scan.end = i + 1;
        return scan;
      }
    } else if (const auto end = quoted_word_end(body, i, memo); end != std::string_view::npos) {
      scan.inner = scan.quoted = true;
      i = end - 1;
    }
  }
  return scan;
}

// After a scan that reached the end of the text without closing its block: marks every
// opening brace of the body that no later closing brace matches. Matching from the right
// needs nothing but a count of the closing braces still waiting for their opening one. When
// quoted stretches stood in the body, only the braces outside them count; which those are
// follows from a second scan, since a stretch is only known from its opening quote.
void remember_unclosed(std::string_view body, bool quoted, WalkMemo& memo) {
  DeadStarts& dead = memo.unclosed_braces;
  std::vector<bool> counted;
  if (quoted) {
    counted.resize(body.size());
    scan_body(body, &counted, &memo);
  }
  std::size_t waiting = 0;
  for (std::size_t i = body.size(); i-- > 0;) {
    if (quoted && !counted[i]) continue;
    if (body[i] == '}') {
      ++waiting;
    } else if (body[i] == '{') {
      if (waiting == 0)
        dead.add(body.data() + i);
      else
        --waiting;
    }
  }
}

}  // namespace

SkipResult skip_block(std::string_view text, bool need_inner, WalkMemo* memo) {
  const auto start = skip_white_space(text);
  const auto header = block_after_header(start, memo);
  if (!header) return parse_error(start, ParseErrorKind::IsNot);
  const auto block = *header;
  auto body = parse_literal(block, "{");
  if (!body) return body;
  // In a walk, a block known never to close is not scanned again: the walker tries the
  // grammars again from every line inside it.
  if (memo != nullptr && memo->unclosed_braces.contains(block.data()))
    return parse_error(block, ParseErrorKind::Tag);
  const auto scan = scan_body(*body, nullptr, memo);
  if (scan.end != std::string_view::npos) {
    if (need_inner && !scan.inner) return parse_error(block, ParseErrorKind::Tag);
    return body->substr(scan.end);
  }
  if (memo != nullptr) {
    memo->unclosed_braces.add(block.data());
    remember_unclosed(*body, scan.quoted, *memo);
  }
  return parse_error(block, ParseErrorKind::Tag);
}

std::size_t quoted_stretch_end(std::string_view text, std::size_t open, WalkMemo* memo) {
  if (memo != nullptr && memo->unclosed_quotes.contains(text.data() + open))
    return std::string_view::npos;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '"') {
      return i + 1;
    } else if (c == '\n' && (is_stanza_header_line(text, i + 1) ||
                             is_stanza_line(text.substr(i + 1)))) {
      break;
    }
  }
  if (memo != nullptr) memo->unclosed_quotes.add(text.data() + open);
  return std::string_view::npos;
}

std::size_t skipped_word_size(std::string_view text, WalkMemo* memo) {
  std::size_t i = 0;
  if (!text.empty()) {
    if (const auto end = quoted_word_end(text, 0, memo); end != std::string_view::npos) i = end;
  }
  while (i < text.size() && !kWhiteSpace.contains(text[i])) ++i;
  return i;
}

SkipResult skip_flat_block(std::string_view text, WalkMemo* memo) {
  const auto start = skip_white_space(text);
  const auto header = block_after_header(start, memo);
  if (!header) return parse_error(start, ParseErrorKind::IsNot);
  auto items = parse_literal(*header, "{");
  if (!items) return items;
  const auto item = [memo](std::string_view t) { return parse_skipped_item(t, memo); };
  return closed_list<&WalkMemo::word_items>(skip_white_space(*items), kSeparated, item,
                                            close_brace, memo, &WalkMemo::skipped_items, kDrop);
}

bool may_open_word_block(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !kWhiteSpace.contains(text[i])) ++i;
  if (i == 0) return false;
  while (i < text.size() && kWhiteSpace.contains(text[i])) ++i;
  return i < text.size() && text[i] == '{';
}

bool may_open_skipped_block(std::string_view text, WalkMemo* memo) {
  const auto block = block_after_header(text, memo);
  return block && !block->empty() && block->front() == '{';
}

SkipResult skip_unknown_line(std::string_view text, WalkMemo* memo) {
  text = skip_white_space(text);
  std::size_t i = 0;
  while (i < text.size() && !kUnknownLineStop.contains(text[i])) {
    if (const auto end = quoted_word_end(text, i, memo); end != std::string_view::npos) {
      i = end;
    } else {
      ++i;
    }
  }
  if (i == 0) return parse_error(text, ParseErrorKind::IsNot);
  return skip_white_space(text.substr(i));
}

SkipResult skip_unread_line(std::string_view text, WalkMemo* memo) {
  SkipResult skipped = parse_error(text, ParseErrorKind::Tag);
  if (may_open_skipped_block(text, memo)) skipped = skip_block(text, /*need_inner=*/false, memo);
  if (!skipped) skipped = skip_unknown_line(text, memo);
  if (!skipped) return parse_error(text, ParseErrorKind::Tag);
  return skipped;
}

}  // namespace tolvek
