#include "binding/error.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <exception>

#include "binding/boundary.hpp"

namespace qarn::binding {

namespace {

// The interpreter changed how a pending exception is taken and put back in 3.12; everything
// else in this layer only sees a normalised exception object.
Ref take_pending_exception() {
#if PY_VERSION_HEX >= 0x030C0000
  return Ref::steal(PyErr_GetRaisedException());
#else
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) return {};
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  return Ref::steal(value);
#endif
}

void restore_exception(Ref exception) {
#if PY_VERSION_HEX >= 0x030C0000
  PyErr_SetRaisedException(exception.release());
#else
  PyObject* value = exception.release();
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  Py_INCREF(type);
  PyErr_Restore(type, value, PyException_GetTraceback(value));
#endif
}

PyObject* exception_class(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Type: return PyExc_TypeError;
    case ErrorKind::Value: return PyExc_ValueError;
    case ErrorKind::Runtime: return PyExc_RuntimeError;
    case ErrorKind::Overflow: return PyExc_OverflowError;
    case ErrorKind::Attribute: return PyExc_AttributeError;
    case ErrorKind::Import: return PyExc_ImportError;
    case ErrorKind::System:
    case ErrorKind::Raised: return PyExc_SystemError;
  }
  return PyExc_SystemError;
}

// The class of the panic exception: made when the module is (prepare_panic_exception), so that
// it exists before memory can run out, and kept for the process. It is
// derived from BaseException directly, so that `except Exception` does not swallow it.
PyObject* panic_exception_class() {
  static PyObject* cls = nullptr;
  if (cls == nullptr) {
    PyObject* made = PyErr_NewExceptionWithDoc(
        "qarn.PanicException",
        "Raised when the module meets a state that its own code does not expect.\n\n"
        "Derived from BaseException, like SystemExit, so that it is not caught by\n"
        "handlers of ordinary errors.",
        PyExc_BaseException, nullptr);
    if (made == nullptr) return nullptr;
    if (cls == nullptr) {
      cls = made;
    } else {
      Py_DECREF(made);
    }
  }
  return cls;
}

}  // namespace

Failure fetch_error() {
  Ref exception = take_pending_exception();
  if (!exception) {
    return make_error(ErrorKind::System, "attempted to fetch exception but none was set");
  }
  return Failure(Error{ErrorKind::Raised, {}, std::move(exception)});
}

void raise(Error error) {
  if (error.kind == ErrorKind::Raised && error.raised) {
    // Memory exhaustion met inside the interpreter is the panic, as it is in C++.
    if (PyErr_GivenExceptionMatches(error.raised.get(), PyExc_MemoryError)) {
      raise_panic(kOutOfMemory, nullptr);
      return;
    }
    restore_exception(std::move(error.raised));
    return;
  }
  Ref message = Ref::steal(
      PyUnicode_FromStringAndSize(error.message.data(), static_cast<Py_ssize_t>(error.message.size())));
  if (!message) {
    if (memory_error_pending()) raise_panic(kOutOfMemory, nullptr);
    return;  // otherwise the decoding error is pending instead
  }
  PyErr_SetObject(exception_class(error.kind), message.get());
}

void detail::prepare_thread() noexcept {
  // Asking for the state is a use of the block. The answer is kept, since the call is declared
  // free of side effects and would otherwise be left out.
  thread_prepared = abi::__cxa_get_globals() != nullptr;
}

bool memory_error_pending() { return PyErr_ExceptionMatches(PyExc_MemoryError) != 0; }

Result<void> prepare_panic_exception() {
  if (panic_exception_class() == nullptr) return fetch_error();
  return {};
}

void panic(std::string_view message, std::source_location where) { throw Panic(std::string(message), where); }

Ref owned_or_panic(PyObject* object, std::string_view what, std::source_location where) {
  if (object == nullptr) {
    if (memory_error_pending()) {
      PyErr_Clear();
      throw Panic(std::string(kOutOfMemory), where);
    }
    if (PyErr_Occurred() != nullptr) PyErr_Print();
    throw Panic(std::string(what), where);
  }
  return Ref::steal(object);
}

void raise_panic(std::string_view message, const std::source_location* where) noexcept {
  // Written piece by piece: building the report as one string could itself fail for want of
  // memory, and nothing may be thrown from here.
  std::fputs("qarn panicked", stderr);
  if (where != nullptr) std::fprintf(stderr, " at %s:%u", where->file_name(), static_cast<unsigned>(where->line()));
  std::fputs(": ", stderr);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);

  PyErr_Clear();
  PyObject* cls = panic_exception_class();
  if (cls == nullptr) return;  // the failure to make the class is pending instead
  Ref text = Ref::steal(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
  if (!text) return;
  PyErr_SetObject(cls, text.get());
}

Failure conversion_error(PyObject* object, std::string_view wanted) {
  std::string message = "'";
  Ref qualname = Ref::steal(PyType_GetQualName(Py_TYPE(object)));
  Py_ssize_t size = 0;
  const char* name = qualname ? PyUnicode_AsUTF8AndSize(qualname.get(), &size) : nullptr;
  if (name == nullptr) {
    PyErr_Clear();
    message += Py_TYPE(object)->tp_name;
  } else {
    message.append(name, static_cast<std::size_t>(size));
  }
  message += "' object cannot be converted to '";
  message += wanted;
  message += "'";
  return type_error(message);
}

Error argument_error(std::string_view parameter, Error error) {
  const std::string prefix = "argument '" + std::string(parameter) + "': ";
  if (error.kind == ErrorKind::Type) {
    error.message.insert(0, prefix);
    return error;
  }
  if (error.kind == ErrorKind::Raised && error.raised &&
      Py_TYPE(error.raised.get()) == reinterpret_cast<PyTypeObject*>(PyExc_TypeError)) {
    Ref text = Ref::steal(PyObject_Str(error.raised.get()));
    Py_ssize_t size = 0;
    const char* utf8 = text ? PyUnicode_AsUTF8AndSize(text.get(), &size) : nullptr;
    if (utf8 == nullptr) {
      PyErr_Clear();
      return error;
    }
    return Error{ErrorKind::Type, prefix + std::string(utf8, static_cast<std::size_t>(size)), {}};
  }
  return error;
}

}  // namespace qarn::binding
