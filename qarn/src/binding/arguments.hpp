// Binding call arguments to parameters, with the TypeError texts that callers see:
//   "Pool.get_full_path() takes from 0 to 1 positional arguments but 2 were given"
//   "DataGroup.__new__() missing 2 required positional arguments: 'name' and 'type'"
//   "LtmPath.__new__() got an unexpected keyword argument 'x'"
//   "LtmPath.__new__() got multiple values for argument 'path'"
// Every parameter may be given by position or by keyword; the receiver is never counted.
#pragma once

#include <span>
#include <string_view>

#include "binding/error.hpp"
#include "binding/signature.hpp"

namespace qarn::binding {

struct FunctionName {
  std::string_view class_name;
  std::string_view function;  // "__new__" for constructors
};

struct ParameterList {
  std::span<const Parameter> parameters;
  std::size_t required;
};

// Fills `out` (one slot per parameter) with borrowed arguments; an absent optional one stays null.
// The vector-call form: positional arguments, then the values of the keywords in `kwnames`.
Result<void> bind_vector(FunctionName name, ParameterList list, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames, PyObject** out);
// The constructor form: a tuple and a dict (or null).
Result<void> bind_tuple(FunctionName name, ParameterList list, PyObject* args, PyObject* kwargs, PyObject** out);

}  // namespace qarn::binding
