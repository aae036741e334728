// Pieces of the str and repr texts of the record classes.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace qarn {

// "0x" and the address in lower-case hexadecimal without leading zeros. The address is the
// caller's: the texts only show it, and it identifies nothing.
inline void append_address(std::string& out, std::uintptr_t address) {
  char digits[2 * sizeof(std::uintptr_t)];
  const auto result = std::to_chars(digits, digits + sizeof digits, address, 16);
  out += "0x";
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

template <class Number>
void append_decimal(std::string& out, Number n) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

}  // namespace qarn
