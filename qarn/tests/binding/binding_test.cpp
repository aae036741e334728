// The binding layer, driven from an embedded interpreter through two small classes of its own:
// the argument, conversion, borrow and panic behaviour that the module's classes rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "binding/binding.hpp"

namespace qarn::test {

// Carries a single text so that Probe can hold a list of records, which lets the tests check that
// records are copied on every write and every read.
struct Leaf {
  std::string label;
};

// Carries one field for each kind of value the binding converts: text, optional text, 16-bit
// integer, flag, text list, text map, list of (text, text list) pairs and list of records.
struct Probe {
  std::string text;
  std::optional<std::string> note;
  // Being std::uint16_t, the field accepts 0 to 65535 from Python; -1, 65536 and 2**70 are refused
  // with OverflowError.
  std::uint16_t number = 0;
  bool flag = false;
  std::vector<std::string> items;
  std::map<std::string, std::string> table;
  std::vector<std::pair<std::string, std::vector<std::string>>> pairs;
  std::vector<Leaf> leaves;
};

// Reached only as the return value of Probe.closed, so calling its class gives "No constructor
// defined" and its __doc__ is None.
struct Closed {};  // a class without a constructor

}  // namespace qarn::test

// Each specialisation gives the class name that Python shows, as in "Probe.make()" and
// "builtins.Probe", and a create function that builds the type object which class_object hands to
// the harness.
template <>
struct qarn::binding::Class<qarn::test::Leaf> {
  static constexpr std::string_view name = "Leaf";
  static PyTypeObject* create();
};
template <>
struct qarn::binding::Class<qarn::test::Probe> {
  static constexpr std::string_view name = "Probe";
  static PyTypeObject* create();
};
template <>
struct qarn::binding::Class<qarn::test::Closed> {
  static constexpr std::string_view name = "Closed";
  static PyTypeObject* create();
};

// Bodies that take or return any object, which no class of the module has: calling back into
// Python from under a borrow needs a callable.
template <>
struct qarn::binding::Convert<qarn::binding::Ref> {
  // The object is wrapped as it is, with no conversion, so a body receives the caller's callable
  // itself.
  static Result<Ref> from(PyObject* object) { return Ref::borrow(object); }
  // A body that returns a null Ref is treated as a panic rather than a value; a failing body has
  // to return a failure Result instead.
  static Ref to(Ref value) {
    if (!value) panic("a body returned no object");
    return value;
  }
};

namespace qarn::test {
namespace {

namespace b = binding;

// This is the "()" constructor, so Leaf() starts with an empty label and any argument is refused.
Leaf leaf_new() { return {}; }
std::string leaf_label(const Leaf& self) { return self.label; }
void leaf_set_label(Leaf& self, std::string label) { self.label = std::move(label); }

// Backs "(text, note=None)": a note that is omitted or None leaves `note` unset, and any other
// note is copied in.
Probe probe_new(std::string_view text, std::optional<std::string_view> note) {
  Probe p;
  p.text = std::string(text);
  if (note) p.note = std::string(*note);
  return p;
}
// The parameters are named a, b and c in the signature text, and those names are what argument
// errors report, e.g. "argument 'b'" for a non-integer.
Probe probe_make(std::string_view a, std::uint16_t b, bool c) {
  Probe p;
  p.text = std::string(a);
  p.number = b;
  p.flag = c;
  return p;
}
// A new Probe is built on each call, so two calls give two distinct Python objects.
Probe probe_new_default() { return Probe{"default", {}, 0, false, {}, {}, {}, {}}; }
// Returns a Closed by value, which gives the tests a Closed instance without the class having a
// constructor.
Closed probe_closed(const Probe&) { return {}; }

// Runs Python code while the receiver is borrowed, to meet the borrow flag.
b::Result<b::Ref> probe_call(const Probe&, b::Ref function) {
  // The receiver is held by const reference, a shared borrow, while the function runs; a call that
  // raises gives null, and its exception reaches the caller as the result of call, e.g. "Already
  // borrowed".
  return b::owned(PyObject_CallNoArgs(function.get()));
}
// A setter takes the receiver by non-const reference, so the receiver is mutably borrowed while
// the function runs and even a read of it is refused; the call's value is dropped and only its
// failure is passed on.
b::Result<void> probe_set_hook(Probe&, b::Ref function) {
  auto result = b::owned(PyObject_CallNoArgs(function.get()));
  if (!result) return b::Failure(std::move(result.error()));
  return {};
}

// Each value of `how` takes one failure path: ValueError, RuntimeError, a thrown standard
// exception, or a panic for any other text; the last two both reach Python as PanicException.
b::Result<b::Ref> probe_fail(const Probe&, std::string_view how) {
  if (how == "value") return b::value_error("bad value");
  if (how == "runtime") return b::runtime_error("Parsing Error: nothing");
  if (how == "std") throw std::runtime_error("thrown by the standard library");
  // Reached by "panic" or any text not matched above; the test expects this message on stderr and
  // as the exception's only argument.
  b::panic("nothing should get here");
}

// Getters return copies and setters take their value by value, so a Python value is fully
// converted before any field is assigned, and a refused write leaves the field as it was.
std::string probe_text(const Probe& self) { return self.text; }
void probe_set_text(Probe& self, std::string text) { self.text = std::move(text); }
std::optional<std::string> probe_note(const Probe& self) { return self.note; }
void probe_set_note(Probe& self, std::optional<std::string> note) { self.note = std::move(note); }
std::uint16_t probe_number(const Probe& self) { return self.number; }
void probe_set_number(Probe& self, std::uint16_t number) { self.number = number; }
bool probe_flag(const Probe& self) { return self.flag; }
void probe_set_flag(Probe& self, bool flag) { self.flag = flag; }
std::vector<std::string> probe_items(const Probe& self) { return self.items; }
void probe_set_items(Probe& self, std::vector<std::string> items) { self.items = std::move(items); }
std::map<std::string, std::string> probe_table(const Probe& self) { return self.table; }
void probe_set_table(Probe& self, std::map<std::string, std::string> table) { self.table = std::move(table); }
// A list of pairs reaches Python as a list of tuples, e.g. [('n', ['a', 'b'])].
auto probe_pairs(const Probe& self) { return self.pairs; }
void probe_set_pairs(Probe& self, std::vector<std::pair<std::string, std::vector<std::string>>> pairs) {
  self.pairs = std::move(pairs);
}
std::vector<Leaf> probe_leaves(const Probe& self) { return self.leaves; }
void probe_set_leaves(Probe& self, std::vector<Leaf> leaves) { self.leaves = std::move(leaves); }
// Registered as the str slot, so str(Probe('x')) gives 'Probe x'.
std::string probe_str(const Probe& self) { return "Probe " + self.text; }

}  // namespace
}  // namespace qarn::test

PyTypeObject* qarn::binding::Class<qarn::test::Leaf>::create() {
  using namespace qarn::test;
  using B = Bind<Leaf>;
  // The array is static because the type keeps pointing at it after create returns; the empty
  // entry ends the list, as CPython requires.
  static PyGetSetDef attributes[] = {
      B::attribute<leaf_label, leaf_set_label>("label"),
      {},
  };
  // The "()" signature declares no parameters, so Leaf(1) and Leaf(x=1) raise TypeError.
  return B::create<"()", leaf_new>({B::attributes(attributes)});
}

PyTypeObject* qarn::binding::Class<qarn::test::Probe>::create() {
  using namespace qarn::test;
  using B = Bind<Probe>;
  // Entries with "$self" are called on an instance; make and new_default are called on the class
  // itself.
  static PyMethodDef methods[] = {
      B::method<"make(a, b, c)", probe_make>(),
      B::method<"new_default()", probe_new_default>(),
      B::method<"closed($self)", probe_closed>(),
      B::method<"call($self, function)", probe_call>(),
      B::method<"fail($self, how)", probe_fail>(),
      {},
  };
  // `hook` has no getter, so reading it raises "not readable" while writing it runs
  // probe_set_hook.
  static PyGetSetDef attributes[] = {
      B::attribute<probe_text, probe_set_text>("text"),
      B::attribute<probe_note, probe_set_note>("note"),
      B::attribute<probe_number, probe_set_number>("number"),
      B::attribute<probe_flag, probe_set_flag>("flag"),
      B::attribute<probe_items, probe_set_items>("items"),
      B::attribute<probe_table, probe_set_table>("table"),
      B::attribute<probe_pairs, probe_set_pairs>("pairs"),
      B::attribute<probe_leaves, probe_set_leaves>("leaves"),
      B::attribute<nullptr, probe_set_hook>("hook"),
      {},
  };
  // The signature text becomes __text_signature__ and supplies the parameter names used in
  // argument errors; note defaults to None.
  return B::create<"(text, note=None)", probe_new>(
      {B::methods(methods), B::attributes(attributes), B::str<probe_str>()});
}

// Built with no constructor, methods or attributes.
PyTypeObject* qarn::binding::Class<qarn::test::Closed>::create() { return Bind<qarn::test::Closed>::create({}); }

namespace qarn::test {
namespace {

class Binding : public ::testing::Test {
 protected:
  // The interpreter is started without signal handlers; one globals dict holding the builtins,
  // both classes and the outcome helper is shared by every test in the suite.
  static void SetUpTestSuite() {
    if (Py_IsInitialized()) return;
    Py_InitializeEx(0);
    globals = PyDict_New();
    // Without `__builtins__` in globals, code run through PyRun_String could not reach repr,
    // setattr or the exception classes.
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyDict_SetItemString(globals, "Probe", reinterpret_cast<PyObject*>(b::class_object<Probe>()));
    PyDict_SetItemString(globals, "Leaf", reinterpret_cast<PyObject*>(b::class_object<Leaf>()));
    // Catching BaseException lets the helper also report PanicException, which is not an Exception
    // subclass.
    run(R"(
def outcome(f):
    try:
        return repr(f())
    except BaseException as e:
        return f"{type(e).__name__}: {e}"
)");
  }

  // Runs statements; a Python failure fails the test with its traceback.
  static void run(const char* code) {
    // Py_file_input runs statements; the result is None on success and null with an exception set
    // on failure.
    b::Ref result = b::Ref::steal(PyRun_String(code, Py_file_input, globals, globals));
    if (!result) {
      // Prints the traceback and clears the error, so the next run starts with no pending
      // exception.
      PyErr_Print();
      ADD_FAILURE() << "Python code failed:\n" << code;
    }
  }

  // The repr of an expression's value, or "ExceptionName: text" of what it raised.
  static std::string outcome(const std::string& expression) {
    // The expression goes inside a lambda so that whatever it raises is caught by the Python
    // helper, e.g. "Probe.make()" runs as "outcome(lambda: (Probe.make()))".
    const std::string code = "outcome(lambda: (" + expression + "))";
    b::Ref result = b::Ref::steal(PyRun_String(code.c_str(), Py_eval_input, globals, globals));
    if (!result) {
      PyErr_Print();
      return "<harness failed>";
    }
    // The UTF-8 pointer belongs to `result`, so it is copied into the returned std::string before
    // `result` is released.
    return PyUnicode_AsUTF8(result.get());
  }

  // Names bound by one test's code, such as `p`, stay visible to later tests in the suite.
  static inline PyObject* globals = nullptr;
};

// Messages follow CPython's wording for its own functions; the constructor is reported as
// "Probe.__new__()", and only the parameters named in the signature are counted.
TEST_F(Binding, ArgumentErrorsName_TheFunctionAndCountOnlyDeclaredParameters) {
  const std::pair<std::string, std::string> cases[] = {
      {"Probe.make()", "TypeError: Probe.make() missing 3 required positional arguments: 'a', 'b', and 'c'"},
      {"Probe.make(c=True)", "TypeError: Probe.make() missing 2 required positional arguments: 'a' and 'b'"},
      {"Probe.make('x', 1)", "TypeError: Probe.make() missing 1 required positional argument: 'c'"},
      {"Probe.make('x', 1, True, 4)", "TypeError: Probe.make() takes 3 positional arguments but 4 were given"},
      {"Probe.make('x', 1, True, d=4)", "TypeError: Probe.make() got an unexpected keyword argument 'd'"},
      {"Probe.make('x', 1, True, a='y')", "TypeError: Probe.make() got multiple values for argument 'a'"},
      {"Probe.make(c=False, b=7, a='k').number", "7"},
      {"Probe('a', 'b', 'c')", "TypeError: Probe.__new__() takes from 1 to 2 positional arguments but 3 were given"},
      {"Probe(note=None)", "TypeError: Probe.__new__() missing 1 required positional argument: 'text'"},
      {"Probe(note='n', text='t').note", "'n'"},
      {"Leaf(1)", "TypeError: Leaf.__new__() takes 0 positional arguments but 1 was given"},
      {"Leaf(x=1)", "TypeError: Leaf.__new__() got an unexpected keyword argument 'x'"},
      {"Probe('t').closed().__class__()", "TypeError: No constructor defined"},
      {"Probe.new_default(1)", "TypeError: Probe.new_default() takes no arguments (1 given)"},
      {"Probe('t').fail()", "TypeError: Probe.fail() missing 1 required positional argument: 'how'"},
  };
  // Streaming the expression labels whichever case fails.
  for (const auto& [expression, expected] : cases) EXPECT_EQ(outcome(expression), expected) << expression;
}

// A failed argument conversion names the parameter, e.g. "argument 'a'", while a failed attribute
// write gives only the conversion message; a 16-bit overflow names no parameter in either case.
TEST_F(Binding, ArgumentConversionErrorsCarryTheParameterName_WriteErrorsDoNot) {
  const std::pair<std::string, std::string> cases[] = {
      {"Probe.make(1, 1, True)", "TypeError: argument 'a': 'int' object cannot be converted to 'PyString'"},
      {"Probe.make('x', 'y', True)", "TypeError: argument 'b': 'str' object cannot be interpreted as an integer"},
      {"Probe.make('x', 70000, True)", "OverflowError: out of range integral type conversion attempted"},
      {"Probe.make('x', 1, 1)", "TypeError: argument 'c': 'int' object cannot be converted to 'PyBool'"},
      {"Probe(1, note=2)", "TypeError: argument 'text': 'int' object cannot be converted to 'PyString'"},
      {"Probe('t', note=2)", "TypeError: argument 'note': 'int' object cannot be converted to 'PyString'"},
      {"setattr(Probe('t'), 'text', 1)", "TypeError: 'int' object cannot be converted to 'PyString'"},
      {"setattr(Probe('t'), 'flag', 1)", "TypeError: 'int' object cannot be converted to 'PyBool'"},
      {"delattr(Probe('t'), 'text')", "AttributeError: can't delete attribute"},
      {"Probe('t').hook", "AttributeError: attribute 'hook' of 'builtins.Probe' objects is not readable"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(outcome(expression), expected) << expression;
}

// The integer field takes any object with __index__ and bool (True is 1), and a list field takes a
// tuple; each read gives the Python kind of the field.
TEST_F(Binding, ValuesConvertByKind) {
  run(R"(
import operator
class Index:
    def __index__(self):
        return 513
p = Probe('t')
p.number = Index(); a = p.number
p.number = True; b = p.number
p.number = 65535; c = p.number
p.note = None; d = p.note
p.items = ('x', 'y'); e = p.items
p.table = {'k': 'v'}; f = p.table
p.pairs = [('n', ['a', 'b'])]; g = p.pairs
)");
  EXPECT_EQ(outcome("(a, b, c, d, e, f, g)"), "(513, 1, 65535, None, ['x', 'y'], {'k': 'v'}, [('n', ['a', 'b'])])");
  // A str is refused as a list even though it is a sequence; a dict or set is refused as not a
  // sequence; a pair must be a tuple of exactly two items.
  const std::pair<std::string, std::string> refused[] = {
      {"setattr(p, 'number', -1)", "OverflowError: out of range integral type conversion attempted"},
      {"setattr(p, 'number', 65536)", "OverflowError: out of range integral type conversion attempted"},
      {"setattr(p, 'number', 2**70)", "OverflowError: out of range integral type conversion attempted"},
      {"setattr(p, 'number', 1.0)", "TypeError: 'float' object cannot be interpreted as an integer"},
      {"setattr(p, 'items', 'xy')", "TypeError: a str is not accepted as a list"},
      {"setattr(p, 'items', {'x': 1})", "TypeError: 'dict' object cannot be converted to 'Sequence'"},
      {"setattr(p, 'items', {'x'})", "TypeError: 'set' object cannot be converted to 'Sequence'"},
      {"setattr(p, 'items', ['x', 1])", "TypeError: 'int' object cannot be converted to 'PyString'"},
      {"setattr(p, 'table', [('k', 'v')])", "TypeError: 'list' object cannot be converted to 'PyDict'"},
      {"setattr(p, 'table', {'k': 1})", "TypeError: 'int' object cannot be converted to 'PyString'"},
      {"setattr(p, 'pairs', [['n', []]])", "TypeError: 'list' object cannot be converted to 'PyTuple'"},
      {"setattr(p, 'pairs', [('n', [], 3)])", "ValueError: expected tuple of length 2, but got tuple of length 3"},
      {"setattr(p, 'pairs', [('n', 'ab')])", "TypeError: a str is not accepted as a list"},
      {"setattr(p, 'leaves', [Leaf(), p])", "TypeError: 'Probe' object cannot be converted to 'Leaf'"},
  };
  // The refused writes run after the accepted ones, so the check below shows the values from
  // before them.
  for (const auto& [expression, expected] : refused) EXPECT_EQ(outcome(expression), expected) << expression;
  // Every refused write left the object as it was.
  EXPECT_EQ(outcome("(p.number, p.items, p.table, p.pairs, p.leaves)"),
            "(65535, ['x', 'y'], {'k': 'v'}, [('n', ['a', 'b'])], [])");
}

// The written Leaf, the one read back and the read list are all separate copies, so none of the
// later changes reach p.
TEST_F(Binding, RecordsAreCopiedInAndOut) {
  run(R"(
leaf = Leaf(); leaf.label = 'one'
p = Probe('t'); p.leaves = [leaf]
leaf.label = 'changed after the write'
got = p.leaves; got[0].label = 'changed a copy'; got.append(Leaf())
)");
  EXPECT_EQ(outcome("[l.label for l in p.leaves]"), "['one']");
  // Each call gives its own object.
  EXPECT_EQ(outcome("Probe.new_default() is not Probe.new_default()"), "True");
  EXPECT_EQ(outcome("str(Probe('x'))"), "'Probe x'");
  // Probe has an empty docstring while Closed, which has no constructor, has None.
  EXPECT_EQ(outcome("Probe.__doc__, Probe.__text_signature__, Probe.make.__text_signature__"),
            "('', '(text, note=None)', '(a, b, c)')");
  EXPECT_EQ(outcome("type(Probe('t').closed()).__doc__"), "None");
}

// call holds a shared borrow: reads pass and writes fail with "Already borrowed". A hook write
// holds the exclusive borrow, so reads fail with "Already mutably borrowed". A different Probe is
// unaffected.
TEST_F(Binding, BorrowFlagRefusesConflictingAccess) {
  run("p = Probe('t')");
  EXPECT_EQ(outcome("p.call(lambda: setattr(p, 'text', 'u'))"), "RuntimeError: Already borrowed");
  EXPECT_EQ(outcome("p.call(lambda: p.text)"), "'t'");
  EXPECT_EQ(outcome("setattr(p, 'hook', lambda: p.text)"), "RuntimeError: Already mutably borrowed");
  EXPECT_EQ(outcome("setattr(p, 'hook', lambda: setattr(p, 'text', 'u'))"), "RuntimeError: Already borrowed");
  EXPECT_EQ(outcome("setattr(p, 'hook', lambda: Probe('q').call(lambda: Leaf()))"), "None");
  // Every borrow was released on the way out, the failed ones included.
  run("p.text = 'free again'");
  EXPECT_EQ(outcome("p.text"), "'free again'");
}

// Ordinary error values become their exception classes, while a panic and a thrown standard
// exception both become PanicException.
TEST_F(Binding, ErrorValuesMapToExceptions_PanicsToPanicException) {
  EXPECT_EQ(outcome("Probe('t').fail('value')"), "ValueError: bad value");
  EXPECT_EQ(outcome("Probe('t').fail('runtime')"), "RuntimeError: Parsing Error: nothing");
  ::testing::internal::CaptureStderr();
  // PanicException derives only from BaseException, so the `except Exception` clause must not
  // catch it; if it did, the AssertionError would fail the run.
  run(R"(
try:
    Probe('t').fail('panic')
except Exception:
    raise AssertionError('a panic is not an ordinary error')
except BaseException as e:
    panic = e
try:
    Probe('t').fail('std')
except BaseException as e:
    thrown = e
)");
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("nothing should get here"), std::string::npos) << report;
  // The exception class belongs to the module `qarn`, and its only argument is the panic text.
  EXPECT_EQ(outcome("type(panic).__name__, type(panic).__module__, type(panic).__bases__, panic.args"),
            "('PanicException', 'qarn', (<class 'BaseException'>,), ('nothing should get here',))");
  // The exception's what() text becomes the argument.
  EXPECT_EQ(outcome("type(thrown) is type(panic), thrown.args"), "(True, ('thrown by the standard library',))");
}

}  // namespace
}  // namespace qarn::test
