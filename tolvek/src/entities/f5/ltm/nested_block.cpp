#include "entities/f5/ltm/nested_block.hpp"

#include "entities/f5/ltm/walk_memo.hpp"

namespace tolvek {
namespace {

constexpr CharSet kNestedWordStop{" \t\r\n{}"};

// After a scan that reached the end of the text without closing its block: marks every
// opening brace of the body that no later closing brace matches. Matching from the right
// needs nothing but a count of the closing braces still waiting for their opening one.
void remember_unclosed(std::string_view body, DeadStarts& dead) {
  std::size_t waiting = 0;
  for (std::size_t i = body.size(); i-- > 0;) {
    if (body[i] == '}') {
      ++waiting;
    } else if (body[i] == '{') {
      if (waiting == 0)
        dead.add(body.data() + i);
      else
        --waiting;
    }
  }
}

}  // namespace

SkipResult skip_nested_block(std::string_view text) {
  auto word = take_till1(skip_white_space(text), kNestedWordStop);
  if (!word) return pass_on(word);
  const auto block = skip_white_space(word->rest);
  auto body = parse_literal(block, "{");
  if (!body) return body;
  // In a walk, a block known never to close is not scanned again: the walker tries the
  // grammars again from every line inside it.
  WalkMemo* memo = active_walk_memo();
  if (memo != nullptr && memo->unclosed_braces.contains(block.data()))
    return parse_error(block, ParseErrorKind::Tag);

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
        if (!nested) return parse_error(block, ParseErrorKind::Tag);
        return body->substr(i + 1);
      }
    }
  }
  if (memo != nullptr) {
    memo->unclosed_braces.add(block.data());
    remember_unclosed(*body, memo->unclosed_braces);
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
