#include "ltm/ltm_path_class.hpp"

namespace qarn {

namespace {

namespace b = binding;

LtmPath path_construct(std::string_view path) { return new_ltm_path(path); }

std::string_view path_val(const LtmPath& self) { return self.text; }
std::optional<std::uint16_t> path_port(const LtmPath& self) { return get_path_port(self); }
std::optional<std::uint16_t> path_rd(const LtmPath& self) { return get_path_rd(self); }
// A text that is not a path has no name and no address: None, like its other parts.
std::optional<std::string_view> path_name(const LtmPath& self) { return get_path_name(self); }
std::optional<std::string_view> path_address(const LtmPath& self) { return get_path_address(self); }

std::optional<std::string_view> path_partition(const LtmPath& self, std::optional<std::string_view> default_partition) {
  return get_path_partition(self, default_partition);
}

b::Result<std::string> path_full_path(const LtmPath& self, std::optional<std::string_view> default_partition) {
  auto full = make_full_path(self, default_partition);
  if (!full) return b::runtime_error(full.error());
  return std::move(*full);
}

std::string_view path_repr(const LtmPath& self) { return self.text; }
std::size_t path_length(const LtmPath& self) { return self.text.size(); }
bool path_truth(const LtmPath& self) { return !self.text.empty(); }

b::Result<b::Ref> path_equal(PyObject* self, PyObject* other) {
  auto left = b::Shared<LtmPath>::take(self);
  if (!left) return b::not_implemented();
  auto right = extract_ltm_path_arg(other, "other");
  if (!right) return b::not_implemented();
  return b::to_python((*left)->text == (*right)->text);
}

// == compares the stored texts; != is the negation of the interpreter's own ==, so that a
// foreign object's answer counts; the orderings are left to the interpreter, which refuses them.
b::Result<b::Ref> path_compare(PyObject* self, PyObject* other, int op) {
  switch (op) {
    case Py_EQ: return path_equal(self, other);
    case Py_NE: {
      auto eq = b::owned(PyObject_RichCompare(self, other, Py_EQ));
      if (!eq) return eq;
      const int truth_value = PyObject_IsTrue(eq->get());
      if (truth_value < 0) return b::fetch_error();
      return b::to_python(truth_value == 0);
    }
    case Py_LT:
    case Py_LE:
    case Py_GT:
    case Py_GE: return b::not_implemented();
    default: b::panic("invalid compareop");
  }
}

}  // namespace

PyTypeObject* binding::Class<LtmPath>::create() {
  using B = binding::Bind<LtmPath>;
  static PyMethodDef methods[] = {
      B::method<"val($self)", path_val>(),
      B::method<"port($self)", path_port>(),
      B::method<"rd($self)", path_rd>(),
      B::method<"partition($self, default_partition:str=None)", path_partition>(),
      B::method<"name($self)", path_name>(),
      B::method<"address($self)", path_address>(),
      B::method<"full_path($self, default_partition:str=None)", path_full_path>(),
      {},
  };
  return B::create<"(path)", path_construct>({
      B::methods(methods),
      B::repr<path_repr>(),
      B::length<path_length>(),
      B::truth<path_truth>(),
      B::richcompare<path_compare>(),
  });
}

binding::Ref new_ltm_path_object(LtmPath path) { return binding::new_object<LtmPath>(std::move(path)); }

binding::Result<binding::Shared<LtmPath>> extract_ltm_path_arg(PyObject* object, std::string_view parameter) {
  return binding::extract_arg<binding::Shared<LtmPath>>(object, parameter);
}

}  // namespace qarn
