// The whole parsed configuration: five lists in text order.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "entities/f5/ltm/grammar.hpp"
#include "formats/record_walk.hpp"
#include "ltm/data_group_record.hpp"
#include "ltm/partition_record.hpp"
#include "ltm/pool_record.hpp"
#include "ltm/snat_record.hpp"
#include "ltm/vs_record.hpp"

namespace tolvek {
struct LtmEntity;
struct PartitionEntity;
struct VirtualEntity;
struct PoolEntity;
struct SnatPoolEntity;
struct DataGroupEntity;
}  // namespace tolvek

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

// Write rules: the five lists always, even empty, each element by its own record's rules.
template <RecordSink S>
bool walk_ltm(const Ltm& ltm, S& sink) {
  const auto list = [&](std::size_t i, const auto& records, auto walk_one) {
    return walk::field(sink, ltm_keys[i], ValueKind::list,
                       [&] { return walk::record_list(sink, records, walk_one); });
  };
  return sink.begin_record(kLtmRecordName) && list(0, ltm.partitions, walk_partition<S>) &&
         list(1, ltm.virtual_servers, walk_virtual<S>) && list(2, ltm.pools, walk_pool<S>) &&
         list(3, ltm.snat_pools, walk_snat_pool<S>) &&
         list(4, ltm.data_groups, walk_data_group<S>) && sink.end_record();
}

// One name for every record's walk, for writers that are templates over the record.
template <RecordSink S>
bool walk_record(const Ltm& r, S& s) {
  return walk_ltm(r, s);
}
template <RecordSink S>
bool walk_record(const Partition& r, S& s) {
  return walk_partition(r, s);
}
template <RecordSink S>
bool walk_record(const Virtual& r, S& s) {
  return walk_virtual(r, s);
}
template <RecordSink S>
bool walk_record(const Profile& r, S& s) {
  return walk_profile(r, s);
}
template <RecordSink S>
bool walk_record(const Persistence& r, S& s) {
  return walk_persistence(r, s);
}
template <RecordSink S>
bool walk_record(const Snat& r, S& s) {
  return walk_snat(r, s);
}
template <RecordSink S>
bool walk_record(const Pool& r, S& s) {
  return walk_pool(r, s);
}
template <RecordSink S>
bool walk_record(const PoolMember& r, S& s) {
  return walk_pool_member(r, s);
}
template <RecordSink S>
bool walk_record(const MemberFqdn& r, S& s) {
  return walk_member_fqdn(r, s);
}
template <RecordSink S>
bool walk_record(const SnatPool& r, S& s) {
  return walk_snat_pool(r, s);
}
template <RecordSink S>
bool walk_record(const DataGroup& r, S& s) {
  return walk_data_group(r, s);
}

// "partitions: 1, virtual_servers: 0, ...": the length of each list.
std::string ltm_str(const Ltm& ltm);
// "LTM at <address>, " and the str text.
std::string ltm_repr(const Ltm& ltm, std::uintptr_t address);

// Each list converted element by element, in order.
std::vector<Partition> partitions_from_entities(
    const std::vector<tolvek::PartitionEntity>& entities);
std::vector<Virtual> virtual_servers_from_entities(
    const std::vector<tolvek::VirtualEntity>& entities);
std::vector<Pool> pools_from_entities(const std::vector<tolvek::PoolEntity>& entities);
std::vector<SnatPool> snat_pools_from_entities(const std::vector<tolvek::SnatPoolEntity>& entities);
std::vector<DataGroup> data_groups_from_entities(
    const std::vector<tolvek::DataGroupEntity>& entities);
// The five lists converted in the order partitions, virtual servers, pools, snat pools, data
// groups; each entity list is released once converted, so the entities and the records of a
// large configuration are not all held at once.
Ltm ltm_from_entity(tolvek::LtmEntity&& entity);
// The same records read straight from a configuration text: each entity is converted as soon
// as its stanza is read, so no list of entities is held. The walk has no failure; a fault of
// our own in it is the error value.
std::expected<Ltm, tolvek::ParseError> ltm_from_text(std::string_view text);

}  // namespace qarn
