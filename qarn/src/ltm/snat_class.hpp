// The Python class SnatPool over qarn::SnatPool, and what other class units use of it.
#pragma once

#include "binding/binding.hpp"
#include "ltm/snat_record.hpp"

template <>
struct qarn::binding::Class<qarn::SnatPool> {
  static constexpr std::string_view name = "SnatPool";
  static PyTypeObject* create();
};

namespace qarn {

inline binding::Ref new_snat_pool_object(SnatPool record) { return binding::new_object(std::move(record)); }
inline binding::Result<SnatPool> extract_snat_pool(PyObject* object) { return binding::extract<SnatPool>(object); }

}  // namespace qarn
