#include "ltm/data_group_class.hpp"

#include <string>
#include <string_view>

#include "ltm/ltm_path_class.hpp"
#include "ltm/class_helpers.hpp"
#include "ltm/output_methods.hpp"
#include "ltm/reading_methods.hpp"

// The records map crosses the boundary as a dict of str to str, in the map's own order both
// ways; a dict's later entry cannot repeat a key, so the map takes the dict's order exactly.
template <>
struct qarn::binding::Convert<qarn::TextMap> {
  static Result<TextMap> from(PyObject* object) {
    if (!PyDict_Check(object)) return conversion_error(object, "PyDict");
    TextMap out;
    out.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(object)));
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(object, &position, &key, &value)) {
      auto k = Convert<std::string>::from(key);
      if (!k) return Failure(std::move(k.error()));
      auto v = Convert<std::string>::from(value);
      if (!v) return Failure(std::move(v.error()));
      out.insert_or_assign(std::move(*k), std::move(*v));
    }
    return out;
  }

  static Ref to(const TextMap& map) {
    Ref dict = owned_or_panic(PyDict_New(), "a dict could not be created");
    for (const auto& [key, value] : map) {
      Ref k = Convert<std::string_view>::to(key);
      Ref v = Convert<std::string_view>::to(value);
      if (PyDict_SetItem(dict.get(), k.get(), v.get()) != 0) owned_or_panic(nullptr, "a dict item could not be set");
    }
    return dict;
  }
};

namespace qarn {

namespace {

namespace b = binding;

DataGroup data_group_construct(std::string_view name, std::string_view type) { return make_data_group(name, type); }

std::string data_group_str_hook(const DataGroup& self) { return data_group_str(self); }
std::string data_group_repr_hook(const DataGroup& self) { return data_group_repr(self); }

}  // namespace

PyTypeObject* binding::Class<DataGroup>::create() {
  using B = binding::Bind<DataGroup>;
  static auto methods = method_table(
      reading::record_methods<DataGroup>(),
      output::record_methods<DataGroup>());
  return B::create<"(name, type)", data_group_construct>({
      B::methods(methods.data()),
      B::attributes(record_attributes<DataGroup>()),
      B::str<data_group_str_hook>(),
      B::repr<data_group_repr_hook>(),
  });
}

}  // namespace qarn
