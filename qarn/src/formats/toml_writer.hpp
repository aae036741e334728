// The TOML form of the records (`to_toml`): one document in the pretty layout.
//
// - A record is a table. Its plain values (texts, numbers, flags, lists of texts, policy
//   pairs, empty lists of records) are written first, one "key = value" line each in key
//   order; then its sub-tables follow in key order, each with all of its own descendants:
//   a nested record or the data-group map as "[path]", each element of a non-empty list of
//   records as "[[path]]". The path is the keys from the top down, joined by ".".
// - An empty line stands before every header but one that opens the document.
// - An array of two or more values is written one element per line, each on four blanks with
//   a trailing comma, and closed by "]" on a line of its own; the indentation does not grow
//   with depth. Shorter arrays stay on one line.
// - A key of ASCII letters, digits, "_" and "-" is written bare, any other (only data-group map
//   keys can be such) as a one-line basic string.
// - A text with a backslash is written as a literal string when it can be (no control
//   character but TAB and line feed, no run of three single quotes, no single quote at the
//   end), with three single quotes when it holds a single quote or a line feed; every other
//   text as a basic string, multi-line when it holds a line feed, escaping the double quote,
//   the backslash and control characters ("\u" and four upper-case hexadecimal digits where
//   TOML has no short escape).
//
// The document is rendered as the output walk goes: the plain values of a table go straight
// to the text, its sub-tables to a side text of the table that follows the table's last plain
// value; so each byte is copied once per level of nesting and no tree is built.
#pragma once

#include <expected>
#include <string>

#include "records/ltm_record.hpp"

namespace qarn {

// The writer service behind `to_toml`: appends the record's document to `out`. The error side
// is part of the service's shape only; no record gives the writer a way to fail.
template <class Record>
std::expected<void, std::string> write_record_toml(const Record& record, std::string& out);


}  // namespace qarn
