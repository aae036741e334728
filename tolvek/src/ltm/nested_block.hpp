// Skipping what a stanza grammar does not read: unknown attributes, their blocks and lines.
//
// The flat skippers of the grammar (word blocks, bare brace lists) know no nesting: a block two
// levels deep would end at its inner closing brace and hand the outer one to the enclosing
// stanza, which then ends early and loses every later attribute. Virtual servers, pools and
// pool members try the nested skipper just before their flat block skipper, so a nested block
// is consumed whole while a flat one is still left to the flat rules as before.
//
// Skipped text is read with its double-quoted stretches as single units: configurations quote
// free text (descriptions, metadata values, monitor strings), and a brace inside such a text
// must not close or open anything.
//
// The header of a block that these skippers pass over is the word up to white space. A word that
// ends in "{" (`metadata{`) opens its block at that final brace, as if a blank stood before it:
// hand-edited and generated files do not always write the blank, and reading only the word
// before the brace would end the stanza there. Any other word opens its block at the "{" after
// the white space that follows it. A word that begins with a brace does not open a block at its
// last brace: its first brace closes or opens a block of its own.
#pragma once

#include <cstddef>
#include <string_view>

#include "ltm/grammar.hpp"

namespace tolvek {

// The end (one past the closing quote) of the double-quoted stretch that opens with the quote
// at `text[open]`, or npos when that quote opens nothing. A backslash escapes the next
// character, the stretch may span lines and ends at the next unescaped quote. It opens nothing
// when no closing quote follows, or when it would run across a stanza header line (a line that
// starts with a letter and ends in "{"), so an unclosed quote never swallows the next stanza.
// Where a quote may open a stretch at all (the start of a word) is the caller's business.
std::size_t quoted_stretch_end(std::string_view text, std::size_t open,
                               WalkMemo* memo = nullptr);

// White space; a header (above) and its "{"; the text up to the matching "}" (braces counted
// outside quoted stretches, nothing else understood). With `need_inner`, taken only when a "{"
// or a quoted stretch stands inside the block, so that a flat block is an error; a missing "{"
// or a block that is never closed is always one, so the next alternative runs. Nothing after
// the closing "}" is consumed.
SkipResult skip_block(std::string_view text, bool need_inner, WalkMemo* memo = nullptr);

// A flat block of words that a stanza body does not read: white space, a header (above) and its
// "{", then the words and "}" as `skip_brace_word_list` reads them.
SkipResult skip_flat_block(std::string_view text, WalkMemo* memo = nullptr);

// Whether `parse_word_block` can match at `text` (whose leading white space is already skipped):
// a word followed by white space and "{". Between stanzas a word glued to a brace opens nothing:
// a block opened there could run over the stanzas after it.
bool may_open_word_block(std::string_view text);
// Whether the block skippers above can match at `text` (leading white space skipped): a header
// and its "{". Most unknown attributes are plain lines, and this spares them every attempt.
bool may_open_skipped_block(std::string_view text);

// An attribute line that no rule reads: white space; one or more characters other than "{",
// "}", CR and LF, where a quoted stretch that begins a word counts as one character (and may
// run over line ends); white space.
SkipResult skip_unknown_line(std::string_view text, WalkMemo* memo = nullptr);

// A line of a data group or a partition that none of its keys begins, passed over: the block
// opened on its first word (flat or not), else the line; an Error at `text` where neither can
// be taken (the stanza's closing "}").
SkipResult skip_unread_line(std::string_view text, WalkMemo* memo = nullptr);

}  // namespace tolvek
