#include "ltm/pool_class.hpp"

#include <cstdint>

#include "entities/f5/ltm/error_text.hpp"
#include "entities/f5/ltm/pool.hpp"
#include "entities/f5/ltm/unicode.hpp"
#include "ltm/class_helpers.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"

namespace qarn {

namespace {

namespace b = binding;

// ---- MemberFqdn ----------------------------------------------------------------------------

MemberFqdn member_fqdn_new(std::string_view name) { return make_member_fqdn(name); }
std::string member_fqdn_str_hook(const MemberFqdn& self) { return member_fqdn_str(self); }
std::string member_fqdn_repr_hook(const MemberFqdn& self) {
  return with_call_address([&](std::uintptr_t at) { return member_fqdn_repr(self, at); });
}

// ---- PoolMember ----------------------------------------------------------------------------

PoolMember pool_member_new(std::string_view name) { return make_pool_member(name); }
PoolMember pool_member_new_default() { return make_default_pool_member(); }
std::string pool_member_get_dest_ip(const PoolMember& self) { return get_pool_member_dest_ip(self); }
std::string pool_member_str_hook(const PoolMember& self) { return pool_member_str(self); }
std::string pool_member_repr_hook(const PoolMember& self) {
  return with_call_address([&](std::uintptr_t at) { return pool_member_repr(self, at); });
}

// ---- Pool ----------------------------------------------------------------------------------

b::Result<Pool> pool_new(std::string_view input) {
  auto parsed = tolvek::parse_ltm_pool(tolvek::drop_byte_order_mark(input));
  if (!parsed) return b::runtime_error(tolvek::parse_error_text(parsed.error()));
  return pool_from_entity(parsed->value);
}

b::Result<std::string> pool_get_full_path(const Pool& self, std::optional<std::string_view> default_partition) {
  auto full = get_pool_full_path(self, default_partition);
  if (!full) return b::runtime_error(full.error());
  return std::move(*full);
}

std::string pool_get_partition(const Pool& self, std::optional<std::string_view> default_partition) {
  return get_pool_partition(self, default_partition);
}

std::string pool_str_hook(const Pool& self) { return pool_str(self); }
std::string pool_repr_hook(const Pool& self) {
  return with_call_address([&](std::uintptr_t at) { return pool_repr(self, at); });
}

}  // namespace

PyTypeObject* binding::Class<MemberFqdn>::create() {
  using B = binding::Bind<MemberFqdn>;
  static PyMethodDef methods[] = {
      reading::from_json_method<read_member_fqdn_json>(),
      reading::from_yaml_method<read_member_fqdn_yaml>(),
      reading::from_toml_method<read_member_fqdn_toml>(),
      output::to_json_method<MemberFqdn>(),
      output::to_yaml_method<MemberFqdn>(),
      output::to_toml_method<MemberFqdn>(),
      output::try_to_csv_method<MemberFqdn>(),
      output::to_dict_method<MemberFqdn>(),
      {},
  };
  static PyGetSetDef attributes[] = {
      B::attribute<"autopopulate", field_get<&MemberFqdn::autopopulate>(), field_set<&MemberFqdn::autopopulate>()>(),
      B::attribute<"name", field_get<&MemberFqdn::name>(), field_set<&MemberFqdn::name>()>(),
      {},
  };
  return B::create<"(name)", member_fqdn_new>({
      B::methods(methods),
      B::attributes(attributes),
      B::str<member_fqdn_str_hook>(),
      B::repr<member_fqdn_repr_hook>(),
  });
}

PyTypeObject* binding::Class<PoolMember>::create() {
  using B = binding::Bind<PoolMember>;
  static PyMethodDef methods[] = {
      reading::from_json_method<read_pool_member_json>(),
      reading::from_yaml_method<read_pool_member_yaml>(),
      reading::from_toml_method<read_pool_member_toml>(),
      B::method<"new_default()", pool_member_new_default>(),
      B::method<"get_dest_ip($self)", pool_member_get_dest_ip>(),
      output::to_json_method<PoolMember>(),
      output::to_yaml_method<PoolMember>(),
      output::to_toml_method<PoolMember>(),
      output::try_to_csv_method<PoolMember>(),
      output::to_dict_method<PoolMember>(),
      {},
  };
  // `name` is written as an LtmPath object, its text kept as it is; `fqdn` as a MemberFqdn.
  static PyGetSetDef attributes[] = {
      B::attribute<"name", field_get<&PoolMember::name>(), field_set<&PoolMember::name>()>(),
      B::attribute<"destination", field_get<&PoolMember::destination>(), field_set<&PoolMember::destination>()>(),
      B::attribute<"priority_group", field_get<&PoolMember::priority_group>(),
                   field_set<&PoolMember::priority_group>()>(),
      B::attribute<"session", field_get<&PoolMember::session>(), field_set<&PoolMember::session>()>(),
      B::attribute<"state", field_get<&PoolMember::state>(), field_set<&PoolMember::state>()>(),
      B::attribute<"fqdn", field_get<&PoolMember::fqdn>(), field_set<&PoolMember::fqdn>()>(),
      B::attribute<"monitor", field_get<&PoolMember::monitor>(), field_set<&PoolMember::monitor>()>(),
      B::attribute<"ratio", field_get<&PoolMember::ratio>(), field_set<&PoolMember::ratio>()>(),
      {},
  };
  return B::create<"(name)", pool_member_new>({
      B::methods(methods),
      B::attributes(attributes),
      B::str<pool_member_str_hook>(),
      B::repr<pool_member_repr_hook>(),
  });
}

PyTypeObject* binding::Class<Pool>::create() {
  using B = binding::Bind<Pool>;
  static PyMethodDef methods[] = {
      reading::from_json_method<read_pool_json>(),
      reading::from_yaml_method<read_pool_yaml>(),
      reading::from_toml_method<read_pool_toml>(),
      B::method<"get_full_path($self, default_partition=None)", pool_get_full_path>(),
      B::method<"get_partition($self, default_partition=None)", pool_get_partition>(),
      output::to_json_method<Pool>(),
      output::to_yaml_method<Pool>(),
      output::to_toml_method<Pool>(),
      output::try_to_csv_method<Pool>(),
      output::to_dict_method<Pool>(),
      {},
  };
  // `partition` is write-only: it shows only in the written forms.
  static PyGetSetDef attributes[] = {
      B::attribute<"name", field_get<&Pool::name>(), field_set<&Pool::name>()>(),
      B::attribute<"members", field_get<&Pool::members>(), field_set<&Pool::members>()>(),
      B::attribute<"monitor", field_get<&Pool::monitor>(), field_set<&Pool::monitor>()>(),
      B::attribute<"description", field_get<&Pool::description>(), field_set<&Pool::description>()>(),
      B::attribute<"min_active_members", field_get<&Pool::min_active_members>(),
                   field_set<&Pool::min_active_members>()>(),
      B::attribute<"lb_mode", field_get<&Pool::lb_mode>(), field_set<&Pool::lb_mode>()>(),
      B::attribute<"partition", nullptr, field_set<&Pool::partition>()>(),
      {},
  };
  return B::create<"(input)", pool_new>({
      B::methods(methods),
      B::attributes(attributes),
      B::str<pool_str_hook>(),
      B::repr<pool_repr_hook>(),
  });
}

}  // namespace qarn
