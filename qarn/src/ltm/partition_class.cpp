#include "ltm/partition_class.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "entities/f5/ltm/error_text.hpp"
#include "entities/f5/ltm/partition.hpp"
#include "entities/f5/ltm/unicode.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"

namespace qarn {

namespace {

namespace b = binding;

b::Result<Partition> partition_construct(std::string_view input) {
  auto parsed = tolvek::parse_auth_partition(tolvek::drop_byte_order_mark(input));
  if (!parsed) return b::runtime_error(tolvek::parse_error_text(parsed.error()));
  return partition_from_entity(parsed->value);
}

std::string partition_name(const Partition& self) { return self.name; }
void partition_set_name(Partition& self, std::string name) { self.name = std::move(name); }
std::uint16_t partition_rd(const Partition& self) { return self.rd; }
void partition_set_rd(Partition& self, std::uint16_t rd) { self.rd = rd; }
std::string partition_description(const Partition& self) { return self.description; }
void partition_set_description(Partition& self, std::string text) { self.description = std::move(text); }

std::string partition_str_hook(const Partition& self) { return partition_str(self); }
std::string partition_repr_hook(const Partition& self) {
  return partition_repr(self, reinterpret_cast<std::uintptr_t>(&self));
}

}  // namespace

PyTypeObject* binding::Class<Partition>::create() {
  using B = binding::Bind<Partition>;
  static PyMethodDef methods[] = {
      reading::from_json_method<read_partition_json>(),
      reading::from_yaml_method<read_partition_yaml>(),
      reading::from_toml_method<read_partition_toml>(),
      output::to_json_method<Partition>(),
      output::to_yaml_method<Partition>(),
      output::to_toml_method<Partition>(),
      output::try_to_csv_method<Partition>(),
      output::to_dict_method<Partition>(),
      {},
  };
  static PyGetSetDef attributes[] = {
      B::attribute<"name", partition_name, partition_set_name>(),
      B::attribute<"rd", partition_rd, partition_set_rd>(),
      B::attribute<"description", partition_description, partition_set_description>(),
      {},
  };
  return B::create<"(input)", partition_construct>({
      B::methods(methods),
      B::attributes(attributes),
      B::str<partition_str_hook>(),
      B::repr<partition_repr_hook>(),
  });
}

}  // namespace qarn
