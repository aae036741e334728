// The Python classes Pool, PoolMember and MemberFqdn over their records.
#pragma once

#include "binding/binding.hpp"
#include "ltm/pool_record.hpp"

template <>
struct qarn::binding::Class<qarn::Pool> {
  static constexpr std::string_view name = "Pool";
  static PyTypeObject* create();
};

template <>
struct qarn::binding::Class<qarn::PoolMember> {
  static constexpr std::string_view name = "PoolMember";
  static PyTypeObject* create();
};

template <>
struct qarn::binding::Class<qarn::MemberFqdn> {
  static constexpr std::string_view name = "MemberFqdn";
  static PyTypeObject* create();
};

namespace qarn {

inline binding::Ref new_pool_object(Pool r) { return binding::new_object(std::move(r)); }
inline binding::Result<Pool> extract_pool(PyObject* o) { return binding::extract<Pool>(o); }
inline binding::Ref new_pool_member_object(PoolMember r) { return binding::new_object(std::move(r)); }
inline binding::Result<PoolMember> extract_pool_member(PyObject* o) { return binding::extract<PoolMember>(o); }
inline binding::Ref new_member_fqdn_object(MemberFqdn r) { return binding::new_object(std::move(r)); }

}  // namespace qarn
