// The auth partition record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/record_table.hpp"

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

// "name" and "default-route-domain" always, "description" unless blank. The class is spelt in
// lower case in Python, but every serialised form names the record so.
template <>
struct RecordTable<Partition> {
  static constexpr std::string_view kName = "Partition";
  // clang-format off
  using Fields = FieldList<
      Field<"name", &Partition::name, kind::Text, write::Always, read::Required>,
      Field<"default-route-domain", &Partition::rd, kind::U16, write::Always, read::Defaulted, "rd">,
      Field<"description", &Partition::description, kind::Text, write::UnlessBlank>>;
  // clang-format on
};
static_assert(table_matches_record<Partition>());

// "name=<name>, rd=<rd>".
std::string partition_str(const Partition& partition);
// "Partition: <address> , " and the str text, closed by a lone ")".
std::string partition_repr(const Partition& partition, std::uintptr_t address);

// The entity's texts copied unchanged, and its route domain.
Partition partition_from_entity(const tolvek::PartitionEntity& entity);

}  // namespace qarn
