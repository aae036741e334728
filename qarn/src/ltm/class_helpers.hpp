// ltm/: the Python halves of the records, one thin unit per class family, binding a record of
// records/ to a class through binding/ and its text forms through formats/. Nothing below this
// folder includes it.
//
// Small pieces that the class units share.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "binding/binding.hpp"
#include "ltm/error_text.hpp"
#include "ltm/unicode.hpp"
#include "records/record_table.hpp"

namespace qarn {

// Attribute bodies for a plain record field: the getter hands out the field (the binding
// makes the copy that Python receives), the setter replaces the field whole with the value,
// already converted by the field's own type.
//
//   B::attribute<field_get<&Pool::monitor>(), field_set<&Pool::monitor>()>("monitor")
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

// A method table from its entries and groups of entries, in order, closed by the empty entry
// that the interpreter looks for.
namespace detail {
inline std::array<PyMethodDef, 1> as_methods(const PyMethodDef& method) { return {method}; }
template <std::size_t N>
const std::array<PyMethodDef, N>& as_methods(const std::array<PyMethodDef, N>& methods) {
  return methods;
}
}  // namespace detail

template <class... Parts>
auto method_table(const Parts&... parts) {
  constexpr std::size_t kCount =
      (std::tuple_size_v<std::remove_cvref_t<decltype(detail::as_methods(parts))>> + ... + 0);
  std::array<PyMethodDef, kCount + 1> table{};
  std::size_t at = 0;
  const auto append = [&](const auto& group) {
    for (const PyMethodDef& method : group) table[at++] = method;
  };
  (append(detail::as_methods(parts)), ...);
  return table;
}

// The body of `new_default()` and of constructors without parameters: the record as its struct
// defaults it.
template <class Rec>
Rec default_record() {
  return Rec{};
}

// An attribute of a record class whose getter or setter is not the plain one of its field;
// nullptr leaves that side out (a write-only attribute has no getter).
template <FixedText Name, auto Get, auto Set>
struct AttributeOverride {
  static constexpr std::string_view name() { return Name.view(); }
  static constexpr auto get = Get;
  static constexpr auto set = Set;
};

namespace detail {

template <class F, class... Overrides>
struct AttributeBodies {
  static constexpr auto get = field_get<F::member>();
  static constexpr auto set = field_set<F::member>();
};

template <class F, class First, class... Rest>
struct AttributeBodies<F, First, Rest...>
    : std::conditional_t<F::attribute() == First::name(), First, AttributeBodies<F, Rest...>> {};

template <class Override, class... F>
constexpr bool names_a_field(FieldList<F...>) {
  return ((F::attribute() == Override::name()) || ...);
}

template <class Rec, class... Overrides, class... F>
std::array<PyGetSetDef, sizeof...(F) + 1> attribute_table(FieldList<F...>) {
  static_assert((names_a_field<Overrides>(FieldList<F...>{}) && ...),
                "an override names a field's attribute");
  using B = binding::Bind<Rec>;
  return {B::template attribute<AttributeBodies<F, Overrides...>::get, AttributeBodies<F, Overrides...>::set>(
              F::attribute_c_str())...,
          PyGetSetDef{}};
}

}  // namespace detail

// The attribute table of a record class, from the record's table: one attribute per field, in
// field order, under its attribute name, with the plain getter and setter unless an override
// names it; closed by the empty entry that the interpreter looks for.
template <class Rec, class... Overrides>
PyGetSetDef* record_attributes() {
  static auto table = detail::attribute_table<Rec, Overrides...>(typename RecordTable<Rec>::Fields{});
  return table.data();
}

// The body of a constructor that reads one stanza with the core's stanza entry `Parse`, outside
// any walk: the byte order mark dropped, a text that is not the stanza RuntimeError with the
// core's message, else the entity converted by `FromEntity`.
template <auto Parse, auto FromEntity>
auto read_stanza(std::string_view input) -> binding::Result<decltype(FromEntity(Parse(input, nullptr)->value))> {
  auto parsed = Parse(tolvek::drop_byte_order_mark(input), nullptr);
  if (!parsed) return binding::runtime_error(tolvek::parse_error_text(parsed.error()));
  return FromEntity(parsed->value);
}

// The body of `full_path`: the record's full path, or RuntimeError with the text of why none
// is known.
template <class Rec, std::expected<std::string, std::string_view> (*Full)(const Rec&, std::optional<std::string_view>)>
binding::Result<std::string> full_path_or_error(const Rec& self, std::optional<std::string_view> default_partition) {
  auto full = Full(self, default_partition);
  if (!full) return binding::runtime_error(full.error());
  return std::move(*full);
}

// Repr hooks over a record's repr text. Most show the address of a value that lives only for
// the call; some show the record's own. Neither identifies the object.
template <class Rec, std::string (*Repr)(const Rec&, std::uintptr_t)>
std::string repr_at_call_address(const Rec& self) {
  const char here = 0;
  return Repr(self, reinterpret_cast<std::uintptr_t>(&here));
}

template <class Rec, std::string (*Repr)(const Rec&, std::uintptr_t)>
std::string repr_at_record_address(const Rec& self) {
  return Repr(self, reinterpret_cast<std::uintptr_t>(&self));
}

}  // namespace qarn
