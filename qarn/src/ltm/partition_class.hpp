// The Python class partition over qarn::Partition.
#pragma once

#include "binding/binding.hpp"
#include "records/partition_record.hpp"

template <>
struct qarn::binding::Class<qarn::Partition> {
  static constexpr std::string_view name = "partition";
  static PyTypeObject* create();
};
