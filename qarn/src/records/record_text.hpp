// Small text pieces shared by the str and repr texts of the records and by every format's
// reader and writer, so that each is written once.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qarn {

// "0x" and the address in lower-case hexadecimal without leading zeros. The address is the
// caller's: the texts only show it, and it identifies nothing.
inline void append_address(std::string& out, std::uintptr_t address) {
  char digits[2 * sizeof(std::uintptr_t)];
  const auto result = std::to_chars(digits, digits + sizeof digits, address, 16);
  out += "0x";
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

// The shape of the repr texts: `head`, the address, `between` and `tail`.
inline std::string address_text(std::string_view head, std::uintptr_t address, std::string_view between,
                                std::string_view tail) {
  std::string out(head);
  append_address(out, address);
  out += between;
  out += tail;
  return out;
}

template <class Number>
void append_decimal(std::string& out, Number n) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

// The UTF-8 bytes of a code point; the caller has checked that it is one (no surrogate,
// at most U+10FFFF).
inline void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Sets a text field of a record under construction to `text`, at its exact length: a text that
// fits the buffer the field already has is written into it, a longer one is built at its own
// size and moved in (assigning it may round the new buffer up to twice the old one).
inline void set_text(std::string& field, std::string_view text) {
  if (text.size() <= field.capacity()) {
    field.assign(text);
  } else {
    field = std::string(text);
  }
}

// An optional text field of a record under construction: built in place when present.
inline void set_optional_text(std::optional<std::string>& field,
                              std::optional<std::string_view> text) {
  if (text) {
    field.emplace(*text);
  } else {
    field.reset();
  }
}

// An ASCII digit; takes a byte as char or int, and so also a reader's end-of-text marker.
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace qarn
