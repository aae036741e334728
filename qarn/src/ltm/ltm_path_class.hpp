// The Python class LtmPath over qarn::LtmPath; the path getters of the record classes hand out
// its objects.
#pragma once

#include "binding/binding.hpp"
#include "records/ltm_path_record.hpp"

template <>
struct qarn::binding::Class<qarn::LtmPath> {
  static constexpr std::string_view name = "LtmPath";
  static PyTypeObject* create();
};
