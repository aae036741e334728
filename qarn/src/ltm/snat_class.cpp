/*
 * Builds the Python SnatPool type from a method table (new_default, the three readers, the output
 * methods), the record's attributes, and its str and repr hooks. The constructor takes one input
 * and reads it as a snat pool stanza.
 */
#include "ltm/snat_class.hpp"

#include "ltm/class_helpers.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"
#include "ltm/snat_pool.hpp"

namespace qarn {

PyTypeObject* binding::Class<SnatPool>::create() {
  using B = binding::Bind<SnatPool>;
  // Static so the table outlives `create()`: the type object keeps the pointer given by
  // `methods.data()`.
  static auto methods = method_table(
      B::method<"new_default()", default_record<SnatPool>>(),
      reading::record_methods<SnatPool>(),
      output::record_methods<SnatPool>());
  // The conversion that keeps the entity: the one that consumes it serves LTM(text)'s lists.
  constexpr auto from_entity =
      static_cast<SnatPool (*)(const tolvek::SnatPoolEntity&)>(snat_pool_from_entity);
  // The constructor's one parameter is parsed by `parse_ltm_snatpool`, then converted with the
  // entity-keeping overload chosen above.
  return B::create<"(input)", read_stanza<tolvek::parse_ltm_snatpool, from_entity>>({
      B::methods(methods.data()),
      B::attributes(record_attributes<SnatPool>()),
      B::str<snat_pool_str>(),
      B::repr<repr_at_record_address<SnatPool, snat_pool_repr>>(),
  });
}

}  // namespace qarn
