// Where one stanza ends at the latest: the next line that opens a stanza.
//
// A hand-edited file loses a closing brace, gains a line "x {" or an open quote. Whatever a
// reader skips or reads as one stretch inside a stanza (an unread block, a list, a quoted
// text), whatever the walk skips between stanzas, and a stanza that is still open, stops at
// the next stanza line: a damaged stanza then costs at most itself, never the stanzas after it.
//
// A stanza line begins in column 0 with "ltm " or "auth ", then a word (a run without blanks or
// braces), and holds a "{" before its line feed: `ltm pool /Common/B {`,
// `ltm node /Common/n { address 1.1.1.1 }`, `auth partition T {`. Unindented nested text
// (`auth {`, a record named `ltm`) and a line of quoted text that reads `auth partition Old`
// open nothing.
//
// Each stanza grammar and each of the walk's skipping rules runs on the text up to the first
// stanza line after the place where it starts (`bounded_by_stanza_line`): everything inside
// then stops there by itself, with no piece of its own to keep in step. A stanza still open
// at that line fails there, at that line, with the kind "Tag".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "ltm/grammar.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvek {

// The first letters of the keywords of a stanza line, which are also the first letters of the
// walk's stanza keywords (walker.cpp counts its stanza lines with the scan below).
inline constexpr char kStanzaLineLetters[] = {'l', 'a'};

// Whether a line feed at `at[0]` is followed by one of kStanzaLineLetters.
inline bool may_begin_stanza_line(const char* at) {
  return at[0] == '\n' && (at[1] == kStanzaLineLetters[0] || at[1] == kStanzaLineLetters[1]);
}

// The places among the kLineScanBytes from `at` where may_begin_stanza_line may hold, one bit
// each, lowest first; the byte after the block is read too. Most blocks have none, so the
// machine's vector instructions test sixteen places at once where it has them, and test the
// two letters as one: with the bits in which they differ set, both read the same (as do a few
// other letters, which the caller then turns away).
inline constexpr std::size_t kLineScanBytes = 64;

inline std::uint64_t stanza_line_places(const char* at) {
  constexpr char kLetterBits = kStanzaLineLetters[0] ^ kStanzaLineLetters[1];
  constexpr char kFoldedLetter = kStanzaLineLetters[0] | kLetterBits;
  static_assert((kStanzaLineLetters[1] | kLetterBits) == kFoldedLetter);
  std::uint64_t places = 0;
#if defined(__SSE2__)
  constexpr std::size_t kParts = kLineScanBytes / sizeof(__m128i);
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i letter_bits = _mm_set1_epi8(kLetterBits);
  const __m128i folded_letter = _mm_set1_epi8(kFoldedLetter);
  __m128i found[kParts];
  __m128i any = _mm_setzero_si128();
  for (std::size_t part = 0; part < kParts; ++part) {
    const char* const from = at + part * sizeof(__m128i);
    const auto here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const auto next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 1));
    found[part] = _mm_and_si128(_mm_cmpeq_epi8(here, line_feed),
                                _mm_cmpeq_epi8(_mm_or_si128(next, letter_bits), folded_letter));
    any = _mm_or_si128(any, found[part]);
  }
  if (_mm_movemask_epi8(any) == 0) return 0;
  for (std::size_t part = 0; part < kParts; ++part)
    places |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(found[part]))}
              << (part * sizeof(__m128i));
#else
  for (std::size_t i = 0; i < kLineScanBytes; ++i)
    places |= static_cast<std::uint64_t>(may_begin_stanza_line(at + i)) << i;
#endif
  return places;
}

// Whether the line that begins at `line` (which the caller knows to begin in column 0) is a
// stanza line.
bool is_stanza_line(std::string_view line);

// The offset of the first stanza line of `text` that begins after its first byte, or the size
// of the text when none does. In a walk the answer is kept, and every later question from a
// place before that line is answered from it: the walk and its stanzas ask from places that
// only move forward, so the text is scanned once.
std::size_t next_stanza_line(std::string_view text, WalkMemo* memo = nullptr);

// `text` up to the first stanza line after its first byte.
inline std::string_view bounded_by_stanza_line(std::string_view text, WalkMemo* memo) {
  return text.substr(0, next_stanza_line(text, memo));
}

// The rest `rest`, a suffix of a bounded view of `text`, as the suffix of `text` itself.
inline std::string_view unbounded(std::string_view text, std::string_view rest) {
  return text.substr(static_cast<std::size_t>(rest.data() - text.data()));
}

// The outcome of `read` on `text` (white space before a stanza already skipped) cut at its next
// stanza line, told of the whole text: the rest and every error record become suffixes of
// `text`, and a stanza that is still open at that line (an error or an incomplete at the cut)
// fails there with "Tag". A text with no stanza line after its start is read as it is.
template <class Read>
auto read_bounded_by_stanza_line(std::string_view text, WalkMemo* memo, Read&& read)
    -> decltype(read(text)) {
  const auto bounded = bounded_by_stanza_line(text, memo);
  if (bounded.size() == text.size()) return read(text);
  auto r = read(bounded);
  if (r) {
    if constexpr (std::is_same_v<decltype(r), SkipResult>)
      *r = unbounded(text, *r);
    else
      r->rest = unbounded(text, r->rest);
    return r;
  }
  ParseError& error = r.error();
  const char* const cut = bounded.data() + bounded.size();
  if (error.outcome == ParseOutcome::Incomplete || error.record.input.data() == cut) {
    error = ParseError::error(text.substr(bounded.size()), ParseErrorKind::Tag);
  } else if (error.record.input.data() >= text.data() && error.record.input.data() < cut) {
    error.record.input = unbounded(text, error.record.input);
  }
  return r;
}

}  // namespace tolvek
