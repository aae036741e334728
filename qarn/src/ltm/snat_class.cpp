#include "ltm/snat_class.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entities/f5/ltm/error_text.hpp"
#include "entities/f5/ltm/snat_pool.hpp"
#include "entities/f5/ltm/unicode.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"

namespace qarn {

namespace {

namespace b = binding;

b::Result<SnatPool> snat_pool_construct(std::string_view input) {
  auto parsed = tolvek::parse_ltm_snatpool(tolvek::drop_byte_order_mark(input));
  if (!parsed) return b::runtime_error(tolvek::parse_error_text(parsed.error()));
  return snat_pool_from_entity(parsed->value);
}

SnatPool snat_pool_new_default() { return make_default_snat_pool(); }

LtmPath snat_pool_name(const SnatPool& self) { return self.name; }
void snat_pool_set_name(SnatPool& self, LtmPath name) { self.name = std::move(name); }
std::vector<std::string> snat_pool_members(const SnatPool& self) { return self.members; }
void snat_pool_set_members(SnatPool& self, std::vector<std::string> members) { self.members = std::move(members); }
std::string snat_pool_partition(const SnatPool& self) { return self.partition; }
void snat_pool_set_partition(SnatPool& self, std::string partition) { self.partition = std::move(partition); }

std::string snat_pool_str_hook(const SnatPool& self) { return snat_pool_str(self); }
std::string snat_pool_repr_hook(const SnatPool& self) {
  return snat_pool_repr(self, reinterpret_cast<std::uintptr_t>(&self));
}

}  // namespace

PyTypeObject* binding::Class<SnatPool>::create() {
  using B = binding::Bind<SnatPool>;
  static PyMethodDef methods[] = {
      B::method<"new_default()", snat_pool_new_default>(),
      reading::from_json_method<read_snat_pool_json>(),
      reading::from_yaml_method<read_snat_pool_yaml>(),
      reading::from_toml_method<read_snat_pool_toml>(),
      output::to_json_method<SnatPool>(),
      output::to_yaml_method<SnatPool>(),
      output::to_toml_method<SnatPool>(),
      output::try_to_csv_method<SnatPool>(),
      output::to_dict_method<SnatPool>(),
      {},
  };
  static PyGetSetDef attributes[] = {
      B::attribute<"name", snat_pool_name, snat_pool_set_name>(),
      B::attribute<"members", snat_pool_members, snat_pool_set_members>(),
      B::attribute<"partition", snat_pool_partition, snat_pool_set_partition>(),
      {},
  };
  return B::create<"(input)", snat_pool_construct>({
      B::methods(methods),
      B::attributes(attributes),
      B::str<snat_pool_str_hook>(),
      B::repr<snat_pool_repr_hook>(),
  });
}

}  // namespace qarn
