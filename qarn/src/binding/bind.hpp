// Bind<Rec>: the entry points, method and attribute tables and the class object of one record
// type, generated from plain C++ functions (the bodies). See binding.hpp for a whole class.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/arguments.hpp"
#include "binding/boundary.hpp"
#include "binding/convert.hpp"
#include "binding/instance.hpp"
#include "binding/signature.hpp"

namespace qarn::binding {

inline constexpr std::string_view kDocTail = "\n--\n\n";
inline constexpr std::string_view kBuiltinsPrefix = "builtins.";
inline constexpr std::string_view kNoConstructor = "No constructor defined";
inline constexpr std::string_view kCannotDelete = "can't delete attribute";

namespace detail {

template <class F>
struct Function;
template <class R, class... A>
struct Function<R (*)(A...)> {
  using Return = R;
  using Parameters = std::tuple<A...>;
  static constexpr std::size_t arity = sizeof...(A);
};
template <class R, class... A>
struct Function<R (*)(A...) noexcept> : Function<R (*)(A...)> {};

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <auto Body, std::size_t I>
using ParameterType = std::remove_cvref_t<std::tuple_element_t<I, typename Function<decltype(Body)>::Parameters>>;

template <auto Body>
using ReturnType = typename Function<decltype(Body)>::Return;

// Calls the body and turns what it returns (T, Result<T>, void or Result<void>) into Result<R>
// through `finish`.
template <auto Body, class Finish, class... Args>
auto call_body(Finish finish, Args&&... args) {
  using R = ReturnType<Body>;
  if constexpr (IsResult<R>::value) {
    auto result = Body(std::forward<Args>(args)...);
    if constexpr (std::is_void_v<typename R::value_type>) {
      using Out = decltype(finish());
      if (!result) return Out(Failure(std::move(result.error())));
      return finish();
    } else {
      using Out = decltype(finish(std::move(*result)));
      if (!result) return Out(Failure(std::move(result.error())));
      return finish(std::move(*result));
    }
  } else if constexpr (std::is_void_v<R>) {
    Body(std::forward<Args>(args)...);
    return finish();
  } else {
    return finish(Body(std::forward<Args>(args)...));
  }
}

// What a body's result becomes while the receiver is still borrowed: a value that owns all
// it holds, so that the Python objects can be made from it after the borrow is released. A view
// into the record becomes an owned text; a reference to a field, a copy of it.
template <class T>
struct Detached {
  using type = T;
};
template <>
struct Detached<std::string_view> {
  using type = std::string;
};
template <>
struct Detached<std::optional<std::string_view>> {
  using type = std::optional<std::string>;
};
template <class R>
struct DetachedResult {
  using type = typename Detached<std::remove_cvref_t<R>>::type;
};
template <class T>
struct DetachedResult<Result<T>> {
  using type = typename Detached<std::remove_cvref_t<T>>::type;
};

template <auto Body>
using DetachedOf = typename DetachedResult<ReturnType<Body>>::type;

// Runs a body and keeps its result as a C++ value (DetachedOf<Body>), making no Python object.
template <auto Body, class... Args>
Result<DetachedOf<Body>> call_detached(Args&&... args) {
  using D = DetachedOf<Body>;
  return call_body<Body>([]<class T>(T&& value) -> Result<D> { return D(std::forward<T>(value)); },
                         std::forward<Args>(args)...);
}

template <auto Body, class... Args>
Result<Ref> call_to_python(Args&&... args) {
  return call_body<Body>(
      []<class T>(T&& value) -> Result<Ref> { return to_python<std::remove_cvref_t<T>>(std::forward<T>(value)); },
      std::forward<Args>(args)...);
}

// Converts the bound arguments in parameter order (the first failure wins) to the body's
// parameter types, starting at the body's parameter `First` (1 when it takes the receiver).
template <auto Body, std::size_t First, std::size_t... I>
auto convert_arguments(std::span<const Parameter> parameters, PyObject* const* slots, std::index_sequence<I...>)
    -> Result<std::tuple<ParameterType<Body, First + I>...>> {
  std::tuple<std::optional<ParameterType<Body, First + I>>...> held;
  std::optional<Error> error;
  [[maybe_unused]] auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    using T = ParameterType<Body, First + K>;
    auto value = extract_arg<T>(slots[K], parameters[K].name);
    if (!value) {
      error = std::move(value.error());
      return false;
    }
    std::get<K>(held).emplace(std::move(*value));
    return true;
  };
  static_cast<void>((one(std::integral_constant<std::size_t, I>{}) && ...));
  if (error) return Failure(std::move(*error));
  return std::tuple<ParameterType<Body, First + I>...>(std::move(*std::get<I>(held))...);
}

template <class F>
PyCFunction as_cfunction(F* function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

template <class F>
void* as_slot(F* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace detail

template <BoundRecord Rec>
struct Bind {
  // ---- tables --------------------------------------------------------------------------------

  // A method from its text signature: "name($self, p, q=None)" is an instance method whose body
  // is `R body(const Rec&, P, std::optional<Q>)`; without "$self" it is static and the body has
  // no receiver. No parameters: METH_NOARGS, so the interpreter refuses any argument itself.
  template <Text Sig, auto Body>
  static PyMethodDef method() {
    using S = Signature<Sig>;
    check_body<S, Body>();
    const int kind = S::has_self ? 0 : METH_STATIC;
    if constexpr (S::count == 0) {
      return {S::c_name.data(), detail::as_cfunction(&noargs_entry<Sig, Body>), kind | METH_NOARGS, S::doc.data()};
    } else {
      return {S::c_name.data(), detail::as_cfunction(&vector_entry<Sig, Body>), kind | METH_FASTCALL | METH_KEYWORDS,
              S::doc.data()};
    }
  }

  // An attribute under `name`, a text that outlives the class: `T get(const Rec&)` and
  // `void set(Rec&, V)` (or Result<void>); either may be nullptr for a write-only or read-only
  // attribute. The value is converted to V before the object is borrowed; deleting raises
  // AttributeError "can't delete attribute".
  template <auto Get, auto Set = nullptr>
  static PyGetSetDef attribute(const char* name) {
    PyGetSetDef def{name, nullptr, nullptr, nullptr, nullptr};
    if constexpr (!std::is_null_pointer_v<decltype(Get)>) def.get = &getter_entry<Get>;
    if constexpr (!std::is_null_pointer_v<decltype(Set)>) def.set = &setter_entry<Set>;
    return def;
  }

  static PyType_Slot methods(PyMethodDef* table) { return {Py_tp_methods, table}; }
  static PyType_Slot attributes(PyGetSetDef* table) { return {Py_tp_getset, table}; }

  // Hooks. `T f(const Rec&)` for repr and str (T a text); an integer for length; bool for truth.
  template <auto F>
  static PyType_Slot repr() {
    return {Py_tp_repr, detail::as_slot(&unary_entry<F>)};
  }
  template <auto F>
  static PyType_Slot str() {
    return {Py_tp_str, detail::as_slot(&unary_entry<F>)};
  }
  template <auto F>
  static PyType_Slot length() {
    return {Py_mp_length, detail::as_slot(&length_entry<F>)};
  }
  template <auto F>
  static PyType_Slot truth() {
    return {Py_nb_bool, detail::as_slot(&truth_entry<F>)};
  }
  // `Result<Ref> f(PyObject* self, PyObject* other, int op)`: comparison sees raw objects, since
  // its answer for a foreign object is NotImplemented rather than an error.
  template <auto F>
  static PyType_Slot richcompare() {
    return {Py_tp_richcompare, detail::as_slot(&richcompare_entry<F>)};
  }

  // ---- the class object ------------------------------------------------------------------------

  // Builds the class object (called once, through class_object<Rec>). `CtorSig` is the
  // constructor's text signature, "(path)", and `Ctor` its body, `Rec ctor(P...)` or
  // `Result<Rec> ctor(P...)`; without them the class has no doc and calling it raises
  // TypeError "No constructor defined".
  template <Text CtorSig = "", auto Ctor = nullptr>
  static PyTypeObject* create(std::initializer_list<PyType_Slot> hooks) {
    static_assert(alignof(Instance<Rec>) <= alignof(std::max_align_t));
    std::vector<PyType_Slot> slots(hooks.begin(), hooks.end());
    if constexpr (std::is_null_pointer_v<decltype(Ctor)>) {
      static_assert(CtorSig.view().empty(), "a constructor signature needs a constructor");
      slots.push_back({Py_tp_new, detail::as_slot(&no_constructor_entry)});
    } else {
      using S = Signature<CtorSig>;
      static_assert(S::name.empty() && !S::has_self, "a constructor signature is \"(p, q)\"");
      check_parameters<S, Ctor, 0>();
      slots.push_back({Py_tp_doc, const_cast<char*>(Joined<Class<Rec>::name, S::text, kDocTail>::value.data())});
      slots.push_back({Py_tp_new, detail::as_slot(&new_entry<CtorSig, Ctor>)});
    }
    slots.push_back({Py_tp_dealloc, detail::as_slot(&dealloc)});
    slots.push_back({0, nullptr});
    // No Py_TPFLAGS_BASETYPE: the classes cannot be subclassed, so an instance's class is
    // always exactly the record's class. No dict and no weak-reference slot either.
    PyType_Spec spec{Joined<kBuiltinsPrefix, Class<Rec>::name>::value.data(), static_cast<int>(sizeof(Instance<Rec>)),
                     0, Py_TPFLAGS_DEFAULT, slots.data()};
    return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
  }

 private:
  // ---- compile-time checks of a body against its signature ------------------------------------

  template <class S, auto Body, std::size_t First>
  static constexpr void check_parameters() {
    static_assert(detail::Function<decltype(Body)>::arity == First + S::count,
                  "the body's parameters do not match the text signature");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      static_assert(((!S::parameters[I].optional ||
                      detail::IsOptional<detail::ParameterType<Body, First + I>>::value) && ...),
                    "a parameter with a default must have a std::optional type");
    }(std::make_index_sequence<S::count>{});
  }

  template <class S, auto Body>
  static constexpr void check_body() {
    if constexpr (S::has_self) {
      static_assert(std::is_same_v<std::tuple_element_t<0, typename detail::Function<decltype(Body)>::Parameters>,
                                   const Rec&>,
                    "an instance method's body takes const Rec& first");
      check_parameters<S, Body, 1>();
    } else {
      check_parameters<S, Body, 0>();
    }
  }

  // ---- entry points ------------------------------------------------------------------------

  static Result<Instance<Rec>*> receiver(PyObject* self) {
    if (!is_instance<Rec>(self)) return conversion_error(self, Class<Rec>::name);
    return instance_of<Rec>(self);
  }

  // Receiver check and shared borrow around a read of the record.
  template <class F>
  static auto read(PyObject* self, F use) -> decltype(use(std::declval<const Rec&>())) {
    auto instance = receiver(self);
    if (!instance) return Failure(std::move(instance.error()));
    auto borrow = SharedBorrow::take((*instance)->borrow);
    if (!borrow) return Failure(std::move(borrow.error()));
    return use(std::as_const((*instance)->record));
  }

  // A read whose result becomes a Python object: the body runs under the borrow and its result
  // is copied out as a plain value; the Python objects are made only after the borrow is
  // released. Making them can start the collector, whose finalisers run Python code that may
  // write this very object, or let another thread in that does; neither must meet the borrow.
  template <auto Body, class... Args>
  static Result<Ref> read_to_python(PyObject* self, Args&&... args) {
    auto value = read(self, [&](const Rec& record) {
      return detail::call_detached<Body>(record, std::forward<Args>(args)...);
    });
    if (!value) return Failure(std::move(value.error()));
    return to_python<detail::DetachedOf<Body>>(std::move(*value));
  }

  template <Text Sig, auto Body>
  static PyObject* noargs_entry(PyObject* self, PyObject*) {
    return boundary([&]() -> Result<Ref> {
      if constexpr (Signature<Sig>::has_self) {
        return read_to_python<Body>(self);
      } else {
        return detail::call_to_python<Body>();
      }
    });
  }

  template <Text Sig, auto Body>
  static PyObject* vector_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    using S = Signature<Sig>;
    constexpr std::size_t first = S::has_self ? 1 : 0;
    return boundary([&]() -> Result<Ref> {
      std::array<PyObject*, S::count> slots{};
      auto bound = bind_vector({Class<Rec>::name, S::name}, {S::parameters, S::required}, args, nargs, kwnames,
                               slots.data());
      if (!bound) return Failure(std::move(bound.error()));
      auto values =
          detail::convert_arguments<Body, first>(S::parameters, slots.data(), std::make_index_sequence<S::count>{});
      if (!values) return Failure(std::move(values.error()));
      if constexpr (S::has_self) {
        return std::apply([&](auto&&... v) { return read_to_python<Body>(self, std::move(v)...); },
                          std::move(*values));
      } else {
        return std::apply([](auto&&... v) { return detail::call_to_python<Body>(std::move(v)...); },
                          std::move(*values));
      }
    });
  }

  template <Text Sig, auto Ctor>
  static PyObject* new_entry(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    using S = Signature<Sig>;
    return boundary([&]() -> Result<Ref> {
      std::array<PyObject*, S::count> slots{};
      auto bound = bind_tuple({Class<Rec>::name, "__new__"}, {S::parameters, S::required}, args, kwargs, slots.data());
      if (!bound) return Failure(std::move(bound.error()));
      auto values =
          detail::convert_arguments<Ctor, 0>(S::parameters, slots.data(), std::make_index_sequence<S::count>{});
      if (!values) return Failure(std::move(values.error()));
      return std::apply(
          [&](auto&&... v) {
            return detail::call_body<Ctor>(
                [&](Rec record) -> Result<Ref> { return owned(allocate_instance(type, std::move(record))); },
                std::move(v)...);
          },
          std::move(*values));
    });
  }

  static PyObject* no_constructor_entry(PyTypeObject*, PyObject*, PyObject*) {
    return boundary([]() -> Result<Ref> { return type_error(kNoConstructor); });
  }

  static void dealloc(PyObject* self) {
    instance_of<Rec>(self)->record.~Rec();
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);  // instances of heap types hold a reference to their class
  }

  template <auto Get>
  static PyObject* getter_entry(PyObject* self, void*) {
    return boundary([&]() -> Result<Ref> { return read_to_python<Get>(self); });
  }

  template <auto Set>
  static int setter_entry(PyObject* self, PyObject* value, void*) {
    static_assert(detail::Function<decltype(Set)>::arity == 2 &&
                      std::is_same_v<std::tuple_element_t<0, typename detail::Function<decltype(Set)>::Parameters>, Rec&>,
                  "a setter's body is f(Rec&, V)");
    using V = detail::ParameterType<Set, 1>;
    return boundary_status<int>([&]() -> Result<int> {
      if (value == nullptr) return attribute_error(kCannotDelete);
      auto converted = Convert<V>::from(value);
      if (!converted) return Failure(std::move(converted.error()));
      auto instance = receiver(self);
      if (!instance) return Failure(std::move(instance.error()));
      auto borrow = ExclusiveBorrow::take((*instance)->borrow);
      if (!borrow) return Failure(std::move(borrow.error()));
      return detail::call_body<Set>([]() -> Result<int> { return 0; }, (*instance)->record, std::move(*converted));
    });
  }

  template <auto F>
  static PyObject* unary_entry(PyObject* self) {
    return boundary([&]() -> Result<Ref> { return read_to_python<F>(self); });
  }

  template <auto F>
  static Py_ssize_t length_entry(PyObject* self) {
    return boundary_status<Py_ssize_t>([&]() -> Result<Py_ssize_t> {
      return read(self, [](const Rec& record) {
        return detail::call_body<F>([](auto n) -> Result<Py_ssize_t> { return static_cast<Py_ssize_t>(n); }, record);
      });
    });
  }

  template <auto F>
  static int truth_entry(PyObject* self) {
    return boundary_status<int>([&]() -> Result<int> {
      return read(self, [](const Rec& record) {
        return detail::call_body<F>([](bool b) -> Result<int> { return b ? 1 : 0; }, record);
      });
    });
  }

  template <auto F>
  static PyObject* richcompare_entry(PyObject* self, PyObject* other, int op) {
    return boundary([&]() -> Result<Ref> { return F(self, other, op); });
  }
};

inline Ref not_implemented() { return Ref::borrow(Py_NotImplemented); }

}  // namespace qarn::binding
