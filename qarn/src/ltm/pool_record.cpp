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
  PoolMember member = make_default_pool_member();
  member.name = new_ltm_path(name);
  return member;
}

MemberFqdn make_member_fqdn(std::string_view name) { return {"disabled", std::string(name)}; }

}  // namespace qarn
