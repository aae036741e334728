#include "ltm/stanza_lines.hpp"

namespace tolvek {
namespace {

constexpr CharSet kWordStop{" \t{}\r\n"};

// The offset of the first stanza line of `text` that begins after its first byte, or its size.
std::size_t scan_for_stanza_line(std::string_view text) {
  const auto feed = visit_stanza_line_places(
      text, [text](std::size_t at) { return is_stanza_line(text.substr(at + 1)); });
  return feed == std::string_view::npos ? text.size() : feed + 1;
}

}  // namespace

#if defined(TOLVEK_LINE_SCAN_AVX2)
bool line_scan_has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

bool is_stanza_line(std::string_view line) {
  std::size_t i;
  if (line.starts_with("ltm ")) {
    i = 4;
  } else if (line.starts_with("auth ")) {
    i = 5;
  } else {
    return false;
  }
  const std::size_t word = i;
  while (i < line.size() && !kWordStop.contains(line[i])) ++i;
  if (i == word) return false;
  // Every header of the text is asked once: the library's searches cost less than a loop here.
  const auto rest = line.substr(i);
  const auto brace = rest.find('{');
  return brace != std::string_view::npos && rest.substr(0, brace).find('\n') == std::string_view::npos;
}

std::size_t scan_next_stanza_line(std::string_view text, WalkMemo* memo) {
  if (memo == nullptr) return scan_for_stanza_line(text);
  // Asked from outside the place that the memo knows of: scan from here, and keep the answer.
  StanzaLineMemo& known = memo->next_stanza_line;
  const char* const from = text.data();
  known.asked_from = from;
  known.line = from + scan_for_stanza_line(
                          memo->text.substr(static_cast<std::size_t>(from - memo->text.data())));
  const auto offset = static_cast<std::size_t>(known.line - from);
  return offset < text.size() ? offset : text.size();
}

}  // namespace tolvek
