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
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Whether the value `line` (one line, beginning with a double quote) holds the quote that
// closes that first one: the stretch then closes on its line.
inline bool quote_closes_on_line(std::string_view line) {
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      return true;
    }
  }
  return false;
}

// Whether the bare name `name` (a run up to white space) begins with a quote that it does not
// close: that quote begins a quoted text that runs on past the name (`"q { x" y`,
// `"/Common/my {profile" { }`), so the line is no entry of a block that reads bare names, and
// what stands there is skipped as unread text. A name that closes its quote stays a name.
inline bool quote_runs_past_name(std::string_view name) {
  return !name.empty() && name.front() == '"' && !quote_closes_on_line(name);
}


// The offset in the value `line` (one line) of a "}" that no "{" of the line opens, when the
// line ends in such a "}" (blanks after it allowed): braces are counted outside the quoted
// stretches that close on the line. nullopt otherwise; most lines end in no "}" at all.
std::optional<std::size_t> unopened_closing_brace_at(std::string_view line);
inline std::optional<std::size_t> unopened_closing_brace(std::string_view line) {
  const auto trimmed = trim_blanks_back(line);
  if (trimmed.empty() || trimmed.back() != '}') return std::nullopt;
  return unopened_closing_brace_at(trimmed);
}

// A value line as the stanza readers read it: white space, the key, blanks, the rest of the
// line as written. A value that begins with a quote opening a quoted stretch not closed on its
// line is that whole stretch as written, quotes included, when only blanks follow its closing
// quote on its line; else, and where the quote opens no stretch, it is an ordinary character. In an entry (`in_entry`), a line that ends in a "}" that no "{" of the
// line opens ends the entry there: the value ends before the blanks before that "}", which is
// left in the rest.
ParseResult<std::string_view> parse_value_line(std::string_view text, std::string_view key,
                                               bool in_entry, WalkMemo* memo = nullptr);

// How many times, on this thread, the skippers have met a block that never closes before the
// end of the text they read (a stanza's text ends at the next stanza line). A stanza in which
// one is met is still open as the skippers count its braces, and gives no object
// (`read_bounded_by_stanza_line`), whatever its reader made of the rest.
std::size_t unclosed_blocks_met();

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

// What a stanza reads is its keys' lines and blocks; a line or block of anything else costs
// only itself, wherever it stands: between attributes, between the entries of a block, inside
// an entry. Hand-edited files carry comments and stray lines, and devices write lines that no
// rule here reads (`app-service`, `metadata` blocks, persist and profile entries of shapes
// that the grammar has no rule for).
//
// Whether `text` is the first word of its line: only blanks stand before it on the line.
// `text` must stand after a "{" of the same text (inside a block), so that the look back stops
// there at the latest.
bool begins_line(std::string_view text);
// A comment line at `text` (white space before it skipped): "#" as the first character of its
// line. It ends at its line end; braces and quotes in it count for nothing. The rest after it
// and the white space that follows, or nullopt where no comment line begins. `text` stands
// inside a block, as for `begins_line`.
std::optional<std::string_view> skip_comment_line_at_hash(std::string_view text);
// Asked before every entry and item, so the common answer costs one comparison.
inline std::optional<std::string_view> skip_comment_line(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  return skip_comment_line_at_hash(text);
}

// What no rule of a stanza body reads, at `text` (white space before it skipped; `text` inside
// a block, as for `begins_line`): a comment line; a block under a header word, with or without
// inner blocks (braces matched), or one whose braces do not match but that the flat rules
// close; a block without a header that begins its line (braces matched); a bare brace list;
// a line of several words whose last opens a block (braces matched), with that block; else an
// unknown line (`skip_unknown_line`). An Error at `text` where none can be taken: the
// block's "}", or a brace that nothing closes.
SkipResult skip_unread_line(std::string_view text, WalkMemo* memo = nullptr);

// A line that begins with a key of its stanza and that the key's rule does not read is passed
// over as such lines always were, so that a key's rule keeps its outcome: a block that holds
// further blocks, a flat word block, else the line up to its first brace (a brace list after
// the key is then left to fail the stanza).
SkipResult skip_unread_attribute(std::string_view text, WalkMemo* memo = nullptr);

// The same for a snat pool, whose unknown line must end at its line end or open a block that
// closes: a line cut short by a "}" (`description x }`, the stanza written on one line) is
// refused, as the stanza's rule for its lines always did.
SkipResult skip_unread_line_to_its_end(std::string_view text, WalkMemo* memo = nullptr);

// The comment lines and blocks that stand at `text` among the items of a list, and the white
// space after each: the rest where the next item begins. Items are read on their line, so a
// block is taken only where it opens on its header's line (a quoted stretch in the header closed
// on that line): under a header word, glued to it, or without one at the start of its line; or
// after a line of several words whose last, not quoted, opens it, with blanks, a line end or
// "}" after its "{". Only blocks whose braces match are taken. Never fails. `text` inside a
// block, as for `begins_line`.
std::string_view skip_unread_blocks_at(std::string_view text, WalkMemo* memo);
// The same among the pairs of a key/value block, where any line whose run up to a brace stops
// at a "{" goes with that block when its braces match (`e b{}`, `name a{ x }`): a pair's value
// holds no brace.
std::string_view skip_unread_pair_blocks(std::string_view text, WalkMemo* memo);
// Asked before every item and every closing brace of a list: a "}" costs one comparison.
inline std::string_view skip_unread_blocks(std::string_view text, WalkMemo* memo = nullptr) {
  if (text.empty() || text.front() == '}') return text;
  return skip_unread_blocks_at(text, memo);
}

// An entry whose block closes on the line that opens it (`/Common/a:80 { address 10.0.0.1 }`)
// reads as the same entry written on lines: `after_open` is the text right after the entry's
// "{". When the "}" that matches it (braces counted outside quoted stretches that close on the
// line) stands on the same line, the body between them without the blanks before that "}", and
// the rest after it; nullopt otherwise.
struct OneLineBody {
  std::string_view body;
  std::string_view rest;
};
std::optional<OneLineBody> one_line_body_on_the_line(std::string_view after_open);
// Most entries open a line of their own after their "{", or are empty (`/Common/http { }`):
// those answers cost a look at the blanks.
inline std::optional<OneLineBody> one_line_body(std::string_view after_open) {
  const auto rest = skip_blanks(after_open);
  if (rest.empty() || kLineEnds.contains(rest.front())) return std::nullopt;
  if (rest.front() == '}') return OneLineBody{after_open.substr(0, 0), rest.substr(1)};
  return one_line_body_on_the_line(after_open);
}

// The body of an entry from `after_open`, right after its "{": `lines` reads the lines of the
// body (a SkipResult of the text and the memo, with the rest before the entry's "}"). An entry
// on one line is read from its body alone, which its lines must take whole; the outcome is the
// rest after the entry's "}" and the white space after it.
template <class Lines>
SkipResult read_entry_body(std::string_view after_open, WalkMemo* memo, Lines&& lines) {
  if (const auto one = one_line_body(after_open)) {
    // An empty body (`/Common/http { }`) has no line to read.
    if (one->body.empty()) return skip_white_space(one->rest);
    // Within one line nothing is read twice from another place, so no memo is needed; and the
    // body ends before its "}", where the memo's facts about the whole text do not hold.
    auto read = lines(one->body, static_cast<WalkMemo*>(nullptr));
    if (!read) return read;
    const auto left = skip_white_space(*read);
    if (!left.empty())
      return parse_error(after_open.substr(static_cast<std::size_t>(left.data() - after_open.data())),
                         ParseErrorKind::Tag);
    return skip_white_space(one->rest);
  }
  auto read = lines(after_open, memo);
  if (!read) return read;
  return parse_block_close(*read);
}

// A brace list of a stanza body (rules, vlans, a snat pool's members): `parse_list_block`, where
// comment lines and blocks between the items are skipped (`skip_unread_blocks`).
ParseResult<std::vector<std::string_view>> parse_body_list_block(std::string_view text,
                                                                 WalkMemo* memo = nullptr);
// A policies entry: `parse_word_block`, where comment lines and blocks between the words are
// skipped.
ParseResult<WordBlock> parse_body_word_block(std::string_view text, WalkMemo* memo = nullptr);
// The next pair of a key/value block at `text`: the comment lines, blocks and whole lines that
// read as no pair before it are skipped (a line that a brace cuts short is not: `fqdn { name }`
// stays a block that does not read). The Error of the pair where none reads.
ParseResult<KeyValuePair> parse_body_pair(std::string_view text, WalkMemo* memo = nullptr);
// The "}" of a key/value block, after what `parse_body_pair` skips.
SkipResult parse_pairs_close(std::string_view text, WalkMemo* memo = nullptr);
// The key (white space before it is the caller's), white space, "{", white space, the pairs
// (`parse_body_pair`), white space, "}"; nothing after the "}". Each pair goes to `take` (with
// `context`) as it is read, and nothing is gathered. A block that fails may have handed some
// pairs over; the outcome is then its error.
SkipResult read_key_value_block(std::string_view text, std::string_view key, WalkMemo* memo,
                                void* context, void (*take)(void*, const KeyValuePair&));
template <class Take>
SkipResult read_key_value_block(std::string_view text, std::string_view key, WalkMemo* memo,
                                Take&& take) {
  return read_key_value_block(text, key, memo, &take, [](void* context, const KeyValuePair& pair) {
    (*static_cast<std::remove_reference_t<Take>*>(context))(pair);
  });
}

// The entries of a block (members, profiles, persist entries, records, policies) from `text`,
// right after the block's "{", up to its "}" (left in the rest, with the white space before it
// skipped): at each place a comment line is skipped, else `entry` (a SkipResult of the text
// after white space) reads one entry, else what it could not read is skipped by
// `skip_unread_line`. Ends without an error where neither reads (the caller's "}" then
// decides); an outcome other than Error from `entry` or the skipper is passed on.
template <class Entry>
SkipResult read_entries(std::string_view text, WalkMemo* memo, Entry&& entry) {
  for (;;) {
    const auto t = skip_white_space(text);
    if (t.empty() || t.front() == '}') return t;
    if (const auto after = skip_comment_line(t)) {
      text = *after;
      continue;
    }
    auto read = entry(t);
    if (read) {
      text = *read;
      continue;
    }
    if (!read.error().is_error()) return read;
    auto skipped = skip_unread_line(t, memo);
    if (!skipped) {
      if (!skipped.error().is_error()) return skipped;
      return t;
    }
    text = *skipped;
  }
}

}  // namespace tolvek
