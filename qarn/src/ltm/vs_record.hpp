// The virtual server record and the three small records it holds.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ltm/ltm_path_record.hpp"
#include "ltm/record_keys.hpp"

namespace qarn {

struct Profile {
  std::string name;
  std::optional<std::string> context;
  friend bool operator==(const Profile&, const Profile&) = default;
};

struct Persistence {
  std::string name;
  std::optional<std::string> default_;  // serialised as "default"
  friend bool operator==(const Persistence&, const Persistence&) = default;
};

struct Snat {
  std::string type;  // the Python attribute is `type_`
  std::string pool;
  friend bool operator==(const Snat&, const Snat&) = default;
};

// A policy name with its list of texts.
using PolicyPair = std::pair<std::string, std::vector<std::string>>;

struct Virtual {
  LtmPath name;
  LtmPath destination;
  std::string description;
  std::string partition;
  std::string ip_protocol;
  std::optional<std::string> creation_time;
  std::optional<std::string> last_modified_time;
  std::vector<Profile> profiles;
  std::optional<Persistence> persist;
  std::optional<std::string> fallback_persistance;  // spelt as the Python attribute is
  std::string mask;
  LtmPath pool;
  Snat snat;
  std::string translate_address;
  std::string translate_port;
  std::vector<std::string> vlans;
  bool vlans_enabled = false;
  std::string source;
  bool disabled = false;
  std::vector<std::string> rules;
  std::vector<PolicyPair> policies;
  std::optional<std::string> fw_enforced_policy;
  std::vector<std::string> security_log_profiles;
  friend bool operator==(const Virtual&, const Virtual&) = default;
};

inline constexpr std::string_view kProfileRecordName = "Profile";
inline constexpr std::string_view kPersistenceRecordName = "Persistence";
inline constexpr std::string_view kSnatRecordName = "Snat";
inline constexpr std::string_view kVirtualRecordName = "Virtual";

inline constexpr std::array<std::string_view, 2> profile_keys{"name", "context"};
inline constexpr std::array<std::string_view, 2> persistence_keys{"name", "default"};
inline constexpr std::array<std::string_view, 2> snat_keys{"type", "pool"};
inline constexpr std::array<std::string_view, 23> virtual_keys{
    "name",          "destination",
    "description",   "partition",
    "ip-protocol",   "creation-time",
    "last-modified-time", "profiles",
    "persist",       "fallback-persistence",
    "mask",          "pool",
    "source-address-translation", "translate_address",
    "translate_port", "vlans",
    "vlans_enabled", "source",
    "disabled",      "rules",
    "policies",      "fw_enforced_policy",
    "security_log_profiles"};

// The default records: every text and path empty, optional values absent, lists empty,
// flags false.
Profile make_default_profile();
Snat make_default_snat();
Virtual make_default_virtual();

// Key matchers for the readers: the key's field number, or none for a key that names no
// field. The TOML twin gives the same answers.
inline FieldIndex identify_profile_field(std::string_view key) {
  return match_record_key(profile_keys, key);
}
inline FieldIndex identify_profile_field_toml(std::string_view key) {
  return match_record_key(profile_keys, key);
}
inline FieldIndex identify_persistence_field(std::string_view key) {
  return match_record_key(persistence_keys, key);
}
inline FieldIndex identify_persistence_field_toml(std::string_view key) {
  return match_record_key(persistence_keys, key);
}
inline FieldIndex identify_snat_field(std::string_view key) {
  return match_record_key(snat_keys, key);
}
inline FieldIndex identify_snat_field_toml(std::string_view key) {
  return match_record_key(snat_keys, key);
}
inline FieldIndex identify_virtual_field(std::string_view key) {
  return match_record_key(virtual_keys, key);
}
inline FieldIndex identify_virtual_field_toml(std::string_view key) {
  return match_record_key(virtual_keys, key);
}

}  // namespace qarn
