#include "entities/f5/ltm/nested_block.hpp"

namespace tolvek {
namespace {

constexpr CharSet kNestedWordStop{" \t\r\n{}"};

}  // namespace

SkipResult skip_nested_block(std::string_view text) {
  auto word = take_till1(skip_white_space(text), kNestedWordStop);
  if (!word) return std::unexpected(word.error());
  const auto block = skip_white_space(word->rest);
  auto body = parse_literal(block, "{");
  if (!body) return body;

  // A counter, not recursion: hostile nesting depth costs nothing but the scan.
  std::size_t depth = 1;
  bool nested = false;
  for (std::size_t i = 0; i < body->size(); ++i) {
    const char c = (*body)[i];
    if (c == '{') {
      ++depth;
      nested = true;
    } else if (c == '}') {
      if (--depth == 0) {
        if (!nested) break;
        return body->substr(i + 1);
      }
    }
  }
  return parse_error(block, ParseErrorKind::Tag);
}

bool may_open_word_block(std::string_view text) {
  auto brace_after = [&](std::size_t i) {
    while (i < text.size() && kWhiteSpace.contains(text[i])) ++i;
    return i < text.size() && text[i] == '{';
  };
  // The word of a word block runs to white space; the word of a nested block also stops at a
  // brace. Each must be followed by white space and "{".
  std::size_t word = 0;
  while (word < text.size() && !kWhiteSpace.contains(text[word])) ++word;
  if (word > 0 && brace_after(word)) return true;
  std::size_t bare = 0;
  while (bare < word && !kNestedWordStop.contains(text[bare])) ++bare;
  return bare > 0 && bare < word && brace_after(bare);
}

}  // namespace tolvek
