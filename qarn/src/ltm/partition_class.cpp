/*
 * Builds the Python partition class: shared reading entries, then shared output entries, and a
 * constructor that reads one auth partition stanza into the record.
 */
#include "ltm/partition_class.hpp"

#include "ltm/class_helpers.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/partition.hpp"
#include "ltm/reading_methods.hpp"

namespace qarn {

PyTypeObject* binding::Class<Partition>::create() {
  using B = binding::Bind<Partition>;
  static auto methods = method_table(
      reading::record_methods<Partition>(),
      output::record_methods<Partition>());
  // Unlike most record classes, repr shows the record's own address rather than a short-lived one.
  return B::create<"(input)", read_stanza<tolvek::parse_auth_partition, partition_from_entity>>({
      B::methods(methods.data()),
      B::attributes(record_attributes<Partition>()),
      B::str<partition_str>(),
      B::repr<repr_at_record_address<Partition, partition_repr>>(),
  });
}

}  // namespace qarn
