// The virtual server record and the three small records it holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/ltm_path_record.hpp"
#include "records/record_keys.hpp"
#include "records/record_walk.hpp"

namespace tolvek {
struct ProfileEntity;
struct VirtualEntity;
}  // namespace tolvek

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
    "name",
    "destination",
    "description",
    "partition",
    "ip-protocol",
    "creation-time",
    "last-modified-time",
    "profiles",
    "persist",
    "fallback-persistence",
    "mask",
    "pool",
    "source-address-translation",
    "translate_address",
    "translate_port",
    "vlans",
    "vlans_enabled",
    "source",
    "disabled",
    "rules",
    "policies",
    "fw_enforced_policy",
    "security_log_profiles",
};

// The default records: every text and path empty, optional values absent, lists empty,
// flags false.
Profile make_default_profile();
Snat make_default_snat();
Virtual make_default_virtual();

// Both type and pool blank: the translation record is then left out of a virtual server.
bool snat_is_blank(const Snat& snat);

// Write rules: "name" always, "context" when present (even empty).
template <RecordSink S>
bool walk_profile(const Profile& profile, S& sink) {
  return sink.begin_record(kProfileRecordName) &&
         walk::text_field(sink, profile_keys[0], profile.name) &&
         (!profile.context || walk::optional_text_field(sink, profile_keys[1], *profile.context)) &&
         sink.end_record();
}

// Write rules: "name" always, "default" when present (even empty).
template <RecordSink S>
bool walk_persistence(const Persistence& persistence, S& sink) {
  return sink.begin_record(kPersistenceRecordName) &&
         walk::text_field(sink, persistence_keys[0], persistence.name) &&
         (!persistence.default_ ||
          walk::optional_text_field(sink, persistence_keys[1], *persistence.default_)) &&
         sink.end_record();
}

// Write rules: "type" always, "pool" unless blank (written untrimmed).
template <RecordSink S>
bool walk_snat(const Snat& snat, S& sink) {
  return sink.begin_record(kSnatRecordName) && walk::text_field(sink, snat_keys[0], snat.type) &&
         (is_blank_text(snat.pool) || walk::text_field(sink, snat_keys[1], snat.pool)) &&
         sink.end_record();
}

namespace walk {

template <RecordSink S>
bool policy_list(S& sink, const std::vector<PolicyPair>& policies) {
  if (!sink.begin_list(policies.size(), ListKind::pairs)) return false;
  for (const auto& [name, texts] : policies) {
    if (!sink.begin_pair() || !sink.text(name) || !text_list(sink, texts) || !sink.end_pair())
      return false;
  }
  return sink.end_list();
}

}  // namespace walk

// Write rules, key by key: a blank text, an absent optional value, an empty list, a false
// flag, a blank pool path and a blank translation record are left out; "name",
// "destination", "ip-protocol", "mask", "translate_address", "translate_port" and "source"
// are always written. Written texts are the stored texts, untrimmed.
template <RecordSink S>
bool walk_virtual(const Virtual& vs, S& sink) {
  const auto& k = virtual_keys;
  const auto optional_text = [&](std::size_t i, const std::optional<std::string>& value) {
    return !value || walk::optional_text_field(sink, k[i], *value);
  };
  const auto text_unless_blank = [&](std::size_t i, const std::string& value) {
    return is_blank_text(value) || walk::text_field(sink, k[i], value);
  };
  const auto list_unless_empty = [&](std::size_t i, const std::vector<std::string>& value) {
    return value.empty() || walk::text_list_field(sink, k[i], value);
  };
  const auto flag_if_set = [&](std::size_t i, bool value) {
    return !value || walk::flag_field(sink, k[i], value);
  };
  return sink.begin_record(kVirtualRecordName) && walk::text_field(sink, k[0], vs.name.text) &&
         walk::text_field(sink, k[1], vs.destination.text) &&
         text_unless_blank(2, vs.description) && text_unless_blank(3, vs.partition) &&
         walk::text_field(sink, k[4], vs.ip_protocol) && optional_text(5, vs.creation_time) &&
         optional_text(6, vs.last_modified_time) &&
         (vs.profiles.empty() ||
          walk::field(sink, k[7], ValueKind::list,
                      [&] { return walk::record_list(sink, vs.profiles, walk_profile<S>); })) &&
         (!vs.persist || walk::field(sink, k[8], ValueKind::optional_record,
                                     [&] { return walk_persistence(*vs.persist, sink); })) &&
         optional_text(9, vs.fallback_persistance) && walk::text_field(sink, k[10], vs.mask) &&
         text_unless_blank(11, vs.pool.text) &&
         (snat_is_blank(vs.snat) ||
          walk::field(sink, k[12], ValueKind::record, [&] { return walk_snat(vs.snat, sink); })) &&
         walk::text_field(sink, k[13], vs.translate_address) &&
         walk::text_field(sink, k[14], vs.translate_port) && list_unless_empty(15, vs.vlans) &&
         flag_if_set(16, vs.vlans_enabled) && walk::text_field(sink, k[17], vs.source) &&
         flag_if_set(18, vs.disabled) && list_unless_empty(19, vs.rules) &&
         (vs.policies.empty() ||
          walk::field(sink, k[20], ValueKind::list,
                      [&] { return walk::policy_list(sink, vs.policies); })) &&
         optional_text(21, vs.fw_enforced_policy) &&
         list_unless_empty(22, vs.security_log_profiles) && sink.end_record();
}

// "name: <name>, context: " and None, or Some(...) around the context in its quoted debug
// form.
std::string profile_str(const Profile& profile);
// "Profile: <address>, " and the str text.
std::string profile_repr(const Profile& profile, std::uintptr_t address);
// "type: <type>, pool: <pool>", both as stored.
std::string snat_str(const Snat& snat);
// The text of the `__repr_` method (the class has no repr of its own): "Snat <address>, " and
// the str text.
std::string snat_repr_(const Snat& snat, std::uintptr_t address);
// "VS: <name> , destination: <destination>", with the blank before the comma.
std::string virtual_str(const Virtual& vs);
// "VS: <address>, name: <name> , destination: <destination>".
std::string virtual_repr(const Virtual& vs, std::uintptr_t address);

// Writing `name`: the text trimmed of Unicode white space, and `partition` set in the same
// step to the new name's partition part, or to the empty text when it has none.
void set_virtual_name(Virtual& vs, std::string_view text);

// The name copied and the context copied when present; nothing trimmed.
Profile profile_from_entity(const tolvek::ProfileEntity& entity);
// Every field copied from the entity's field of the same name, lists in order; the name made a
// path (trimmed), destination and pool their texts as the grammar kept them.
Virtual virtual_from_entity(const tolvek::VirtualEntity& entity);

}  // namespace qarn
