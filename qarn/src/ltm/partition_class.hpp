// The Python class partition over qarn::Partition, and what other class units use of it.
#pragma once

#include "binding/binding.hpp"
#include "ltm/partition_record.hpp"

template <>
struct qarn::binding::Class<qarn::Partition> {
  static constexpr std::string_view name = "partition";
  static PyTypeObject* create();
};

namespace qarn {

inline binding::Ref new_partition_object(Partition record) { return binding::new_object(std::move(record)); }
inline binding::Result<Partition> extract_partition(PyObject* object) { return binding::extract<Partition>(object); }

}  // namespace qarn
