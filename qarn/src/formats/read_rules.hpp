// The read rules of every record: its expected texts, how its keys are matched, and for each
// key the field it fills, the field's kind and what an absent key gives. The defaults are
// the values that the writers leave out, so a record survives being written and read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/record_reader.hpp"
#include "records/data_group_record.hpp"
#include "records/ltm_record.hpp"
#include "records/partition_record.hpp"
#include "records/pool_record.hpp"
#include "records/record_keys.hpp"
#include "records/snat_record.hpp"
#include "records/vs_record.hpp"

namespace qarn {

namespace read_defaults {
// Each default is a function that a Field names by its address, and each call builds a fresh value
// for the slot of a record whose key was absent. So a pool member reads as monitor "default" and
// ratio 1, and a pool reads as lb_mode "round-robin" in partition "Common".
inline std::string member_monitor() { return "default"; }
inline std::uint16_t member_ratio() { return 1; }
inline std::string pool_lb_mode() { return "round-robin"; }
inline std::string pool_partition() { return "Common"; }
}  // namespace read_defaults

// Table lists the fields in positional order, which is also the order in which a keyed read checks
// for absent required keys. kRequired makes an absent key fail, a default function supplies the
// value when the key is absent, and a Field with neither takes whatever its set_default gives.
template <>
struct RecordRules<Snat> {
  static constexpr std::string_view kExpected = "struct Snat";
  // The count in this text equals the number of Fields in Table, here 2. A positional Snat that
  // ends before its first element fails as invalid length 0, since type, at position 0, is
  // required.
  static constexpr std::string_view kPositionalExpected = "struct Snat with 2 elements";
  // Bound by reference, so naming snat_keys here makes no copy of the key list.
  static constexpr const auto& kKeys = snat_keys;
  using Table = Fields<Field<&Snat::type, kind::Text, kRequired>,  //
                       Field<&Snat::pool, kind::Text>>;
};

// Only name is required; an absent context is no failure.
template <>
struct RecordRules<Profile> {
  static constexpr std::string_view kExpected = "struct Profile";
  static constexpr std::string_view kPositionalExpected = "struct Profile with 2 elements";
  static constexpr const auto& kKeys = profile_keys;
  using Table = Fields<Field<&Profile::name, kind::Text, kRequired>,
                       Field<&Profile::context, kind::OptionalText>>;
};

template <>
struct RecordRules<Persistence> {
  static constexpr std::string_view kExpected = "struct Persistence";
  static constexpr std::string_view kPositionalExpected = "struct Persistence with 2 elements";
  static constexpr const auto& kKeys = persistence_keys;
  using Table = Fields<Field<&Persistence::name, kind::Text, kRequired>,
                       Field<&Persistence::default_, kind::OptionalText>>;
};

// Table order is the positional order: an array of three elements fills name, destination and
// description, gives partition its default, then fails at ip_protocol as invalid length 4, because
// that is the first required position past the end.
template <>
struct RecordRules<Virtual> {
  static constexpr std::string_view kExpected = "struct Virtual";
  static constexpr std::string_view kPositionalExpected = "struct Virtual with 23 elements";
  // The nested kinds read through other rules: profiles through Profile, persist through
  // Persistence and snat through Snat. At 23 fields the record stays within the keyed reader's
  // limit of 64.
  static constexpr const auto& kKeys = virtual_keys;
  using Table = Fields<Field<&Virtual::name, kind::Text, kRequired>,
                       Field<&Virtual::destination, kind::Text, kRequired>,
                       Field<&Virtual::description, kind::Text>,
                       Field<&Virtual::partition, kind::Text>,
                       Field<&Virtual::ip_protocol, kind::Text, kRequired>,
                       Field<&Virtual::creation_time, kind::OptionalText>,
                       Field<&Virtual::last_modified_time, kind::OptionalText>,
                       Field<&Virtual::profiles, kind::RecordList<Profile>>,
                       Field<&Virtual::persist, kind::OptionalRecord<Persistence>>,
                       Field<&Virtual::fallback_persistance, kind::OptionalText>,
                       Field<&Virtual::mask, kind::Text, kRequired>,
                       Field<&Virtual::pool, kind::Text>,
                       Field<&Virtual::snat, kind::Record<Snat>>,
                       Field<&Virtual::translate_address, kind::Text>,
                       Field<&Virtual::translate_port, kind::Text>,
                       Field<&Virtual::vlans, kind::TextList>,
                       Field<&Virtual::vlans_enabled, kind::Flag>,
                       Field<&Virtual::source, kind::Text>,
                       Field<&Virtual::disabled, kind::Flag>,
                       Field<&Virtual::rules, kind::TextList>,
                       Field<&Virtual::policies, kind::PairList>,
                       Field<&Virtual::fw_enforced_policy, kind::OptionalText>,
                       Field<&Virtual::security_log_profiles, kind::TextList>>;
};

template <>
struct RecordRules<MemberFqdn> {
  static constexpr std::string_view kExpected = "struct MemberFqdn";
  // No key is required, so the positional form never fails for length and has no text.
  static constexpr const auto& kKeys = member_fqdn_keys;
  using Table = Fields<Field<&MemberFqdn::autopopulate, kind::Text>,
                       Field<&MemberFqdn::name, kind::Text>>;
};

// fqdn, monitor and ratio take their values from functions when absent, so a member given only its
// name reads with monitor "default" and ratio 1. A positional member whose array ends after name
// is filled the same way.
template <>
struct RecordRules<PoolMember> {
  static constexpr std::string_view kExpected = "struct PoolMember";
  static constexpr std::string_view kPositionalExpected = "struct PoolMember with 8 elements";
  static constexpr const auto& kKeys = pool_member_keys;
  using Table = Fields<Field<&PoolMember::name, kind::Text, kRequired>,
                       Field<&PoolMember::destination, kind::Text>,
                       Field<&PoolMember::priority_group, kind::U16>,
                       Field<&PoolMember::session, kind::Text>,
                       Field<&PoolMember::state, kind::Text>,
                       Field<&PoolMember::fqdn, kind::Record<MemberFqdn>, &make_default_member_fqdn>,
                       Field<&PoolMember::monitor, kind::Text, &read_defaults::member_monitor>,
                       Field<&PoolMember::ratio, kind::U16, &read_defaults::member_ratio>>;
};

// members reads each element through the PoolMember rules, so a member without its name fails as
// missing field while the pool is still being read. Only name is required at the pool's own level.
template <>
struct RecordRules<Pool> {
  static constexpr std::string_view kExpected = "struct Pool";
  static constexpr std::string_view kPositionalExpected = "struct Pool with 7 elements";
  static constexpr const auto& kKeys = pool_keys;
  using Table = Fields<Field<&Pool::name, kind::Text, kRequired>,
                       Field<&Pool::members, kind::RecordList<PoolMember>>,
                       Field<&Pool::monitor, kind::Text>,
                       Field<&Pool::description, kind::Text>,
                       Field<&Pool::min_active_members, kind::U16>,
                       Field<&Pool::lb_mode, kind::Text, &read_defaults::pool_lb_mode>,
                       Field<&Pool::partition, kind::Text, &read_defaults::pool_partition>>;
};

// Here members is a plain TextList rather than records; only name is required.
template <>
struct RecordRules<SnatPool> {
  static constexpr std::string_view kExpected = "struct SnatPool";
  static constexpr std::string_view kPositionalExpected = "struct SnatPool with 3 elements";
  static constexpr const auto& kKeys = snat_pool_keys;
  using Table = Fields<Field<&SnatPool::name, kind::Text, kRequired>,
                       Field<&SnatPool::members, kind::TextList>,
                       Field<&SnatPool::partition, kind::Text>>;
};

// Only name is required, so a positional Partition of one element gives rd and description their
// defaults.
template <>
struct RecordRules<Partition> {
  static constexpr std::string_view kExpected = "struct Partition";
  static constexpr std::string_view kPositionalExpected = "struct Partition with 3 elements";
  static constexpr const auto& kKeys = partition_keys;
  using Table = Fields<Field<&Partition::name, kind::Text, kRequired>,
                       Field<&Partition::rd, kind::U16>,
                       Field<&Partition::description, kind::Text>>;
};

// type is the only required field and stands last, so a positional DataGroup must give all four
// elements, and with three it fails as invalid length 3. records is a Map, where a repeated key
// keeps its first place and takes the later value.
template <>
struct RecordRules<DataGroup> {
  static constexpr std::string_view kExpected = "struct DataGroup";
  static constexpr std::string_view kPositionalExpected = "struct DataGroup with 4 elements";
  static constexpr const auto& kKeys = data_group_keys;
  using Table = Fields<Field<&DataGroup::name, kind::Text>,
                       Field<&DataGroup::records, kind::Map>,
                       Field<&DataGroup::description, kind::Text>,
                       Field<&DataGroup::type, kind::Text, kRequired>>;
};

// All five lists are required, so a keyed LTM that lacks any of them fails only after the whole
// structure is read, naming the first absent one in Table order.
template <>
struct RecordRules<Ltm> {
  static constexpr std::string_view kExpected = "struct LTM";
  static constexpr std::string_view kPositionalExpected = "struct LTM with 5 elements";
  static constexpr const auto& kKeys = ltm_keys;
  using Table = Fields<Field<&Ltm::partitions, kind::RecordList<Partition>, kRequired>,
                       Field<&Ltm::virtual_servers, kind::RecordList<Virtual>, kRequired>,
                       Field<&Ltm::pools, kind::RecordList<Pool>, kRequired>,
                       Field<&Ltm::snat_pools, kind::RecordList<SnatPool>, kRequired>,
                       Field<&Ltm::data_groups, kind::RecordList<DataGroup>, kRequired>>;
};

}  // namespace qarn
