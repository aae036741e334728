// The Python classes Virtual, Profile, Persistence and Snat over their records.
#pragma once

#include "binding/binding.hpp"
#include "records/vs_record.hpp"

template <>
struct qarn::binding::Class<qarn::Virtual> {
  static constexpr std::string_view name = "Virtual";
  static PyTypeObject* create();
};

// Not a module attribute: made when a Profile first reaches Python.
template <>
struct qarn::binding::Class<qarn::Profile> {
  static constexpr std::string_view name = "Profile";
  static PyTypeObject* create();
};

// Not a module attribute and without a constructor: its objects come only from Virtual.persist.
template <>
struct qarn::binding::Class<qarn::Persistence> {
  static constexpr std::string_view name = "Persistence";
  static PyTypeObject* create();
};

template <>
struct qarn::binding::Class<qarn::Snat> {
  static constexpr std::string_view name = "Snat";
  static PyTypeObject* create();
};
