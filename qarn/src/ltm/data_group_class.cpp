#include "ltm/data_group_class.hpp"

#include "ltm/class_helpers.hpp"
#include "ltm/ltm_path_class.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"

namespace qarn {

// The records map crosses the boundary as a dict of str to str, in the map's own order both
// ways (the binding's map conversion).
PyTypeObject* binding::Class<DataGroup>::create() {
  using B = binding::Bind<DataGroup>;
  static auto methods = method_table(
      reading::record_methods<DataGroup>(),
      output::record_methods<DataGroup>());
  return B::create<"(name, type)", make_data_group>({
      B::methods(methods.data()),
      B::attributes(record_attributes<DataGroup>()),
      B::str<data_group_str>(),
      B::repr<data_group_repr>(),
  });
}

}  // namespace qarn
