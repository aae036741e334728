// The texts under which failures reach users.
//
// `append_quoted_text` is the one place that writes a text between double quotes for a
// message: parse errors of configuration text and the descriptions of values in the messages
// of the record readers use it alike, so a text is always shown the same way.
#pragma once

#include <string>
#include <string_view>

#include "ltm/grammar.hpp"

namespace tolvek {

// Appends `text` between double quotes. NUL, TAB, CR and LF become \0, \t, \r and \n; the
// double quote and the backslash get a backslash before them; a character that extends the
// preceding grapheme (Grapheme_Extend) or is not printable (general category Cc, Cf, Cs, Co,
// Cn, Zl, Zp, or Zs other than the space) becomes \u{hex} with its code point in lower-case
// hexadecimal. Everything else, the single quote and non-ASCII letters included, is written
// unchanged. Text is never shortened.
void append_quoted_text(std::string& out, std::string_view text);
std::string quoted_text(std::string_view text);

// "Error { input: <quoted input>, code: <kind> }".
void append_error_record(std::string& out, const ErrorRecord& record);

// The message of a failed parse: "Parsing requires N bytes/chars", "Parsing requires more
// data", "Parsing Error: " or "Parsing Failure: " followed by the printed error record.
std::string parse_error_text(const ParseError& error);

}  // namespace tolvek
