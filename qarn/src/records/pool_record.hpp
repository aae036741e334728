// The pool record, its members and a member's fqdn block.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/ltm_path_record.hpp"
#include "records/record_keys.hpp"
#include "records/record_walk.hpp"

namespace tolvek {
struct PoolEntity;
struct PoolMemberEntity;
}  // namespace tolvek

namespace qarn {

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
  MemberFqdn fqdn;
  std::string monitor;
  std::uint16_t ratio = 0;
  friend bool operator==(const PoolMember&, const PoolMember&) = default;
};

struct Pool {
  LtmPath name;
  std::vector<PoolMember> members;
  std::string monitor;
  std::string description;
  std::uint16_t min_active_members = 0;
  std::string lb_mode;  // serialised as "load-balancing-mode"
  std::string partition;
  friend bool operator==(const Pool&, const Pool&) = default;
};

inline constexpr std::string_view kMemberFqdnRecordName = "MemberFqdn";
inline constexpr std::string_view kPoolMemberRecordName = "PoolMember";
inline constexpr std::string_view kPoolRecordName = "Pool";

inline constexpr std::array<std::string_view, 2> member_fqdn_keys{"autopopulate", "name"};
inline constexpr std::array<std::string_view, 8> pool_member_keys{
    "name", "destination", "priority-group", "session", "state", "fqdn", "monitor", "ratio"};
inline constexpr std::array<std::string_view, 7> pool_keys{
    "name",     "members", "monitor", "description", "min-active-members", "load-balancing-mode",
    "partition"};

// Autopopulate "disabled", name "none": also what a member read without "fqdn" holds.
MemberFqdn make_default_member_fqdn();
// Empty name and texts, priority group 0, the default fqdn block, monitor "default", ratio 1.
PoolMember make_default_pool_member();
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

// Write rules: both keys always.
template <RecordSink S>
bool walk_member_fqdn(const MemberFqdn& fqdn, S& sink) {
  return sink.begin_record(kMemberFqdnRecordName) &&
         walk::text_field(sink, member_fqdn_keys[0], fqdn.autopopulate) &&
         walk::text_field(sink, member_fqdn_keys[1], fqdn.name) && sink.end_record();
}

// Write rules: "name" always; blank texts, a zero priority group, a disabled fqdn block
// (written or left out whole, its name unlooked-at), a default monitor and ratio 1 are left
// out.
template <RecordSink S>
bool walk_pool_member(const PoolMember& member, S& sink) {
  const auto& k = pool_member_keys;
  const auto text_unless_blank = [&](std::size_t i, const std::string& value) {
    return is_blank_text(value) || walk::text_field(sink, k[i], value);
  };
  return sink.begin_record(kPoolMemberRecordName) &&
         walk::text_field(sink, k[0], member.name.text) &&
         text_unless_blank(1, member.destination) &&
         (member.priority_group == 0 || walk::number_field(sink, k[2], member.priority_group)) &&
         text_unless_blank(3, member.session) && text_unless_blank(4, member.state) &&
         (autopopulate_is_disabled(member.fqdn.autopopulate) ||
          walk::field(sink, k[5], ValueKind::record,
                      [&] { return walk_member_fqdn(member.fqdn, sink); })) &&
         (monitor_is_default(member.monitor) || walk::text_field(sink, k[6], member.monitor)) &&
         (member.ratio == 1 || walk::number_field(sink, k[7], member.ratio)) && sink.end_record();
}

// Write rules: "name" always; no members, blank monitor and description, zero minimum, a
// round-robin mode and a "common" partition are left out.
template <RecordSink S>
bool walk_pool(const Pool& pool, S& sink) {
  const auto& k = pool_keys;
  const auto text_unless_blank = [&](std::size_t i, const std::string& value) {
    return is_blank_text(value) || walk::text_field(sink, k[i], value);
  };
  return sink.begin_record(kPoolRecordName) && walk::text_field(sink, k[0], pool.name.text) &&
         (pool.members.empty() ||
          walk::field(
              sink, k[1], ValueKind::list,
              [&] { return walk::record_list(sink, pool.members, walk_pool_member<S>); })) &&
         text_unless_blank(2, pool.monitor) && text_unless_blank(3, pool.description) &&
         (pool.min_active_members == 0 ||
          walk::number_field(sink, k[4], pool.min_active_members)) &&
         (lb_mode_is_round_robin(pool.lb_mode) || walk::text_field(sink, k[5], pool.lb_mode)) &&
         (pool_partition_is_common(pool.partition) ||
          walk::text_field(sink, k[6], pool.partition)) &&
         sink.end_record();
}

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

// The whole trimmed path of the member header as the name (partition, route domain and port
// included, so members that differ only by port stay apart); the address as destination when
// it is not empty, else the fqdn name; every other field copied.
PoolMember pool_member_from_entity(const tolvek::PoolMemberEntity& entity);
// The whole trimmed path of the stanza header as the name, the members converted in order,
// the texts and the number copied, and as partition the partition part of the name, else
// "Common" (the stanza's own "partition" line is not read).
Pool pool_from_entity(const tolvek::PoolEntity& entity);

}  // namespace qarn
