/*
 * Binds a Python call's arguments to the slots of a parameter list and words the TypeErrors for
 * bad calls. Both entry forms reject surplus positional arguments first, copy positional ones into
 * the leading slots, place each keyword by name through place_keyword, and then let check_required
 * report every unfilled required slot. Slots must start null, because a non-null slot marks a
 * parameter already given. The required parameters are the first `list.required` ones.
 */
#include "binding/arguments.hpp"

#include <string>
#include <vector>

namespace qarn::binding {

namespace {

// Gives "Class.function()", the prefix of every message built here.
std::string full_name(FunctionName name) {
  std::string out(name.class_name);
  out += '.';
  out += name.function;
  out += "()";
  return out;
}

// Always "arguments" after "positional", whatever the count.
Failure too_many_positional(FunctionName name, ParameterList list, Py_ssize_t given) {
  std::string message = full_name(name);
  const std::size_t total = list.parameters.size();
  // E.g. 0 required of 1 with 2 given reads "takes from 0 to 1 positional arguments but 2 were
  // given".
  if (list.required != total) {
    message += " takes from " + std::to_string(list.required) + " to " + std::to_string(total);
  } else {
    message += " takes " + std::to_string(total);
  }
  message += " positional arguments but " + std::to_string(given) + (given == 1 ? " was" : " were") + " given";
  return type_error(message);
}

Failure missing_required(FunctionName name, const std::vector<std::string_view>& missing) {
  std::string message = full_name(name) + " missing " + std::to_string(missing.size()) + " required positional " +
                        (missing.size() == 1 ? "argument" : "arguments") + ": ";
  // Joins the names as 'a', 'a' and 'b', or 'a', 'b', and 'c': the comma appears only when three
  // or more are missing.
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i != 0) {
      if (missing.size() > 2) message += ',';
      message += i + 1 == missing.size() ? " and " : " ";
    }
    message += '\'';
    message += missing[i];
    message += '\'';
  }
  return type_error(message);
}

// Places one keyword argument.
Result<void> place_keyword(FunctionName name, ParameterList list, PyObject* keyword, PyObject* value,
                           PyObject** out) {
  Py_ssize_t size = 0;
  // A non-string keyword, or one that fails to encode, yields no text. Its pending Python error is
  // cleared so the unexpected-keyword message can replace it.
  const char* utf8 = PyUnicode_Check(keyword) ? PyUnicode_AsUTF8AndSize(keyword, &size) : nullptr;
  if (utf8 == nullptr) PyErr_Clear();
  const std::string_view text = utf8 ? std::string_view(utf8, static_cast<std::size_t>(size)) : std::string_view();
  if (utf8 != nullptr) {
    for (std::size_t i = 0; i < list.parameters.size(); ++i) {
      if (list.parameters[i].name != text) continue;
      // The slot was already filled by position or by an earlier keyword.
      if (out[i] != nullptr) {
        return type_error(full_name(name) + " got multiple values for argument '" + std::string(text) + "'");
      }
      out[i] = value;
      return {};
    }
  }
  // The message shows str(keyword); if that conversion itself fails, its Python error is passed on
  // instead.
  Ref shown = Ref::steal(PyObject_Str(keyword));
  const char* shown_utf8 = shown ? PyUnicode_AsUTF8(shown.get()) : nullptr;
  if (shown_utf8 == nullptr) return fetch_error();
  return type_error(full_name(name) + " got an unexpected keyword argument '" + shown_utf8 + "'");
}

Result<void> check_required(FunctionName name, ParameterList list, PyObject** out) {
  std::vector<std::string_view> missing;
  for (std::size_t i = 0; i < list.required; ++i) {
    if (out[i] == nullptr) missing.push_back(list.parameters[i].name);
  }
  if (!missing.empty()) return missing_required(name, missing);
  return {};
}

}  // namespace

Result<void> bind_vector(FunctionName name, ParameterList list, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames, PyObject** out) {
  const auto total = static_cast<Py_ssize_t>(list.parameters.size());
  if (nargs > total) return too_many_positional(name, list, nargs);
  // Positional argument i fills the slot of parameter i.
  for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
  const Py_ssize_t keywords = kwnames != nullptr ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    // In the vector-call form the keyword values follow the nargs positional ones in `args`.
    auto placed = place_keyword(name, list, PyTuple_GET_ITEM(kwnames, k), args[nargs + k], out);
    if (!placed) return placed;
  }
  return check_required(name, list, out);
}

Result<void> bind_tuple(FunctionName name, ParameterList list, PyObject* args, PyObject* kwargs, PyObject** out) {
  const Py_ssize_t nargs = PyTuple_GET_SIZE(args);
  const auto total = static_cast<Py_ssize_t>(list.parameters.size());
  if (nargs > total) return too_many_positional(name, list, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = PyTuple_GET_ITEM(args, i);
  if (kwargs != nullptr) {
    Py_ssize_t position = 0;
    PyObject* keyword = nullptr;
    PyObject* value = nullptr;
    // PyDict_Next hands out borrowed keys and values, which are stored unowned like the positional
    // ones.
    while (PyDict_Next(kwargs, &position, &keyword, &value)) {
      auto placed = place_keyword(name, list, keyword, value, out);
      if (!placed) return placed;
    }
  }
  return check_required(name, list, out);
}

}  // namespace qarn::binding
