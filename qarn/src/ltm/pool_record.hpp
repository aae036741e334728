// The pool record, its members and a member's fqdn block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ltm/ltm_path_record.hpp"
#include "ltm/record_keys.hpp"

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
    "name",        "members", "monitor", "description", "min-active-members",
    "load-balancing-mode", "partition"};

// Autopopulate "disabled", name "none": also what a member read without "fqdn" holds.
MemberFqdn make_default_member_fqdn();
// Empty name and texts, priority group 0, the default fqdn block, monitor "default", ratio 1.
PoolMember make_default_pool_member();
// What `PoolMember(name)` builds: the default member with the name trimmed.
PoolMember make_pool_member(std::string_view name);
// What `MemberFqdn(name)` builds: autopopulate "disabled" and the name as given.
MemberFqdn make_member_fqdn(std::string_view name);

// Key matchers for the readers: the key's field number, or none for a key that names no
// field. The TOML twin gives the same answers.
inline FieldIndex identify_member_fqdn_field(std::string_view key) {
  return match_record_key(member_fqdn_keys, key);
}
inline FieldIndex identify_member_fqdn_field_toml(std::string_view key) {
  return match_record_key(member_fqdn_keys, key);
}
inline FieldIndex identify_pool_member_field(std::string_view key) {
  return match_record_key(pool_member_keys, key);
}
inline FieldIndex identify_pool_member_field_toml(std::string_view key) {
  return match_record_key(pool_member_keys, key);
}
inline FieldIndex identify_pool_field(std::string_view key) {
  return match_record_key(pool_keys, key);
}
inline FieldIndex identify_pool_field_toml(std::string_view key) {
  return match_record_key(pool_keys, key);
}

}  // namespace qarn
