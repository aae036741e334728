// The Python class LTM over the whole parsed configuration.
#pragma once

#include "binding/binding.hpp"
#include "records/ltm_record.hpp"

template <>
struct qarn::binding::Class<qarn::Ltm> {
  static constexpr std::string_view name = "LTM";
  static PyTypeObject* create();
};
