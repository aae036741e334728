/*
 * Tests quoted_text, which wraps text in double quotes and escapes what is not plainly printable.
 * Also tests parse_error_text, which turns each ParseError outcome into a message, and
 * parse_error_kind_name. The messages embed the failing input through the same quoting.
 */
#include "ltm/error_text.hpp"

#include <gtest/gtest.h>

namespace tolvek {
namespace {

TEST(QuotedText, Escapes) {
  struct QuoteCase {
    std::string_view text;
    std::string_view quoted;
  };
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"a\"b\n", R"("a\"b\n")"},
      {std::string_view("\0\t\r\\", 4), R"("\0\t\r\\")"},
      {"it's", R"("it's")"},
      // Non-ASCII letters and symbols stay as they are.
      {"caf\u00e9 \u65e5\u672c \U0001F600", "\"caf\u00e9 \u65e5\u672c \U0001F600\""},
      // A combining accent extends the grapheme before it.
      {"e\u0301", R"("e\u{301}")"},
      // Separators other than the space, format and control characters, private use,
      // unassigned code points.
      {"a\u00a0b\u2028\u2029\u3000", R"("a\u{a0}b\u{2028}\u{2029}\u{3000}")"},
      {"\x7f\x01\u0085\u200b\ufeff", R"("\u{7f}\u{1}\u{85}\u{200b}\u{feff}")"},
      {"\ue000\U000F0000\U0010FFFF", R"("\u{e000}\u{f0000}\u{10ffff}")"},
      {"\u0378", R"("\u{378}")"},
      {"\f\v", R"("\u{c}\u{b}")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(quoted_text(c.text), c.quoted);
  }
}

// Each byte that is not part of valid UTF-8 becomes U+FFFD, bytes EF BF BD. The truncated sequence
// E2 82 therefore yields two replacements, one per byte, rather than one.
TEST(QuotedText, InvalidBytesKeepTheMessageValidUtf8) {
  EXPECT_EQ(quoted_text("a\xff" "b"), "\"a\xEF\xBF\xBD" "b\"");
  EXPECT_EQ(quoted_text("\xe2\x82"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

// Error and Failure share one shape and differ only in the leading word. Incomplete reports the
// byte count when known ("requires 12 bytes/chars") and otherwise "requires more data".
TEST(ParseErrorText, EveryOutcome) {
  EXPECT_EQ(parse_error_text(ParseError::error("a\"b\n", ParseErrorKind::IsA)),
            R"(Parsing Error: Error { input: "a\"b\n", code: IsA })");
  EXPECT_EQ(parse_error_text(ParseError::error("x", ParseErrorKind::Tag)),
            R"(Parsing Error: Error { input: "x", code: Tag })");
  EXPECT_EQ(parse_error_text(ParseError::error("", ParseErrorKind::IsNot)),
            R"(Parsing Error: Error { input: "", code: IsNot })");
  EXPECT_EQ(parse_error_text(ParseError::failure("}", ParseErrorKind::SeparatedList)),
            R"(Parsing Failure: Error { input: "}", code: SeparatedList })");
  EXPECT_EQ(parse_error_text(ParseError::incomplete(12)), "Parsing requires 12 bytes/chars");
  EXPECT_EQ(parse_error_text(ParseError::incomplete(std::nullopt)), "Parsing requires more data");
}

TEST(ParseErrorText, KindNames) {
  const std::pair<ParseErrorKind, std::string_view> names[] = {
      {ParseErrorKind::Tag, "Tag"},
      {ParseErrorKind::IsA, "IsA"},
      {ParseErrorKind::IsNot, "IsNot"},
      {ParseErrorKind::MultiSpace, "MultiSpace"},
      {ParseErrorKind::SeparatedList, "SeparatedList"},
      {ParseErrorKind::Many0, "Many0"},
      {ParseErrorKind::Many1, "Many1"},
      {ParseErrorKind::Digit, "Digit"},
      {ParseErrorKind::Char, "Char"},
      {ParseErrorKind::MapRes, "MapRes"},
  };
  // Each kind's name is the enumerator's own spelling, the same text that appears after "code:" in
  // the messages.
  for (const auto& [kind, name] : names) EXPECT_EQ(parse_error_kind_name(kind), name);
}

}  // namespace
}  // namespace tolvek
