/*
 * Turns a scanner Fault into the text of a parse error's message. syntax_message joins up to three
 * parts, "invalid <label>", "expected " with its items, and a reason, putting a line feed only
 * between parts that are present. scan_message chooses each fault's label and expected tokens.
 */
#include "formats/toml_scan.hpp"

namespace qarn::toml {

// For example, label "integer" with {"digit"} gives "invalid integer\nexpected digit". An empty
// label makes the text begin at "expected" or the reason, with no leading line feed.
std::string syntax_message(std::string_view label, std::initializer_list<std::string_view> expected,
                           std::string_view reason) {
  std::string message;
  if (!label.empty()) {
    message += "invalid ";
    message += label;
  }
  if (expected.size() != 0) {
    if (!message.empty()) {
      message += '\n';
    }
    message += "expected ";
    // Items are separated by ", " only, so {"`b`", "`f`"} gives "expected `b`, `f`".
    bool first = true;
    for (std::string_view item : expected) {
      if (!first) {
        message += ", ";
      }
      first = false;
      message += item;
    }
  }
  if (!reason.empty()) {
    if (!message.empty()) {
      message += '\n';
    }
    message += reason;
  }
  return message;
}

std::string scan_message(Fault fault) {
  switch (fault) {
    case Fault::basic_string:
      return syntax_message("basic string", {"`\"`"});
    case Fault::ml_basic_string:
      return syntax_message("multiline basic string", {"`\"\"\"`"});
    case Fault::literal_string:
      return syntax_message("literal string", {"`'`"});
    case Fault::ml_literal_string:
      return syntax_message("multiline literal string", {"`'''`"});
    case Fault::escape:
      return syntax_message("escape sequence",
                            {"`b`", "`f`", "`n`", "`r`", "`t`", "`u`", "`U`", "`\\`", "`\"`"});
    case Fault::unicode_4:
      return syntax_message("unicode 4-digit hex code", {});
    case Fault::unicode_8:
      return syntax_message("unicode 8-digit hex code", {});
    case Fault::integer_digit:
      return syntax_message("integer", {"digit"});
    case Fault::float_digit:
      return syntax_message("floating-point number", {"digit"});
    case Fault::integer_too_large:
      // Overflow faults list nothing expected, so the reason follows the label line directly.
      return syntax_message("integer", {}, "number too large to fit in target type");
    case Fault::integer_too_small:
      return syntax_message("integer", {}, "number too small to fit in target type");
  }
  // Reached only for a value outside the enumerators, which yields an empty message.
  return {};
}

}  // namespace qarn::toml
