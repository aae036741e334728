// The reading methods that every record class shares (from_json, from_yaml, from_toml), as
// method-table entries made from one format reader of the record. A class unit puts the three
// of its record (`record_methods<Rec>()`) where its method table wants them:
//
//   static auto methods = method_table(B::method<"new_default()", default_record<SnatPool>>(),
//                                      reading::record_methods<SnatPool>(),
//                                      output::record_methods<SnatPool>());
//
// A reader is any function `std::expected<Rec, E> reader(std::string_view text)` that reads
// one whole text, where E carries its finished message in `message` (ReaderError does); the
// record type, and so the class, follows from the reader. Adding a format is one more entry
// over `reading_method` with the format's signature, such as "from_toml(toml)".
//
// Binding and the str check are the binding layer's: the one parameter by position or keyword,
// TypeError "argument 'json': ... 'PyString'" for a value that is not a str, and the
// interpreter's own UnicodeEncodeError for a str without a UTF-8 form. The reader then runs
// over the str's own UTF-8 form, which is not copied. A failed read is RuntimeError with
// exactly the reader's message, and nothing is made.
#pragma once

#include <array>
#include <string_view>
#include <type_traits>
#include <utility>

#include "binding/binding.hpp"
#include "formats/json_reader.hpp"
#include "formats/toml_reader.hpp"
#include "formats/yaml_reader.hpp"

namespace qarn::reading {

template <auto Reader>
using ReadRecord = typename std::invoke_result_t<decltype(Reader), std::string_view>::value_type;

template <auto Reader>
binding::Result<ReadRecord<Reader>> read_or_refuse(std::string_view text) {
  auto read = Reader(text);
  if (!read) {
    return binding::Failure(binding::Error{binding::ErrorKind::Runtime, std::move(read.error().message), {}});
  }
  return std::move(*read);
}

// A static method whose one parameter is the text: `Sig` is "name(parameter)".
template <binding::Text Sig, auto Reader>
PyMethodDef reading_method() {
  return binding::Bind<ReadRecord<Reader>>::template method<Sig, &read_or_refuse<Reader>>();
}

template <auto Reader>
PyMethodDef from_json_method() {
  return reading_method<"from_json(json)", Reader>();
}

template <auto Reader>
PyMethodDef from_yaml_method() {
  return reading_method<"from_yaml(yaml)", Reader>();
}

template <auto Reader>
PyMethodDef from_toml_method() {
  return reading_method<"from_toml(toml)", Reader>();
}

// from_json, from_yaml and from_toml of a record class, in that order.
template <class Rec>
std::array<PyMethodDef, 3> record_methods() {
  return {from_json_method<read_record_json<Rec>>(), from_yaml_method<read_record_yaml<Rec>>(),
          from_toml_method<read_record_toml<Rec>>()};
}

}  // namespace qarn::reading
