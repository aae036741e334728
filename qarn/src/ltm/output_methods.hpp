// The output methods that every record class shares (to_json, to_yaml, to_toml, try_to_csv,
// to_dict), as method-table entries made from the record type alone. A class unit puts them,
// in this order, after its other methods:
//
//   static auto methods = method_table(B::method<"new_default()", default_record<SnatPool>>(),
//                                      reading::record_methods<SnatPool>(),
//                                      output::record_methods<SnatPool>());
//
// Every entry walks the receiver's record once, under its shared borrow, and builds its result
// afresh; the Python objects of the result are made after the borrow is released (for
// `to_dict`, from a copy of the record taken under it). A text form is a maker, a function object `std::expected<void, std::string>
// (const Rec&, std::string& out)` that appends the record's text to `out`; adding a form is a
// maker and a one-line entry over `text_method` (a maker that must not fail) or
// `refusing_text_method` (one whose failure is the user's answer, as for CSV).
#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "binding/binding.hpp"
#include "formats/csv_writer.hpp"
#include "formats/json_writer.hpp"
#include "formats/toml_writer.hpp"
#include "formats/utf8.hpp"
#include "formats/yaml_writer.hpp"
#include "ltm/dict_writer.hpp"

namespace qarn::output {

struct JsonMaker {
  template <class Rec>
  std::expected<void, std::string> operator()(const Rec& record, std::string& out) const {
    return write_record_json(record, out);
  }
};

struct YamlMaker {
  template <class Rec>
  std::expected<void, std::string> operator()(const Rec& record, std::string& out) const {
    return write_record_yaml(record, out);
  }
};

struct TomlMaker {
  template <class Rec>
  std::expected<void, std::string> operator()(const Rec& record, std::string& out) const {
    return write_record_toml(record, out);
  }
};

struct CsvMaker {
  template <class Rec>
  std::expected<void, std::string> operator()(const Rec& record, std::string& out) const {
    return write_record_csv(record, out);
  }
};

// The body of a text method whose maker never fails for a record the classes can hold: a
// failure, and text that is not UTF-8 (the str conversion refuses it), are the panic.
template <class Maker, class Rec>
std::string made_text(const Rec& self) {
  std::string out;
  auto made = Maker{}(self, out);
  if (!made) binding::panic("a record could not be written: " + made.error());
  return out;
}

// The body of a text method whose maker may refuse a record: the maker's own message is
// dropped, and the refusal, like text that is not UTF-8, is ValueError `refusal`.
template <class Maker, class Rec, binding::Text Refusal>
binding::Result<std::string> refused_or_made_text(const Rec& self) {
  std::string out;
  // Checked here, since no Python object may be made while the receiver is borrowed.
  if (!Maker{}(self, out) || !is_utf8(out)) return binding::value_error(Refusal.view());
  return out;
}

// What `to_dict` takes from the receiver under its borrow: a copy of the record, from which
// the dict is built once the borrow is released.
template <class Rec>
struct DictOf {
  Rec record;
};

template <class Rec>
DictOf<Rec> dict_of(const Rec& self) {
  return DictOf<Rec>{self};
}

template <binding::Text Sig, class Maker, binding::BoundRecord Rec>
PyMethodDef text_method() {
  return binding::Bind<Rec>::template method<Sig, &made_text<Maker, Rec>>();
}

template <binding::Text Sig, class Maker, binding::Text Refusal, binding::BoundRecord Rec>
PyMethodDef refusing_text_method() {
  return binding::Bind<Rec>::template method<Sig, &refused_or_made_text<Maker, Rec, Refusal>>();
}

template <binding::BoundRecord Rec>
PyMethodDef to_json_method() {
  return text_method<"to_json($self)", JsonMaker, Rec>();
}

template <binding::BoundRecord Rec>
PyMethodDef to_yaml_method() {
  return text_method<"to_yaml($self)", YamlMaker, Rec>();
}

template <binding::BoundRecord Rec>
PyMethodDef to_toml_method() {
  return text_method<"to_toml($self)", TomlMaker, Rec>();
}

// Every refusal of the CSV writer (a list, a map or a nested record among the written values,
// or a data line longer than the header line) is the same ValueError; the writer's own
// description is not shown.
template <binding::BoundRecord Rec>
PyMethodDef try_to_csv_method() {
  return refusing_text_method<"try_to_csv($self)", CsvMaker, "Failed to convert to CSV", Rec>();
}

template <binding::BoundRecord Rec>
PyMethodDef to_dict_method() {
  return binding::Bind<Rec>::template method<"to_dict($self)", &dict_of<Rec>>();
}

// The five, in the order above: what every record class has.
template <binding::BoundRecord Rec>
std::array<PyMethodDef, 5> record_methods() {
  return {to_json_method<Rec>(), to_yaml_method<Rec>(), to_toml_method<Rec>(), try_to_csv_method<Rec>(),
          to_dict_method<Rec>()};
}

}  // namespace qarn::output

template <class Rec>
struct qarn::binding::Convert<qarn::output::DictOf<Rec>> {
  static Ref to(const qarn::output::DictOf<Rec>& copy) { return qarn::record_to_dict(copy.record); }
};
