#include "records/record_walk.hpp"

#include "entities/f5/ltm/unicode.hpp"

namespace qarn {

bool is_blank_text(std::string_view text) { return tolvek::is_blank(text); }

bool trimmed_equals_folded(std::string_view text, std::string_view lower_word) {
  const std::string_view trimmed = tolvek::trim_unicode_space(text);
  if (trimmed.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    char c = trimmed[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

}  // namespace qarn
