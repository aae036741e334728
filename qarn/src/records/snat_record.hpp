// The snat pool record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/ltm_path_record.hpp"
#include "records/record_table.hpp"

namespace tolvek {
struct SnatPoolEntity;
}  // namespace tolvek

namespace qarn {

struct SnatPool {
  LtmPath name;
  std::vector<std::string> members;
  std::string partition;
  friend bool operator==(const SnatPool&, const SnatPool&) = default;
};

// "name" and "members" (even empty) always, "partition" unless empty: a length test, so a blank
// partition is written.
template <>
struct RecordTable<SnatPool> {
  static constexpr std::string_view kName = "SnatPool";
  using Fields = FieldList<Field<"name", &SnatPool::name, kind::Text, write::Always, read::Required>,
                           Field<"members", &SnatPool::members, kind::TextList, write::Always>,
                           Field<"partition", &SnatPool::partition, kind::Text, write::UnlessEmpty>>;
};
static_assert(table_matches_record<SnatPool>());

// The name's path text.
std::string snat_pool_str(const SnatPool& pool);
// "SnatPool <address>, " and the name's path text.
std::string snat_pool_repr(const SnatPool& pool, std::uintptr_t address);

// The name as a path (the grammar trimmed it), the members copied in order, and the partition
// line whenever it is not empty (the line states the partition even when the name has no
// partition part).
SnatPool snat_pool_from_entity(const tolvek::SnatPoolEntity& entity);
// The same, consuming the entity's members as they are converted (list_memory.hpp).
SnatPool snat_pool_from_entity(tolvek::SnatPoolEntity&& entity);

}  // namespace qarn
