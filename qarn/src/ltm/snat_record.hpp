// The snat pool record.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ltm/ltm_path_record.hpp"
#include "ltm/record_keys.hpp"

namespace qarn {

struct SnatPool {
  LtmPath name;
  std::vector<std::string> members;
  std::string partition;
  friend bool operator==(const SnatPool&, const SnatPool&) = default;
};

inline constexpr std::string_view kSnatPoolRecordName = "SnatPool";
inline constexpr std::array<std::string_view, 3> snat_pool_keys{"name", "members", "partition"};

// Empty name, no members, empty partition.
SnatPool make_default_snat_pool();

// Key matchers for the readers: the key's field number, or none for a key that names no
// field. The TOML twin gives the same answers.
inline FieldIndex identify_snat_pool_field(std::string_view key) {
  return match_record_key(snat_pool_keys, key);
}
inline FieldIndex identify_snat_pool_field_toml(std::string_view key) {
  return match_record_key(snat_pool_keys, key);
}

}  // namespace qarn
