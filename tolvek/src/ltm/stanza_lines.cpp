#include "ltm/stanza_lines.hpp"

#include <algorithm>

namespace tolvek {
namespace {

constexpr CharSet kWordStop{" \t{}\r\n"};

// The offset of the first stanza line of `text` that begins after its first byte, or its size.
std::size_t scan_for_stanza_line(std::string_view text) {
  const auto feed = visit_stanza_line_places(
      text, [text](std::size_t at) { return is_stanza_line(text.substr(at + 1)); });
  return feed == std::string_view::npos ? text.size() : feed + 1;
}

struct LineScanForms {
  LineScanForm held[3];
  std::size_t count = 0;
  LineScanForm chosen = LineScanForm::kBytes;
};

// The forms of the line scan, the processor asked once.
LineScanForms& line_scan_forms_here() {
  static LineScanForms forms = [] {
    LineScanForms f;
    f.held[f.count++] = LineScanForm::kBytes;
#if defined(TOLVEK_LINE_SCAN_SSE2)
    f.held[f.count++] = LineScanForm::kSse2;
#endif
#if defined(TOLVEK_LINE_SCAN_AVX2)
    if (__builtin_cpu_supports("avx2")) f.held[f.count++] = LineScanForm::kAvx2;
#endif
    f.chosen = f.held[f.count - 1];
    return f;
  }();
  return forms;
}

}  // namespace

void tell_of_whole_text(ParseError& error, std::string_view text, std::size_t cut) {
  const char* const at = text.data() + cut;
  if (error.outcome == ParseOutcome::Incomplete || error.record.input.data() == at) {
    error = ParseError::error(text.substr(cut), ParseErrorKind::Tag);
  } else if (error.record.input.data() >= text.data() && error.record.input.data() < at) {
    error.record.input = unbounded(text, error.record.input);
  }
}

LineScanForm line_scan_form() { return line_scan_forms_here().chosen; }

std::span<const LineScanForm> line_scan_forms() {
  const auto& forms = line_scan_forms_here();
  return {forms.held, forms.count};
}

bool set_line_scan_form(LineScanForm form) {
  auto& forms = line_scan_forms_here();
  if (std::find(forms.held, forms.held + forms.count, form) == forms.held + forms.count) return false;
  forms.chosen = form;
  return true;
}

bool is_stanza_line(std::string_view line) {
  std::size_t i;
  if (line.starts_with("ltm ")) {
    i = 4;
  } else if (line.starts_with("auth ")) {
    i = 5;
  } else {
    return false;
  }
  // The word is at least one character, and holds no brace: a "{" anywhere after its first
  // character is after the word.
  if (i == line.size() || kWordStop.contains(line[i])) return false;
  const auto rest = line.substr(i + 1);
  // Every header of the text is asked once: most hold their "{" within the next 64 bytes, found
  // without a branch for each byte.
#if defined(__SSE2__)
  if (rest.size() >= kLineScanBytes) {
    std::uint64_t braces = 0;
    std::uint64_t feeds = 0;
    for (std::size_t part = 0; part < kLineScanBytes / sizeof(__m128i); ++part) {
      const auto bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest.data() + part * sizeof(__m128i)));
      const auto shift = part * sizeof(__m128i);
      braces |= std::uint64_t{static_cast<std::uint16_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('{'))))}
                << shift;
      feeds |= std::uint64_t{static_cast<std::uint16_t>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))))}
               << shift;
    }
    if (feeds != 0) return (braces & ((feeds & -feeds) - 1)) != 0;
    if (braces != 0) return true;
  }
#endif
  for (const char c : rest) {
    if (c == '{') return true;
    if (c == '\n') return false;
  }
  return false;
}

std::size_t scan_next_stanza_line(std::string_view text, WalkMemo* memo) {
  if (memo == nullptr) return scan_for_stanza_line(text);
  // Asked from outside the place that the memo knows of: from the noted lines when the walk has
  // them, else by a scan from here; the answer is kept.
  StanzaLineMemo& known = memo->next_stanza_line;
  const char* const from = text.data();
  known.asked_from = from;
  if (const auto* noted = memo->noted_stanza_lines) {
    // The walk asks from places that move forward: the next noted line is at or after the one
    // that answered last.
    std::size_t& next = memo->next_noted_stanza_line;
    if (next > 0 && (*noted)[next - 1] > from)
      next = static_cast<std::size_t>(std::upper_bound(noted->begin(), noted->end(), from) -
                                      noted->begin());
    while (next < noted->size() && (*noted)[next] <= from) ++next;
    known.line = next < noted->size() ? (*noted)[next] : memo->text.data() + memo->text.size();
  } else {
    known.line = from + scan_for_stanza_line(
                            memo->text.substr(static_cast<std::size_t>(from - memo->text.data())));
  }
  const auto offset = static_cast<std::size_t>(known.line - from);
  return offset < text.size() ? offset : text.size();
}

}  // namespace tolvek
