#include "ltm/vs_class.hpp"

#include <cstdint>

#include "ltm/error_text.hpp"
#include "ltm/virtual_server.hpp"
#include "ltm/unicode.hpp"
#include "ltm/class_helpers.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"

namespace qarn {

namespace {

namespace b = binding;

// ---- Profile -------------------------------------------------------------------------------

std::string profile_str_hook(const Profile& self) { return profile_str(self); }
std::string profile_repr_hook(const Profile& self) {
  return with_call_address([&](std::uintptr_t at) { return profile_repr(self, at); });
}

// ---- Persistence ---------------------------------------------------------------------------
// No constructor, no methods, no hooks: only its two attributes.

// ---- Snat ----------------------------------------------------------------------------------

std::string snat_str_hook(const Snat& self) { return snat_str(self); }
// An ordinary method: the class keeps the interpreter's own repr.
std::string snat_repr_method(const Snat& self) {
  return with_call_address([&](std::uintptr_t at) { return snat_repr_(self, at); });
}

// ---- Virtual -------------------------------------------------------------------------------

b::Result<Virtual> virtual_new(std::string_view input) {
  auto parsed = tolvek::parse_ltm_virtual(tolvek::drop_byte_order_mark(input));
  if (!parsed) return b::runtime_error(tolvek::parse_error_text(parsed.error()));
  return virtual_from_entity(parsed->value);
}

std::string virtual_str_hook(const Virtual& self) { return virtual_str(self); }
std::string virtual_repr_hook(const Virtual& self) {
  return with_call_address([&](std::uintptr_t at) { return virtual_repr(self, at); });
}

// The three path attributes read as LtmPath objects but are written as str, trimmed; the name
// also sets the partition in the same step.
void virtual_set_name(Virtual& self, std::string_view text) { set_virtual_name(self, text); }
void virtual_set_destination(Virtual& self, std::string_view text) { self.destination = new_ltm_path(text); }
void virtual_set_pool(Virtual& self, std::string_view text) { self.pool = new_ltm_path(text); }

}  // namespace

PyTypeObject* binding::Class<Profile>::create() {
  using B = binding::Bind<Profile>;
  static auto methods = method_table(
      B::method<"new_default()", default_record<Profile>>(),
      reading::record_methods<Profile>(),
      output::record_methods<Profile>());
  return B::create<"()", default_record<Profile>>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Profile>()),
      B::str<profile_str_hook>(),
      B::repr<profile_repr_hook>(),
  });
}

PyTypeObject* binding::Class<Persistence>::create() {
  using B = binding::Bind<Persistence>;
  return B::create({B::attributes(record_attributes<Persistence>())});
}

PyTypeObject* binding::Class<Snat>::create() {
  using B = binding::Bind<Snat>;
  static auto methods = method_table(
      B::method<"new_default()", default_record<Snat>>(),
      reading::record_methods<Snat>(),
      B::method<"__repr_($self)", snat_repr_method>(),
      output::record_methods<Snat>());
  return B::create<"()", default_record<Snat>>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Snat>()),
      B::str<snat_str_hook>(),
  });
}

PyTypeObject* binding::Class<Virtual>::create() {
  using B = binding::Bind<Virtual>;
  static auto methods = method_table(
      B::method<"new_default()", default_record<Virtual>>(),
      reading::record_methods<Virtual>(),
      output::record_methods<Virtual>());
  return B::create<"(input)", virtual_new>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Virtual, AttributeOverride<"name", field_get<&Virtual::name>(), virtual_set_name>,
                                 AttributeOverride<"destination", field_get<&Virtual::destination>(),
                                                   virtual_set_destination>,
                                 AttributeOverride<"pool", field_get<&Virtual::pool>(), virtual_set_pool>>()),
      B::str<virtual_str_hook>(),
      B::repr<virtual_repr_hook>(),
  });
}

}  // namespace qarn
