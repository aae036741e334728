#include "formats/record_reader.hpp"

#include <charconv>

namespace qarn {
namespace {

ReaderError composed(std::string_view head, std::string_view middle, std::string_view tail) {
  std::string message;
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
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, length).ptr;
  std::string message = "invalid length ";
  message.append(digits, end).append(", expected ").append(expected);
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

}  // namespace qarn
