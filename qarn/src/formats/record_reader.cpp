/*
 * Builds the messages of reading failures: the frame's own (missing field, duplicate field,
 * invalid length) and the type and value failures that adapters compose. Each is a new ReaderError
 * left unplaced, so the adapter that catches it can add its position. It also spells a double
 * plainly for those messages, starting from the shortest scientific digits that std::to_chars
 * gives.
 */
#include "formats/record_reader.hpp"

#include <charconv>
#include <cmath>

#include "records/record_text.hpp"

namespace qarn {
namespace {

ReaderError composed(std::string_view head, std::string_view middle, std::string_view tail) {
  std::string message;
  // One allocation covers all three parts.
  message.reserve(head.size() + middle.size() + tail.size());
  message.append(head).append(middle).append(tail);
  return ReaderError{std::move(message)};
}

}  // namespace

ReaderError missing_field_error(std::string_view key) {
  return composed("missing field `", key, "`");
}

ReaderError duplicate_field_error(std::string_view key) {
  return composed("duplicate field `", key, "`");
}

ReaderError invalid_length_error(std::size_t length, std::string_view expected) {
  std::string message = "invalid length ";
  append_decimal(message, length);
  message.append(", expected ").append(expected);
  return ReaderError{std::move(message)};
}

ReaderError invalid_type_error(std::string_view unexpected, std::string_view expected) {
  std::string message = "invalid type: ";
  message.append(unexpected).append(", expected ").append(expected);
  return ReaderError{std::move(message)};
}

ReaderError invalid_value_error(std::string_view unexpected, std::string_view expected) {
  std::string message = "invalid value: ";
  message.append(unexpected).append(", expected ").append(expected);
  return ReaderError{std::move(message)};
}

void append_plain_float(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // Zero is spelled on its own, keeping the sign of negative zero.
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buffer[32];
  // With no precision given, to_chars gives the shortest digits that read back as the same double,
  // always with an exponent.
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  if (scientific.front() == '-') {
    out += '-';
    scientific.remove_prefix(1);
  }
  const std::size_t mark = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, mark))
    if (c != '.') digits += c;
  std::string_view exponent_text = scientific.substr(mark + 1);
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  // The value is d1.d2...dn times ten to the power `exponent`.
  const int count = static_cast<int>(digits.size());
  // The point falls past the digits, so zeros pad them: 1e23 (digits "1", exponent 23) gives "1",
  // then 23 zeros, then ".0".
  if (exponent >= count - 1) {
    out += digits;
    out.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
    out += ".0";
  } else if (exponent >= 0) {
    out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
    out += '.';
    out.append(digits, static_cast<std::size_t>(exponent + 1));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
}

}  // namespace qarn
