// The Python class DataGroup over qarn::DataGroup, and what other class units use of it. The
// class is no module attribute: its class object is made when a data group first reaches
// Python.
#pragma once

#include "binding/binding.hpp"
#include "ltm/data_group_record.hpp"

template <>
struct qarn::binding::Class<qarn::DataGroup> {
  static constexpr std::string_view name = "DataGroup";
  static PyTypeObject* create();
};

namespace qarn {

inline binding::Ref new_data_group_object(DataGroup record) { return binding::new_object(std::move(record)); }
inline binding::Result<DataGroup> extract_data_group(PyObject* object) { return binding::extract<DataGroup>(object); }

}  // namespace qarn
