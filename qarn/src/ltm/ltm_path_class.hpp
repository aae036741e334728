// The Python class LtmPath over qarn::LtmPath, and what other class units use of it.
#pragma once

#include "binding/binding.hpp"
#include "records/ltm_path_record.hpp"

template <>
struct qarn::binding::Class<qarn::LtmPath> {
  static constexpr std::string_view name = "LtmPath";
  static PyTypeObject* create();
};

namespace qarn {

// A new Python LtmPath owning `path`; the path getters of the record classes hand out these.
binding::Ref new_ltm_path_object(LtmPath path);

// A shared borrow of `object` as an LtmPath, or an argument error naming `parameter` when it is
// not one or is being written.
binding::Result<binding::Shared<LtmPath>> extract_ltm_path_arg(PyObject* object, std::string_view parameter);

}  // namespace qarn
