#include "ltm/partition_class.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "ltm/error_text.hpp"
#include "ltm/partition.hpp"
#include "ltm/unicode.hpp"
#include "ltm/class_helpers.hpp"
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

std::string partition_str_hook(const Partition& self) { return partition_str(self); }
std::string partition_repr_hook(const Partition& self) {
  return partition_repr(self, reinterpret_cast<std::uintptr_t>(&self));
}

}  // namespace

PyTypeObject* binding::Class<Partition>::create() {
  using B = binding::Bind<Partition>;
  static auto methods = method_table(
      reading::record_methods<Partition>(),
      output::record_methods<Partition>());
  return B::create<"(input)", partition_construct>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Partition>()),
      B::str<partition_str_hook>(),
      B::repr<partition_repr_hook>(),
  });
}

}  // namespace qarn
