// The snat pool record.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ltm/ltm_path_record.hpp"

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

}  // namespace qarn
