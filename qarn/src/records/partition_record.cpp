/*
 * Converts a partition entity into its record and renders that record as short texts; the repr
 * puts the address before the str text and closes it with a single parenthesis.
 */
#include "records/partition_record.hpp"

#include "ltm/entities.hpp"
#include "records/record_text.hpp"

namespace qarn {

std::string partition_str(const Partition& partition) {
  std::string out = "name=";
  out += partition.name;
  out += ", rd=";
  append_decimal(out, partition.rd);
  return out;
}

std::string partition_repr(const Partition& partition, std::uintptr_t address) {
  return address_text("Partition: ", address, " , ", partition_str(partition)) + ')';
}

Partition partition_from_entity(const tolvek::PartitionEntity& entity) {
  return Partition{std::string(entity.name), entity.route_domain, std::string(entity.description)};
}

}  // namespace qarn
