/*
 * Implements the shared write-rule tests: blankness delegated to tolvek, and a trimmed comparison
 * that folds ASCII letters.
 */
#include "records/record_walk.hpp"

#include "ltm/unicode.hpp"

namespace qarn {

bool is_blank_text(std::string_view text) { return tolvek::is_blank(text); }

namespace {

char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool trimmed_equals_folded(std::string_view text, std::string_view word) {
  const std::string_view trimmed = tolvek::trim_unicode_space(text);
  // Folding maps one byte to one byte, so unequal lengths can never match.
  if (trimmed.size() != word.size()) return false;
  for (std::size_t i = 0; i < trimmed.size(); ++i)
    if (fold_ascii(trimmed[i]) != fold_ascii(word[i])) return false;
  return true;
}

}  // namespace qarn
