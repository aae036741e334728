// Failures as values up to the call boundary, and the panic for what must not happen.
#pragma once

#include <expected>
#include <source_location>
#include <string>
#include <string_view>

#include "binding/ref.hpp"

namespace qarn::binding {

enum class ErrorKind { Type, Value, Runtime, Overflow, Attribute, Import, System, Raised };

// A failure on its way to the boundary. `Raised` carries an exception that the interpreter
// already made (a UnicodeEncodeError, a failed call into Python) so that it passes unchanged.
struct Error {
  ErrorKind kind = ErrorKind::Runtime;
  std::string message;
  Ref raised;
};

template <class T>
using Result = std::expected<T, Error>;

using Failure = std::unexpected<Error>;

// `return runtime_error("...");` works in any function that returns a Result.
inline Failure make_error(ErrorKind kind, std::string_view message) {
  return Failure(Error{kind, std::string(message), {}});
}
inline Failure type_error(std::string_view m) { return make_error(ErrorKind::Type, m); }
inline Failure value_error(std::string_view m) { return make_error(ErrorKind::Value, m); }
inline Failure runtime_error(std::string_view m) { return make_error(ErrorKind::Runtime, m); }
inline Failure overflow_error(std::string_view m) { return make_error(ErrorKind::Overflow, m); }
inline Failure attribute_error(std::string_view m) { return make_error(ErrorKind::Attribute, m); }
inline Failure import_error(std::string_view m) { return make_error(ErrorKind::Import, m); }

// Takes the interpreter's pending exception as an error value (SystemError when none is set).
Failure fetch_error();
// Makes the error value the interpreter's pending exception.
void raise(Error error);

// A new reference from the C API, or the pending exception when it is null.
inline Result<Ref> owned(PyObject* object) {
  if (object == nullptr) return fetch_error();
  return Ref::steal(object);
}

// The panic: thrown only for a step that is not expected to fail, caught only at the boundary,
// where it is reported on standard error and raised as qarn.PanicException.
class Panic {
 public:
  Panic(std::string message, std::source_location where) : message_(std::move(message)), where_(where) {}
  const std::string& message() const { return message_; }
  const std::source_location& where() const { return where_; }

 private:
  std::string message_;
  std::source_location where_;
};

[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

// A new reference that cannot be missing short of an exhausted interpreter: a null one prints
// the pending exception and panics with `what`.
Ref owned_or_panic(PyObject* object, std::string_view what = "a Python object could not be created",
                   std::source_location where = std::source_location::current());

// The boundary's side of the panic: report, then raise the panic exception. It allocates
// nothing of its own in C++, so that it still works when memory is exhausted.
void raise_panic(std::string_view message, const std::source_location* where) noexcept;

// The panic's text for memory exhaustion, whether C++ (std::bad_alloc) or the interpreter
// (MemoryError) ran out.
inline constexpr std::string_view kOutOfMemory = "out of memory";

// Whether the interpreter's pending exception is a MemoryError.
bool memory_error_pending();

// Makes the panic exception's class, which a panic raised later, perhaps under memory
// exhaustion, then finds ready. Called once when the module is made.
Result<void> prepare_panic_exception();

// "'" + qualified name of the object's class + "' object cannot be converted to '" + wanted + "'"
Failure conversion_error(PyObject* object, std::string_view wanted);

// The prefix "argument 'name': " for a TypeError met while converting an argument; every other
// error (OverflowError, UnicodeEncodeError, the borrow errors) passes unchanged.
Error argument_error(std::string_view parameter, Error error);

}  // namespace qarn::binding
