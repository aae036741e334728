/*
 * Builds three Python classes over the pool records: MemberFqdn, PoolMember and Pool. Each method
 * table holds the shared reading entries, any methods of its own class, then the shared output
 * entries, closed by the empty entry. Pool's constructor reads one pool stanza, while the other
 * two take a name.
 */
#include "ltm/pool_class.hpp"

#include "ltm/class_helpers.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/pool.hpp"
#include "ltm/reading_methods.hpp"

namespace qarn {

PyTypeObject* binding::Class<MemberFqdn>::create() {
  using B = binding::Bind<MemberFqdn>;
  static auto methods = method_table(
      reading::record_methods<MemberFqdn>(),
      output::record_methods<MemberFqdn>());
  return B::create<"(name)", make_member_fqdn>({
      B::methods(methods.data()),
      B::attributes(record_attributes<MemberFqdn>()),
      B::str<member_fqdn_str>(),
      B::repr<repr_at_call_address<MemberFqdn, member_fqdn_repr>>(),
  });
}

PyTypeObject* binding::Class<PoolMember>::create() {
  using B = binding::Bind<PoolMember>;
  // new_default and get_dest_ip sit after the reading entries and before the output ones, so the
  // output methods stay last as every class unit places them.
  static auto methods = method_table(
      reading::record_methods<PoolMember>(),
      B::method<"new_default()", default_record<PoolMember>>(),
      B::method<"get_dest_ip($self)", get_pool_member_dest_ip>(),
      output::record_methods<PoolMember>());
  // `name` is written as an LtmPath object, its text kept as it is; `fqdn` as a MemberFqdn.
  return B::create<"(name)", make_pool_member>({
      B::methods(methods.data()),
      B::attributes(record_attributes<PoolMember>()),
      B::str<pool_member_str>(),
      B::repr<repr_at_call_address<PoolMember, pool_member_repr>>(),
  });
}

PyTypeObject* binding::Class<Pool>::create() {
  using B = binding::Bind<Pool>;
  // Both getters take an optional default partition; get_full_path turns a missing full path into
  // RuntimeError with the reason's text.
  static auto methods = method_table(
      reading::record_methods<Pool>(),
      B::method<"get_full_path($self, default_partition=None)", full_path_or_error<Pool, get_pool_full_path>>(),
      B::method<"get_partition($self, default_partition=None)", get_pool_partition>(),
      output::record_methods<Pool>());
  // `partition` is write-only: it shows only in the written forms.
  return B::create<"(input)", read_stanza<tolvek::parse_ltm_pool, pool_from_entity>>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Pool, AttributeOverride<"partition", nullptr, field_set<&Pool::partition>()>>()),
      B::str<pool_str>(),
      B::repr<repr_at_call_address<Pool, pool_repr>>(),
  });
}

}  // namespace qarn
