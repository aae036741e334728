// The pool record, its members and a member's fqdn block.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/ltm_path_record.hpp"
#include "records/record_table.hpp"

namespace tolvek {
struct PoolEntity;
struct PoolMemberEntity;
}  // namespace tolvek

namespace qarn {

// The defaults that a member and a pool take where nothing else is given, and that the write
// rules leave out.
inline constexpr std::string_view kDefaultAutopopulate = "disabled";
inline constexpr std::string_view kDefaultFqdnName = "none";
inline constexpr std::string_view kDefaultMonitor = "default";
inline constexpr std::uint16_t kDefaultRatio = 1;
inline constexpr std::string_view kDefaultLbMode = "round-robin";
inline constexpr std::string_view kCommonPartition = "Common";

// Both texts empty; a member's own fqdn block defaults to kDefaultAutopopulate and
// kDefaultFqdnName.
struct MemberFqdn {
  std::string autopopulate;
  std::string name;
  friend bool operator==(const MemberFqdn&, const MemberFqdn&) = default;
};

struct PoolMember {
  LtmPath name;
  std::string destination;
  std::uint16_t priority_group = 0;
  std::string session;
  std::string state;
  MemberFqdn fqdn{std::string(kDefaultAutopopulate), std::string(kDefaultFqdnName)};
  std::string monitor{kDefaultMonitor};
  std::uint16_t ratio = kDefaultRatio;
  friend bool operator==(const PoolMember&, const PoolMember&) = default;
};

struct Pool {
  LtmPath name;
  std::vector<PoolMember> members;
  std::string monitor;
  std::string description;
  std::uint16_t min_active_members = 0;
  std::string lb_mode{kDefaultLbMode};  // serialised as "load-balancing-mode"
  std::string partition{kCommonPartition};
  friend bool operator==(const Pool&, const Pool&) = default;
};

// What `PoolMember(name)` builds: the default member with the name trimmed.
PoolMember make_pool_member(std::string_view name);
// What `MemberFqdn(name)` builds: autopopulate "disabled" and the name as given.
MemberFqdn make_member_fqdn(std::string_view name);

// The write predicates. Each trims Unicode White_Space at both ends and folds only the ASCII
// letters A to Z before comparing.
// Exactly "round-robin"; an empty mode is not round robin and is written.
bool lb_mode_is_round_robin(std::string_view text);
// Exactly "common"; an empty partition is written.
bool pool_partition_is_common(std::string_view text);
// Empty, or exactly "default".
bool monitor_is_default(std::string_view text);
// Empty, or exactly "disabled".
bool autopopulate_is_disabled(std::string_view text);
// The autopopulate text is disabled: the block is left out whole, its name unlooked-at.
bool fqdn_is_disabled(const MemberFqdn& fqdn);
bool ratio_is_default(std::uint16_t ratio);

template <>
struct RecordTable<MemberFqdn> {
  static constexpr std::string_view kName = "MemberFqdn";
  using Fields = FieldList<Field<"autopopulate", &MemberFqdn::autopopulate, kind::Text, write::Always>,
                           Field<"name", &MemberFqdn::name, kind::Text, write::Always>>;
};

// Blank texts, a zero priority group, a disabled fqdn block, a default monitor and ratio 1 are
// left out.
template <>
struct RecordTable<PoolMember> {
  using M = PoolMember;
  static constexpr std::string_view kName = "PoolMember";
  // clang-format off
  using Fields = FieldList<
      Field<"name", &M::name, kind::Text, write::Always, read::Required>,
      Field<"destination", &M::destination, kind::Text, write::UnlessBlank>,
      Field<"priority-group", &M::priority_group, kind::U16, write::UnlessZero, read::Defaulted,
            "priority_group">,
      Field<"session", &M::session, kind::Text, write::UnlessBlank>,
      Field<"state", &M::state, kind::Text, write::UnlessBlank>,
      Field<"fqdn", &M::fqdn, kind::Record<MemberFqdn>, write::Unless<&fqdn_is_disabled>>,
      Field<"monitor", &M::monitor, kind::Text, write::Unless<&monitor_is_default>>,
      Field<"ratio", &M::ratio, kind::U16, write::Unless<&ratio_is_default>>>;
  // clang-format on
};

// No members, blank monitor and description, zero minimum, a round-robin mode and a "common"
// partition are left out.
template <>
struct RecordTable<Pool> {
  static constexpr std::string_view kName = "Pool";
  // clang-format off
  using Fields = FieldList<
      Field<"name", &Pool::name, kind::Text, write::Always, read::Required>,
      Field<"members", &Pool::members, kind::RecordList<PoolMember>, write::UnlessEmpty>,
      Field<"monitor", &Pool::monitor, kind::Text, write::UnlessBlank>,
      Field<"description", &Pool::description, kind::Text, write::UnlessBlank>,
      Field<"min-active-members", &Pool::min_active_members, kind::U16, write::UnlessZero,
            read::Defaulted, "min_active_members">,
      Field<"load-balancing-mode", &Pool::lb_mode, kind::Text, write::Unless<&lb_mode_is_round_robin>,
            read::Defaulted, "lb_mode">,
      Field<"partition", &Pool::partition, kind::Text, write::Unless<&pool_partition_is_common>>>;
  // clang-format on
};

static_assert(table_matches_record<MemberFqdn>());
static_assert(table_matches_record<PoolMember>());
static_assert(table_matches_record<Pool>());

// The name's path text.
std::string pool_str(const Pool& pool);
// "Pool: <address>,  " (a comma and two blanks) and the name's path text.
std::string pool_repr(const Pool& pool, std::uintptr_t address);
// The name's path text.
std::string pool_member_str(const PoolMember& member);
// "PoolMember: <address>,  " and the name's path text.
std::string pool_member_repr(const PoolMember& member, std::uintptr_t address);
// The fqdn name.
std::string member_fqdn_str(const MemberFqdn& fqdn);
// "MemberFqdn: <address>,  " and the fqdn name.
std::string member_fqdn_repr(const MemberFqdn& fqdn, std::uintptr_t address);

// `get_partition`: the partition part of the name, else `fallback`, else "Common". The
// pool's own `partition` field plays no part.
std::string get_pool_partition(const Pool& pool, std::optional<std::string_view> fallback);
// `get_full_path`: the full path of the name; kInvalidPartitionName when neither the name nor
// `fallback` gives a partition.
std::expected<std::string, std::string_view> get_pool_full_path(
    const Pool& pool, std::optional<std::string_view> fallback);
// `get_dest_ip`: the dotted address of the destination, or the empty text when the
// destination does not read as one.
std::string get_pool_member_dest_ip(const PoolMember& member);

// The whole trimmed path of the stanza header as the name, the members converted in order,
// the texts and the number copied, and as partition the partition part of the name, else
// "Common" (the stanza's own "partition" line is not read).
Pool pool_from_entity(const tolvek::PoolEntity& entity);
// The same conversion into a default record in place, for a list that builds its records
// where they stay.
void fill_pool_from_entity(Pool& pool, const tolvek::PoolEntity& entity);
// A member's record: the whole trimmed path of the member header as the
// name (partition, route domain and port included, so members that differ only by port stay
// apart); the address as destination when it is not empty, else the fqdn name; every other
// field copied.
PoolMember pool_member_from_entity(const tolvek::PoolMemberEntity& entity);
// The same as fill_pool_from_entity, consuming the entity's members as they are converted
// (list_memory.hpp).
void fill_pool_from_entity(Pool& pool, tolvek::PoolEntity&& entity);

}  // namespace qarn
