// The module object: made once per process, in one interpreter only, with its classes
// registered in a fixed order.
#pragma once

#include <string_view>

#include "binding/instance.hpp"

namespace qarn::binding {

// One line of a module's registration table.
struct ModuleClass {
  std::string_view name;
  PyTypeObject* (*type)();  // class_object<Rec>: made on first use, null with an error set
};

template <BoundRecord Rec>
constexpr ModuleClass module_class() {
  return {Class<Rec>::name, &class_object<Rec>};
}

// Gets or creates the class object, appends its name to the module's __all__ (made empty
// first when missing) and sets the module attribute of that name.
Result<void> add_class(PyObject* module, const ModuleClass& entry);

// The body of PyInit_<name>: checks the interpreter, returns the module made earlier or makes
// it from `def` and runs `add_classes` on it. A failed attempt stores nothing, so a later import
// tries again. Runs through the boundary, so it never lets a C++ exception out, and the
// importing thread has its C++ exception state made before any call (prepare_thread).
PyObject* init_module(PyModuleDef& def, Result<void> (*add_classes)(PyObject* module));

}  // namespace qarn::binding
