// ltm/: the Python halves of the records, one thin unit per class family, binding a record of
// records/ to a class through binding/ and its text forms through formats/. Nothing below this
// folder includes it.
//
// Small pieces that the class units share.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace qarn {

// Attribute bodies for a plain record field: the getter hands out the field (the binding
// makes the copy that Python receives), the setter replaces the field whole with the value,
// already converted by the field's own type.
//
//   B::attribute<"monitor", field_get<&Pool::monitor>(), field_set<&Pool::monitor>()>()
template <auto Member>
struct FieldAccess;

template <class Rec, class T, T Rec::*Member>
struct FieldAccess<Member> {
  static const T& get(const Rec& self) { return self.*Member; }
  static void set(Rec& self, T value) { self.*Member = std::move(value); }
};

template <auto Member>
consteval auto field_get() {
  return &FieldAccess<Member>::get;
}
template <auto Member>
consteval auto field_set() {
  return &FieldAccess<Member>::set;
}

// The repr texts show the address of a value that lives only for the call: it identifies
// neither the object nor its record.
template <class F>
std::string with_call_address(F text) {
  const char here = 0;
  return text(reinterpret_cast<std::uintptr_t>(&here));
}

}  // namespace qarn
