// The two kinds of text method of the output family, over a record and a writer of the test's
// own: a writer that must not fail (its failure and text that is not UTF-8 are the panic) and
// one whose failure is the caller's answer (ValueError with the family's fixed text).
#include <gtest/gtest.h>

#include <expected>
#include <string>

#include "binding/binding.hpp"
#include "ltm/output_methods.hpp"

namespace qarn::test {

struct Sample {
  std::string text;
};

}  // namespace qarn::test

template <>
struct qarn::binding::Class<qarn::test::Sample> {
  static constexpr std::string_view name = "Sample";
  static PyTypeObject* create();
};

namespace qarn::test {
namespace {

namespace b = binding;

// Writes the text, and refuses a text that begins with "!". The `hex` attribute stores raw
// bytes, so that a record can hold what no record of the module ever does: bytes that are not
// UTF-8.
std::expected<void, std::string> write_sample(const Sample& sample, std::string& out) {
  if (sample.text.starts_with("!")) return std::unexpected("refused " + sample.text);
  out += sample.text;
  return {};
}

Sample sample_new(std::string_view text) { return Sample{std::string(text)}; }
void sample_set_bytes(Sample& self, std::string_view hex) {
  self.text.clear();
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    self.text += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
}

}  // namespace
}  // namespace qarn::test

PyTypeObject* qarn::binding::Class<qarn::test::Sample>::create() {
  using namespace qarn::test;
  using B = Bind<Sample>;
  static PyMethodDef methods[] = {
      B::method<"to_text($self)", &qarn::output::made_text<write_sample, Sample>>(),
      B::method<"try_to_text($self)",
                &qarn::output::refused_or_made_text<write_sample, "Failed to convert to CSV", Sample>>(),
      {},
  };
  static PyGetSetDef attributes[] = {
      B::attribute<nullptr, sample_set_bytes>("hex"),
      {},
  };
  return B::create<"(text)", sample_new>({B::methods(methods), B::attributes(attributes)});
}

namespace qarn::test {
namespace {

class OutputMethods : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Py_IsInitialized()) Py_InitializeEx(0);
    globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyDict_SetItemString(globals, "Sample", reinterpret_cast<PyObject*>(b::class_object<Sample>()));
  }

  // The repr of what `expression` gives, or the name of the exception class and its args.
  static std::string outcome(const std::string& expression) {
    const std::string statement = "try:\n    result = repr(" + expression +
                                  ")\nexcept BaseException as e:\n    result = type(e).__name__ + repr(e.args)\n";
    b::Ref done = b::Ref::steal(PyRun_String(statement.c_str(), Py_file_input, globals, globals));
    if (!done) {
      PyErr_Print();
      return "<harness failed>";
    }
    return PyUnicode_AsUTF8(PyDict_GetItemString(globals, "result"));
  }

  static inline PyObject* globals = nullptr;
};

TEST_F(OutputMethods, AWriterThatMustNotFailPanics_ARefusingWriterGivesValueError) {
  EXPECT_EQ(outcome("Sample('a,b').to_text()"), "'a,b'");
  EXPECT_EQ(outcome("Sample('a,b').try_to_text()"), "'a,b'");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(outcome("Sample('!x').to_text()"), "PanicException('a record could not be written: refused !x',)");
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("refused !x"), std::string::npos) << report;
  EXPECT_EQ(outcome("Sample('!x').try_to_text()"), "ValueError('Failed to convert to CSV',)");
}

TEST_F(OutputMethods, TextThatIsNotUtf8NeverBecomesAStr) {
  b::Ref ran = b::Ref::steal(PyRun_String("s = Sample('')\ns.hex = '61ff'\n", Py_file_input, globals, globals));
  ASSERT_TRUE(ran);
  EXPECT_EQ(outcome("s.try_to_text()"), "ValueError('Failed to convert to CSV',)");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(outcome("type(s.to_text())"), "PanicException('a str could not be created',)");
  ::testing::internal::GetCapturedStderr();
  // The receiver's borrow was released on the way out: it can be written again.
  EXPECT_EQ(outcome("setattr(s, 'hex', '62') or s.to_text()"), "'b'");
}

}  // namespace
}  // namespace qarn::test
