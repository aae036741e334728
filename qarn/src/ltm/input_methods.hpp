// The reading methods that every record class but Persistence shares (from_json, from_yaml,
// from_toml), as method-table entries made from the reader of the record's whole text:
//
//   static PyMethodDef methods[] = {
//       B::method<"new_default()", snat_pool_new_default>(),
//       input::from_toml_method<read_snat_pool_toml>(),
//       ...
//   };
//
// The method is static, takes the text as a str and reads it in place, in the str's own UTF-8
// form. A reader's failure becomes RuntimeError whose only argument is exactly the reader's
// message; the record read is moved into the new instance.
#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

#include "binding/binding.hpp"
#include "formats/record_reader.hpp"
#include "formats/toml_reader.hpp"

namespace qarn::input {

template <auto Read>
using read_record_t = typename std::invoke_result_t<decltype(Read), std::string_view>::value_type;

template <auto Read>
binding::Result<read_record_t<Read>> read_text(std::string_view text) {
  auto record = Read(text);
  if (!record)
    return binding::Failure(binding::Error{binding::ErrorKind::Runtime, std::move(record.error().message), {}});
  return std::move(*record);
}

template <binding::Text Sig, auto Read>
PyMethodDef reading_method() {
  return binding::Bind<read_record_t<Read>>::template method<Sig, &read_text<Read>>();
}

template <auto Read>
PyMethodDef from_toml_method() {
  return reading_method<"from_toml(toml)", Read>();
}

}  // namespace qarn::input
