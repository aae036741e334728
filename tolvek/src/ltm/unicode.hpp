// Unicode helpers shared by the path matcher, the trimming of texts and the escaping of
// error texts. Texts are UTF-8; a byte that does not start a valid sequence is taken as
// one code point of its own that is neither white space nor a digit.
#pragma once

#include <cstddef>
#include <string_view>

namespace tolvek {

struct DecodedChar {
  char32_t cp;        // U+FFFD stands for an invalid sequence
  std::size_t size;   // bytes taken, at least 1
};

// Decodes the code point that starts at byte `at` of `text` (at < text.size()).
DecodedChar decode_utf8(std::string_view text, std::size_t at);

// The Unicode White_Space property.
bool is_unicode_space(char32_t cp);
// General category Nd.
bool is_unicode_digit(char32_t cp);

// `text` without the White_Space characters at both ends.
std::string_view trim_unicode_space(std::string_view text);
bool is_blank(std::string_view text);

// `text` without one U+FEFF at its very start: editors on some systems save a configuration
// with a byte-order mark, which would otherwise hide the first stanza's keyword.
std::string_view drop_byte_order_mark(std::string_view text);

}  // namespace tolvek
