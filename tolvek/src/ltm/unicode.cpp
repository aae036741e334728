#include "ltm/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tolvek {

DecodedChar decode_utf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = static_cast<int32_t>(at);
  const auto length = static_cast<int32_t>(text.size());
  UChar32 cp;
  U8_NEXT(bytes, i, length, cp);
  if (cp < 0) return {0xFFFD, 1};
  return {static_cast<char32_t>(cp), static_cast<std::size_t>(i) - at};
}

bool is_unicode_space(char32_t cp) {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

bool is_unicode_digit(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  return u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER;
}

std::string_view trim_unicode_space(std::string_view text) {
  // Names nearly always begin and end with a printable ASCII character: a whole code point,
  // and never white space, so there is nothing to trim.
  const auto printable = [](char c) { return c > ' ' && c < '\x7f'; };
  if (!text.empty() && printable(text.front()) && printable(text.back())) return text;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto c = decode_utf8(text, start);
    if (!is_unicode_space(c.cp)) break;
    start += c.size;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the first byte of the last code point.
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80 && end - begin < 4) --begin;
    const auto c = decode_utf8(text, begin);
    if (begin + c.size != end) {
      // Not a whole sequence ending here: the last byte stands alone and is no white space.
      break;
    }
    if (!is_unicode_space(c.cp)) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

std::string_view drop_byte_order_mark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (text.starts_with(kMark)) text.remove_prefix(kMark.size());
  return text;
}

}  // namespace tolvek
