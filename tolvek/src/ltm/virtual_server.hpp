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

// The whole stanza: white space, "ltm virtual", at least one white-space character, the name
// (characters other than space, TAB, CR and LF), white space, "{"; one or more attributes in
// text order, the last of a kind winning (a later list block replaces the earlier one whole, a
// fallback-persistence of exactly "none" keeps an earlier value); "}". The rest is the text
// after its closing brace and the white space behind.
ParseResult<VirtualEntity> parse_ltm_virtual(std::string_view text, WalkMemo* memo = nullptr);

// The header up to its "{"; the value is the untrimmed name.
ParseResult<std::string_view> parse_virtual_header(std::string_view text);
// The header of a profile or persist entry: white space, the name (characters other than white
// space), white space, "{"; the rest is the text right after the "{".
ParseResult<std::string_view> parse_entry_header(std::string_view text);

}  // namespace tolvek
