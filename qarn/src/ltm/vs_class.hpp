// The Python classes Virtual, Profile, Persistence and Snat over their records.
#pragma once

#include "binding/binding.hpp"
#include "ltm/vs_record.hpp"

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

namespace qarn {

inline binding::Ref new_virtual_object(Virtual r) { return binding::new_object(std::move(r)); }
inline binding::Result<Virtual> extract_virtual(PyObject* o) { return binding::extract<Virtual>(o); }
inline binding::Ref new_profile_object(Profile r) { return binding::new_object(std::move(r)); }
inline binding::Result<Profile> extract_profile(PyObject* o) { return binding::extract<Profile>(o); }
inline binding::Result<Persistence> extract_persistence(PyObject* o) { return binding::extract<Persistence>(o); }
inline binding::Ref new_snat_object(Snat r) { return binding::new_object(std::move(r)); }

}  // namespace qarn
