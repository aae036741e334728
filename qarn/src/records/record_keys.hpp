// Matching a serialised key against a record's key list, for the one key matcher that every
// record's reader uses: the whole key, byte for byte and case-sensitively, with no trimming
// or aliases.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace qarn {

// A field number: the key's position in its record's key list.
using FieldIndex = std::optional<std::size_t>;

inline FieldIndex match_record_key(std::span<const std::string_view> keys, std::string_view key) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return i;
  return std::nullopt;
}

}  // namespace qarn
