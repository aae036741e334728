// Value conversion between C++ values and Python objects.
//
// `Convert<T>::from(object)` reads a Python value as a T (a Result: a value of the wrong kind is
// a TypeError "'X' object cannot be converted to 'Y'"); `Convert<T>::to(value)` makes a new
// Python object and panics when the interpreter cannot make one. The boundary picks the
// conversion from the parameter and return types of a body, so a class unit rarely calls these
// itself. Specialise Convert for a type of your own when none of these fits.
//
//   C++ type                    Python                       wanted kind in the TypeError
//   std::string_view            str (a view valid for the call: arguments and written values only)
//   std::string                 str                          "PyString"
//   bool                        True or False only           "PyBool"
//   std::uint16_t               any integer index, 0..65535  (OverflowError otherwise)
//   std::optional<T>            None or T
//   std::vector<T>              any sequence but a str,      "Sequence"
//                               read by iteration
//   std::pair<A, B>             a tuple of exactly two       "PyTuple" (ValueError for a length)
//   map types (key/mapped)      dict                         "PyDict"
//   a bound record              an instance of its class     the class name (deep copy in,
//                                                            new object out)
//   Shared<Rec>                 an instance, borrowed shared (in only)
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/instance.hpp"

namespace qarn::binding {

template <class T>
struct Convert;

inline constexpr std::string_view kOutOfRange = "out of range integral type conversion attempted";
inline constexpr std::string_view kStrIsNotAList = "a str is not accepted as a list";
// The most elements a list conversion sets room aside for before it has read them.
inline constexpr std::size_t kReserveLimit = 4096;

template <class T>
concept ConvertibleFrom = requires(PyObject* o) {
  { Convert<T>::from(o) } -> std::same_as<Result<T>>;
};
template <class T>
concept ConvertibleTo = requires(T v) {
  { Convert<T>::to(std::move(v)) } -> std::same_as<Ref>;
};

// Views would dangle inside a container: its items may be made afresh by each access.
template <class T>
inline constexpr bool kIsView = std::is_same_v<T, std::string_view>;

template <>
struct Convert<std::string_view> {
  static Result<std::string_view> from(PyObject* object) {
    if (!PyUnicode_Check(object)) return conversion_error(object, "PyString");
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
    if (utf8 == nullptr) return fetch_error();  // a lone surrogate: UnicodeEncodeError, unchanged
    return std::string_view(utf8, static_cast<std::size_t>(size));
  }
  static Ref to(std::string_view value) {
    return owned_or_panic(PyUnicode_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size())),
                          "a str could not be created");
  }
};

template <>
struct Convert<std::string> {
  static Result<std::string> from(PyObject* object) {
    auto view = Convert<std::string_view>::from(object);
    if (!view) return Failure(std::move(view.error()));
    return std::string(*view);
  }
  static Ref to(const std::string& value) { return Convert<std::string_view>::to(value); }
};

template <>
struct Convert<bool> {
  static Result<bool> from(PyObject* object) {
    if (!PyBool_Check(object)) return conversion_error(object, "PyBool");
    return object == Py_True;
  }
  static Ref to(bool value) { return Ref::borrow(value ? Py_True : Py_False); }
};

template <>
struct Convert<std::uint16_t> {
  static Result<std::uint16_t> from(PyObject* object) {
    auto index = owned(PyNumber_Index(object));  // the interpreter's TypeError for a non-index
    if (!index) return Failure(std::move(index.error()));
    const long value = PyLong_AsLong(index->get());
    if (value == -1 && PyErr_Occurred() != nullptr) {
      if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return fetch_error();
      PyErr_Clear();
      return overflow_error(kOutOfRange);
    }
    if (value < 0 || value > std::numeric_limits<std::uint16_t>::max()) return overflow_error(kOutOfRange);
    return static_cast<std::uint16_t>(value);
  }
  static Ref to(std::uint16_t value) { return owned_or_panic(PyLong_FromLong(value), "an int could not be created"); }
};

template <class T>
struct Convert<std::optional<T>> {
  static Result<std::optional<T>> from(PyObject* object) {
    if (object == nullptr || object == Py_None) return std::optional<T>();
    auto value = Convert<T>::from(object);
    if (!value) return Failure(std::move(value.error()));
    return std::optional<T>(std::move(*value));
  }
  static Ref to(std::optional<T> value) {
    if (!value) return Ref::borrow(Py_None);
    return Convert<T>::to(std::move(*value));
  }
};

template <class T>
struct Convert<std::vector<T>> {
  static_assert(!kIsView<T>, "list elements must own their values");

  static Result<std::vector<T>> from(PyObject* object) {
    if (PyUnicode_Check(object)) return type_error(kStrIsNotAList);
    if (!PySequence_Check(object)) return conversion_error(object, "Sequence");
    std::vector<T> out;
    // The length is only a hint: a lazy sequence (range(10**18)) or a wrong __len__ must meet
    // the element errors, or be read as long as it really is, not an allocation failure; and a
    // sequence with __getitem__ alone has no length at all, yet its items are read all the same.
    Py_ssize_t hint = PyObject_LengthHint(object, 0);
    if (hint < 0) {
      if (memory_error_pending() || !PyErr_ExceptionMatches(PyExc_Exception)) return fetch_error();
      PyErr_Clear();
      hint = 0;
    }
    out.reserve(std::min(static_cast<std::size_t>(hint), kReserveLimit));
    auto iterator = owned(PyObject_GetIter(object));
    if (!iterator) return Failure(std::move(iterator.error()));
    while (Ref item = Ref::steal(PyIter_Next(iterator->get()))) {
      auto value = Convert<T>::from(item.get());
      if (!value) return Failure(std::move(value.error()));
      out.push_back(std::move(*value));
    }
    if (PyErr_Occurred() != nullptr) return fetch_error();
    return out;
  }

  static Ref to(std::vector<T> values) {
    Ref list = owned_or_panic(PyList_New(static_cast<Py_ssize_t>(values.size())), "a list could not be created");
    Py_ssize_t i = 0;
    for (T& value : values) PyList_SET_ITEM(list.get(), i++, Convert<T>::to(std::move(value)).release());
    return list;
  }
};

template <class A, class B>
struct Convert<std::pair<A, B>> {
  static_assert(!kIsView<A> && !kIsView<B>, "pair items must own their values");

  static Result<std::pair<A, B>> from(PyObject* object) {
    if (!PyTuple_Check(object)) return conversion_error(object, "PyTuple");
    const Py_ssize_t size = PyTuple_GET_SIZE(object);
    if (size != 2) {
      return value_error("expected tuple of length 2, but got tuple of length " + std::to_string(size));
    }
    auto first = Convert<A>::from(PyTuple_GET_ITEM(object, 0));
    if (!first) return Failure(std::move(first.error()));
    auto second = Convert<B>::from(PyTuple_GET_ITEM(object, 1));
    if (!second) return Failure(std::move(second.error()));
    return std::pair<A, B>(std::move(*first), std::move(*second));
  }

  static Ref to(std::pair<A, B> value) {
    Ref tuple = owned_or_panic(PyTuple_New(2), "a tuple could not be created");
    PyTuple_SET_ITEM(tuple.get(), 0, Convert<A>::to(std::move(value.first)).release());
    PyTuple_SET_ITEM(tuple.get(), 1, Convert<B>::to(std::move(value.second)).release());
    return tuple;
  }
};

// Any map type with key_type, mapped_type, insert_or_assign and iteration over pairs, in the
// map's own order both ways: a later entry with an equal key replaces the earlier one, as in the
// dict itself, so a map that keeps its insertion order takes the dict's order exactly.
template <class M>
concept MapLike = requires(M m, typename M::key_type k, typename M::mapped_type v) {
  m.insert_or_assign(std::move(k), std::move(v));
  m.begin()->first;
  m.begin()->second;
};

template <MapLike M>
struct Convert<M> {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static_assert(!kIsView<K> && !kIsView<V>, "map entries must own their values");

  static Result<M> from(PyObject* object) {
    if (!PyDict_Check(object)) return conversion_error(object, "PyDict");
    M out;
    if constexpr (requires { out.reserve(std::size_t{}); }) {
      out.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(object)));
    }
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(object, &position, &key, &value)) {
      auto k = Convert<K>::from(key);
      if (!k) return Failure(std::move(k.error()));
      auto v = Convert<V>::from(value);
      if (!v) return Failure(std::move(v.error()));
      out.insert_or_assign(std::move(*k), std::move(*v));
    }
    return out;
  }

  static Ref to(M values) {
    Ref dict = owned_or_panic(PyDict_New(), "a dict could not be created");
    for (auto& [key, value] : values) {
      Ref k = Convert<K>::to(key);
      Ref v = Convert<V>::to(std::move(value));
      if (PyDict_SetItem(dict.get(), k.get(), v.get()) != 0) owned_or_panic(nullptr, "a dict item could not be set");
    }
    return dict;
  }
};

template <BoundRecord Rec>
  requires(!MapLike<Rec>)
struct Convert<Rec> {
  static Result<Rec> from(PyObject* object) { return extract<Rec>(object); }
  static Ref to(Rec value) { return new_object<Rec>(std::move(value)); }
};

template <BoundRecord Rec>
struct Convert<Shared<Rec>> {
  static Result<Shared<Rec>> from(PyObject* object) { return Shared<Rec>::take(object); }
};

// Converts an argument, naming its parameter in a TypeError.
template <ConvertibleFrom T>
Result<T> extract_arg(PyObject* object, std::string_view parameter) {
  auto value = Convert<T>::from(object);
  if (!value) return Failure(argument_error(parameter, std::move(value.error())));
  return value;
}

template <ConvertibleTo T>
Ref to_python(T value) {
  return Convert<T>::to(std::move(value));
}

}  // namespace qarn::binding
