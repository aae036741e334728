// The auth partition record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/record_keys.hpp"
#include "records/record_walk.hpp"

namespace tolvek {
struct PartitionEntity;
}  // namespace tolvek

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

// Write rules: "name" and "default-route-domain" always, "description" unless blank.
template <RecordSink S>
bool walk_partition(const Partition& partition, S& sink) {
  return sink.begin_record(kPartitionRecordName) &&
         walk::text_field(sink, partition_keys[0], partition.name) &&
         walk::number_field(sink, partition_keys[1], partition.rd) &&
         (is_blank_text(partition.description) ||
          walk::text_field(sink, partition_keys[2], partition.description)) &&
         sink.end_record();
}

// "name=<name>, rd=<rd>".
std::string partition_str(const Partition& partition);
// "Partition: <address> , " and the str text, closed by a lone ")".
std::string partition_repr(const Partition& partition, std::uintptr_t address);

// The entity's texts copied unchanged, and its route domain.
Partition partition_from_entity(const tolvek::PartitionEntity& entity);

}  // namespace qarn
