/*
 * Makes the extension module once per process and in one interpreter only. make_module binds the
 * first importing interpreter's ID, refuses any other, and returns the cached module on a repeated
 * import. Otherwise it prepares the panic exception, creates the module and lets `add_classes`
 * register each class through add_class. The module is cached only after every step has succeeded.
 * init_module wraps the whole sequence in boundary.
 */
#include "binding/module.hpp"

#include <atomic>
#include <cstdint>

#include "binding/boundary.hpp"

namespace qarn::binding {

namespace {

// Class objects and the module are kept in process-wide cells, which one interpreter only
// may use: objects of one interpreter must not leak into another.
std::atomic<std::int64_t> bound_interpreter{-1};
PyObject* module_object = nullptr;

constexpr std::string_view kSubinterpreters =
    "qarn does not support sub-interpreters: it can be imported in one interpreter per process only";

Result<Ref> make_module(PyModuleDef& def, Result<void> (*add_classes)(PyObject*)) {
  const std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (id == -1) return fetch_error();
  std::int64_t expected = -1;
  // The first import stores its ID. A later call from the same interpreter fails the exchange but
  // finds `expected == id` and goes on. With 0 bound, an import from interpreter 3 leaves
  // `expected` at 0, and 0 != 3 gives the ImportError.
  if (!bound_interpreter.compare_exchange_strong(expected, id) && expected != id) {
    return import_error(kSubinterpreters);
  }
  // A repeated import gets a new reference to the module already made.
  if (module_object != nullptr) return Ref::borrow(module_object);
  auto prepared = prepare_panic_exception();
  if (!prepared) return Failure(std::move(prepared.error()));

  auto module = owned(PyModule_Create2(&def, PYTHON_API_VERSION));
  if (!module) return module;
  auto added = add_classes(module->get());
  if (!added) return Failure(std::move(added.error()));
  // The copy adds a reference, and release hands it to the cell, so the cell and the returned Ref
  // each own one.
  module_object = Ref(*module).release();
  return module;
}

}  // namespace

Result<void> add_class(PyObject* module, const ModuleClass& entry) {
  PyObject* type = reinterpret_cast<PyObject*>(entry.type());
  // class_object returns null with the interpreter's exception pending, which fetch_error takes.
  if (type == nullptr) return fetch_error();
  auto name = owned(PyUnicode_FromStringAndSize(entry.name.data(), static_cast<Py_ssize_t>(entry.name.size())));
  if (!name) return Failure(std::move(name.error()));

  PyObject* dict = PyModule_GetDict(module);  // borrowed
  // Borrowed reference, or null when the module has no `__all__` yet.
  PyObject* all = PyDict_GetItemString(dict, "__all__");
  if (all == nullptr) {
    auto made = owned(PyList_New(0));
    if (!made) return Failure(std::move(made.error()));
    if (PyDict_SetItemString(dict, "__all__", made->get()) != 0) return fetch_error();
    all = made->get();  // the module's dict keeps it alive
  }
  // An `__all__` that already holds something other than a list is refused rather than replaced.
  if (!PyList_Check(all)) return type_error("`__all__` must be a list");
  if (PyList_Append(all, name->get()) != 0) return fetch_error();
  if (PyObject_SetAttr(module, name->get(), type) != 0) return fetch_error();
  return {};
}

PyObject* init_module(PyModuleDef& def, Result<void> (*add_classes)(PyObject*)) {
  return boundary([&] { return make_module(def, add_classes); });
}

}  // namespace qarn::binding
