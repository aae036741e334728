// Skipping what a stanza grammar does not read: unknown attributes, their blocks and lines.
//
// The flat skippers of the grammar (word blocks, bare brace lists) know no nesting: a block two
// levels deep would end at its inner closing brace and hand the outer one to the enclosing
// stanza, which then ends early and loses every later attribute. Virtual servers, pools and
// pool members try the nested skipper just before their flat block skipper, so a nested block
// is consumed whole while a flat one is still left to the flat rules as before.
//
// Every skipper here reads its words one way (`quoted_word_end`, `skipped_word_size`): a word
// that begins with a double quote that opens a quoted stretch is that whole stretch (and what
// is glued after it), so a brace or a blank inside a quoted text never opens, closes or ends
// anything. Configurations quote free text (descriptions, metadata values, monitor strings),
// and a quoted key may head a block (`"k { x" { value y }`). A quote that opens no stretch is
// an ordinary character.
//
// The header of a block that these skippers pass over is such a word. A bare word that ends in
// "{" (`metadata{`) opens its block at that final brace, as if a blank stood before it:
// hand-edited and generated files do not always write the blank, and reading only the word
// before the brace would end the stanza there. Any other word opens its block at the "{" after
// the white space that follows it. A word that begins with a brace is never a header: its first
// brace closes or opens a block of its own (a stanza's closing "}" followed by a line "{" must
// stay the stanza's).
//
// None of them runs past the next stanza line: each stanza reads only the text up to it
// (stanza_lines.hpp), and a quoted stretch stops there even outside a stanza.
#pragma once

#include <cstddef>
#include <string_view>

#include "ltm/grammar.hpp"

namespace tolvek {

// The end (one past the closing quote) of the double-quoted stretch that opens with the quote
// at `text[open]`, or npos when that quote opens nothing. A backslash escapes the next
// character, the stretch may span lines and ends at the next unescaped quote. It opens nothing
// when no closing quote follows, or when it would run across a stanza header line (a line that
// starts with a letter and ends in "{") or a stanza line (stanza_lines.hpp), so an unclosed
// quote never swallows the next stanza. Where a quote may open a stretch at all (the start of a
// word) is the caller's business: `quoted_word_end` asks both.
std::size_t quoted_stretch_end(std::string_view text, std::size_t open,
                               WalkMemo* memo = nullptr);

// The end of the quoted stretch that begins a word at `text[i]` (a quote at the start of the
// text or after white space or a brace, which opens a stretch), or npos when none begins there.
// Asked of every byte that the skippers scan, so the common answer costs one comparison.
inline std::size_t quoted_word_end(std::string_view text, std::size_t i, WalkMemo* memo = nullptr) {
  static constexpr CharSet kWordStarters{" \t\r\n{}"};
  if (text[i] != '"' || (i != 0 && !kWordStarters.contains(text[i - 1])))
    return std::string_view::npos;
  return quoted_stretch_end(text, i, memo);
}

// The size of the word of skipped text at the start of `text`: a quoted stretch that begins it,
// then the run up to white space.
std::size_t skipped_word_size(std::string_view text, WalkMemo* memo = nullptr);

// White space; a header (above) and its "{"; the text up to the matching "}" (braces counted
// outside quoted stretches, nothing else understood). With `need_inner`, taken only when a "{"
// or a quoted stretch stands inside the block, so that a flat block is an error; a missing "{"
// or a block that is never closed is always one, so the next alternative runs. Nothing after
// the closing "}" is consumed.
SkipResult skip_block(std::string_view text, bool need_inner, WalkMemo* memo = nullptr);

// A flat block of words that a stanza body does not read: white space, a header (above) and its
// "{", then the words and "}" as `skip_brace_word_list` reads them, except that a quoted
// stretch that begins a word inside an item is one unit.
SkipResult skip_flat_block(std::string_view text, WalkMemo* memo = nullptr);

// Whether `parse_word_block` can match at `text` (whose leading white space is already skipped):
// a word followed by white space and "{". Between stanzas a word glued to a brace opens nothing:
// a block opened there could run over the stanzas after it.
bool may_open_word_block(std::string_view text);
// Whether the block skippers above can match at `text` (leading white space skipped): a header
// and its "{". Most unknown attributes are plain lines, and this spares them every attempt.
bool may_open_skipped_block(std::string_view text, WalkMemo* memo = nullptr);

// An attribute line that no rule reads: white space; one or more characters other than "{",
// "}", CR and LF, where a quoted stretch that begins a word is one unit (and may run over line
// ends); white space.
SkipResult skip_unknown_line(std::string_view text, WalkMemo* memo = nullptr);

// A line of a data group or a partition that none of its keys begins, passed over: the block
// opened on its first word (flat or not), else the line; an Error at `text` where neither can
// be taken (the stanza's closing "}").
SkipResult skip_unread_line(std::string_view text, WalkMemo* memo = nullptr);

}  // namespace tolvek
