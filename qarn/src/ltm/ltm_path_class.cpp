#include "ltm/ltm_path_class.hpp"

#include "ltm/class_helpers.hpp"

namespace qarn {

namespace {

namespace b = binding;

std::size_t path_length(const LtmPath& self) { return self.text.size(); }
bool path_truth(const LtmPath& self) { return !self.text.empty(); }

b::Result<b::Ref> path_equal(PyObject* self, PyObject* other) {
  auto left = b::Shared<LtmPath>::take(self);
  if (!left) return b::not_implemented();
  auto right = b::extract_arg<b::Shared<LtmPath>>(other, "other");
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
  // A text that is not a path has no name and no address: None, like its other parts.
  static PyMethodDef methods[] = {
      B::method<"val($self)", field_get<&LtmPath::text>()>(),
      B::method<"port($self)", get_path_port>(),
      B::method<"rd($self)", get_path_rd>(),
      B::method<"partition($self, default_partition:str=None)", get_path_partition>(),
      B::method<"name($self)", get_path_name>(),
      B::method<"address($self)", get_path_address>(),
      B::method<"full_path($self, default_partition:str=None)", full_path_or_error<LtmPath, make_full_path>>(),
      {},
  };
  return B::create<"(path)", new_ltm_path>({
      B::methods(methods),
      B::repr<field_get<&LtmPath::text>()>(),
      B::length<path_length>(),
      B::truth<path_truth>(),
      B::richcompare<path_compare>(),
  });
}

}  // namespace qarn
