// The Python class DataGroup over qarn::DataGroup. The class is no module attribute: its
// class object is made when a data group first reaches Python.
#pragma once

#include "binding/binding.hpp"
#include "records/data_group_record.hpp"

template <>
struct qarn::binding::Class<qarn::DataGroup> {
  static constexpr std::string_view name = "DataGroup";
  static PyTypeObject* create();
};
