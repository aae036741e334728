// The Python class SnatPool over qarn::SnatPool.
#pragma once

#include "binding/binding.hpp"
#include "records/snat_record.hpp"

template <>
struct qarn::binding::Class<qarn::SnatPool> {
  static constexpr std::string_view name = "SnatPool";
  static PyTypeObject* create();
};
