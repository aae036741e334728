/*
 * Builds the default pool member and fqdn block that the Python constructors start from, and tests
 * texts against the values that count as defaults. A named member is the default member with only
 * its name replaced.
 */
#include "ltm/pool_record.hpp"

namespace qarn {

MemberFqdn make_default_member_fqdn() { return {"disabled", "none"}; }

PoolMember make_default_pool_member() {
  PoolMember member;
  member.fqdn = make_default_member_fqdn();
  member.monitor = "default";
  member.ratio = 1;
  return member;
}

PoolMember make_pool_member(std::string_view name) {
  // Starting from the default member keeps fqdn, monitor and ratio at their defaults, so
  // `PoolMember("web")` still has ratio 1 and monitor "default".
  PoolMember member = make_default_pool_member();
  member.name = new_ltm_path(name);
  return member;
}

MemberFqdn make_member_fqdn(std::string_view name) { return {"disabled", std::string(name)}; }

}  // namespace qarn

namespace qarn {

bool lb_mode_is_round_robin(std::string_view text) {
  return trimmed_equals_folded(text, "round-robin");
}

bool pool_partition_is_common(std::string_view text) { return trimmed_equals_folded(text, "common"); }

bool monitor_is_default(std::string_view text) {
  // A blank monitor counts as default as well, so an unset monitor and "default" are treated
  // alike.
  return is_blank_text(text) || trimmed_equals_folded(text, "default");
}

bool autopopulate_is_disabled(std::string_view text) {
  return is_blank_text(text) || trimmed_equals_folded(text, "disabled");
}

}  // namespace qarn
