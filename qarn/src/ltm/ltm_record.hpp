// The whole parsed configuration: five lists in text order.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "ltm/data_group_record.hpp"
#include "ltm/partition_record.hpp"
#include "ltm/pool_record.hpp"
#include "ltm/snat_record.hpp"
#include "ltm/vs_record.hpp"

namespace qarn {

struct Ltm {
  std::vector<Partition> partitions;
  std::vector<Virtual> virtual_servers;
  std::vector<Pool> pools;
  std::vector<SnatPool> snat_pools;
  std::vector<DataGroup> data_groups;
  friend bool operator==(const Ltm&, const Ltm&) = default;
};

inline constexpr std::string_view kLtmRecordName = "LTM";
inline constexpr std::array<std::string_view, 5> ltm_keys{"partitions", "virtual_servers", "pools",
                                                          "snat_pools", "data_groups"};

// Five empty lists (the walker, not the default, adds the "Common" partition).
Ltm make_default_ltm();

// Key matchers for the readers: the key's field number, or none for a key that names no
// field. The TOML twin gives the same answers.
inline FieldIndex identify_ltm_field(std::string_view key) {
  return match_record_key(ltm_keys, key);
}
inline FieldIndex identify_ltm_field_toml(std::string_view key) {
  return match_record_key(ltm_keys, key);
}

}  // namespace qarn
