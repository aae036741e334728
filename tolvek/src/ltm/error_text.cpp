/*
 * Turns texts and parse errors into the messages users see. append_quoted_text handles the fixed
 * ASCII escapes on raw bytes first. It then decodes one UTF-8 character at a time and escapes it
 * by its ICU properties. append_error_record and parse_error_text wrap its output in the error
 * layout.
 */
#include "ltm/error_text.hpp"

#include <unicode/uchar.h>

#include <charconv>

#include "ltm/unicode.hpp"

namespace tolvek {
namespace {

bool needs_code_point_escape(char32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  // Grapheme_Extend is tested before the category, so a combining mark is escaped whatever its
  // category.
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return cp != U' ';
    default:
      return false;
  }
}

void append_code_point_escape(std::string& out, char32_t cp) {
  char digits[8];
  // Eight bytes hold any 32-bit value in hex. to_chars writes lower-case digits without leading
  // zeros, so U+200B becomes "200b".
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(cp), 16).ptr;
  out += "\\u{";
  out.append(digits, end);
  out += '}';
}

}  // namespace

void append_quoted_text(std::string& out, std::string_view text) {
  // Only a lower bound: escapes can make the output longer still.
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  std::size_t at = 0;
  while (at < text.size()) {
    const char byte = text[at];
    switch (byte) {
      // These bytes are single-byte characters, so testing them before decoding never splits a
      // UTF-8 sequence.
      case '\0': out += "\\0"; ++at; continue;
      case '\t': out += "\\t"; ++at; continue;
      case '\r': out += "\\r"; ++at; continue;
      case '\n': out += "\\n"; ++at; continue;
      case '"': out += "\\\""; ++at; continue;
      case '\\': out += "\\\\"; ++at; continue;
      default: break;
    }
    const auto c = decode_utf8(text, at);
    if (needs_code_point_escape(c.cp)) {
      append_code_point_escape(out, c.cp);
    } else if (c.cp == 0xFFFD && c.size == 1) {
      // A byte that starts no valid sequence (never in text that came from a str) is shown
      // as the replacement character, so the message itself stays valid UTF-8.
      out += "\xEF\xBF\xBD";
    } else {
      // The original bytes are copied rather than re-encoded from the code point.
      out.append(text.substr(at, c.size));
    }
    at += c.size;
  }
  out += '"';
}

std::string quoted_text(std::string_view text) {
  std::string out;
  append_quoted_text(out, text);
  return out;
}

void append_error_record(std::string& out, const ErrorRecord& record) {
  out += "Error { input: ";
  append_quoted_text(out, record.input);
  out += ", code: ";
  out += parse_error_kind_name(record.code);
  out += " }";
}

std::string parse_error_text(const ParseError& error) {
  std::string out;
  switch (error.outcome) {
    case ParseOutcome::Incomplete:
      if (!error.needed) return "Parsing requires more data";
      out = "Parsing requires ";
      // With needed = 3 the message is "Parsing requires 3 bytes/chars".
      out += std::to_string(*error.needed);
      out += " bytes/chars";
      return out;
    case ParseOutcome::Error:
      out = "Parsing Error: ";
      break;
    case ParseOutcome::Failure:
      out = "Parsing Failure: ";
      break;
  }
  append_error_record(out, error.record);
  return out;
}

}  // namespace tolvek
