#include "ltm/vs_class.hpp"

#include "ltm/class_helpers.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"
#include "ltm/virtual_server.hpp"

namespace qarn {

namespace {

// The three path attributes read as LtmPath objects but are written as str, trimmed; the name
// (set_virtual_name) also sets the partition in the same step.
template <LtmPath Virtual::*Path>
void set_path(Virtual& self, std::string_view text) {
  self.*Path = new_ltm_path(text);
}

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
      B::str<profile_str>(),
      B::repr<repr_at_call_address<Profile, profile_repr>>(),
  });
}

// No constructor, no methods, no hooks: only its two attributes.
PyTypeObject* binding::Class<Persistence>::create() {
  using B = binding::Bind<Persistence>;
  return B::create({B::attributes(record_attributes<Persistence>())});
}

PyTypeObject* binding::Class<Snat>::create() {
  using B = binding::Bind<Snat>;
  // `__repr_` is an ordinary method: the class keeps the interpreter's own repr.
  static auto methods = method_table(
      B::method<"new_default()", default_record<Snat>>(),
      reading::record_methods<Snat>(),
      B::method<"__repr_($self)", repr_at_call_address<Snat, snat_repr_>>(),
      output::record_methods<Snat>());
  return B::create<"()", default_record<Snat>>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Snat>()),
      B::str<snat_str>(),
  });
}

PyTypeObject* binding::Class<Virtual>::create() {
  using B = binding::Bind<Virtual>;
  static auto methods = method_table(
      B::method<"new_default()", default_record<Virtual>>(),
      reading::record_methods<Virtual>(),
      output::record_methods<Virtual>());
  return B::create<"(input)", read_stanza<tolvek::parse_ltm_virtual, virtual_from_entity>>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Virtual, AttributeOverride<"name", field_get<&Virtual::name>(), set_virtual_name>,
                                      AttributeOverride<"destination", field_get<&Virtual::destination>(),
                                                        set_path<&Virtual::destination>>,
                                      AttributeOverride<"pool", field_get<&Virtual::pool>(), set_path<&Virtual::pool>>>()),
      B::str<virtual_str>(),
      B::repr<repr_at_call_address<Virtual, virtual_repr>>(),
  });
}

}  // namespace qarn
