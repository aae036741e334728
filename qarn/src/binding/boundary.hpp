// The call boundary: every entry point of every class runs its body through one of these. The
// body's error value becomes the mapped Python exception; a panic, or any other C++ exception,
// is reported and raised as the panic exception, memory exhaustion (std::bad_alloc, or the
// interpreter's MemoryError) with the text "out of memory". Nothing C++ gets past this point.
#pragma once

#include <exception>
#include <new>

#include "binding/error.hpp"

namespace qarn::binding {

namespace detail {

// The C++ runtime keeps each thread's exception state (what is thrown, what is caught) in its
// shared library's thread-local storage. The library comes with this module through dlopen, so
// the C library makes a thread's block of that storage on the thread's first use of it, and
// ends the process when it finds no memory for it then. That first use is a throw unless
// something came before it, and a throw of std::bad_alloc comes exactly when memory is gone;
// so each thread makes the block at the start of its first call (the importing thread during
// the import), while memory is still there.
void prepare_thread() noexcept;

// Whether this thread has made it. Initial-exec: the flag lies in the static thread-local block
// that every thread has from its start, so reading it never has the C library allocate.
[[gnu::tls_model("initial-exec")]] inline constinit thread_local bool thread_prepared = false;

inline void prepare_thread_once() noexcept {
  if (!thread_prepared) [[unlikely]] prepare_thread();
}

inline void raise_current_exception() noexcept {
  try {
    throw;
  } catch (const Panic& p) {
    raise_panic(p.message(), &p.where());
  } catch (const std::bad_alloc&) {
    // Whatever the call had built is released by now; the objects it read are unchanged.
    raise_panic(kOutOfMemory, nullptr);
  } catch (const std::exception& e) {
    raise_panic(e.what(), nullptr);
  } catch (...) {
    raise_panic("an unknown C++ exception", nullptr);
  }
}

}  // namespace detail

// Forms that return an object: methods, getters, repr, str, comparison, constructors.
template <class F>
PyObject* boundary(F&& body) noexcept {
  detail::prepare_thread_once();
  try {
    Result<Ref> result = body();
    if (!result) {
      raise(std::move(result.error()));
      return nullptr;
    }
    return result->release();
  } catch (...) {
    detail::raise_current_exception();
    return nullptr;
  }
}

// Forms that return a status or a number, -1 meaning "exception set": setters, length, truth.
template <class R, class F>
R boundary_status(F&& body) noexcept {
  detail::prepare_thread_once();
  try {
    Result<R> result = body();
    if (!result) {
      raise(std::move(result.error()));
      return -1;
    }
    return *result;
  } catch (...) {
    detail::raise_current_exception();
    return -1;
  }
}

}  // namespace qarn::binding
