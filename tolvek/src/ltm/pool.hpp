// The "ltm pool" stanza: one pool, its members and their fqdn blocks, into a `PoolEntity` of
// views.
//
//   ltm pool /Common/web_pool {
//       load-balancing-mode least-connections-member
//       members {
//           /Common/10.0.0.1:80 {
//               address 10.0.0.1
//               fqdn {
//                   autopopulate disabled
//               }
//           }
//       }
//       monitor /Common/http
//   }
//
// The last attribute of a kind wins, a later members or fqdn block replaces the earlier one
// whole, and a number that does not read as 0 to 65535 leaves its line unread. Attributes that
// no rule knows are skipped: lines, flat blocks, and blocks that hold further blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ltm/grammar.hpp"
#include "ltm/ltm_path.hpp"

namespace tolvek {

// The content of one fqdn block, with the values a member has without one.
struct MemberFqdnEntity {
  std::string_view autopopulate = "disabled";
  std::string_view name = "none";

  friend bool operator==(const MemberFqdnEntity&, const MemberFqdnEntity&) = default;
};

struct PoolMemberEntity {
  LtmPathEntity name;  // the member header, trimmed of Unicode white space
  std::string_view address;
  std::uint16_t priority_group = 0;
  std::string_view session;
  std::string_view state;
  MemberFqdnEntity fqdn;
  std::string_view monitor = "default";
  std::uint16_t ratio = 1;

  friend bool operator==(const PoolMemberEntity&, const PoolMemberEntity&) = default;
};

struct PoolEntity {
  LtmPathEntity name;  // the header name, trimmed of Unicode white space
  std::vector<PoolMemberEntity> members;
  std::string_view monitor;
  std::string_view description;
  std::uint16_t min_active_members = 0;
  std::string_view load_balancing_mode = "round-robin";
  std::string_view partition = "Common";

  friend bool operator==(const PoolEntity&, const PoolEntity&) = default;
};

// The whole stanza: white space, "ltm pool", white space (none required), the name (characters
// other than space, TAB, CR and LF), white space, "{"; the attributes; "}". The rest is the
// text after its closing brace and the white space behind.
ParseResult<PoolEntity> parse_ltm_pool(std::string_view text, WalkMemo* memo = nullptr);

// The header up to the white space after its "{". The value is the untrimmed name.
ParseResult<std::string_view> parse_pool_header(std::string_view text);
// A member's header: white space, the name, white space, "{". The value is the untrimmed name.
ParseResult<std::string_view> parse_pool_member_header(std::string_view text);

// Record accessors for the object model. The names are nullopt when the name path does not
// match the object-path pattern.
std::optional<std::string_view> get_pool_member_entity_name(const PoolMemberEntity& member);
std::optional<std::string_view> get_pool_entity_name(const PoolEntity& pool);
// The partition part of the pool's name, else `fallback`.
std::optional<std::string_view> get_pool_entity_partition(const PoolEntity& pool,
                                                          std::optional<std::string_view> fallback);
// Copies of the members in their order; they still view the same configuration text.
std::vector<PoolMemberEntity> clone_pool_entity_members(const PoolEntity& pool);

}  // namespace tolvek
