#include "ltm/snat_class.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "ltm/error_text.hpp"
#include "ltm/snat_pool.hpp"
#include "ltm/unicode.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/class_helpers.hpp"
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

std::string snat_pool_str_hook(const SnatPool& self) { return snat_pool_str(self); }
std::string snat_pool_repr_hook(const SnatPool& self) {
  return snat_pool_repr(self, reinterpret_cast<std::uintptr_t>(&self));
}

}  // namespace

PyTypeObject* binding::Class<SnatPool>::create() {
  using B = binding::Bind<SnatPool>;
  static auto methods = method_table(
      B::method<"new_default()", default_record<SnatPool>>(),
      reading::record_methods<SnatPool>(),
      output::record_methods<SnatPool>());
  return B::create<"(input)", snat_pool_construct>({
      B::methods(methods.data()),
      B::attributes(record_attributes<SnatPool>()),
      B::str<snat_pool_str_hook>(),
      B::repr<snat_pool_repr_hook>(),
  });
}

}  // namespace qarn
