#include "ltm/stanza_lines.hpp"

#include <bit>

#include "ltm/walk_memo.hpp"

namespace tolvek {
namespace {

constexpr CharSet kWordStop{" \t{}\r\n"};

// The offset of the first stanza line of `text` that begins after its first byte, or its size.
std::size_t scan_for_stanza_line(std::string_view text) {
  const char* const bytes = text.data();
  const auto is_line_at = [&](std::size_t feed) { return is_stanza_line(text.substr(feed + 1)); };
  std::size_t at = 0;
  for (; at + kLineScanBytes < text.size(); at += kLineScanBytes) {
    for (auto places = stanza_line_places(bytes + at); places != 0; places &= places - 1) {
      const auto feed = at + static_cast<std::size_t>(std::countr_zero(places));
      if (is_line_at(feed)) return feed + 1;
    }
  }
  for (; at + 1 < text.size(); ++at)
    if (may_begin_stanza_line(bytes + at) && is_line_at(at)) return at + 1;
  return text.size();
}

}  // namespace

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
  for (; i < line.size() && line[i] != '\n'; ++i)
    if (line[i] == '{') return true;
  return false;
}

std::size_t next_stanza_line(std::string_view text, WalkMemo* memo) {
  if (memo == nullptr) return scan_for_stanza_line(text);
  StanzaLineMemo& known = memo->next_stanza_line;
  const char* const from = text.data();
  if (from < known.asked_from || from >= known.line) {
    known.asked_from = from;
    known.line = from + scan_for_stanza_line(memo->text.substr(
                            static_cast<std::size_t>(from - memo->text.data())));
  }
  const auto offset = static_cast<std::size_t>(known.line - from);
  return offset < text.size() ? offset : text.size();
}

}  // namespace tolvek
