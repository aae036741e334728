// The Python classes Pool, PoolMember and MemberFqdn over their records.
#pragma once

#include "binding/binding.hpp"
#include "records/pool_record.hpp"

// Each specialisation ties a record type to its Python class: `name` is the class name and
// `create()` returns the type object built for that record.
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
