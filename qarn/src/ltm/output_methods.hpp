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
// `to_dict`, from a copy of the record taken under it). A text form is a writer, a function
// `std::expected<void, std::string> write(const Rec&, std::string& out)` that appends the
// record's text to `out`; adding a form is one entry over `made_text` (a writer that must not
// fail) or `refused_or_made_text` (one whose failure is the user's answer, as for CSV).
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

// The body of a text method whose writer never fails for a record the classes can hold: a
// failure, and text that is not UTF-8 (the str conversion refuses it), are the panic.
template <auto Write, class Rec>
std::string made_text(const Rec& self) {
  std::string out;
  auto made = Write(self, out);
  if (!made) binding::panic("a record could not be written: " + made.error());
  return out;
}

// The body of a text method whose writer may refuse a record: the writer's own message is
// dropped, and the refusal, like text that is not UTF-8, is ValueError `refusal`.
template <auto Write, binding::Text Refusal, class Rec>
binding::Result<std::string> refused_or_made_text(const Rec& self) {
  std::string out;
  // Checked here, since no Python object may be made while the receiver is borrowed.
  if (!Write(self, out) || !is_utf8(out)) return binding::value_error(Refusal.view());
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

// The five, in this order: what every record class has. Every refusal of the CSV writer (a
// list, a map or a nested record among the written values, or a data line longer than the
// header line) is the same ValueError; the writer's own description is not shown.
template <binding::BoundRecord Rec>
std::array<PyMethodDef, 5> record_methods() {
  using B = binding::Bind<Rec>;
  return {
      B::template method<"to_json($self)", &made_text<&write_record_json<Rec>, Rec>>(),
      B::template method<"to_yaml($self)", &made_text<&write_record_yaml<Rec>, Rec>>(),
      B::template method<"to_toml($self)", &made_text<&write_record_toml<Rec>, Rec>>(),
      B::template method<"try_to_csv($self)",
                         &refused_or_made_text<&write_record_csv<Rec>, "Failed to convert to CSV", Rec>>(),
      B::template method<"to_dict($self)", &dict_of<Rec>>(),
  };
}

}  // namespace qarn::output

template <class Rec>
struct qarn::binding::Convert<qarn::output::DictOf<Rec>> {
  static Ref to(const qarn::output::DictOf<Rec>& copy) { return qarn::record_to_dict(copy.record); }
};
