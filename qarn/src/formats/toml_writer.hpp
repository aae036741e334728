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

#include "ltm/ltm_record.hpp"

namespace qarn {

// The record's TOML document, appended to `out`. Cannot fail.
void serialize_ltm_toml_document(const Ltm& record, std::string& out);
void serialize_partition_toml_document(const Partition& record, std::string& out);
void serialize_virtual_toml_document(const Virtual& record, std::string& out);
void serialize_profile_toml_document(const Profile& record, std::string& out);
void serialize_snat_toml_document(const Snat& record, std::string& out);
void serialize_pool_toml_document(const Pool& record, std::string& out);
void serialize_pool_member_toml_document(const PoolMember& record, std::string& out);
void serialize_member_fqdn_toml_document(const MemberFqdn& record, std::string& out);
void serialize_snat_pool_toml_document(const SnatPool& record, std::string& out);
void serialize_data_group_toml_document(const DataGroup& record, std::string& out);

// The writer service behind `to_toml`: appends the record's document to `out`. The error side
// is part of the service's shape only; no record gives the writer a way to fail.
template <class Record>
std::expected<void, std::string> write_record_toml(const Record& record, std::string& out);

inline std::expected<void, std::string> write_ltm_toml(const Ltm& r, std::string& out) {
  return write_record_toml(r, out);
}
inline std::expected<void, std::string> write_partition_toml(const Partition& r, std::string& out) {
  return write_record_toml(r, out);
}
inline std::expected<void, std::string> write_virtual_toml(const Virtual& r, std::string& out) {
  return write_record_toml(r, out);
}
inline std::expected<void, std::string> write_profile_toml(const Profile& r, std::string& out) {
  return write_record_toml(r, out);
}
inline std::expected<void, std::string> write_snat_toml(const Snat& r, std::string& out) {
  return write_record_toml(r, out);
}
inline std::expected<void, std::string> write_pool_toml(const Pool& r, std::string& out) {
  return write_record_toml(r, out);
}
inline std::expected<void, std::string> write_pool_member_toml(const PoolMember& r,
                                                               std::string& out) {
  return write_record_toml(r, out);
}
inline std::expected<void, std::string> write_member_fqdn_toml(const MemberFqdn& r,
                                                               std::string& out) {
  return write_record_toml(r, out);
}
inline std::expected<void, std::string> write_snat_pool_toml(const SnatPool& r, std::string& out) {
  return write_record_toml(r, out);
}
inline std::expected<void, std::string> write_data_group_toml(const DataGroup& r,
                                                              std::string& out) {
  return write_record_toml(r, out);
}

}  // namespace qarn
