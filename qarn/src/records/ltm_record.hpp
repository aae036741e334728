// records/: the plain C++ records, each with its one table of fields, the output walk and the
// conversions from the core's entities. The layer knows no text format and no Python: it
// includes only the core and itself. formats/ builds on it, ltm/ (the Python classes) on
// both, the module on all three.
//
// The whole parsed configuration: five lists in text order.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "ltm/grammar.hpp"
#include "records/data_group_record.hpp"
#include "records/partition_record.hpp"
#include "records/pool_record.hpp"
#include "records/snat_record.hpp"
#include "records/vs_record.hpp"

namespace qarn {

// Default: five empty lists (the walker, not the default, adds the "Common" partition).
struct Ltm {
  std::vector<Partition> partitions;
  std::vector<Virtual> virtual_servers;
  std::vector<Pool> pools;
  std::vector<SnatPool> snat_pools;
  std::vector<DataGroup> data_groups;
  friend bool operator==(const Ltm&, const Ltm&) = default;
};

// The five lists always, even empty, each element by its own record's rules.
template <>
struct RecordTable<Ltm> {
  static constexpr std::string_view kName = "LTM";
  // clang-format off
  using Fields = FieldList<
      Field<"partitions", &Ltm::partitions, kind::RecordList<Partition>, write::Always, read::Required>,
      Field<"virtual_servers", &Ltm::virtual_servers, kind::RecordList<Virtual>, write::Always,
            read::Required>,
      Field<"pools", &Ltm::pools, kind::RecordList<Pool>, write::Always, read::Required>,
      Field<"snat_pools", &Ltm::snat_pools, kind::RecordList<SnatPool>, write::Always, read::Required>,
      Field<"data_groups", &Ltm::data_groups, kind::RecordList<DataGroup>, write::Always,
            read::Required>>;
  // clang-format on
};
static_assert(table_matches_record<Ltm>());

// Calls X(Record) for every record type: the explicit instances of the generic readers and
// writers, each compiled once in its own unit.
#define QARN_FOR_EACH_RECORD(X)                                                                \
  X(Ltm) X(Partition) X(Virtual) X(Profile) X(Persistence) X(Snat) X(Pool) X(PoolMember)      \
  X(MemberFqdn) X(SnatPool) X(DataGroup)

// "partitions: 1, virtual_servers: 0, ...": the length of each list.
std::string ltm_str(const Ltm& ltm);
// "LTM at <address>, " and the str text.
std::string ltm_repr(const Ltm& ltm, std::uintptr_t address);

// The records of a configuration text, in text order within each list: each entity is
// converted as soon as its stanza is read, so no list of entities is held. The walk has no
// failure; a fault of our own in it is the error value.
std::expected<Ltm, tolvek::ParseError> ltm_from_text(std::string_view text);

}  // namespace qarn
