// Instances: a record held by value beside a borrow flag, the class objects behind them, the
// object maker (record in) and the extractor (deep copy out).
#pragma once

#include <concepts>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "binding/error.hpp"

namespace qarn::binding {

// Specialised once per record type, in the header of its class unit:
//
//   template <> struct binding::Class<Pool> {
//     static constexpr std::string_view name = "Pool";
//     static PyTypeObject* create();   // defined in pool_class.cpp with Bind<Pool>::create
//   };
template <class Rec>
struct Class;

template <class T>
concept BoundRecord = requires {
  { Class<T>::name } -> std::convertible_to<std::string_view>;
  { Class<T>::create() } -> std::same_as<PyTypeObject*>;
};

template <class Rec>
struct Instance {
  PyObject_HEAD
  Rec record;
  // 0: free; n > 0: n shared borrows; -1: one exclusive borrow.
  Py_ssize_t borrow;
};

inline constexpr std::string_view kAlreadyMutablyBorrowed = "Already mutably borrowed";
inline constexpr std::string_view kAlreadyBorrowed = "Already borrowed";

template <class Rec>
Instance<Rec>* instance_of(PyObject* object) {
  return reinterpret_cast<Instance<Rec>*>(object);
}

// Held for the length of one read; released on every way out.
class SharedBorrow {
 public:
  static Result<SharedBorrow> take(Py_ssize_t& flag) {
    if (flag == -1) return runtime_error(kAlreadyMutablyBorrowed);
    ++flag;
    return SharedBorrow(flag);
  }
  SharedBorrow(SharedBorrow&& other) noexcept : flag_(std::exchange(other.flag_, nullptr)) {}
  SharedBorrow& operator=(SharedBorrow&&) = delete;
  ~SharedBorrow() {
    if (flag_ != nullptr) --*flag_;
  }

 private:
  explicit SharedBorrow(Py_ssize_t& flag) : flag_(&flag) {}
  Py_ssize_t* flag_;
};

// Held for the length of one attribute write.
class ExclusiveBorrow {
 public:
  static Result<ExclusiveBorrow> take(Py_ssize_t& flag) {
    if (flag != 0) return runtime_error(kAlreadyBorrowed);
    flag = -1;
    return ExclusiveBorrow(flag);
  }
  ExclusiveBorrow(ExclusiveBorrow&& other) noexcept : flag_(std::exchange(other.flag_, nullptr)) {}
  ExclusiveBorrow& operator=(ExclusiveBorrow&&) = delete;
  ~ExclusiveBorrow() {
    if (flag_ != nullptr) *flag_ = 0;
  }

 private:
  explicit ExclusiveBorrow(Py_ssize_t& flag) : flag_(&flag) {}
  Py_ssize_t* flag_;
};

// The class object of a record: built on first use, kept until the process ends. Null with the
// interpreter's exception pending when it cannot be built; a later call tries again.
template <BoundRecord Rec>
PyTypeObject* class_object() {
  static PyTypeObject* cell = nullptr;
  if (cell == nullptr) {
    PyTypeObject* made = Class<Rec>::create();
    if (made == nullptr) return nullptr;
    // Building can run Python code (a collection) and so let another thread in; the first
    // class object stored is the one everybody uses.
    if (cell == nullptr) {
      cell = made;
    } else {
      Py_DECREF(made);
    }
  }
  return cell;
}

template <BoundRecord Rec>
PyTypeObject* class_object_or_panic() {
  PyTypeObject* type = class_object<Rec>();
  if (type == nullptr) {
    if (PyErr_Occurred() != nullptr) PyErr_Print();
    panic("failed to create type object for " + std::string(Class<Rec>::name));
  }
  return type;
}

template <BoundRecord Rec>
bool is_instance(PyObject* object) {
  return PyObject_TypeCheck(object, class_object_or_panic<Rec>()) != 0;
}

// Moves a record into a fresh instance of `type`; null with the allocation error pending.
template <class Rec>
PyObject* allocate_instance(PyTypeObject* type, Rec&& record) {
  PyObject* object = type->tp_alloc(type, 0);
  if (object == nullptr) return nullptr;
  Instance<Rec>* instance = instance_of<Rec>(object);
  ::new (static_cast<void*>(&instance->record)) Rec(std::move(record));
  instance->borrow = 0;
  return object;
}

// The object maker: the record is moved in, not copied.
template <BoundRecord Rec>
Ref new_object(Rec record) {
  PyTypeObject* type = class_object_or_panic<Rec>();
  PyObject* object = allocate_instance(type, std::move(record));
  if (object == nullptr) {
    if (memory_error_pending()) {
      PyErr_Clear();
      panic(kOutOfMemory);
    }
    Ref exception = std::move(fetch_error().error().raised);
    Ref text = exception ? Ref::steal(PyObject_Str(exception.get())) : Ref();
    const char* utf8 = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
    PyErr_Clear();
    panic(utf8 != nullptr ? utf8 : "an instance could not be allocated");
  }
  return Ref::steal(object);
}

// A shared borrow of another object's record, kept with a reference to that object.
template <BoundRecord Rec>
class Shared {
 public:
  static Result<Shared> take(PyObject* object) {
    if (!is_instance<Rec>(object)) return conversion_error(object, Class<Rec>::name);
    Instance<Rec>* instance = instance_of<Rec>(object);
    auto borrow = SharedBorrow::take(instance->borrow);
    if (!borrow) return Failure(std::move(borrow.error()));
    return Shared(Ref::borrow(object), std::move(*borrow));
  }

  const Rec& operator*() const { return instance_of<Rec>(object_.get())->record; }
  const Rec* operator->() const { return &**this; }

 private:
  Shared(Ref object, SharedBorrow borrow) : object_(std::move(object)), borrow_(std::move(borrow)) {}
  Ref object_;  // declared first: the borrow is released before the reference goes
  SharedBorrow borrow_;
};

// The extractor: a deep copy of the record that an object holds.
template <BoundRecord Rec>
Result<Rec> extract(PyObject* object) {
  auto shared = Shared<Rec>::take(object);
  if (!shared) return Failure(std::move(shared.error()));
  return Rec(**shared);
}

}  // namespace qarn::binding
