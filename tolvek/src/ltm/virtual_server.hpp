// The "ltm virtual" stanza: one virtual server into a `VirtualEntity` of views.
//
//   ltm virtual /Common/vs_web {
//       destination /Common/10.0.0.10:443
//       profiles {
//           /Common/tcp { }
//           /Common/clientssl {
//               context clientside
//           }
//       }
//       persist {
//           /Common/cookie {
//               default yes
//           }
//       }
//       vlans {
//           /Common/external
//       }
//       vlans-enabled
//   }
//
// Attributes come in any order, at least one is required, the last of a kind wins and a later
// list block replaces an earlier one. Attributes that no rule knows are skipped: lines, flat
// blocks, and blocks that hold further blocks (skipped whole, so they never end the stanza).
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "ltm/grammar.hpp"
#include "ltm/ltm_path.hpp"
#include "ltm/stanza_support.hpp"

namespace tolvek {

// One entry of a "profiles" block.
struct ProfileEntity {
  std::string_view name;                    // the entry header's name, untrimmed
  std::optional<std::string_view> context;  // the last "context" line of the entry, raw

  friend bool operator==(const ProfileEntity&, const ProfileEntity&) = default;
};

// The persistence of a virtual server: a "persist" block entry, or a one-line "persist".
struct PersistenceEntity {
  std::string_view name;
  std::optional<std::string_view> default_;  // the entry's "default" line, raw

  friend bool operator==(const PersistenceEntity&, const PersistenceEntity&) = default;
};

// The "source-address-translation" block.
struct SnatEntity {
  std::string_view type;  // the last "type" pair; empty when there is none
  std::string_view pool;  // the last "pool" pair; empty when there is none

  friend bool operator==(const SnatEntity&, const SnatEntity&) = default;
};

// One entry of a "policies" block: its word and the items of its brace list.
using PolicyEntry = WordBlock;

struct VirtualEntity {
  LtmPathEntity name;         // the header's name, trimmed of Unicode white space
  LtmPathEntity destination;  // trimmed; empty when absent
  std::string_view description;
  std::string_view partition;  // from the "parition" line
  std::string_view ip_protocol;
  std::optional<std::string_view> creation_time;
  std::optional<std::string_view> last_modified_time;
  std::vector<ProfileEntity> profiles;
  std::optional<PersistenceEntity> persist;
  std::optional<std::string_view> fallback_persistence;  // a value of exactly "none" is ignored
  std::string_view mask;
  LtmPathEntity pool;  // trimmed; empty when absent
  SnatEntity snat;
  std::string_view translate_address;
  std::string_view translate_port;
  std::vector<std::string_view> vlans;
  bool vlans_enabled = false;
  std::string_view source;
  bool disabled = false;
  std::vector<std::string_view> rules;
  std::vector<PolicyEntry> policies;
  std::optional<std::string_view> fw_enforced_policy;
  std::vector<std::string_view> security_log_profiles;

  friend bool operator==(const VirtualEntity&, const VirtualEntity&) = default;
};

enum class VirtualAttributeKind : std::uint8_t {
  Destination,
  Description,
  IpProtocol,
  Mask,
  Pool,
  Partition,
  TranslateAddress,
  TranslatePort,
  Source,
  FallbackPersistence,
  CreationTime,
  LastModifiedTime,
  FwEnforcedPolicy,
  Profiles,
  Persist,
  SourceAddressTranslation,
  Vlans,
  Rules,
  SecurityLogProfiles,
  Policies,
  Disabled,
  VlansEnabled,
  Ignored,
};

// One attribute as read, before it is folded into the entity. The value goes with the kind:
// a text for the one-line kinds, the entries, the persistence, the translation, the item list
// or the policy list for the block kinds, true for the flags, nothing for Ignored.
using VirtualAttribute =
    AttributeAsRead<VirtualAttributeKind, std::string_view, std::vector<ProfileEntity>,
                    PersistenceEntity, SnatEntity, std::vector<std::string_view>,
                    std::vector<PolicyEntry>, bool>;

// The whole stanza; the rest is the text after its closing brace and the white space behind.
// It gives the virtual server that the header, `parse_virtual_attributes` folded in text order
// by `fold_virtual_attribute`, and the closing brace give.
ParseResult<VirtualEntity> parse_ltm_virtual(std::string_view text, WalkMemo* memo = nullptr);

// White space, "ltm virtual", at least one white-space character, the name (characters other
// than space, TAB, CR and LF), white space, "{". The value is the untrimmed name.
ParseResult<std::string_view> parse_virtual_header(std::string_view text);
// One or more attributes in text order: profiles, persist, fallback-persistence,
// source-address-translation, security-log-profiles, fw-enforced-policy, policies, parition,
// vlans, vlans-enabled, translate-address, translate-port, destination, mask, description,
// creation-time, last-modified-time, ip-protocol, pool, source (tried in this order), then
// rules, disabled and the skippers: a nested block, a word block, a bare brace list, a line.
ParseResult<std::vector<VirtualAttribute>> parse_virtual_attributes(std::string_view text,
                                                                    WalkMemo* memo = nullptr);

// An attribute into the virtual server: the last of a kind wins (a later list block replaces
// the earlier one whole), except that a fallback-persistence of exactly "none" keeps an earlier
// value; an ignored attribute changes nothing.
void fold_virtual_attribute(VirtualEntity& entity, VirtualAttribute&& attribute);

// "profiles {", zero or more entries, "}".
ParseResult<std::vector<ProfileEntity>> parse_profiles_block(std::string_view text,
                                                             WalkMemo* memo = nullptr);
ParseResult<std::vector<ProfileEntity>> parse_profile_entries(std::string_view text,
                                                              WalkMemo* memo = nullptr);
// The entry header, its lines, "}". Lines other than "context" lines are skipped.
ParseResult<ProfileEntity> parse_profile_entry(std::string_view text, WalkMemo* memo = nullptr);
// The lines of a profile entry; the value is the last "context" value, if any.
ParseResult<std::optional<std::string_view>> parse_profile_context_lines(
    std::string_view text, WalkMemo* memo = nullptr);
// White space, the name (characters outside `name_stop`), white space, "{", white space.
ParseResult<std::string_view> parse_entry_header(std::string_view text, const CharSet& name_stop);

// The block form "persist { <name> { default <value> } }" (the default line may be missing;
// other lines of the entry are skipped, the last "default" line counts), else the one-line
// form "persist <name>".
ParseResult<PersistenceEntity> parse_persist_attribute(std::string_view text,
                                                       WalkMemo* memo = nullptr);
ParseResult<PersistenceEntity> parse_persist_entry(std::string_view text,
                                                   WalkMemo* memo = nullptr);

// White space, then the "source-address-translation" key/value block.
ParseResult<SnatEntity> parse_snat_block(std::string_view text, WalkMemo* memo = nullptr);
// White space, the key, a list block, white space.
ParseResult<std::vector<std::string_view>> parse_name_list_block(std::string_view text,
                                                                 std::string_view key,
                                                                 WalkMemo* memo = nullptr);

// White space, "policies", then the body.
ParseResult<std::vector<PolicyEntry>> parse_policies_block(std::string_view text,
                                                           WalkMemo* memo = nullptr);
// White space, "{", white space, the entries, white space, "}"; nothing after the "}".
ParseResult<std::vector<PolicyEntry>> parse_policies_body(std::string_view text,
                                                          WalkMemo* memo = nullptr);
// Word blocks separated by at least one white-space character.
ParseResult<std::vector<PolicyEntry>> parse_policy_entries(std::string_view text,
                                                           WalkMemo* memo = nullptr);

// White space, the keyword (a prefix), white space.
ParseResult<bool> parse_disabled_flag(std::string_view text);
ParseResult<bool> parse_vlans_enabled_flag(std::string_view text);

}  // namespace tolvek
