#include "ltm/nested_block.hpp"

#include <vector>

#include "ltm/walk_memo.hpp"

namespace tolvek {
namespace {

constexpr CharSet kUnknownLineStop{"{}\r\n"};
constexpr CharSet kWordStarters{" \t\r\n{}"};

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

// Whether the header word at the start of `start` (`word_size` bytes) is glued to its brace.
bool glued_to_brace(std::string_view start, std::size_t word_size) {
  return word_size > 1 && start[word_size - 1] == '{' && start[0] != '{' && start[0] != '}';
}

// Where the block of the header word at the start of `start` (`word_size` bytes) opens: at the
// word's last character when it is a "{" glued to the word, else after the white space that
// follows the word.
std::string_view block_after_header(std::string_view start, std::size_t word_size) {
  if (glued_to_brace(start, word_size)) return start.substr(word_size - 1);
  return skip_white_space(start.substr(word_size));
}

// A quote begins a word at the start of the text or after white space or a brace.
bool opens_word(std::string_view text, std::size_t i) {
  return i == 0 || kWordStarters.contains(text[i - 1]);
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
    } else if (c == '"' && opens_word(body, i)) {
      if (const auto end = quoted_stretch_end(body, i, memo); end != std::string_view::npos) {
        scan.inner = scan.quoted = true;
        i = end - 1;
      }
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
  // A brace that begins the word closes or opens a block of its own: it is no header.
  if (!start.empty() && (start.front() == '{' || start.front() == '}'))
    return parse_error(start, ParseErrorKind::IsNot);
  auto word = take_till1(start, kWhiteSpace);
  if (!word) return pass_on(word);
  const auto block = block_after_header(start, word->value.size());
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
    } else if (c == '\n' && is_stanza_header_line(text, i + 1)) {
      break;
    }
  }
  if (memo != nullptr) memo->unclosed_quotes.add(text.data() + open);
  return std::string_view::npos;
}

SkipResult skip_flat_block(std::string_view text, WalkMemo* memo) {
  const auto start = skip_white_space(text);
  auto word = take_till1(start, kWhiteSpace);
  if (!word) return pass_on(word);
  return skip_brace_word_list(block_after_header(start, word->value.size()), memo);
}

bool may_open_word_block(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !kWhiteSpace.contains(text[i])) ++i;
  if (i == 0) return false;
  while (i < text.size() && kWhiteSpace.contains(text[i])) ++i;
  return i < text.size() && text[i] == '{';
}

bool may_open_skipped_block(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !kWhiteSpace.contains(text[i])) ++i;
  if (i == 0) return false;
  if (glued_to_brace(text, i)) return true;
  while (i < text.size() && kWhiteSpace.contains(text[i])) ++i;
  return i < text.size() && text[i] == '{';
}

SkipResult skip_unknown_line(std::string_view text, WalkMemo* memo) {
  text = skip_white_space(text);
  std::size_t i = 0;
  while (i < text.size() && !kUnknownLineStop.contains(text[i])) {
    if (text[i] == '"' && opens_word(text, i)) {
      if (const auto end = quoted_stretch_end(text, i, memo); end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    ++i;
  }
  if (i == 0) return parse_error(text, ParseErrorKind::IsNot);
  return skip_white_space(text.substr(i));
}

SkipResult skip_unread_line(std::string_view text, WalkMemo* memo) {
  SkipResult skipped = parse_error(text, ParseErrorKind::Tag);
  if (may_open_skipped_block(text)) skipped = skip_block(text, /*need_inner=*/false, memo);
  if (!skipped) skipped = skip_unknown_line(text, memo);
  if (!skipped) return parse_error(text, ParseErrorKind::Tag);
  return skipped;
}

}  // namespace tolvek
