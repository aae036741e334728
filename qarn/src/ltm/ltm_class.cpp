#include "ltm/ltm_class.hpp"

#include "ltm/error_text.hpp"
#include "ltm/walker.hpp"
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

}  // namespace

PyTypeObject* binding::Class<Ltm>::create() {
  using B = binding::Bind<Ltm>;
  static auto methods = method_table(
      B::method<"new_default()", default_record<Ltm>>(),
      reading::record_methods<Ltm>(),
      output::record_methods<Ltm>());
  // Each list is read as new objects and written whole: every element is copied before the
  // old list is replaced, so one bad element leaves the old list.
  return B::create<"(val)", ltm_new>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Ltm>()),
      B::str<ltm_str>(),
      B::repr<repr_at_call_address<Ltm, ltm_repr>>(),
  });
}

}  // namespace qarn
