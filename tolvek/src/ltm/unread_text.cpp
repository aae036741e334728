#include "ltm/unread_text.hpp"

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

// A word glued to an empty block (`x{}`, `"k"{}`) heads that block: the offset of its "{" in the
// word of `size` bytes at the start of `word`, when the first "{" after the quoted stretch that
// may begin the word is followed at once by "}" within the word; nullopt otherwise. A word with
// a "{" inside that opens more than an empty block heads nothing: that "{" is read where it
// stands.
std::optional<std::size_t> glued_empty_block(std::string_view word, std::size_t size,
                                             WalkMemo* memo) {
  std::size_t from = 1;
  if (word.front() == '"') {
    if (const auto end = quoted_word_end(word, 0, memo); end != std::string_view::npos) from = end;
  }
  const auto open = word.substr(0, size).find('{', from);
  if (open == std::string_view::npos || open + 1 >= size || word[open + 1] != '}') return std::nullopt;
  return open;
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
  const auto after = skip_white_space(start.substr(word));
  if (!after.empty() && after.front() == '{') return after;
  if (const auto glued = glued_empty_block(start, word, memo)) return start.substr(*glued);
  return after;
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
// never closes it. `inner` tells whether a "{" or a quoted stretch stood inside; `skipped`
// whether a quoted stretch or a comment line did, whose braces count for nothing.
struct BodyScan {
  std::size_t end = std::string_view::npos;
  bool inner = false;
  bool skipped = false;
};

// `body` starts just after the block's "{", so its first character begins a word, and a look
// back from inside it (`begins_line`) stops at that brace at the latest.
// `counted`, when given, learns which braces were counted.
BodyScan scan_body(std::string_view body, std::vector<bool>* counted, WalkMemo* memo) {
  BodyScan scan;
  // A counter, not recursion: hostile nesting depth costs nothing but the scan.
  std::size_t depth = 1;
  // Most bytes are none of the four that the scan looks at: one test of a table passes them.
  static constexpr CharSet kScanned{"{}#\""};
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (!kScanned.contains(c)) continue;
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
    } else if (c == '#') {
      if (begins_line(body.substr(i))) {
        scan.skipped = true;
        i += line_end_offset(body.substr(i)) - 1;
      }
    } else if (const auto end = quoted_word_end(body, i, memo); end != std::string_view::npos) {
      scan.inner = scan.skipped = true;
      i = end - 1;
    }
  }
  return scan;
}

// After a scan that reached the end of the text without closing its block: marks every
// opening brace of the body that no later closing brace matches. Matching from the right
// needs nothing but a count of the closing braces still waiting for their opening one. When
// quoted stretches or comment lines stood in the body, only the braces outside them count;
// which those are follows from a second scan, since a stretch is only known from its opening
// quote.
void remember_unclosed(std::string_view body, bool skipped, WalkMemo& memo) {
  DeadStarts& dead = memo.unclosed_braces;
  std::vector<bool> counted;
  if (skipped) {
    counted.resize(body.size());
    scan_body(body, &counted, &memo);
  }
  std::size_t waiting = 0;
  for (std::size_t i = body.size(); i-- > 0;) {
    if (skipped && !counted[i]) continue;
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

thread_local std::size_t unclosed_met = 0;

// From a block's "{" at the start of `block` to just past its matching "}"; as skip_block says.
SkipResult skip_braces(std::string_view block, bool need_inner, WalkMemo* memo) {
  auto body = parse_literal(block, "{");
  if (!body) return body;
  // In a walk, a block known never to close is not scanned again: the walker tries the
  // grammars again from every line inside it.
  if (memo != nullptr && memo->unclosed_braces.contains(block.data())) {
    ++unclosed_met;
    return parse_error(block, ParseErrorKind::Tag);
  }
  const auto scan = scan_body(*body, nullptr, memo);
  if (scan.end != std::string_view::npos) {
    if (need_inner && !scan.inner) return parse_error(block, ParseErrorKind::Tag);
    return body->substr(scan.end);
  }
  ++unclosed_met;
  if (memo != nullptr) {
    memo->unclosed_braces.add(block.data());
    remember_unclosed(*body, scan.skipped, *memo);
  }
  return parse_error(block, ParseErrorKind::Tag);
}

}  // namespace

std::size_t unclosed_blocks_met() { return unclosed_met; }

ParseResult<std::string_view> parse_value_line(std::string_view text, std::string_view key,
                                               bool in_entry, WalkMemo* memo) {
  auto after_key = parse_literal(skip_white_space(text), key);
  if (!after_key) return pass_on(after_key);
  const auto value_start = skip_blanks(*after_key);
  if (value_start.size() == after_key->size()) return parse_error(*after_key, ParseErrorKind::IsA);
  auto line = take_line(value_start);
  if (line.value.empty()) return parse_error(value_start, ParseErrorKind::IsNot);
  if (value_start.front() == '"' && !quote_closes_on_line(line.value)) {
    // A stretch over several lines with more after its closing quote is no value of this line
    // (an opening quote lost its closing one, and a later quote closed it): the line keeps its
    // raw value, and costs nothing else.
    const auto end = quoted_stretch_end(value_start, 0, memo);
    if (end != std::string_view::npos) {
      const auto tail = skip_blanks(value_start.substr(end));
      if (tail.empty() || kLineEnds.contains(tail.front()))
        return Parsed<std::string_view>{tail, value_start.substr(0, end)};
    }
    // Else the quote is an ordinary character of the line, which an entry's "}" may end.
  }
  if (in_entry) {
    if (const auto brace = unopened_closing_brace(line.value)) {
      line.rest = value_start.substr(*brace);
      line.value = trim_blanks_back(line.value.substr(0, *brace));
      if (line.value.empty()) return parse_error(value_start, ParseErrorKind::IsNot);
    }
  }
  return line;
}

std::optional<std::size_t> unopened_closing_brace_at(std::string_view line) {
  static constexpr CharSet kQuoteOpeners{" \t{}"};
  std::size_t depth = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 0) return i;
      --depth;
    } else if (c == '"' && (i == 0 || kQuoteOpeners.contains(line[i - 1]))) {
      for (std::size_t j = i + 1; j < line.size(); ++j) {
        if (line[j] == '\\') {
          ++j;
        } else if (line[j] == '"') {
          i = j;
          break;
        }
      }
    }
  }
  return std::nullopt;
}

SkipResult skip_block(std::string_view text, bool need_inner, WalkMemo* memo) {
  const auto start = skip_white_space(text);
  const auto header = block_after_header(start, memo);
  if (!header) return parse_error(start, ParseErrorKind::IsNot);
  return skip_braces(*header, need_inner, memo);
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

namespace {

// The size of the unknown line at `text` (white space before it skipped): the run up to a
// brace or a line end, in which a quoted stretch that begins a word is one unit.
std::size_t unknown_line_size(std::string_view text, WalkMemo* memo) {
  std::size_t i = 0;
  while (i < text.size() && !kUnknownLineStop.contains(text[i])) {
    if (const auto end = quoted_word_end(text, i, memo); end != std::string_view::npos) {
      i = end;
    } else {
      ++i;
    }
  }
  return i;
}

// An unknown line that runs to its line end (or the end of the text), not cut short by a brace:
// the rest after it and the white space that follows.
std::optional<std::string_view> skip_whole_unknown_line(std::string_view text, WalkMemo* memo) {
  const auto size = unknown_line_size(text, memo);
  if (size == 0 || (size < text.size() && !kLineEnds.contains(text[size]))) return std::nullopt;
  return skip_white_space(text.substr(size));
}

template <class R>
bool settles(const R& r) {
  return r || !r.error().is_error();
}

// Whether the rest of the line after an item (or a pair) at `after` holds more words, that a
// line whose last word opens a block may end in: only where the item began its line.
bool more_words_on_the_line(std::string_view text, std::string_view after) {
  const auto next = skip_blanks(after);
  return !next.empty() && !kLineEnds.contains(next.front()) && next.front() != '}' &&
         begins_line(text);
}

}  // namespace

SkipResult skip_unknown_line(std::string_view text, WalkMemo* memo) {
  text = skip_white_space(text);
  const auto size = unknown_line_size(text, memo);
  if (size == 0) return parse_error(text, ParseErrorKind::IsNot);
  return skip_white_space(text.substr(size));
}

bool begins_line(std::string_view text) {
  for (const char* at = text.data();;) {
    const char c = *--at;
    if (c == ' ' || c == '\t') continue;
    return c == '\n' || c == '\r';
  }
}

std::optional<std::string_view> skip_comment_line_at_hash(std::string_view text) {
  if (!begins_line(text)) return std::nullopt;
  return skip_white_space(take_line(text).rest);
}

namespace {

// `skip_unread_line`, whose last alternative, the unknown line, is taken only when it runs to its
// line end where `whole_lines` asks so.
SkipResult skip_unread(std::string_view text, WalkMemo* memo, bool whole_lines) {
  // The block's own "}" ends every body: nothing below takes it.
  if (!text.empty() && text.front() == '}') return parse_error(text, ParseErrorKind::IsNot);
  if (const auto after = skip_comment_line(text)) return *after;
  if (may_open_skipped_block(text, memo)) {
    if (auto r = skip_block(text, /*need_inner=*/false, memo)) return r;
    // A block whose braces do not match may still close by the flat rules.
    if (auto r = skip_flat_block(text, memo); settles(r)) return r;
  } else if (!text.empty() && text.front() == '{') {
    if (begins_line(text)) {
      if (auto r = skip_braces(text, /*need_inner=*/false, memo)) return r;
    }
    // One that does not begin its line, or whose braces do not match, as a bare list.
    if (auto r = skip_list_block(text, memo); settles(r)) return r;
  }
  // The unknown line, read once: a line of several words whose last opens a block that closes
  // (`zzb zzc {` and its lines, `x y { z }`) goes with that block.
  text = skip_white_space(text);
  const auto size = unknown_line_size(text, memo);
  const auto stop = text.substr(size);
  if (size > 0 && !stop.empty() && stop.front() == '{') {
    if (auto block = skip_braces(stop, /*need_inner=*/false, memo)) return skip_white_space(*block);
  }
  if (whole_lines && (size == 0 || (!stop.empty() && !kLineEnds.contains(stop.front()))))
    return parse_error(text, ParseErrorKind::Tag);
  if (size == 0) return parse_error(text, ParseErrorKind::IsNot);
  return skip_white_space(stop);
}

}  // namespace

SkipResult skip_unread_line(std::string_view text, WalkMemo* memo) {
  return skip_unread(text, memo, /*whole_lines=*/false);
}

SkipResult skip_unread_attribute(std::string_view text, WalkMemo* memo) {
  if (may_open_skipped_block(text, memo)) {
    if (auto r = skip_block(text, /*need_inner=*/true, memo); settles(r)) return r;
    if (auto r = skip_flat_block(text, memo); settles(r)) return r;
  }
  return skip_unknown_line(text, memo);
}

SkipResult skip_unread_line_to_its_end(std::string_view text, WalkMemo* memo) {
  return skip_unread(text, memo, /*whole_lines=*/true);
}

namespace {

// The end of the quoted stretch that begins a word at `text[i]` and closes on its line (a
// backslash escapes no line end), or npos. Items of a list are read on their line: a quote that
// closes only on a later line opens nothing there.
std::size_t quoted_word_end_on_line(std::string_view text, std::size_t i) {
  static constexpr CharSet kWordStarters{" \t\r\n{}"};
  if (text[i] != '"' || (i != 0 && !kWordStarters.contains(text[i - 1])))
    return std::string_view::npos;
  for (std::size_t j = i + 1; j < text.size() && !kLineEnds.contains(text[j]); ++j) {
    if (text[j] == '\\' && j + 1 < text.size() && !kLineEnds.contains(text[j + 1])) {
      ++j;
    } else if (text[j] == '"') {
      return j + 1;
    }
  }
  return std::string_view::npos;
}

// Where the block of the header word at the start of `t` opens on the word's own line: the
// offset of its "{", or npos. As `block_after_header`, but a quoted stretch of the word closes on
// its line and only blanks stand between the word and its "{".
std::size_t header_open_on_line(std::string_view t, WalkMemo* memo) {
  if (t.empty() || t.front() == '{' || t.front() == '}') return std::string_view::npos;
  std::size_t bare = 0;
  if (t.front() == '"') {
    if (const auto end = quoted_word_end_on_line(t, 0); end != std::string_view::npos) {
      bare = end;
    } else if (quoted_word_end(t, 0, memo) != std::string_view::npos) {
      // A quoted text over several lines is the list's own item, which heads nothing.
      return std::string_view::npos;
    }
  }
  std::size_t word = bare;
  while (word < t.size() && !kWhiteSpace.contains(t[word])) ++word;
  if (word > 1 && t[word - 1] == '{') return word - 1;
  std::size_t i = word;
  while (i < t.size() && kBlanks.contains(t[i])) ++i;
  if (i < t.size() && t[i] == '{') return i;
  const auto open = t.substr(0, word).find('{', bare == 0 ? 1 : bare);
  if (open == std::string_view::npos || open + 1 >= word || t[open + 1] != '}')
    return std::string_view::npos;
  return open;
}

// The line at `t` up to a brace or its end, a quoted stretch closed on the line one unit.
std::size_t line_run_on_line(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && !kUnknownLineStop.contains(t[i])) {
    const auto end = t[i] == '"' ? quoted_word_end_on_line(t, i) : std::string_view::npos;
    i = end == std::string_view::npos ? i + 1 : end;
  }
  return i;
}

// Where a line of several words at `t` (beginning its line) opens the block of its last word:
// the offset of that "{", which blanks, a line end or "}" follow, and which is not glued to a
// word that begins with a quote; npos otherwise.
std::size_t last_word_block_on_line(std::string_view t) {
  const auto run = line_run_on_line(t);
  if (run >= t.size() || t[run] != '{') return std::string_view::npos;
  const auto words = trim_blanks_back(t.substr(0, run));
  const auto gap = words.find_last_of(" \t");
  if (gap == std::string_view::npos) return std::string_view::npos;
  // A "{" glued to a word that begins with a quote opens nothing there (`"{` begins a quoted
  // text); a lone "{" opens its block whatever stands before it.
  if (!kBlanks.contains(t[run - 1]) && words[gap + 1] == '"') return std::string_view::npos;
  const char after = run + 1 < t.size() ? t[run + 1] : ' ';
  if (!kWhiteSpace.contains(after) && after != '}') return std::string_view::npos;
  return run;
}

}  // namespace

std::string_view skip_unread_blocks_at(std::string_view text, WalkMemo* memo) {
  for (;;) {
    if (const auto after = skip_comment_line(text)) {
      text = *after;
      continue;
    }
    if (text.empty()) return text;
    std::size_t open = std::string_view::npos;
    if (text.front() == '{') {
      if (begins_line(text)) open = 0;
    } else {
      open = header_open_on_line(text, memo);
      if (open == std::string_view::npos && text.front() != '}' && begins_line(text))
        open = last_word_block_on_line(text);
    }
    if (open == std::string_view::npos) return text;
    const auto after = skip_braces(text.substr(open), /*need_inner=*/false, memo);
    if (!after) return text;
    text = skip_white_space(*after);
  }
}

std::string_view skip_unread_pair_blocks(std::string_view text, WalkMemo* memo) {
  for (;;) {
    if (const auto after = skip_comment_line(text)) {
      text = *after;
      continue;
    }
    if (text.empty() || text.front() == '}') return text;
    std::size_t open = header_open_on_line(text, memo);
    if (open == std::string_view::npos) {
      if (text.front() == '{') {
        if (begins_line(text)) open = 0;
      } else {
        const auto run = unknown_line_size(text, memo);
        if (run < text.size() && text[run] == '{') open = run;
      }
    }
    if (open == std::string_view::npos) return text;
    const auto after = skip_braces(text.substr(open), /*need_inner=*/false, memo);
    if (!after) return text;
    text = skip_white_space(*after);
  }
}

std::optional<OneLineBody> one_line_body_on_the_line(std::string_view after_open) {
  static constexpr CharSet kQuoteOpeners{" \t{}"};
  std::size_t depth = 1;
  for (std::size_t i = 0; i < after_open.size(); ++i) {
    const char c = after_open[i];
    if (c == '\n' || c == '\r') return std::nullopt;
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth > 0) continue;
      return OneLineBody{trim_blanks_back(after_open.substr(0, i)), after_open.substr(i + 1)};
    } else if (c == '"' && (i == 0 || kQuoteOpeners.contains(after_open[i - 1]))) {
      // A quoted stretch that closes on this line is one unit. When none closes, no quote later
      // on the line opens one either (any later unescaped quote would have closed this one), so
      // the line is scanned at most once more.
      for (std::size_t j = i + 1; j < after_open.size(); ++j) {
        const char q = after_open[j];
        if (q == '\n' || q == '\r') break;
        if (q == '\\' && j + 1 < after_open.size() && !kLineEnds.contains(after_open[j + 1])) {
          ++j;
        } else if (q == '"') {
          i = j;
          break;
        }
      }
    }
  }
  return std::nullopt;
}

namespace {

// Whether `skip_unread_blocks` may take anything at `text`, for an item of `size` bytes that
// `text` begins with, read as the lists read their items: a "#", a "{" or a quote first, an item
// that ends in "{" (a header glued to its brace) or that a "}" cuts short, a "{" after the item
// on its line, or a "{" later on a line of several words. Only then are the item's place and the
// text after it read again as a header; otherwise the item stands as read. An item whose block
// opens on a later line is an item, and that block is skipped on its own line.
bool may_begin_unread_block(std::string_view text, std::size_t size) {
  const char first = text.front();
  if (first == '#' || first == '{' || first == '"' || text[size - 1] == '{') return true;
  const auto after = text.substr(size);
  if (!after.empty() && after.front() == '}') return true;
  const auto next = skip_blanks(after);
  if (!next.empty() && next.front() == '{') return true;
  // A line of several words whose last opens a block: only a line of several words that holds
  // a "{" costs the look at its block.
  if (!more_words_on_the_line(text, after)) return false;
  const auto line = take_line(text).value;
  return line.find('{', size) != std::string_view::npos;
}

// A list item after the comment lines and blocks that stand before it. A bare item is read
// here as `parse_list_item` reads it; an item that does not read is no header word either, so
// only a "#" or a "{" in its place can be skipped.
ParseResult<std::string_view> parse_body_list_item(std::string_view text, WalkMemo* memo) {
  static constexpr CharSet kItemStop{" \t\r\n}"};
  if (text.empty() || text.front() == '#' || text.front() == '{') {
    return parse_list_item(skip_unread_blocks(text, memo));
  }
  if (text.front() == '"') {
    // A quoted item closed on its line with no "{" after it there (`"Log illegal requests"`)
    // heads no block and ends no line of words that opens one.
    const auto end = quoted_word_end_on_line(text, 0);
    if (end != std::string_view::npos) {
      std::size_t i = end;
      while (i < text.size() && !kLineEnds.contains(text[i]) && text[i] != '{') ++i;
      if (i == text.size() || text[i] != '{') return parse_list_item(text);
    }
    return parse_list_item(skip_unread_blocks(text, memo));
  }
  auto item = take_till1(text, kItemStop);
  if (!item || !may_begin_unread_block(text, item->value.size())) return item;
  return parse_list_item(skip_unread_blocks(text, memo));
}

}  // namespace

ParseResult<std::vector<std::string_view>> parse_body_list_block(std::string_view text,
                                                                 WalkMemo* memo) {
  auto items = parse_literal(skip_white_space(text), "{");
  if (!items) return pass_on(items);
  return closed_list_items<std::string_view>(
      skip_white_space(*items), kSeparated,
      [memo](std::string_view t) { return parse_body_list_item(t, memo); },
      [memo](std::string_view t) { return parse_list_close(skip_unread_blocks(t, memo)); }, memo,
      &WalkMemo::body_list_items);
}

namespace {

// Whether the word item at the start of `text`, `size` bytes long, holds a quoted stretch that
// runs on past it (over its line end, or over a "}" or a TAB that ends the item): a block that
// holds such a quoted value is no entry of words, and is skipped whole.
bool quote_runs_past_item(std::string_view text, std::size_t size, WalkMemo* memo) {
  const auto item = text.substr(0, size);
  for (std::size_t i = item.find('"'); i != std::string_view::npos; i = item.find('"', i + 1)) {
    const auto end = quoted_word_end(text, i, memo);
    if (end == std::string_view::npos) continue;
    if (end > size) return true;
    i = end - 1;
  }
  return false;
}

}  // namespace

ParseResult<WordBlock> parse_body_word_block(std::string_view text, WalkMemo* memo) {
  auto word = take_name_before_block(skip_white_space(text));
  if (!word) return pass_on(word);
  if (quote_runs_past_name(word->value)) return parse_error(skip_white_space(text), ParseErrorKind::Tag);
  auto open = parse_literal(skip_white_space(word->rest), "{");
  if (!open) return pass_on(open);
  auto items = closed_list_items<std::string_view>(
      skip_white_space(*open), kSeparated,
      [memo](std::string_view t) -> ParseResult<std::string_view> {
        const auto start = skip_unread_blocks(t, memo);
        auto item = parse_word_item(start);
        if (item && quote_runs_past_item(start, item->value.size(), memo))
          return parse_error(start, ParseErrorKind::Tag);
        return item;
      },
      [memo](std::string_view t) { return close_brace(skip_unread_blocks(t, memo)); }, memo,
      &WalkMemo::body_word_items);
  if (!items) return pass_on(items);
  return Parsed<WordBlock>{items->rest, {word->value, std::move(items->value)}};
}

namespace {

constexpr CharSet kPairWordStop{" \t\r\n}"};

// A pair of a key/value block: a key of characters other than white space and "}", blanks, a
// value. A value that begins with a quote opening a quoted stretch after which only blanks
// stand on the closing line is that stretch (`zzk "a } b"` is one pair, whose "}" closes
// nothing); else the run up to white space or "}" (`e "}"}`: the pair `e "`, whose line the
// block's "}" cuts short).
ParseResult<KeyValuePair> parse_pair_with_quotes(std::string_view text, WalkMemo* memo) {
  auto key = take_till1(text, kPairWordStop);
  if (!key) return pass_on(key);
  auto blanks = take_while1(key->rest, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return pass_on(blanks);
  const auto value_start = blanks->rest;
  std::size_t size = 0;
  if (!value_start.empty() && value_start.front() == '"') {
    // The whole stretch only where blanks and the line end follow it, as any one-line value.
    if (const auto end = quoted_stretch_end(value_start, 0, memo);
        end != std::string_view::npos) {
      const auto tail = skip_blanks(value_start.substr(end));
      if (tail.empty() || kLineEnds.contains(tail.front())) size = end;
    }
  }
  while (size < value_start.size() && !kPairWordStop.contains(value_start[size])) ++size;
  if (size == 0) return parse_error(value_start, ParseErrorKind::IsNot);
  return Parsed<KeyValuePair>{value_start.substr(size), {key->value, value_start.substr(0, size)}};
}

// Whether the line of pairs from `text` (its start, or where the pairs of its block begin on it)
// reads whole: pairs separated by blanks, up to the line end, the end of the text, or the first
// "}" outside the quoted stretches of the line, which closes the block. nullopt where it does;
// else where its pairs stop. A line that holds a word without its value, or whose last word
// opens a block, does not read; a quoted text that begins it reads as the words it holds (its
// key cannot be one that a block reads).
std::optional<std::string_view> pair_line_unread(std::string_view text, WalkMemo* memo) {
  // Where the line ends: its line end, or a "}" outside the quoted stretches on it.
  const auto* stop = text.data() + unknown_line_size(text, memo);
  const auto start = text;
  for (;;) {
    if (text.empty()) return text;
    auto pair = parse_pair_with_quotes(text, memo);
    if (!pair) return text.data() == start.data() ? start : text;
    const auto after = skip_blanks(pair->rest);
    if (after.empty() || kLineEnds.contains(after.front()) || after.front() == '}') {
      if (after.data() == stop) return std::nullopt;
      return after;
    }
    if (after.front() == '{') return start;
    text = after;
  }
}

// `parse_body_pair`, whose common answer is given here, where the lists of pairs can inline it:
// a pair of bare words alone on its line, read as `parse_key_value_pair` reads it, when nothing
// but a line end or "}" follows it and no comment line, block or quoted text begins there. Its
// words are scanned up to a "{" as well: a "{" in the key or the value is a header glued to its
// block, or the block of a line of words, which the line goes with.
ParseResult<KeyValuePair> parse_body_pair_here(std::string_view text, WalkMemo* memo) {
  static constexpr CharSet kWordOrBraceStop{" \t\r\n{}"};
  const std::size_t n = text.size();
  if (n != 0 && text.front() == '}') return parse_key_value_pair(text);
  if (n != 0 && text.front() != '#' && text.front() != '"') {
    std::size_t key = 0;
    while (key < n && !kWordOrBraceStop.contains(text[key])) ++key;
    std::size_t value = key;
    while (value < n && kBlanks.contains(text[value])) ++value;
    std::size_t end = value;
    while (end < n && !kWordOrBraceStop.contains(text[end])) ++end;
    std::size_t after = end;
    while (after < n && kBlanks.contains(text[after])) ++after;
    if (key != 0 && value != key && end != value && text[value] != '"' &&
        (after == n || kLineEnds.contains(text[after]) || text[after] == '}') &&
        (end == n || text[end] != '{'))
      return Parsed<KeyValuePair>{text.substr(end),
                                  {text.substr(0, key), text.substr(value, end - value)}};
  }
  return parse_body_pair(text, memo);
}

}  // namespace

ParseResult<KeyValuePair> parse_body_pair(std::string_view text, WalkMemo* memo) {
  for (;;) {
    text = skip_unread_pair_blocks(text, memo);
    // A line is read whole or not at all: a line of pairs is read only when every word of it
    // reads as pairs; else it is unread text, every pair of it absent.
    if (const auto unread = text.empty() || text.front() == '}' ? std::nullopt
                                                                 : pair_line_unread(text, memo)) {
      // Only a whole line: one that the block's "}" cuts short leaves the block unread.
      auto skipped = skip_unread_line_to_its_end(text, memo);
      // The error where the line's pairs stopped.
      if (!skipped) return parse_error(*unread, ParseErrorKind::Tag);
      text = *skipped;
      continue;
    }
    auto pair = parse_pair_with_quotes(text, memo);
    if (pair) return pair;
    const auto line = skip_whole_unknown_line(text, memo);
    if (!line) return pair;
    text = *line;
  }
}

SkipResult parse_pairs_close(std::string_view text, WalkMemo* memo) {
  for (;;) {
    if (text.empty() || text.front() != '}') text = skip_unread_pair_blocks(text, memo);
    if (!text.empty() && text.front() == '}') return text.substr(1);
    const auto line = skip_whole_unknown_line(text, memo);
    if (!line) {
      // The error where the line's pairs stopped, as `parse_body_pair` gives it.
      const auto at = text.empty() ? std::nullopt : pair_line_unread(text, memo);
      return parse_error(at ? *at : text, ParseErrorKind::Tag);
    }
    text = *line;
  }
}

SkipResult read_key_value_block(std::string_view text, std::string_view key, WalkMemo* memo,
                                void* context, void (*take)(void*, const KeyValuePair&)) {
  auto after_key = parse_literal(text, key);
  if (!after_key) return after_key;
  auto pairs = parse_literal(skip_white_space(*after_key), "{");
  if (!pairs) return pairs;
  constexpr auto kSpaced = [](std::string_view t, auto&& item, auto&& take_pair) {
    return spaced_list(t, item, take_pair);
  };
  return closed_list(
      skip_white_space(*pairs), kSpaced,
      [memo](std::string_view t) { return parse_body_pair_here(t, memo); },
      [memo](std::string_view t) { return parse_pairs_close(t, memo); }, memo,
      &WalkMemo::key_value_pairs, [&](const KeyValuePair& pair) { take(context, pair); });
}

}  // namespace tolvek
