#include "ltm/vs_class.hpp"

#include <cstdint>

#include "entities/f5/ltm/error_text.hpp"
#include "entities/f5/ltm/virtual_server.hpp"
#include "entities/f5/ltm/unicode.hpp"
#include "ltm/class_helpers.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"

namespace qarn {

namespace {

namespace b = binding;

// ---- Profile -------------------------------------------------------------------------------

Profile profile_new() { return make_default_profile(); }
std::string profile_str_hook(const Profile& self) { return profile_str(self); }
std::string profile_repr_hook(const Profile& self) {
  return with_call_address([&](std::uintptr_t at) { return profile_repr(self, at); });
}

// ---- Persistence ---------------------------------------------------------------------------
// No constructor, no methods, no hooks: only its two attributes.

// ---- Snat ----------------------------------------------------------------------------------

Snat snat_new() { return make_default_snat(); }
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

Virtual virtual_new_default() { return make_default_virtual(); }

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
  static PyMethodDef methods[] = {
      B::method<"new_default()", profile_new>(),
      reading::from_json_method<read_profile_json>(),
      reading::from_yaml_method<read_profile_yaml>(),
      reading::from_toml_method<read_profile_toml>(),
      output::to_json_method<Profile>(),
      output::to_yaml_method<Profile>(),
      output::to_toml_method<Profile>(),
      output::try_to_csv_method<Profile>(),
      output::to_dict_method<Profile>(),
      {},
  };
  static PyGetSetDef attributes[] = {
      B::attribute<"name", field_get<&Profile::name>(), field_set<&Profile::name>()>(),
      B::attribute<"context", field_get<&Profile::context>(), field_set<&Profile::context>()>(),
      {},
  };
  return B::create<"()", profile_new>({
      B::methods(methods),
      B::attributes(attributes),
      B::str<profile_str_hook>(),
      B::repr<profile_repr_hook>(),
  });
}

PyTypeObject* binding::Class<Persistence>::create() {
  using B = binding::Bind<Persistence>;
  static PyGetSetDef attributes[] = {
      B::attribute<"name", field_get<&Persistence::name>(), field_set<&Persistence::name>()>(),
      B::attribute<"default", field_get<&Persistence::default_>(), field_set<&Persistence::default_>()>(),
      {},
  };
  return B::create({B::attributes(attributes)});
}

PyTypeObject* binding::Class<Snat>::create() {
  using B = binding::Bind<Snat>;
  static PyMethodDef methods[] = {
      B::method<"new_default()", snat_new>(),
      reading::from_json_method<read_snat_json>(),
      reading::from_yaml_method<read_snat_yaml>(),
      reading::from_toml_method<read_snat_toml>(),
      B::method<"__repr_($self)", snat_repr_method>(),
      output::to_json_method<Snat>(),
      output::to_yaml_method<Snat>(),
      output::to_toml_method<Snat>(),
      output::try_to_csv_method<Snat>(),
      output::to_dict_method<Snat>(),
      {},
  };
  static PyGetSetDef attributes[] = {
      B::attribute<"type_", field_get<&Snat::type>(), field_set<&Snat::type>()>(),
      B::attribute<"pool", field_get<&Snat::pool>(), field_set<&Snat::pool>()>(),
      {},
  };
  return B::create<"()", snat_new>({
      B::methods(methods),
      B::attributes(attributes),
      B::str<snat_str_hook>(),
  });
}

PyTypeObject* binding::Class<Virtual>::create() {
  using B = binding::Bind<Virtual>;
  static PyMethodDef methods[] = {
      B::method<"new_default()", virtual_new_default>(),
      reading::from_json_method<read_virtual_json>(),
      reading::from_yaml_method<read_virtual_yaml>(),
      reading::from_toml_method<read_virtual_toml>(),
      output::to_json_method<Virtual>(),
      output::to_yaml_method<Virtual>(),
      output::to_toml_method<Virtual>(),
      output::try_to_csv_method<Virtual>(),
      output::to_dict_method<Virtual>(),
      {},
  };
  static PyGetSetDef attributes[] = {
      B::attribute<"name", field_get<&Virtual::name>(), virtual_set_name>(),
      B::attribute<"destination", field_get<&Virtual::destination>(), virtual_set_destination>(),
      B::attribute<"description", field_get<&Virtual::description>(), field_set<&Virtual::description>()>(),
      B::attribute<"partition", field_get<&Virtual::partition>(), field_set<&Virtual::partition>()>(),
      B::attribute<"ip_protocol", field_get<&Virtual::ip_protocol>(), field_set<&Virtual::ip_protocol>()>(),
      B::attribute<"creation_time", field_get<&Virtual::creation_time>(), field_set<&Virtual::creation_time>()>(),
      B::attribute<"last_modified_time", field_get<&Virtual::last_modified_time>(), field_set<&Virtual::last_modified_time>()>(),
      B::attribute<"profiles", field_get<&Virtual::profiles>(), field_set<&Virtual::profiles>()>(),
      B::attribute<"persist", field_get<&Virtual::persist>(), field_set<&Virtual::persist>()>(),
      B::attribute<"fallback_persistance", field_get<&Virtual::fallback_persistance>(),
                   field_set<&Virtual::fallback_persistance>()>(),
      B::attribute<"mask", field_get<&Virtual::mask>(), field_set<&Virtual::mask>()>(),
      B::attribute<"pool", field_get<&Virtual::pool>(), virtual_set_pool>(),
      B::attribute<"snat", field_get<&Virtual::snat>(), field_set<&Virtual::snat>()>(),
      B::attribute<"translate_address", field_get<&Virtual::translate_address>(), field_set<&Virtual::translate_address>()>(),
      B::attribute<"translate_port", field_get<&Virtual::translate_port>(), field_set<&Virtual::translate_port>()>(),
      B::attribute<"vlans", field_get<&Virtual::vlans>(), field_set<&Virtual::vlans>()>(),
      B::attribute<"vlans_enabled", field_get<&Virtual::vlans_enabled>(), field_set<&Virtual::vlans_enabled>()>(),
      B::attribute<"source", field_get<&Virtual::source>(), field_set<&Virtual::source>()>(),
      B::attribute<"disabled", field_get<&Virtual::disabled>(), field_set<&Virtual::disabled>()>(),
      B::attribute<"rules", field_get<&Virtual::rules>(), field_set<&Virtual::rules>()>(),
      B::attribute<"policies", field_get<&Virtual::policies>(), field_set<&Virtual::policies>()>(),
      B::attribute<"fw_enforced_policy", field_get<&Virtual::fw_enforced_policy>(), field_set<&Virtual::fw_enforced_policy>()>(),
      B::attribute<"security_log_profiles", field_get<&Virtual::security_log_profiles>(),
                   field_set<&Virtual::security_log_profiles>()>(),
      {},
  };
  return B::create<"(input)", virtual_new>({
      B::methods(methods),
      B::attributes(attributes),
      B::str<virtual_str_hook>(),
      B::repr<virtual_repr_hook>(),
  });
}

}  // namespace qarn
