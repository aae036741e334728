// The JSON form of the records (`to_json`): compact text, written straight into the caller's
// buffer as the output walk goes, with no tree in between. No blank and no line break stands
// anywhere, not even at the end. Strings escape the double quote, the backslash and every
// control character below 32 (the short escapes where JSON has them, "\u00xx" in lower-case
// hexadecimal otherwise); everything else, "/", DEL and non-ASCII text included, is copied
// as its UTF-8 bytes. Numbers are plain decimal digits, flags the bare words true and false.
#pragma once

#include <expected>
#include <string>

#include "ltm/ltm_record.hpp"

namespace qarn {

// The record's JSON write rule: appends its object to `out`. Cannot fail.
void serialize_ltm_json(const Ltm& record, std::string& out);
void serialize_partition_json(const Partition& record, std::string& out);
void serialize_virtual_json(const Virtual& record, std::string& out);
void serialize_profile_json(const Profile& record, std::string& out);
void serialize_persistence_json(const Persistence& record, std::string& out);
void serialize_snat_json(const Snat& record, std::string& out);
void serialize_pool_json(const Pool& record, std::string& out);
void serialize_pool_member_json(const PoolMember& record, std::string& out);
void serialize_member_fqdn_json(const MemberFqdn& record, std::string& out);
void serialize_snat_pool_json(const SnatPool& record, std::string& out);
void serialize_data_group_json(const DataGroup& record, std::string& out);

// The writer service behind `to_json`: appends the record's JSON text to `out`. The error
// side is part of the service's shape only; writing into memory gives no record a way to
// fail.
template <class Record>
std::expected<void, std::string> write_record_json(const Record& record, std::string& out);

inline std::expected<void, std::string> write_ltm_json(const Ltm& r, std::string& out) {
  return write_record_json(r, out);
}
inline std::expected<void, std::string> write_partition_json(const Partition& r, std::string& out) {
  return write_record_json(r, out);
}
inline std::expected<void, std::string> write_virtual_json(const Virtual& r, std::string& out) {
  return write_record_json(r, out);
}
inline std::expected<void, std::string> write_profile_json(const Profile& r, std::string& out) {
  return write_record_json(r, out);
}
inline std::expected<void, std::string> write_snat_json(const Snat& r, std::string& out) {
  return write_record_json(r, out);
}
inline std::expected<void, std::string> write_pool_json(const Pool& r, std::string& out) {
  return write_record_json(r, out);
}
inline std::expected<void, std::string> write_pool_member_json(const PoolMember& r,
                                                               std::string& out) {
  return write_record_json(r, out);
}
inline std::expected<void, std::string> write_member_fqdn_json(const MemberFqdn& r,
                                                               std::string& out) {
  return write_record_json(r, out);
}
inline std::expected<void, std::string> write_snat_pool_json(const SnatPool& r, std::string& out) {
  return write_record_json(r, out);
}
inline std::expected<void, std::string> write_data_group_json(const DataGroup& r,
                                                              std::string& out) {
  return write_record_json(r, out);
}

}  // namespace qarn
