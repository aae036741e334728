#include "ltm/ltm_class.hpp"

#include <cstdint>

#include "entities/f5/ltm/error_text.hpp"
#include "entities/f5/ltm/walker.hpp"
#include "ltm/class_helpers.hpp"
#include "ltm/data_group_class.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"
#include "ltm/partition_class.hpp"
#include "ltm/pool_class.hpp"
#include "ltm/snat_class.hpp"
#include "ltm/vs_class.hpp"

namespace qarn {

namespace {

// The walker reads every text; an error from it would be a fault of our own.
Ltm ltm_new(std::string_view val) {
  auto ltm = ltm_from_text(val);
  if (!ltm) binding::panic("the configuration walker failed: " + tolvek::parse_error_text(ltm.error()));
  return std::move(*ltm);
}

Ltm ltm_new_default() { return make_default_ltm(); }

std::string ltm_str_hook(const Ltm& self) { return ltm_str(self); }
std::string ltm_repr_hook(const Ltm& self) {
  return with_call_address([&](std::uintptr_t at) { return ltm_repr(self, at); });
}

}  // namespace

PyTypeObject* binding::Class<Ltm>::create() {
  using B = binding::Bind<Ltm>;
  static PyMethodDef methods[] = {
      B::method<"new_default()", ltm_new_default>(),
      reading::from_json_method<read_ltm_json>(),
      reading::from_yaml_method<read_ltm_yaml>(),
      reading::from_toml_method<read_ltm_toml>(),
      output::to_json_method<Ltm>(),
      output::to_yaml_method<Ltm>(),
      output::to_toml_method<Ltm>(),
      output::try_to_csv_method<Ltm>(),
      output::to_dict_method<Ltm>(),
      {},
  };
  // Each list is read as new objects and written whole: every element is copied before the
  // old list is replaced, so one bad element leaves the old list.
  static PyGetSetDef attributes[] = {
      B::attribute<"partitions", field_get<&Ltm::partitions>(), field_set<&Ltm::partitions>()>(),
      B::attribute<"virtual_servers", field_get<&Ltm::virtual_servers>(), field_set<&Ltm::virtual_servers>()>(),
      B::attribute<"pools", field_get<&Ltm::pools>(), field_set<&Ltm::pools>()>(),
      B::attribute<"snat_pools", field_get<&Ltm::snat_pools>(), field_set<&Ltm::snat_pools>()>(),
      B::attribute<"data_groups", field_get<&Ltm::data_groups>(), field_set<&Ltm::data_groups>()>(),
      {},
  };
  return B::create<"(val)", ltm_new>({
      B::methods(methods),
      B::attributes(attributes),
      B::str<ltm_str_hook>(),
      B::repr<ltm_repr_hook>(),
  });
}

}  // namespace qarn
