#include "ltm/ltm_path.hpp"

#include "ltm/unicode.hpp"

namespace tolvek {
namespace {

bool is_path_word_char(char32_t cp) {
  return cp != '/' && cp != '\\' && cp != ':' && cp != '%' && !is_unicode_space(cp);
}

// Bytes taken by the run of word characters (or of digits) that starts at `at`.
template <typename Pred>
std::size_t run_length(std::string_view text, std::size_t at, Pred pred) {
  std::size_t end = at;
  while (end < text.size()) {
    const auto c = decode_utf8(text, end);
    if (!pred(c.cp)) break;
    end += c.size;
  }
  return end - at;
}

bool all_digits(std::string_view text) {
  return !text.empty() && run_length(text, 0, is_unicode_digit) == text.size();
}

// The name, route-domain and port pieces from `at` to the end. No piece after the name can
// fail once the name has matched (the svc group takes any non-empty rest), so the greedy
// first choice of each piece is the match.
bool match_tail(std::string_view text, std::size_t at, PathGroups& groups) {
  if (at < text.size() && text[at] == '/') ++at;
  const std::size_t name_length = run_length(text, at, is_path_word_char);
  if (name_length == 0) return false;
  groups.name = text.substr(at, name_length);
  at += name_length;

  if (at + 1 < text.size() && text[at] == '%') {
    const std::size_t rd_length = run_length(text, at + 1, is_unicode_digit);
    if (rd_length > 0) {
      groups.rd = text.substr(at + 1, rd_length);
      at += 1 + rd_length;
      if (at < text.size() && text[at] == ':') ++at;
    }
  }

  std::string_view rest = text.substr(at);
  if (rest.empty()) return true;
  if (rest.front() == ':' && rest.size() > 1) rest.remove_prefix(1);
  if (all_digits(rest)) {
    groups.port = rest;
  } else {
    groups.svc = rest;
  }
  return true;
}

}  // namespace

std::optional<PathGroups> match_ltm_path(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode_utf8(text, i);
    if (is_unicode_space(c.cp)) return std::nullopt;
    i += c.size;
  }

  // The partition run is lazy, but a "/" can only follow the whole run of word characters,
  // so there is exactly one candidate.
  const std::size_t start = text.front() == '/' ? 1 : 0;
  const std::size_t run = run_length(text, start, is_path_word_char);
  if (run > 0 && start + run < text.size() && text[start + run] == '/') {
    PathGroups groups;
    if (match_tail(text, start + run + 1, groups)) {
      groups.partition = text.substr(start, run);
      return groups;
    }
  }
  PathGroups groups;
  if (match_tail(text, 0, groups)) return groups;
  return std::nullopt;
}

std::optional<std::uint16_t> parse_u16_ascii(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(ch - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

LtmPathEntity make_path_entity(std::string_view raw) { return {trim_unicode_space(raw)}; }

std::optional<std::string_view> get_path_entity_name(const LtmPathEntity& path) {
  const auto groups = match_ltm_path(path.text);
  if (!groups) return std::nullopt;
  return groups->name;
}

std::optional<std::string_view> get_path_entity_partition(
    const LtmPathEntity& path, std::optional<std::string_view> fallback) {
  const auto groups = match_ltm_path(path.text);
  if (groups && groups->partition) return groups->partition;
  return fallback;
}

void display_path_entity(const LtmPathEntity& path, std::string& out) { out.append(path.text); }

}  // namespace tolvek
