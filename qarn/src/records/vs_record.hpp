// The virtual server record and the three small records it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/ltm_path_record.hpp"
#include "records/record_table.hpp"

namespace tolvek {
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

// Both type and pool blank: the translation record is then left out of a virtual server.
bool snat_is_blank(const Snat& snat);

template <>
struct RecordTable<Profile> {
  static constexpr std::string_view kName = "Profile";
  using Fields = FieldList<
      Field<"name", &Profile::name, kind::Text, write::Always, read::Required>,
      Field<"context", &Profile::context, kind::OptionalText, write::WhenPresent>>;
};

template <>
struct RecordTable<Persistence> {
  static constexpr std::string_view kName = "Persistence";
  using Fields = FieldList<
      Field<"name", &Persistence::name, kind::Text, write::Always, read::Required>,
      Field<"default", &Persistence::default_, kind::OptionalText, write::WhenPresent>>;
};

// The pool is written as stored, untrimmed, unless blank.
template <>
struct RecordTable<Snat> {
  static constexpr std::string_view kName = "Snat";
  using Fields = FieldList<
      Field<"type", &Snat::type, kind::Text, write::Always, read::Required, "type_">,
      Field<"pool", &Snat::pool, kind::Text, write::UnlessBlank>>;
};

// A blank text, an absent optional value, an empty list, a false flag, a blank pool path and
// a blank translation record are left out; written texts are the stored texts, untrimmed.
template <>
struct RecordTable<Virtual> {
  using V = Virtual;
  static constexpr std::string_view kName = "Virtual";
  // clang-format off
  using Fields = FieldList<
      Field<"name", &V::name, kind::Text, write::Always, read::Required>,
      Field<"destination", &V::destination, kind::Text, write::Always, read::Required>,
      Field<"description", &V::description, kind::Text, write::UnlessBlank>,
      Field<"partition", &V::partition, kind::Text, write::UnlessBlank>,
      Field<"ip-protocol", &V::ip_protocol, kind::Text, write::Always, read::Required, "ip_protocol">,
      Field<"creation-time", &V::creation_time, kind::OptionalText, write::WhenPresent,
            read::Defaulted, "creation_time">,
      Field<"last-modified-time", &V::last_modified_time, kind::OptionalText, write::WhenPresent,
            read::Defaulted, "last_modified_time">,
      Field<"profiles", &V::profiles, kind::RecordList<Profile>, write::UnlessEmpty>,
      Field<"persist", &V::persist, kind::OptionalRecord<Persistence>, write::WhenPresent>,
      Field<"fallback-persistence", &V::fallback_persistance, kind::OptionalText,
            write::WhenPresent, read::Defaulted, "fallback_persistance">,
      Field<"mask", &V::mask, kind::Text, write::Always, read::Required>,
      Field<"pool", &V::pool, kind::Text, write::UnlessBlank>,
      Field<"source-address-translation", &V::snat, kind::Record<Snat>, write::Unless<&snat_is_blank>,
            read::Defaulted, "snat">,
      Field<"translate_address", &V::translate_address, kind::Text, write::Always>,
      Field<"translate_port", &V::translate_port, kind::Text, write::Always>,
      Field<"vlans", &V::vlans, kind::TextList, write::UnlessEmpty>,
      Field<"vlans_enabled", &V::vlans_enabled, kind::Flag, write::WhenSet>,
      Field<"source", &V::source, kind::Text, write::Always>,
      Field<"disabled", &V::disabled, kind::Flag, write::WhenSet>,
      Field<"rules", &V::rules, kind::TextList, write::UnlessEmpty>,
      Field<"policies", &V::policies, kind::PairList, write::UnlessEmpty>,
      Field<"fw_enforced_policy", &V::fw_enforced_policy, kind::OptionalText, write::WhenPresent>,
      Field<"security_log_profiles", &V::security_log_profiles, kind::TextList, write::UnlessEmpty>>;
  // clang-format on
};

static_assert(table_matches_record<Profile>());
static_assert(table_matches_record<Persistence>());
static_assert(table_matches_record<Snat>());
static_assert(table_matches_record<Virtual>());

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

// Every field copied from the entity's field of the same name, lists in order; the name,
// destination and pool their texts as the grammar kept them (trimmed).
Virtual virtual_from_entity(const tolvek::VirtualEntity& entity);
// The same conversion into a default record in place, for a list that builds its records
// where they stay.
void fill_virtual_from_entity(Virtual& vs, const tolvek::VirtualEntity& entity);
// The same, consuming the entity's lists as they are converted (list_memory.hpp).
void fill_virtual_from_entity(Virtual& vs, tolvek::VirtualEntity&& entity);

}  // namespace qarn
