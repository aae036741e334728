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
