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
// record type follows from the reader. Adding a format is one more entry over `read_or_refuse`
// with the format's signature, such as "from_toml(toml)".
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

// from_json, from_yaml and from_toml of a record class, in that order: static methods whose one
// parameter is the text.
template <class Rec>
std::array<PyMethodDef, 3> record_methods() {
  using B = binding::Bind<Rec>;
  return {
      B::template method<"from_json(json)", &read_or_refuse<&read_record_json<Rec>>>(),
      B::template method<"from_yaml(yaml)", &read_or_refuse<&read_record_yaml<Rec>>>(),
      B::template method<"from_toml(toml)", &read_or_refuse<&read_record_toml<Rec>>>(),
  };
}

}  // namespace qarn::reading
