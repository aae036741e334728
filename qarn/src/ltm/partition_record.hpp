// The auth partition record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qarn {

struct Partition {
  std::string name;
  std::uint16_t rd = 0;
  std::string description;
  friend bool operator==(const Partition&, const Partition&) = default;
};

// The class is spelt in lower case in Python, but every serialised form names it so.
inline constexpr std::string_view kPartitionRecordName = "Partition";
inline constexpr std::array<std::string_view, 3> partition_keys{"name", "default-route-domain",
                                                                "description"};

}  // namespace qarn
