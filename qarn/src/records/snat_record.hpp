// The snat pool record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/ltm_path_record.hpp"
#include "records/record_keys.hpp"
#include "records/record_walk.hpp"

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

inline constexpr std::string_view kSnatPoolRecordName = "SnatPool";
inline constexpr std::array<std::string_view, 3> snat_pool_keys{"name", "members", "partition"};

// Empty name, no members, empty partition.
SnatPool make_default_snat_pool();

// Write rules: "name" and "members" (even empty) always, "partition" unless empty: a length
// test, so a blank partition is written.
template <RecordSink S>
bool walk_snat_pool(const SnatPool& pool, S& sink) {
  return sink.begin_record(kSnatPoolRecordName) &&
         walk::text_field(sink, snat_pool_keys[0], pool.name.text) &&
         walk::text_list_field(sink, snat_pool_keys[1], pool.members) &&
         (pool.partition.empty() || walk::text_field(sink, snat_pool_keys[2], pool.partition)) &&
         sink.end_record();
}

// The name's path text.
std::string snat_pool_str(const SnatPool& pool);
// "SnatPool <address>, " and the name's path text.
std::string snat_pool_repr(const SnatPool& pool, std::uintptr_t address);

// The name as a path, the members copied in order, and the partition line whenever it is not
// empty (the line states the partition even when the name has no partition part).
SnatPool snat_pool_from_entity(const tolvek::SnatPoolEntity& entity);

}  // namespace qarn
