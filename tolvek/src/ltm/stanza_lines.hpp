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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "ltm/grammar.hpp"
#include "ltm/unread_text.hpp"
#include "ltm/walk_memo.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tolvek {

// The first letters of the keywords of a stanza line, which are also the first letters of the
// walk's stanza keywords (walker.cpp counts its stanza lines with the scan below).
inline constexpr char kStanzaLineLetters[] = {'l', 'a'};

// Whether a line feed at `at[0]` is followed by one of kStanzaLineLetters.
inline bool may_begin_stanza_line(const char* at) {
  return at[0] == '\n' && (at[1] == kStanzaLineLetters[0] || at[1] == kStanzaLineLetters[1]);
}

// The scan for the places where may_begin_stanza_line holds comes in forms: byte by byte
// (every build), sixteen bytes a step with SSE2 (where the compiler targets it) and thirty-two
// with AVX2 (x86-64, where the processor runs it). A scan runs the fastest form that the build
// holds and the processor runs, chosen once; each form finds the same places, and the tests hold
// every form to the byte-by-byte rule on whatever machine runs them.
enum class LineScanForm : std::uint8_t { kBytes, kSse2, kAvx2 };

// The vector forms test kLineScanBytes places from `at` in one step and answer them as bits,
// lowest first; the byte after the block is read too. Most blocks have none.
inline constexpr std::size_t kLineScanBytes = 64;

#if defined(__SSE2__)
#define TOLVEK_LINE_SCAN_SSE2 1
inline std::uint64_t stanza_line_places_sse2(const char* at) {
  constexpr std::size_t kParts = kLineScanBytes / sizeof(__m128i);
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i first_letter = _mm_set1_epi8(kStanzaLineLetters[0]);
  const __m128i second_letter = _mm_set1_epi8(kStanzaLineLetters[1]);
  __m128i found[kParts];
  __m128i any = _mm_setzero_si128();
  for (std::size_t part = 0; part < kParts; ++part) {
    const char* const from = at + part * sizeof(__m128i);
    const auto here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const auto next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 1));
    found[part] = _mm_and_si128(_mm_cmpeq_epi8(here, line_feed),
                                _mm_or_si128(_mm_cmpeq_epi8(next, first_letter),
                                             _mm_cmpeq_epi8(next, second_letter)));
    any = _mm_or_si128(any, found[part]);
  }
  if (_mm_movemask_epi8(any) == 0) return 0;
  std::uint64_t places = 0;
  for (std::size_t part = 0; part < kParts; ++part)
    places |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(found[part]))}
              << (part * sizeof(__m128i));
  return places;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define TOLVEK_LINE_SCAN_AVX2 1
[[gnu::target("avx2")]] inline std::uint64_t stanza_line_places_avx2(const char* at) {
  const __m256i line_feed = _mm256_set1_epi8('\n');
  const __m256i first_letter = _mm256_set1_epi8(kStanzaLineLetters[0]);
  const __m256i second_letter = _mm256_set1_epi8(kStanzaLineLetters[1]);
  const auto* const block = reinterpret_cast<const __m256i*>(at);
  const auto* const shifted = reinterpret_cast<const __m256i*>(at + 1);
  const __m256i next_low = _mm256_loadu_si256(shifted);
  const __m256i next_high = _mm256_loadu_si256(shifted + 1);
  const __m256i low = _mm256_and_si256(
      _mm256_cmpeq_epi8(_mm256_loadu_si256(block), line_feed),
      _mm256_or_si256(_mm256_cmpeq_epi8(next_low, first_letter),
                      _mm256_cmpeq_epi8(next_low, second_letter)));
  const __m256i high = _mm256_and_si256(
      _mm256_cmpeq_epi8(_mm256_loadu_si256(block + 1), line_feed),
      _mm256_or_si256(_mm256_cmpeq_epi8(next_high, first_letter),
                      _mm256_cmpeq_epi8(next_high, second_letter)));
  const __m256i any = _mm256_or_si256(low, high);
  if (_mm256_testz_si256(any, any)) return 0;
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}
#endif

// The form that scans run.
LineScanForm line_scan_form();
// The forms that this build holds and this processor runs, slowest first; the last is the one
// chosen.
std::span<const LineScanForm> line_scan_forms();
// Makes scans run `form` from now on, so that the forms can be compared: false, and nothing
// changed, when `form` is not among line_scan_forms(). Not for use while another thread scans.
bool set_line_scan_form(LineScanForm form);

// Runs `run(form)` with each form of line_scan_forms() in use in turn, then goes back to the
// form that was in use.
template <class Run>
void with_each_line_scan_form(Run&& run) {
  const LineScanForm was = line_scan_form();
  for (const LineScanForm form : line_scan_forms()) {
    set_line_scan_form(form);
    run(form);
  }
  set_line_scan_form(was);
}

// The block loop of visit_stanza_line_places (below) from `at`, which it leaves at the first
// block that it did not read.
#define TOLVEK_VISIT_PLACE_BLOCKS(places_of)                                                 \
  for (; at + kLineScanBytes < text.size(); at += kLineScanBytes) {                          \
    for (auto places = places_of(text.data() + at); places != 0; places &= places - 1) {     \
      const auto feed = at + static_cast<std::size_t>(std::countr_zero(places));             \
      if (visit(feed)) return feed;                                                          \
    }                                                                                        \
  }                                                                                          \
  return std::string_view::npos

#if defined(TOLVEK_LINE_SCAN_SSE2)
template <class Visit>
std::size_t visit_place_blocks_sse2(std::string_view text, std::size_t& at, Visit& visit) {
  TOLVEK_VISIT_PLACE_BLOCKS(stanza_line_places_sse2);
}
#endif

#if defined(TOLVEK_LINE_SCAN_AVX2)
template <class Visit>
[[gnu::target("avx2")]] std::size_t visit_place_blocks_avx2(std::string_view text, std::size_t& at,
                                                            Visit& visit) {
  TOLVEK_VISIT_PLACE_BLOCKS(stanza_line_places_avx2);
}
#endif
#undef TOLVEK_VISIT_PLACE_BLOCKS

// Hands the offset of every line feed of `text` at which may_begin_stanza_line holds to `visit`,
// in order, until `visit` answers true; that offset, or npos when it never does.
template <class Visit>
std::size_t visit_stanza_line_places(std::string_view text, Visit&& visit) {
  std::size_t at = 0;
  std::size_t found = std::string_view::npos;
  switch (line_scan_form()) {
#if defined(TOLVEK_LINE_SCAN_AVX2)
    case LineScanForm::kAvx2:
      found = visit_place_blocks_avx2(text, at, visit);
      break;
#endif
#if defined(TOLVEK_LINE_SCAN_SSE2)
    case LineScanForm::kSse2:
      found = visit_place_blocks_sse2(text, at, visit);
      break;
#endif
    default:  // the byte loop below reads the whole text
      break;
  }
  if (found != std::string_view::npos) return found;
  for (; at + 1 < text.size(); ++at)
    if (may_begin_stanza_line(text.data() + at) && visit(at)) return at;
  return std::string_view::npos;
}

// Whether the line that begins at `line` (which the caller knows to begin in column 0) is a
// stanza line.
bool is_stanza_line(std::string_view line);

// The offset of the first stanza line of `text` that begins after its first byte, or the size
// of the text when none does. In a walk the answer is kept, and every later question from a
// place before that line is answered from it: the walk and its stanzas ask from places that
// only move forward, so the text is scanned once.
std::size_t scan_next_stanza_line(std::string_view text, WalkMemo* memo);
inline std::size_t next_stanza_line(std::string_view text, WalkMemo* memo = nullptr) {
  if (memo != nullptr) {
    const StanzaLineMemo& known = memo->next_stanza_line;
    if (text.data() >= known.asked_from && text.data() < known.line) {
      const auto offset = static_cast<std::size_t>(known.line - text.data());
      return offset < text.size() ? offset : text.size();
    }
  }
  return scan_next_stanza_line(text, memo);
}

// `text` up to the first stanza line after its first byte.
inline std::string_view bounded_by_stanza_line(std::string_view text, WalkMemo* memo) {
  return text.substr(0, next_stanza_line(text, memo));
}

// The rest `rest`, a suffix of a bounded view of `text`, as the suffix of `text` itself.
inline std::string_view unbounded(std::string_view text, std::string_view rest) {
  return text.substr(static_cast<std::size_t>(rest.data() - text.data()));
}

// The failure `error` of a reading of `text` cut at `cut`, told of the whole text: its record a
// suffix of `text`, and "Tag" at the cut for a reading that stopped there.
[[gnu::cold]] void tell_of_whole_text(ParseError& error, std::string_view text, std::size_t cut);

// The outcome of `read` on `text` (white space before a stanza already skipped) cut at its next
// stanza line, told of the whole text: the rest and every error record become suffixes of
// `text`, and a stanza that is still open at that line (an error or an incomplete at the cut)
// fails there with "Tag". A text with no stanza line after its start is read as it is.
template <class Read>
auto read_bounded_by_stanza_line(std::string_view text, WalkMemo* memo, Read&& read)
    -> decltype(read(text)) {
  const auto bounded = bounded_by_stanza_line(text, memo);
  const auto unclosed = unclosed_blocks_met();
  // One result, returned from every path: a stanza's record is large, and moving it costs.
  auto r = read(bounded);
  // A stanza that the skippers find still open gives no object: neither an empty one nor one
  // with values read from inside the open block.
  if (r && unclosed_blocks_met() != unclosed) [[unlikely]]
    r = std::unexpected(ParseError::error(text, ParseErrorKind::Tag));
  if (bounded.size() == text.size()) return r;
  if (r) [[likely]] {
    if constexpr (std::is_same_v<decltype(r), SkipResult>)
      *r = unbounded(text, *r);
    else
      r->rest = unbounded(text, r->rest);
    return r;
  }
  tell_of_whole_text(r.error(), text, bounded.size());
  return r;
}

}  // namespace tolvek
