#include "ltm/pool_class.hpp"

#include <cstdint>

#include "ltm/error_text.hpp"
#include "ltm/pool.hpp"
#include "ltm/unicode.hpp"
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
  static auto methods = method_table(
      reading::record_methods<MemberFqdn>(),
      output::record_methods<MemberFqdn>());
  return B::create<"(name)", member_fqdn_new>({
      B::methods(methods.data()),
      B::attributes(record_attributes<MemberFqdn>()),
      B::str<member_fqdn_str_hook>(),
      B::repr<member_fqdn_repr_hook>(),
  });
}

PyTypeObject* binding::Class<PoolMember>::create() {
  using B = binding::Bind<PoolMember>;
  static auto methods = method_table(
      reading::record_methods<PoolMember>(),
      B::method<"new_default()", default_record<PoolMember>>(),
      B::method<"get_dest_ip($self)", pool_member_get_dest_ip>(),
      output::record_methods<PoolMember>());
  // `name` is written as an LtmPath object, its text kept as it is; `fqdn` as a MemberFqdn.
  return B::create<"(name)", pool_member_new>({
      B::methods(methods.data()),
      B::attributes(record_attributes<PoolMember>()),
      B::str<pool_member_str_hook>(),
      B::repr<pool_member_repr_hook>(),
  });
}

PyTypeObject* binding::Class<Pool>::create() {
  using B = binding::Bind<Pool>;
  static auto methods = method_table(
      reading::record_methods<Pool>(),
      B::method<"get_full_path($self, default_partition=None)", pool_get_full_path>(),
      B::method<"get_partition($self, default_partition=None)", pool_get_partition>(),
      output::record_methods<Pool>());
  // `partition` is write-only: it shows only in the written forms.
  return B::create<"(input)", pool_new>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Pool, AttributeOverride<"partition", nullptr, field_set<&Pool::partition>()>>()),
      B::str<pool_str_hook>(),
      B::repr<pool_repr_hook>(),
  });
}

}  // namespace qarn
