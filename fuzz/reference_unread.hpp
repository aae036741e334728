// Unread text the plain way: what a stanza's rules do not read, found byte by byte with pieces of
// its own, as the yardstick of the library's skippers. Nothing here is fast or shared: each
// piece says one rule and reads the text once more whenever it is asked.
//
// The rules:
// - A quoted stretch opens at a double quote that begins a word (after white space or a brace),
//   runs over line ends, and closes at the first quote that no backslash escapes. It opens
//   nothing when no quote closes it before a line that opens a stanza (a letter first, "{"
//   last).
// - A comment line is a line whose first non-blank byte is "#": a blank is a space or a TAB,
//   and a line begins after a LF or a lone CR.
// - Braces count outside quoted stretches and comment lines.
// - What no rule reads is taken whole: a comment line; a block under a header word; a line of
//   words whose last opens a block; a block that begins its line; else the line up to a brace
//   or its end.
// - A stanza in whose reading a block that never closes is met is still open, and gives no
//   object (reference_walk.hpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ltm/grammar.hpp"

namespace tolvek::reference::unread {

inline constexpr std::size_t kNone = std::string_view::npos;

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_line_end(char c) { return c == '\r' || c == '\n'; }
inline bool is_white(char c) { return is_blank(c) || is_line_end(c); }

// Whether only blanks stand between the start of its line and `at`. Looks back in memory: every
// place asked stands inside a stanza, after the "{" of its header.
inline bool first_on_line(const char* at) {
  while (is_blank(at[-1])) --at;
  return is_line_end(at[-1]);
}

// Whether only blanks follow up to the line end or the end of the text.
inline bool only_blanks_to_line_end(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && is_blank(t[i])) ++i;
  return i == t.size() || is_line_end(t[i]);
}

// The text after the line that `t` is in, and the white space after it.
inline std::string_view after_line(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && !is_line_end(t[i])) ++i;
  return skip_white_space(t.substr(i));
}

// Whether the line that begins at `t[at]` opens a stanza: a letter first and "{" last, before
// blanks and a CR.
inline bool opens_a_stanza(std::string_view t, std::size_t at) {
  if (at >= t.size()) return false;
  const char first = t[at];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  std::size_t end = at;
  while (end < t.size() && t[end] != '\n') ++end;
  while (end > at && (is_blank(t[end - 1]) || t[end - 1] == '\r')) --end;
  return t[end - 1] == '{';
}

// The end of the quoted stretch whose quote is `t[open]`, one past its closing quote, or kNone.
inline std::size_t stretch_end(std::string_view t, std::size_t open) {
  for (std::size_t i = open + 1; i < t.size(); ++i) {
    if (t[i] == '\\') {
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    } else if (t[i] == '\n' && opens_a_stanza(t, i + 1)) {
      return kNone;
    }
  }
  return kNone;
}

// The end of the quoted stretch that opens at `t[i]`, or kNone: a quote opens one only where a
// word begins.
inline std::size_t stretch_at(std::string_view t, std::size_t i) {
  if (t[i] != '"') return kNone;
  const char before = t.data()[static_cast<std::ptrdiff_t>(i) - 1];
  if (!is_white(before) && before != '{' && before != '}') return kNone;
  return stretch_end(t, i);
}

// The same on one line: the quote closes before the line end, and a backslash escapes no line
// end.
inline std::size_t stretch_on_the_line(std::string_view t, std::size_t i) {
  if (t[i] != '"') return kNone;
  const char before = t.data()[static_cast<std::ptrdiff_t>(i) - 1];
  if (!is_white(before) && before != '{' && before != '}') return kNone;
  for (std::size_t j = i + 1; j < t.size() && !is_line_end(t[j]); ++j) {
    if (t[j] == '\\' && j + 1 < t.size() && !is_line_end(t[j + 1])) {
      ++j;
    } else if (t[j] == '"') {
      return j + 1;
    }
  }
  return kNone;
}

// How many blocks that never close the pieces below have met on this thread. A stanza in whose
// reading one is met is still open as its skipped text counts, and gives no object.
inline std::size_t& unclosed_blocks() {
  thread_local std::size_t met = 0;
  return met;
}
inline std::size_t unclosed_blocks_met() { return unclosed_blocks(); }

// From the "{" at `t[open]`: one past its matching "}", or kNone (a block that never closes).
// `inner` learns whether a "{" or a quoted stretch stood inside.
inline std::size_t block_end(std::string_view t, std::size_t open, bool* inner = nullptr) {
  std::size_t depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '{') {
      if (depth > 0 && inner != nullptr) *inner = true;
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return i + 1;
    } else if (c == '#' && first_on_line(t.data() + i)) {
      while (i + 1 < t.size() && !is_line_end(t[i + 1])) ++i;
    } else if (c == '"') {
      const auto end = stretch_at(t, i);
      if (end != kNone) {
        if (inner != nullptr) *inner = true;
        i = end - 1;
      }
    }
  }
  ++unclosed_blocks();
  return kNone;
}

// The word at the start of `t`: a quoted stretch that begins it (closed on its line where
// `on_its_line`), then the run up to white space.
inline std::size_t word_size(std::string_view t, bool on_its_line = false) {
  std::size_t i = 0;
  if (!t.empty() && t[0] == '"') {
    const auto end = on_its_line ? stretch_on_the_line(t, 0) : stretch_at(t, 0);
    if (end != kNone) i = end;
  }
  while (i < t.size() && !is_white(t[i])) ++i;
  return i;
}

// Where the block of the header word at the start of `t` opens: the offset of its "{", or
// kNone. A word that ends in "{" opens it there; any other opens it after the white space that
// follows, else at the first "{" that it holds when "}" follows it at once (`zzb{}`). A word
// that begins with a brace heads nothing. With `on_its_line`, only blanks may stand between the word and its "{".
inline std::size_t header_block(std::string_view t, bool on_its_line = false) {
  if (t.empty() || t[0] == '{' || t[0] == '}') return kNone;
  // On its line (a list), a quoted text over several lines is read by the list's own item rule,
  // and heads nothing.
  if (on_its_line && t[0] == '"' && stretch_on_the_line(t, 0) == kNone && stretch_at(t, 0) != kNone)
    return kNone;
  const auto word = word_size(t, on_its_line);
  if (word > 1 && t[word - 1] == '{') return word - 1;
  std::size_t i = word;
  while (i < t.size() && (on_its_line ? is_blank(t[i]) : is_white(t[i]))) ++i;
  if (i < t.size() && t[i] == '{') return i;
  std::size_t bare = 0;
  if (t[0] == '"') {
    const auto end = on_its_line ? stretch_on_the_line(t, 0) : stretch_at(t, 0);
    if (end != kNone) bare = end;
  }
  // An empty block glued into the word (`zzb{}`), at its first "{".
  for (std::size_t j = bare == 0 ? 1 : bare; j < word; ++j) {
    if (t[j] == '{') return j + 1 < word && t[j + 1] == '}' ? j : kNone;
  }
  return kNone;
}

// A block whose braces do not match, read flat from its "{" at `t[open]`: words up to a TAB, a
// line end or "}" (a quoted stretch one unit), until a "}". One past that "}", or kNone.
inline std::size_t flat_block_end(std::string_view t, std::size_t open) {
  std::size_t i = open + 1;
  for (;;) {
    while (i < t.size() && is_white(t[i])) ++i;
    if (i == t.size()) return kNone;
    if (t[i] == '}') return i + 1;
    while (i < t.size() && t[i] != '\t' && !is_line_end(t[i]) && t[i] != '}') {
      const auto end = t[i] == '"' ? stretch_at(t, i) : kNone;
      i = end == kNone ? i + 1 : end;
    }
    // Words stand apart: one glued to the "}" leaves the block unread.
    if (i < t.size() && t[i] == '}') return kNone;
  }
}

// The line at `t` up to a brace or a line end, a quoted stretch one unit (closed on its line
// where `on_its_line`).
inline std::size_t line_run(std::string_view t, bool on_its_line = false) {
  std::size_t i = 0;
  while (i < t.size() && t[i] != '{' && t[i] != '}' && !is_line_end(t[i])) {
    const auto end = t[i] != '"' ? kNone : on_its_line ? stretch_on_the_line(t, i) : stretch_at(t, i);
    i = end == kNone ? i + 1 : end;
  }
  return i;
}

// A comment line at `t`: the rest after it and the white space after that.
inline std::optional<std::string_view> comment_line(std::string_view t) {
  if (t.empty() || t[0] != '#' || !first_on_line(t.data())) return std::nullopt;
  return after_line(t);
}

// What no rule reads at `t` (white space before it skipped): the rest after it, or nullopt
// where nothing can be taken (the block's own "}", a brace that nothing closes). With
// `whole_lines`, a line that a brace cuts short is not taken.
inline std::optional<std::string_view> unread_line(std::string_view t, bool whole_lines = false) {
  if (t.empty() || t[0] == '}') return std::nullopt;
  if (const auto after = comment_line(t)) return after;
  if (const auto open = header_block(t); open != kNone) {
    if (const auto end = block_end(t, open); end != kNone) return t.substr(end);
    if (const auto end = flat_block_end(t, open); end != kNone) return t.substr(end);
  } else if (t[0] == '{') {
    if (first_on_line(t.data())) {
      if (const auto end = block_end(t, 0); end != kNone) return t.substr(end);
    }
    if (const auto list = skip_list_block(t)) return *list;
  }
  const auto run = line_run(t);
  if (run > 0 && run < t.size() && t[run] == '{') {
    if (const auto end = block_end(t, run); end != kNone) return skip_white_space(t.substr(end));
  }
  if (run == 0) return std::nullopt;
  if (whole_lines && run < t.size() && !is_line_end(t[run])) return std::nullopt;
  return skip_white_space(t.substr(run));
}

// A line that begins with a key of its stanza and that the key's rule does not read: a block
// that holds blocks or quoted stretches, a flat block, else the line up to a brace or its end.
inline std::optional<std::string_view> unread_key_line(std::string_view t) {
  if (const auto open = header_block(t); open != kNone) {
    bool inner = false;
    if (const auto end = block_end(t, open, &inner); end != kNone && inner) return t.substr(end);
    if (const auto end = flat_block_end(t, open); end != kNone) return t.substr(end);
  }
  const auto run = line_run(t);
  if (run == 0) return std::nullopt;
  return skip_white_space(t.substr(run));
}

// What no pair of a key/value block reads at `t`: a comment line, a block whose braces match
// (under a header word or beginning its line), a line whose last word opens such a block, with
// it; else the whole line. A line that a "}" cuts short is not taken: a key without its value
// before the block's "}" (`fqdn { name }`) leaves the block unread.
inline std::optional<std::string_view> unread_pair_line(std::string_view t) {
  if (t.empty() || t[0] == '}') return std::nullopt;
  if (const auto after = comment_line(t)) return after;
  std::size_t open = header_block(t);
  if (open == kNone && t[0] == '{' && first_on_line(t.data())) open = 0;
  if (open != kNone) {
    if (const auto end = block_end(t, open); end != kNone) return t.substr(end);
  }
  const auto run = line_run(t);
  if (run < t.size() && t[run] == '{') {
    if (const auto end = block_end(t, run); end != kNone) return t.substr(end);
  }
  if (run == 0) return std::nullopt;
  if (run < t.size() && !is_line_end(t[run])) return std::nullopt;
  return t.substr(run);
}

}  // namespace tolvek::reference::unread
