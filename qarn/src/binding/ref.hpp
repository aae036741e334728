// The one owner of a reference count. Class code holds Python objects only through `Ref`, so a
// reference is released on every path out of a call, the panic's unwinding included.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <utility>

namespace qarn::binding {

class Ref {
 public:
  Ref() = default;
  // Takes over a reference that the caller owns (a "new reference" of the C API); may be null.
  static Ref steal(PyObject* object) { return Ref(object); }
  // Adds a reference of its own to an object that the caller only borrows.
  static Ref borrow(PyObject* object) {
    Py_XINCREF(object);
    return Ref(object);
  }

  Ref(const Ref& other) : object_(other.object_) { Py_XINCREF(object_); }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() { Py_XDECREF(object_); }

  PyObject* get() const { return object_; }
  // Hands the reference to the caller (the interpreter, as a return value).
  PyObject* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit Ref(PyObject* object) : object_(object) {}
  PyObject* object_ = nullptr;
};

}  // namespace qarn::binding
